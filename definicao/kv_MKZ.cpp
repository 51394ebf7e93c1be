// The exchange file of a report definition: entries written from a stored row and read back into a
// new one.
#include "definicao/kv_MKZ.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/kv_Dados.h"
#include "data/kv_Tabelas.h"
#include "definicao/kv_Definicao_Modelo.h"
#include "formatos/kv_Ansi.h"
#include "formatos/kv_Gravacao.h"

namespace {

// An exported start at or before this bound is left out; on import a missing start becomes this
// day.
const QDateTime cInicio_Aberto(QDate(2000, 1, 1), QTime(0, 0));
const QDateTime cFim_Aberto(QDate(2100, 12, 31), QTime(0, 0));

QString Tabela(const TEstado_Login &wEstado) { return wEstado.wSchema + Tabela_Relatorios(wEstado, true); }

// An empty array that is not null: bound as an empty text or blob, never as NULL.
QByteArray Nao_Nulo(const QByteArray &b) { return b.isNull() ? QByteArray("", 0) : b; }

// The archive opened for reading, its entries looked up without regard to letter case.
class TEntradas {
 public:
  explicit TEntradas(std::shared_ptr<TLeitor_Zip> wLeitor) : wLeitor(std::move(wLeitor)) {}

  // The archive's name of the entry, empty when it has none.
  QString Nome(const QString &wNome) const {
    // Returns the first case-insensitive match, in the reader's order of names.
    for (const QString &n : wLeitor->Nomes())
      if (n.compare(wNome, Qt::CaseInsensitive) == 0) return n;
    return QString();
  }
  // The whole entry; wErro gets the reader's text when it is present but cannot be read, or when
  // the entries read so far exceed the limit.
  std::optional<QByteArray> Ler(const QString &wNome, QString &wErro, qint64 wLimite = cLimite_Zip) {
    const QString n = Nome(wNome);
    // An absent entry leaves wErro untouched. Callers tell absent from unreadable only by wErro.
    if (n.isEmpty()) return std::nullopt;
    TResultado<QByteArray> r = wLeitor->Ler(n, wLimite);
    if (!r) {
      wErro = r.wErro;
      return std::nullopt;
    }
    // wTotal sums every entry read through this object. Two 200 MiB entries each pass their own
    // limit, but the second pushes the total past 256 MiB and fails.
    wTotal += r->size();
    if (wTotal > cLimite_Zip) {
      wErro = QStringLiteral("Arquivo compactado inválido: o conteúdo excede 256 MiB");
      return std::nullopt;
    }
    // A present but empty entry comes back as an empty non-null array.
    return Nao_Nulo(*r);
  }

 private:
  std::shared_ptr<TLeitor_Zip> wLeitor;
  qint64 wTotal = 0;
};

// The chosen name with its extension (from the last dot of the file name) taken away.
QString Sem_Extensao(const QString &wEscolhido) {
  const QString n = QFileInfo(wEscolhido).fileName();
  const qsizetype p = n.lastIndexOf(QLatin1Char('.'));
  // Only the file name is searched for the dot, so "pasta.x/rel" is kept whole and
  // "pasta.x/rel.xlsx" becomes "pasta.x/rel".
  return p < 0 ? wEscolhido : wEscolhido.left(wEscolhido.size() - (n.size() - p));
}

}  // namespace

QList<TEntrada_Zip> Entradas_MKZ(const TDefinicao &d) {
  QList<TEntrada_Zip> e;
  // Texts go through Para_Ansi; bytes are stored as they are.
  const auto Texto = [&](const char *wNome, const QString &t) { e.append({QString::fromLatin1(wNome), Para_Ansi(t)}); };
  const auto Bytes = [&](const char *wNome, const QByteArray &b) { e.append({QString::fromLatin1(wNome), b}); };
  Texto("DESCRICAO", d.csDESCRICAO);
  Texto("RESUMO", d.csRESUMO);
  // A start equal to the stored open start (2000-01-01) is left out. It is written as yyyyMMdd,
  // the form Data_MKZ reads back.
  if (d.csDATA_INICIAL.isValid() && d.csDATA_INICIAL > cInicio_Aberto)
    Texto("DATAINICIAL", d.csDATA_INICIAL.date().toString(QStringLiteral("yyyyMMdd")));
  // A NULL end is left out: written as day zero it would make the imported definition expired.
  if (d.csDATA_FINAL.isValid() && d.csDATA_FINAL < cFim_Aberto)
    Texto("DATAFINAL", d.csDATA_FINAL.date().toString(QStringLiteral("yyyyMMdd")));
  // 0, meaning every user, is left out, and the import reads a missing entry as 0.
  if (d.csDIREITO_USO > 0) Texto("DIREITOUSO", QString::number(d.csDIREITO_USO));
  // Only an inactive definition writes "F"; the import defaults to active.
  if (!d.csSTATUS) Texto("STATUS", QStringLiteral("F"));
  if (d.csSENHA.size() > 2) Texto("SENHA", d.csSENHA);
  // An icon of 10 bytes or less is left out, and Ler_MKZ refuses a file without one.
  if (d.csIMAGEM.size() > cLimite_Arquivo_Ausente) Bytes("PNG", d.csIMAGEM);
  // These entries are written even when empty.
  Texto("NOME", d.csNOME);
  Bytes("EXCEL", d.csTEMPLATE);
  Bytes("COMENTARIO", Para_Ansi(d.csCOMENTARIOS));
  Bytes("PARAMETROS", d.csPARAMETROS);
  Bytes("QUERYS", d.csQUERYS);
  return e;
}

TResultado<QByteArray> Gravar_MKZ(const TDefinicao &d) { return Gravar_Zip(Entradas_MKZ(d)); }

QDate Data_MKZ(const QString &wTexto, QDate wPadrao) {
  const auto Numero = [&](int wInicio, int wTamanho) {
    bool ok = false;
    const int n = wTexto.mid(wInicio, wTamanho).toInt(&ok, 10);
    return ok ? n : -1;
  };
  // A text too short or not a number gives -1 in that field, which the year check or
  // QDate::isValid rejects, so wPadrao is returned.
  const int a = Numero(0, 4), m = Numero(4, 2), d = Numero(6, 2);
  // QDate also knows the years before Christ; a file's year is 1 to 9999.
  if (a < 1 || a > 9999 || !QDate::isValid(a, m, d)) return wPadrao;
  return QDate(a, m, d);
}

// Entries are read in a fixed order. Read errors collect in wErro and are checked after each
// group, so the first failing group decides the failure kind.
TLeitura_MKZ Ler_MKZ(const QByteArray &wBytes) {
  TLeitura_MKZ r;
  const auto Falha = [&](TFalha_MKZ f, const QString &t) {
    r.wFalha = f;
    r.wErro = t;
    return r;
  };
  TResultado<std::shared_ptr<TLeitor_Zip>> z = TLeitor_Zip::Abrir(wBytes);
  // An archive that cannot be opened at all is an Arquivo failure.
  if (!z) return Falha(TFalha_MKZ::Arquivo, z.wErro);
  TEntradas e(*z);
  QString wErro;
  // Texts are held to the widths of their fields.
  const auto Texto = [&](const char *wNome, qint64 wLimite = cLimite_Texto_Curto) -> std::optional<QString> {
    const std::optional<QByteArray> b = e.Ler(QString::fromLatin1(wNome), wErro, wLimite);
    if (!b) return std::nullopt;
    return De_Ansi(*b);
  };

  TDefinicao &d = r.wDefinicao;
  d.csSTATUS = true;
  d.csTESTE_OK = false;
  // The per-entry limits are 128 and 256 bytes. An entry the reader refuses under its limit sets
  // wErro, which becomes an Arquivo failure below.
  d.csDESCRICAO = Texto("DESCRICAO", 128).value_or(QStringLiteral(""));
  d.csRESUMO = Texto("RESUMO", 256).value_or(QStringLiteral(""));
  // A missing or invalid date falls back to the open bound for its side.
  d.csDATA_INICIAL = QDateTime(Data_MKZ(Texto("DATAINICIAL").value_or(QString()), cInicio_Aberto.date()), QTime(0, 0));
  d.csDATA_FINAL = QDateTime(Data_MKZ(Texto("DATAFINAL").value_or(QString()), cFim_Aberto.date()), QTime(0, 0));
  if (const auto g = Texto("DIREITOUSO")) {
    bool ok = false;
    const int n = g->toInt(&ok, 10);
    // A value that is not a number gives 0, every user.
    d.csDIREITO_USO = ok ? n : 0;
  }
  d.csSENHA = Texto("SENHA").value_or(QStringLiteral(""));
  // Any value except "F", in either case, leaves the definition active; "f" makes it inactive.
  if (const auto s = Texto("STATUS")) d.csSTATUS = s->toUpper() != QLatin1String("F");
  if (!wErro.isEmpty()) return Falha(TFalha_MKZ::Arquivo, wErro);

  // An icon of 10 bytes or less counts as none, as the export leaves it out.
  const std::optional<QByteArray> wPng = e.Ler(QStringLiteral("PNG"), wErro);
  // An icon that is absent, unreadable or 10 bytes or less gives the Imagem failure.
  if (!wPng || wPng->size() <= cLimite_Arquivo_Ausente) return Falha(TFalha_MKZ::Imagem, cMKZ_Imagem);
  d.csIMAGEM = *wPng;
  d.csNOME = Texto("NOME", 512).value_or(QStringLiteral(""));
  if (!wErro.isEmpty()) return Falha(TFalha_MKZ::Arquivo, wErro);
  const std::optional<QByteArray> wExcel = e.Ler(QStringLiteral("EXCEL"), wErro);
  // The template is required: absent or unreadable gives the Planilha failure.
  if (!wExcel) return Falha(TFalha_MKZ::Planilha, cMKZ_Planilha);
  d.csTEMPLATE = *wExcel;
  // The instructions are optional and held to cLimite_Instrucoes, not to the archive limit.
  d.csCOMENTARIOS = De_Ansi(e.Ler(QStringLiteral("COMENTARIO"), wErro, cLimite_Instrucoes).value_or(QByteArray()));
  if (!wErro.isEmpty()) return Falha(TFalha_MKZ::Arquivo, wErro);
  const std::optional<QByteArray> wParametros = e.Ler(QStringLiteral("PARAMETROS"), wErro);
  // The parameter archive is required.
  if (!wParametros) return Falha(TFalha_MKZ::Parametros, cMKZ_Parametros);
  d.csPARAMETROS = *wParametros;
  // The query archive is optional; when missing, an empty non-null array is stored.
  d.csQUERYS = e.Ler(QStringLiteral("QUERYS"), wErro).value_or(QByteArray("", 0));
  if (!wErro.isEmpty()) return Falha(TFalha_MKZ::Arquivo, wErro);
  return r;
}

QString Localizar_MKZ(const QString &wEscolhido) {
  const QString wBase = Sem_Extensao(wEscolhido);
  // An exact ".MKZ" next to the base name wins before the folder is scanned.
  if (QFileInfo(wBase + QStringLiteral(".MKZ")).isFile()) return wBase + QStringLiteral(".MKZ");
  const QFileInfo b(wBase);
  const QString wPrefixo = b.fileName() + QLatin1Char('.');
  QStringList wAchados;
  // The scan keeps names made of the base name, a dot and three letters that read "mkz" in any
  // case; the base name itself must match exactly.
  for (const QString &n : b.dir().entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
    if (n.size() == wPrefixo.size() + 3 && n.startsWith(wPrefixo) &&
        n.endsWith(QLatin1String("mkz"), Qt::CaseInsensitive))
      wAchados << n;
  if (wAchados.isEmpty()) return QString();
  // ".mkz" before the mixed cases, so the choice does not depend on the folder's order.
  const qsizetype i = wAchados.indexOf(wPrefixo + QStringLiteral("mkz"));
  // Chooses ".mkz" when present, otherwise the first match in name order, such as "rel.Mkz".
  return b.dir().filePath(i >= 0 ? wAchados[i] : wAchados.first());
}

QString Destino_MKZ(const QString &wEscolhido) {
  const QString wExistente = Localizar_MKZ(wEscolhido);
  // An existing exchange file is overwritten under its own name; otherwise ".MKZ" is appended to
  // the base name.
  return wExistente.isEmpty() ? Sem_Extensao(wEscolhido) + QStringLiteral(".MKZ") : wExistente;
}

TResultado<QByteArray> Ler_Arquivo_MKZ(const QString &wArquivo) {
  using R = TResultado<QByteArray>;
  QFile f(wArquivo);
  if (!f.open(QIODevice::ReadOnly))
    return R::Falha(QStringLiteral("Não foi possível abrir o arquivo ") + wArquivo + QStringLiteral(": ") +
                    f.errorString());
  // The size is checked before reading, so an oversized file is never loaded.
  if (f.size() > cLimite_Zip)
    return R::Falha(QStringLiteral("O arquivo ") + wArquivo + QStringLiteral(" excede 256 MiB"));
  const QByteArray b = f.readAll();
  if (f.error() != QFileDevice::NoError)
    return R::Falha(QStringLiteral("Não foi possível ler o arquivo ") + wArquivo + QStringLiteral(": ") +
                    f.errorString());
  return R::Sucesso(b);
}

TStatus Gravar_Arquivo_MKZ(const QString &wArquivo, const QByteArray &wBytes) {
  const TStatus e = Gravar_Arquivo(wArquivo, wBytes);
  // A successful TStatus is returned unchanged. A failure gets the path prefixed to its message
  // and keeps its type.
  if (e) return e;
  return TStatus::Falha(
      QStringLiteral("Não foi possível gravar o arquivo ") + wArquivo + QStringLiteral(": ") + e.wErro, e.wTipo);
}

int Inserir_Definicao_Importada(TFonte_Dados &wFonte, const TEstado_Login &wEstado, const TDefinicao &d,
                                const QDateTime &wAgora) {
  // Numbers the row MAX(csID) + 1 in the same way as Gravar_Definicao, but with no retry on a
  // clash.
  Preparar_Consulta(wFonte, {"SELECT MAX(csID) FROM " + Tabela(wEstado)}, {}, {}, false);
  TConsulta &c = *wFonte.Consulta();
  c.Abrir();
  const QVariant wMaximo = c.Eof() ? QVariant() : c.Valor(0);
  const int wID = (wMaximo.isValid() ? wMaximo.toInt() : 0) + 1;
  c.Fechar();
  // The test flag is bound like every value: not every database system has a Boolean literal.
  Preparar_Consulta(
      wFonte,
      {"INSERT INTO " + Tabela(wEstado) +
           " (csID, csDATA_CRIACAO, csVERSAO, csQTDE_EXEC, csDESCRICAO, csRESUMO, csCOMENTARIOS, csDIREITO_USO,",
       "csSENHA, csNOME, csDATA_INICIAL, csDATA_FINAL, csTEMPLATE, csQUERYS, csPARAMETROS, csMENU, csTESTE_OK, "
       "csIMAGEM, csSTATUS)",
       "VALUES (:csID, :csDATA_CRIACAO, 1, 0, :csDESCRICAO, :csRESUMO, :csCOMENTARIOS, :csDIREITO_USO,",
       ":csSENHA, :csNOME, :csDATA_INICIAL, :csDATA_FINAL, :csTEMPLATE, :csQUERYS, :csPARAMETROS, 0, :csTESTE_OK, "
       ":csIMAGEM, :csSTATUS)"},
      {"csID", "csDATA_CRIACAO"}, {TValor(wID), TValor(wAgora)}, false);
  // Dates are bound as read, without Data_Inicial_Gravada or Data_Final_Gravada. csTESTE_OK is
  // always false, and csMOBILE is not among the inserted columns.
  const auto Texto = [](const QString &t) { return TValor(t.isNull() ? QStringLiteral("") : t); };
  Definir_Parametros(wFonte,
                     {"csDESCRICAO", "csRESUMO", "csDATA_INICIAL", "csDATA_FINAL", "csDIREITO_USO", "csSENHA",
                      "csSTATUS", "csNOME", "csTESTE_OK"},
                     {Texto(d.csDESCRICAO), Texto(d.csRESUMO), TValor(d.csDATA_INICIAL), TValor(d.csDATA_FINAL),
                      TValor(d.csDIREITO_USO), Texto(d.csSENHA), TValor(d.csSTATUS), Texto(d.csNOME), TValor(false)},
                     false);
  Atribuir_Parametro(wFonte, "csIMAGEM", Nao_Nulo(d.csIMAGEM), false);
  Atribuir_Parametro(wFonte, "csTEMPLATE", Nao_Nulo(d.csTEMPLATE), false);
  Atribuir_Parametro(wFonte, "csCOMENTARIOS", Nao_Nulo(Para_Ansi(d.csCOMENTARIOS)), false);
  Atribuir_Parametro(wFonte, "csPARAMETROS", Nao_Nulo(d.csPARAMETROS), false);
  // The last assignment, with true, like the csIMAGEM call of the editor's save.
  Atribuir_Parametro(wFonte, "csQUERYS", Nao_Nulo(d.csQUERYS), true);
  if (wFonte.Consulta()->Linhas_Afetadas() == 0)
    throw TErro_Dados(QStringLiteral("A definição importada não foi gravada na tabela de relatórios"));
  return wID;
}
