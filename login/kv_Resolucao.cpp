/*
 * Turns the stored connection settings into the settings in force, the list of databases and a
 * connection destination. For database types 8 to 10, Resolver_Configuracao replaces the edited
 * settings with an encrypted envelope. The first usable source among a pasted key, an HTTP address
 * and a file supplies it. Monta_Bancos lists the database names the login panel offers.
 * Preparar_Conexao checks the login inputs and builds the TDestino_Conexao for the backend the
 * type selects. Tipo_BD reads the type for all three.
 */
#include "login/kv_Resolucao.h"

#include <QFile>
#include <QFileInfo>

#include "data/kv_Tabelas.h"
#include "formatos/kv_Ansi.h"
#include "formatos/kv_Chave.h"

namespace {

// A Base64 text can only be a whole number of 4-character groups.
bool Comprimento_Base64(const QString &wTexto) { return wTexto.size() % 4 == 0; }

// The settings of an opened text: the plain text must start with the envelope's tag.
TResultado<TLista_Parametros> Abrir(const TCifra &wCifra, const QString &wTexto, const QString &wErro_Cifra,
                                    const QString &wErro_Etiqueta) {
  // A decryption failure carries the caller's prefix. The plain text must be longer than the
  // envelope tag and begin with it: plain text equal to the tag alone fails. Only the rest after
  // the tag is parsed as the settings.
  const TResultado<QString> wPlano = wCifra.Decrypt(wTexto);
  if (!wPlano) return TResultado<TLista_Parametros>::Falha(wErro_Cifra + Erro_Decifrar(wPlano.wErro));
  if (wPlano->size() <= cEtiqueta_Envelope.size() || !wPlano->startsWith(cEtiqueta_Envelope))
    return TResultado<TLista_Parametros>::Falha(wErro_Etiqueta);
  return TResultado<TLista_Parametros>::Sucesso(TLista_Parametros::De_Texto(wPlano->mid(cEtiqueta_Envelope.size())));
}

// Surrounding spaces are ignored: " 12 " gives 12, while "abc" or an empty text gives wPadrao.
int Numero(const QString &wTexto, int wPadrao) {
  bool wOk = false;
  const int wValor = wTexto.trimmed().toInt(&wOk);
  return wOk ? wValor : wPadrao;
}

constexpr qint64 cLimite_Arquivo = 16 * 1024 * 1024;

}  // namespace

// Returns nullopt when the type is absent. A type that is present but not a number reads as 0,
// which Monta_Bancos treats as test mode.
std::optional<int> Tipo_BD(const TLista_Parametros &wLista) {
  const std::optional<QString> wValor = wLista.Valor(cf::Tipo_BD);
  if (!wValor) return std::nullopt;
  return Numero(*wValor, 0);
}

TResultado<TLista_Parametros> Resolver_Configuracao(const TLista_Parametros &wEdicao, const TCifra &wCifra,
                                                    const TBuscar_HTTP &wBuscar) {
  const std::optional<int> wTipo = Tipo_BD(wEdicao);
  // Any other type, or a missing type, returns wEdicao unchanged at the end.
  if (wTipo && *wTipo >= 8 && *wTipo <= 10) {
    // Key.
    if (const auto wChave = wEdicao.Valor(cf::Config_Key)) {
      // Stored in comma form: its lines joined give the key as it was pasted.
      const QString wTexto = Remover_Quebras(Linhas_Virgulas(*wChave).join(QString())).trimmed();
      // A key that is empty or whose length is not a multiple of 4 is skipped, and the address is
      // tried instead. For example, a 10-character key falls through.
      if (!wTexto.isEmpty() && Comprimento_Base64(wTexto))
        return Abrir(wCifra, wTexto,
                     QStringLiteral("Ocorreu o erro abaixo durante decodificação dos parâmetros de acesso (c10):\r\n"),
                     QStringLiteral("O arquivo de configuração dos dados de acesso não é um arquivo válido (c11)."));
    }
    // Address.
    if (const auto wEndereco = wEdicao.Valor(cf::Config_HTTP); wEndereco && wEndereco->size() > 6) {
      // The address needs more than 6 characters. The fetch function is injected, so the size
      // check below does not rely on its own limit.
      const TResultado<QByteArray> wResposta = wBuscar(wEndereco->trimmed());
      if (!wResposta)
        return TResultado<TLista_Parametros>::Falha(
            QStringLiteral("Ocorreu o erro abaixo durante conexão ao servidor para obter as configurações de acesso "
                           "(c12):\r\n") +
            wResposta.wErro);
      if (wResposta->size() > cLimite_Arquivo)
        return TResultado<TLista_Parametros>::Falha(
            QStringLiteral("Ocorreu o erro abaixo durante a preparação dos parâmetros para descompressão (c13):\r\n") +
            QStringLiteral("a resposta do servidor é grande demais"));
      const QString wTexto = Remover_Quebras(De_Ansi(*wResposta)).trimmed();
      // A body whose length is not a multiple of 4 falls through to the file source. An empty body
      // passes the check (0 % 4 == 0), hence the explicit c15 failure.
      if (Comprimento_Base64(wTexto)) {
        if (wTexto.isEmpty())
          return TResultado<TLista_Parametros>::Falha(
              QStringLiteral("O arquivo de configuração dos dados de acesso não é um arquivo válido (c15)."));
        return Abrir(wCifra, wTexto,
                     QStringLiteral("Ocorreu o erro abaixo durante a decodificação dos parâmetros de acesso (c14):\r\n"),
                     QStringLiteral("O arquivo de configuração dos dados de acesso não é um arquivo válido (c15)."));
      }
    }
    // File.
    if (const auto wArquivo = wEdicao.Valor(cf::Config_Disk);
        wArquivo && wArquivo->size() > 2 && QFileInfo(*wArquivo).isFile()) {
      // The path needs more than 2 characters and must name a regular file. Unlike the key and the
      // address, this text goes to Abrir without the length check.
      const QString wErro_Arquivo =
          QStringLiteral("Ocorreu o erro abaixo durante a decodificação dos parâmetros de acesso (c16):\r\n");
      QFile wLeitor(*wArquivo);
      // The size is checked before the file is opened, so an oversized file is never read.
      if (wLeitor.size() > cLimite_Arquivo)
        return TResultado<TLista_Parametros>::Falha(wErro_Arquivo + QStringLiteral("arquivo grande demais"));
      if (!wLeitor.open(QIODevice::ReadOnly))
        return TResultado<TLista_Parametros>::Falha(wErro_Arquivo + wLeitor.errorString());
      const QString wTexto = Remover_Quebras(De_Ansi(wLeitor.readAll())).trimmed();
      return Abrir(wCifra, wTexto, wErro_Arquivo,
                   QStringLiteral("O arquivo de configuração dos dados de acesso não é um arquivo válido (c17)."));
    }
  }
  // Also reached for types 8 to 10 when none of the three sources applied: the edited settings are
  // used as they are.
  return TResultado<TLista_Parametros>::Sucesso(wEdicao);
}

// A negative previous choice counts as 0. A missing type, or one of 0 or less, gives test mode
// with the single entry "Banco de teste", selected.
TBancos Monta_Bancos(const TLista_Parametros &wConexao, int wAnterior) {
  TBancos wBancos;
  if (wAnterior < 0) wAnterior = 0;
  const std::optional<int> wTipo = Tipo_BD(wConexao);
  wBancos.wModo_Testes = !wTipo || *wTipo <= 0;
  if (wBancos.wModo_Testes) {
    wBancos.wEntradas << QStringLiteral("Banco de teste");
    wBancos.wSelecionado = 0;
    return wBancos;
  }
  if (const auto wValor = wConexao.Valor(cf::Bancos)) {
    // Entries are trimmed and blank ones dropped. The previous choice is kept only while it is
    // still a valid index.
    for (const QString &wEntrada : Linhas_Virgulas(*wValor))
      if (!wEntrada.trimmed().isEmpty()) wBancos.wEntradas << wEntrada.trimmed();
    if (wAnterior < wBancos.wEntradas.size()) wBancos.wSelecionado = wAnterior;
  }
  return wBancos;
}

TResultado<TDestino_Conexao> Preparar_Conexao(const TLista_Parametros &wConexao, const QString &wNome,
                                              const QString &wSenha, const QStringList &wBancos, int wSelecionado) {
  using R = TResultado<TDestino_Conexao>;
  TDestino_Conexao wDestino;
  // Types not listed here leave the backend and the provider as TDestino_Conexao sets them.
  if (const std::optional<int> wTipo = Tipo_BD(wConexao)) {
    switch (*wTipo) {
      case 1:
        wDestino.wBackend = TBackend::Remota;
        wDestino.wModo_Corvantine = true;
        break;
      case 2: wDestino.wBackend = TBackend::Direta, wDestino.wProvedor = QStringLiteral("MySQL"); break;
      case 4: wDestino.wBackend = TBackend::Direta, wDestino.wProvedor = QStringLiteral("Oracle"); break;
      case 5: wDestino.wBackend = TBackend::Direta, wDestino.wProvedor = QStringLiteral("PostgreSQL"); break;
      case 7: wDestino.wBackend = TBackend::Direta, wDestino.wProvedor = QStringLiteral("SQL Server"); break;
      case 3:
      case 6: wDestino.wBackend = TBackend::Remota; break;
      default: break;
    }
  }
  const bool wTestes = wDestino.wBackend == TBackend::Testes;
  if (!wTestes) {
    // Checked in order, c01 to c04. A test backend skips them all.
    if (!wConexao.Possui(cf::Servidor))
      return R::Falha(QStringLiteral("Ainda não foi cadastrado o endereço do servidor (c01)"));
    if (wBancos.isEmpty())
      return R::Falha(QStringLiteral("Ainda não foram cadastrados os nomes dos bancos de dados que podem ser "
                                     "acessados por essa aplicação (c02)"));
    if (wNome.trimmed().isEmpty())
      return R::Falha(QStringLiteral("Você precisa informar um nome de usuário para a conexão (c03)"));
    if (wSenha.trimmed().isEmpty()) return R::Falha(QStringLiteral("Você precisa informar a senha do usuário (c04)"));
  }
  // With a single database and no choice made, the first one is chosen.
  if (wBancos.size() == 1 && wSelecionado < 0) wSelecionado = 0;
  wDestino.wBanco_Selecionado = wSelecionado;
  // Test mode accepts any index. It never reads wBancos below, because the schema check and the
  // Testes case do not use it.
  if (!wTestes && (wSelecionado < 0 || wSelecionado >= wBancos.size()))
    return R::Falha(QStringLiteral("Você precisa informar qual banco de dados deseja acessar (c05)"));

  wDestino.wServidor = wConexao.Valor(cf::Servidor, QString()).trimmed();
  wDestino.wUsuario = wConexao.Valor(cf::Usuario, QString()).trimmed();
  wDestino.wSenha = wConexao.Valor(cf::Senha, QString()).trimmed();
  // The timeout is stored in seconds: "15" gives 15000 ms, and a non-number gives 30000 ms. When
  // the key is absent, the default is kept.
  if (const auto wTimeout = wConexao.Valor(cf::Timeout)) wDestino.wTimeout_ms = Numero(*wTimeout, 30) * 1000;

  if (!wTestes && !Schema_Valido(wBancos.at(wSelecionado).trimmed()))
    return R::Falha(QStringLiteral("O nome do banco de dados \"%1\" não é válido: use apenas letras, números, "
                                   "\"_\" e \"$\", sem começar por um número (c19)")
                        .arg(wBancos.at(wSelecionado).trimmed()));

  switch (wDestino.wBackend) {
    case TBackend::Testes:
      wDestino.wSchema = QStringLiteral("KZ4");
      break;
    case TBackend::Direta: {
      const QString wSchema_Padrao = wConexao.Valor(cf::Schema, QString()).trimmed();
      if (const auto wOpcoes = wConexao.Valor(cf::Configuracoes)) wDestino.wOpcoes = Linhas_Virgulas(*wOpcoes);
      // Adds ProtocolVersion=pv30 unless an option's name (the part before '=') is already
      // ProtocolVersion, in any letter case.
      if (wDestino.wProvedor == QLatin1String("PostgreSQL")) {
        bool wTem = false;
        for (const QString &wOpcao : wDestino.wOpcoes)
          if (wOpcao.section(QLatin1Char('='), 0, 0).compare(QLatin1String("ProtocolVersion"), Qt::CaseInsensitive) == 0)
            wTem = true;
        if (!wTem) wDestino.wOpcoes << QStringLiteral("ProtocolVersion=pv30");
      }
      wDestino.wSchema = wBancos.at(wSelecionado).trimmed();
      // With a default schema "erp" and the choice "loja1", the database is erp and SCHEMA=loja1
      // is added as an option. Without a default schema, the database is loja1.
      if (!wSchema_Padrao.isEmpty()) {
        wDestino.wDatabase = wSchema_Padrao;
        wDestino.wOpcoes << QStringLiteral("SCHEMA=") + wDestino.wSchema;
      } else {
        wDestino.wDatabase = wDestino.wSchema;
      }
      // A port that is not a number becomes 0.
      if (const auto wPorta = wConexao.Valor(cf::Porta)) wDestino.wPorta = Numero(*wPorta, 0);
      break;
    }
    case TBackend::Remota:
      wDestino.wSchema = wBancos.at(wSelecionado).trimmed();
      if (!wDestino.wServidor.endsWith(QLatin1Char('/'))) wDestino.wServidor += QLatin1Char('/');
      wDestino.wServidor += wDestino.wSchema;
      break;
  }
  return R::Sucesso(wDestino);
}
