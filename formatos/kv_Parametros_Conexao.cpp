// Settings lists, comma form, envelope and the two settings files.
#include "formatos/kv_Parametros_Conexao.h"

#include <QFile>

#include "formatos/kv_Chave.h"
#include "formatos/kv_Gravacao.h"

namespace {

// Blanks here are characters 1 to 32, so tabs, CR and LF count but NUL does not; Linhas_Virgulas
// cuts the text at a NUL before calling this.
bool Espaco(QChar wC) { return wC.unicode() >= 1 && wC.unicode() <= 32; }

// 0 to wMaximo as it stands; anything else (not a number, out of range) "0".
QString Limitar(const QString &wTexto, int wMaximo) {
  bool wOk = false;
  const qlonglong wNumero = wTexto.trimmed().toLongLong(&wOk);
  return (wOk && wNumero >= 0 && wNumero <= wMaximo) ? wTexto : QStringLiteral("0");
}

// Any case of "S" counts as ticked, so both "s" and "S" do. Any other value, including the "F"
// that SF writes, reads as false. A missing key gives wPadrao.
bool Sim(const TLista_Parametros &wLista, const QString &wChave, bool wPadrao) {
  const auto wValor = wLista.Valor(wChave);
  return wValor ? wValor->toUpper() == QLatin1String("S") : wPadrao;
}

// The settings file stores flags as S/F and the login file as S/N. Sim and Login_De_Lista only
// test for "S", so the second letter never matters on reading.
QString SF(bool wValor) { return wValor ? QStringLiteral("S") : QStringLiteral("F"); }
QString SN(bool wValor) { return wValor ? QStringLiteral("S") : QStringLiteral("N"); }

}  // namespace

// Splitting by hand lets CR LF, a lone CR and a lone LF each end one line. For example,
// "a\r\nb\rc\n" gives [a, b, c], and "a\n\nb" keeps the empty middle line.
TLista_Parametros TLista_Parametros::De_Texto(const QString &wTexto) {
  QStringList wLinhas;
  qsizetype wInicio = 0;
  const qsizetype wTamanho = wTexto.size();
  for (qsizetype i = 0; i < wTamanho; ++i) {
    const QChar wC = wTexto[i];
    if (wC != u'\r' && wC != u'\n') continue;
    wLinhas.append(wTexto.mid(wInicio, i - wInicio));
    // Skipping the LF of a CR LF pair keeps the pair from producing an extra empty line.
    if (wC == u'\r' && i + 1 < wTamanho && wTexto[i + 1] == u'\n') ++i;
    wInicio = i + 1;
  }
  // When the text ends with a break, wInicio already equals the size, so no empty last line is
  // added.
  if (wInicio < wTamanho) wLinhas.append(wTexto.mid(wInicio));
  return TLista_Parametros(wLinhas);
}

QString TLista_Parametros::Texto() const {
  QString wTexto;
  // Each line, including the last, gets CR LF, so De_Texto reads the result back as the same lines
  // when none of them holds CR or LF.
  for (const QString &wLinha : wLinhas) wTexto += wLinha + QStringLiteral("\r\n");
  return wTexto;
}

int TLista_Parametros::Indice(const QString &wNome) const {
  for (int i = 0; i < wLinhas.size(); ++i) {
    const QString &wLinha = wLinhas[i];
    const qsizetype wIgual = wLinha.indexOf(u'=');
    // A line without "=" is all name, so a bare "X" matches the name "X".
    const QStringView wNome_Linha = wIgual < 0 ? QStringView(wLinha) : QStringView(wLinha).left(wIgual);
    if (wNome_Linha.compare(wNome, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

std::optional<QString> TLista_Parametros::Valor(const QString &wNome) const {
  const int i = Indice(wNome);
  if (i < 0) return std::nullopt;
  const qsizetype wIgual = wLinhas[i].indexOf(u'=');
  // A name-only line yields an empty value rather than nullopt, so Possui and Valor still report
  // it as present.
  return wIgual < 0 ? QString() : wLinhas[i].mid(wIgual + 1);
}

void TLista_Parametros::Definir(const QString &wNome, const QString &wValor) {
  const int i = Indice(wNome);
  if (i < 0)
    Adicionar(wNome, wValor);
  else
    wLinhas[i] = wNome + u'=' + wValor;
}

QString Texto_Virgulas(const QStringList &wLinhas) {
  // Joining a single empty line would give "", which Linhas_Virgulas reads as no lines at all. The
  // quoted pair keeps it as one empty line.
  if (wLinhas.size() == 1 && wLinhas[0].isEmpty()) return QStringLiteral("\"\"");
  QStringList wItens;
  for (const QString &wLinha : wLinhas) {
    bool wAspas = false;
    for (QChar wC : wLinha)
      if (wC.unicode() <= 32 || wC == u'"' || wC == u',') {
        wAspas = true;
        break;
      }
    if (!wAspas) {
      wItens.append(wLinha);
      continue;
    }
    QString wItem = wLinha;
    wItem.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    wItens.append(u'"' + wItem + u'"');
  }
  return wItens.join(u',');
}

QStringList Linhas_Virgulas(const QString &wTexto) {
  QStringList wLinhas;
  // Only the text before the first NUL is parsed.
  const qsizetype wFim_Nul = wTexto.indexOf(QChar(0));
  const qsizetype n = wFim_Nul < 0 ? wTexto.size() : wFim_Nul;
  qsizetype p = 0;
  while (p < n && Espaco(wTexto[p])) ++p;
  while (p < n) {
    QString wItem;
    if (wTexto[p] == u'"') {
      ++p;
      while (p < n) {
        if (wTexto[p] == u'"') {
          // A doubled quote inside a quoted item stands for one quote. A single quote closes the
          // item. With no closing quote, the item runs to the end.
          if (p + 1 < n && wTexto[p + 1] == u'"') {
            wItem.append(u'"');
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        wItem.append(wTexto[p++]);
      }
    } else {
      const qsizetype wInicio = p;
      while (p < n && wTexto[p].unicode() > 32 && wTexto[p] != u',') ++p;
      wItem = wTexto.mid(wInicio, p - wInicio);
    }
    wLinhas.append(wItem);
    while (p < n && Espaco(wTexto[p])) ++p;
    if (p < n && wTexto[p] == u',') {
      // A comma as the very last character adds an empty item, because the loop ends before it
      // could read one. So "a," gives [a, ""].
      if (p + 1 == n) wLinhas.append(QString());
      ++p;
      while (p < n && Espaco(wTexto[p])) ++p;
    }
  }
  return wLinhas;
}

QStringList Opcoes_Tipo_BD() {
  return {QStringLiteral("Versão de testes"),
          QStringLiteral("Corvantine"),
          QStringLiteral("MySQL"),
          QStringLiteral("NexusDB"),
          QStringLiteral("Oracle"),
          QStringLiteral("PostgreSQL"),
          QStringLiteral("RemoteDB"),
          QStringLiteral("SQL Server"),
          QStringLiteral("Obter configuração via HTTP"),
          QStringLiteral("Usar chave de configuração"),
          QStringLiteral("Usar arquivo de configuração")};
}

// All fifteen keys are written whatever the chosen back end, in cf order. Port and time limit go
// out as their text, and list values in comma form.
TLista_Parametros Lista_Configuracao(const TConfiguracao_Conexao &c) {
  TLista_Parametros wLista;
  wLista.Adicionar(cf::Tipo_BD, QString::number(c.wTipo_BD));
  wLista.Adicionar(cf::Servidor, c.wServidor);
  wLista.Adicionar(cf::Porta, c.wPorta);
  wLista.Adicionar(cf::Usuario, c.wUsuario);
  wLista.Adicionar(cf::Senha, c.wSenha);
  wLista.Adicionar(cf::Schema, c.wSchema);
  wLista.Adicionar(cf::Bancos, Texto_Virgulas(c.wBancos));
  wLista.Adicionar(cf::Configuracoes, Texto_Virgulas(c.wConfiguracoes));
  wLista.Adicionar(cf::Timeout, c.wTimeout);
  wLista.Adicionar(cf::Mem_Nome, SF(c.wMem_Nome));
  wLista.Adicionar(cf::Mem_Senha, SF(c.wMem_Senha));
  wLista.Adicionar(cf::Mem_Banco, SF(c.wMem_Banco));
  wLista.Adicionar(cf::Config_HTTP, c.wConfig_HTTP);
  wLista.Adicionar(cf::Config_Disk, c.wConfig_Disk);
  wLista.Adicionar(cf::Config_Key, Texto_Virgulas(c.wConfig_Key));
  return wLista;
}

TConfiguracao_Conexao Configuracao_De_Lista(const TLista_Parametros &l) {
  TConfiguracao_Conexao c;
  bool wOk = false;
  // A missing, non-numeric or out-of-range type falls back to 0. That entry reads no other key, so
  // every field keeps its default.
  const int wTipo = l.Valor(cf::Tipo_BD, QString()).trimmed().toInt(&wOk);
  c.wTipo_BD = (wOk && wTipo >= 0 && wTipo < cQuantidade_Tipos_BD) ? wTipo : 0;
  // Only the keys of the selected entry are read. Entries 1 to 7 are the named back ends, and 8, 9
  // and 10 are HTTP, key and file. For example, with type 8 a stored cf_Servidor is ignored and
  // wServidor stays empty.
  if (c.wTipo_BD >= 1 && c.wTipo_BD <= 7) {
    c.wServidor = l.Valor(cf::Servidor, c.wServidor);
    // The port and time limit are range-checked by Limitar. Absent keys keep the struct defaults
    // ("0", true).
    if (const auto v = l.Valor(cf::Porta)) c.wPorta = Limitar(*v, 65535);
    c.wUsuario = l.Valor(cf::Usuario, c.wUsuario);
    c.wSenha = l.Valor(cf::Senha, c.wSenha);
    c.wSchema = l.Valor(cf::Schema, c.wSchema);
    if (const auto v = l.Valor(cf::Bancos)) c.wBancos = Linhas_Virgulas(*v);
    if (const auto v = l.Valor(cf::Configuracoes)) c.wConfiguracoes = Linhas_Virgulas(*v);
    if (const auto v = l.Valor(cf::Timeout)) c.wTimeout = Limitar(*v, 999);
    c.wMem_Nome = Sim(l, cf::Mem_Nome, c.wMem_Nome);
    c.wMem_Senha = Sim(l, cf::Mem_Senha, c.wMem_Senha);
    c.wMem_Banco = Sim(l, cf::Mem_Banco, c.wMem_Banco);
  } else if (c.wTipo_BD == 8) {
    c.wConfig_HTTP = l.Valor(cf::Config_HTTP, c.wConfig_HTTP);
  } else if (c.wTipo_BD == 9) {
    if (const auto v = l.Valor(cf::Config_Key)) c.wConfig_Key = Linhas_Virgulas(*v);
  } else if (c.wTipo_BD == 10) {
    c.wConfig_Disk = l.Valor(cf::Config_Disk, c.wConfig_Disk);
  }
  return c;
}

TLista_Parametros Lista_Login(const TLogin_Memorizado &m) {
  TLista_Parametros wLista;
  // The three MEM_ flags are always written. Each value that follows appears only when its box is
  // ticked.
  wLista.Adicionar(QStringLiteral("MEM_USUARIO"), SN(m.wMem_Usuario));
  wLista.Adicionar(QStringLiteral("MEM_SENHA"), SN(m.wMem_Senha));
  wLista.Adicionar(QStringLiteral("MEM_BANCO"), SN(m.wMem_Banco));
  if (m.wMem_Usuario) wLista.Adicionar(QStringLiteral("USUARIO"), m.wUsuario);
  if (m.wMem_Senha) wLista.Adicionar(QStringLiteral("SENHA"), m.wSenha);
  if (m.wMem_Banco) wLista.Adicionar(QStringLiteral("BANCO"), QString::number(m.wBanco));
  return wLista;
}

TLogin_Memorizado Login_De_Lista(const TLista_Parametros &l) {
  TLogin_Memorizado m;
  // Comparing the optional directly makes a missing key false. The match is exact, so "s" does not
  // tick a box, unlike Sim.
  m.wMem_Usuario = l.Valor(QStringLiteral("MEM_USUARIO")) == QStringLiteral("S");
  m.wMem_Senha = l.Valor(QStringLiteral("MEM_SENHA")) == QStringLiteral("S");
  m.wMem_Banco = l.Valor(QStringLiteral("MEM_BANCO")) == QStringLiteral("S");
  if (m.wMem_Usuario) m.wUsuario = l.Valor(QStringLiteral("USUARIO"), QString());
  if (m.wMem_Senha) m.wSenha = l.Valor(QStringLiteral("SENHA"), QString());
  // BANCO is read only for a ticked box. " 2" gives 2 after trimming, while "abc" or a negative
  // number gives -1.
  if (const auto v = l.Valor(QStringLiteral("BANCO")); v && m.wMem_Banco) {
    bool wOk = false;
    const int wBanco = v->trimmed().toInt(&wOk);
    m.wBanco = wOk && wBanco >= 0 ? wBanco : -1;
  }
  return m;
}

TResultado<QString> Selar_Envelope(const TCifra &wCifra, const TLista_Parametros &wLista) {
  // The tag goes inside the encrypted text, so only a decrypted text carrying it is taken as a
  // settings list.
  return wCifra.Encrypt(cEtiqueta_Envelope + wLista.Texto());
}

TResultado<std::optional<TLista_Parametros>> Abrir_Envelope(const TCifra &wCifra, const QString &wTexto) {
  using R = TResultado<std::optional<TLista_Parametros>>;
  const auto wClaro = wCifra.Decrypt(Remover_Quebras(wTexto));
  if (!wClaro) return R::Falha(Erro_Decifrar(wClaro.wErro));
  // A text that decrypts but lacks the tag, or holds nothing after it, counts as success with no
  // list rather than as an error.
  if (wClaro->size() <= cEtiqueta_Envelope.size() || !wClaro->startsWith(cEtiqueta_Envelope))
    return R::Sucesso(std::nullopt);
  return R::Sucesso(TLista_Parametros::De_Texto(wClaro->mid(cEtiqueta_Envelope.size())));
}

TStatus Gravar_Arquivo_Envelope(const QString &wCaminho, const TCifra &wCifra, const TLista_Parametros &wLista) {
  const auto wSelado = Selar_Envelope(wCifra, wLista);
  if (!wSelado) return TStatus::Falha_De(wSelado);
  // Settings and the remembered login hold secrets: only their owner reads them.
  return Gravar_Arquivo(wCaminho, wSelado->toLatin1() + "\r\n", true);
}

TResultado<std::optional<TLista_Parametros>> Ler_Arquivo_Envelope(const QString &wCaminho, const TCifra &wCifra) {
  using R = TResultado<std::optional<TLista_Parametros>>;
  QFile wArquivo(wCaminho);
  // A missing file is not an error; it means no settings have been saved yet.
  if (!wArquivo.exists()) return R::Sucesso(std::nullopt);
  if (!wArquivo.open(QIODevice::ReadOnly)) return R::Falha(wArquivo.errorString());
  constexpr qint64 cLimite = 16 * 1024 * 1024;
  // The size is checked first, and the read is capped at one byte over the limit even if the file
  // grows in between. Latin-1 maps each byte to one character for the decrypter.
  if (wArquivo.size() > cLimite) return R::Falha(QStringLiteral("O arquivo %1 é grande demais.").arg(wCaminho));
  const QByteArray wConteudo = wArquivo.read(cLimite + 1);
  return Abrir_Envelope(wCifra, QString::fromLatin1(wConteudo));
}
