/*
 * Builds, loads and saves the local test database, and fills the sample tables. The design list
 * cTabelas drives creation: the four tables named in cTabelas_Arquivo become tables of the .DAT
 * module through TTabelas_Dat::Criar, and the rest become plain SQL tables. The administrator row
 * and sample reports are inserted by SQL inside one transaction run by Em_Transacao. Loading
 * checks each present file's field definitions before the module takes its records. Saving gathers
 * the bytes of all four tables before Gravar_Arquivos writes any. Every failure, exceptions
 * included, comes back as a TStatus.
 */
#include "banco_teste/kv_Teste.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <iterator>

#include "banco_teste/kv_Dados_Teste.h"
#include "banco_teste/kv_Relatorios_Teste.h"
#include "banco_teste/kv_Tabela_Dat.h"
#include "banco_teste/kv_Teste_Arquivos.h"
#include "banco_teste/kv_Teste_Linhas.h"
#include "data/kv_Dados.h"
#include "data/kv_Direitos.h"
#include "formatos/kv_Ansi.h"
#include "formatos/kv_Cifra.h"
#include "formatos/kv_Gravacao.h"

namespace {

// For a file table, the declared type goes through Campo_Do_Tipo_Arquivo to become a field
// definition; for a sample table, it is pasted into the CREATE TABLE text as it stands.
struct TColuna_Design {
  const char *nome;
  const char *tipo;  // declared type (see the top of kv_Teste.h)
};

struct TTabela_Design {
  const char *nome;
  std::initializer_list<TColuna_Design> colunas;
};

// The in-memory tables as the main window declares them. They differ from the databases' DDL in
// three kept places: the log detail is a blob and the log has lgID; the sample client code is a
// text of 15; money and quantities are floats.
const TTabela_Design cTabelas[] = {
    {"KZ4_REPORTS",
     {{"csID", "INTEGER"},
      {"csDESCRICAO", "VARCHAR(128)"},
      {"csRESUMO", "VARCHAR(256)"},
      {"csCOMENTARIOS", "BLOB"},
      {"csDATA_CRIACAO", "DATETIME"},
      {"csDATA_ALTERACAO", "DATETIME"},
      {"csDATA_EXECUCAO", "DATETIME"},
      {"csQTDE_EXEC", "INTEGER"},
      {"csVERSAO", "INTEGER"},
      {"csDIREITO_USO", "INTEGER"},
      {"csTEMPLATE", "BLOB"},
      {"csNOME", "VARCHAR(512)"},
      {"csPARAMETROS", "BLOB"},
      {"csQUERYS", "BLOB"},
      {"csSTATUS", "BOOLEAN"},
      {"csMOBILE", "BOOLEAN"},
      {"csSENHA", "VARCHAR(128)"},
      {"csIMAGEM", "BLOB"},
      {"csIMAGEM_CLS", "BLOB"},
      {"csMENU", "INTEGER"},
      {"csTESTE_OK", "BOOLEAN"},
      {"csDATA_INICIAL", "DATETIME"},
      {"csDATA_FINAL", "DATETIME"}}},
    {"KZ4_USERS",
     {{"usNOME", "VARCHAR(30)"},
      {"usSENHA", "VARCHAR(150)"},
      {"usCOMPLEMENTO", "VARCHAR(60)"},
      {"usID_USUARIO", "INTEGER"},
      {"usCRIADO_EM", "DATETIME"},
      {"usULTIMA_CONEXAO", "DATETIME"},
      {"usVALIDO_ATE", "DATETIME"},
      {"usFORCAR_TROCA", "BOOLEAN"},
      {"usDIREITOS", "BLOB"}}},
    {"KZ4_CONFIG",
     {{"cfID", "INTEGER"}, {"cfVERSAO", "INTEGER"}, {"cfDATA_CRIACAO", "DATETIME"}, {"cfCONFIG", "BLOB"}}},
    {"KZ4_LOGS",
     {{"lgDATA_OPERACAO", "DATETIME"},
      {"usID_USUARIO", "INTEGER"},
      {"lgOPERACAO", "VARCHAR(1)"},
      {"lgDESCRICAO", "VARCHAR(60)"},
      {"lgHISTORICO", "BLOB"},
      {"lgID", "INTEGER"}}},
    {"KZ4_CLIENTES", {{"codCLIENTE", "VARCHAR(15)"}, {"NOME", "VARCHAR(45)"}}},
    {"KZ4_PRODUTOS",
     {{"codPROD", "VARCHAR(15)"},
      {"DESCRICAO", "VARCHAR(60)"},
      {"cstMP", "DOUBLE"},
      {"cstPS", "DOUBLE"},
      {"cstSP", "DOUBLE"}}},
    {"KZ4_NOTAS", {{"nNF", "INTEGER"}, {"dtNF", "DATETIME"}, {"codCLIENTE", "INTEGER"}, {"vlrTOTAL", "DOUBLE"}}},
    {"KZ4_ITENS",
     {{"nNF", "INTEGER"},
      {"nITEM", "INTEGER"},
      {"codPROD", "VARCHAR(15)"},
      {"vlrUNITARIO", "DOUBLE"},
      {"qtdVENDA", "DOUBLE"}}},
};

// Table of each file, in the order in which the files are loaded.
const QStringList cTabelas_Arquivo{QStringLiteral("KZ4_LOGS"), QStringLiteral("KZ4_USERS"),
                                   QStringLiteral("KZ4_REPORTS"), QStringLiteral("KZ4_CONFIG")};
// The save order differs from the load order in cTabelas_Arquivo; each list is walked only by its
// own function.
const QStringList cOrdem_Gravacao{QStringLiteral("KZ4_USERS"), QStringLiteral("KZ4_LOGS"),
                                  QStringLiteral("KZ4_REPORTS"), QStringLiteral("KZ4_CONFIG")};

// ---- statements on the test database

QString Aspas(const QString &wNome) { return '"' + wNome + '"'; }

// Accepts 1 to 128 characters: a letter or underscore, then letters, digits or underscores. For
// example, "usNOME" matches, while "1A" or "a b" do not.
bool Identificador_Simples(const QString &wNome) {
  static const QRegularExpression e(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
  return e.match(wNome).hasMatch();
}

// An invalid or null variant becomes SQL NULL. For example, the QVariant() given for
// usULTIMA_CONEXAO binds as NULL. Any type not listed is bound as its text.
TValor Valor_Parametro(const QVariant &v) {
  if (!v.isValid() || v.isNull()) return TValor::Nulo();
  switch (v.typeId()) {
    case QMetaType::Bool:
      return TValor(v.toBool());
    case QMetaType::Int:
      return TValor(v.toInt());
    case QMetaType::LongLong:
      return TValor(v.toLongLong());
    case QMetaType::Double:
      return TValor(v.toDouble());
    case QMetaType::QDateTime:
      return TValor(v.toDateTime());
    case QMetaType::QByteArray:
      return TValor(v.toByteArray());
    default:
      return TValor(v.toString());
  }
}

// INSERT of one row; blobs are bound as blobs, everything else by its payload.
// The insert of a row of those columns, with the markers :P1 ... :Pn.
QStringList Texto_Insercao(const QString &wTabela, const QStringList &wColunas) {
  // Markers are numbered from 1, so three columns give "VALUES (:P1, :P2, :P3)". The statement is
  // returned as two lines for Definir_SQL.
  QStringList wNomes, wMarcas;
  for (int i = 0; i < wColunas.size(); ++i) {
    wNomes << Aspas(wColunas[i]);
    wMarcas << QStringLiteral(":P%1").arg(i + 1);
  }
  return {QStringLiteral("INSERT INTO KZ4.%1 (%2)").arg(wTabela, wNomes.join(", ")),
          QStringLiteral("VALUES (%1)").arg(wMarcas.join(", "))};
}

// Runs the insert of Texto_Insercao with one value a marker.
void Inserir_Valores(TConsulta &c, const QStringList &wInsercao, const QVariantList &wValores) {
  // Values are bound by position, so wValores must be in the same order as the columns given to
  // Texto_Insercao.
  c.Definir_SQL(wInsercao);
  for (int i = 0; i < wValores.size(); ++i) {
    const QVariant &v = wValores[i];
    const QString wMarca = QStringLiteral("P%1").arg(i + 1);
    // A byte array goes to Atribuir_Blob before Valor_Parametro sees it. An empty QVariant has no
    // QByteArray type, so it still reaches Valor_Parametro and becomes NULL.
    if (v.typeId() == QMetaType::QByteArray)
      c.Atribuir_Blob(wMarca, v.toByteArray());
    else
      c.Atribuir_Valor(wMarca, Valor_Parametro(v));
  }
  c.Executar();
}

void Inserir(TConsulta &c, const QString &wTabela, const QList<TColuna_Valor> &wLinha) {
  QStringList wColunas;
  QVariantList wValores;
  // The comma operator appends the name and the value in the same step, which keeps the two lists
  // aligned.
  for (const TColuna_Valor &v : wLinha) wColunas << v.wNome, wValores << v.wValor;
  Inserir_Valores(c, Texto_Insercao(wTabela, wColunas), wValores);
}

// Runs wCorpo inside a transaction; a failure rolls every change back, the table's DDL included.
template <class F>
void Em_Transacao(TBanco_Teste &wBanco, F &&wCorpo) {
  // BEGIN runs outside the try: if it fails, no transaction is open and nothing is rolled back.
  wBanco.Executar_Script(QStringLiteral("BEGIN"));
  try {
    wCorpo();
    wBanco.Executar_Script(QStringLiteral("COMMIT"));
  } catch (...) {
    // A failing ROLLBACK is swallowed so that the rethrow below carries the first error, not the
    // rollback's.
    try {
      wBanco.Executar_Script(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
    throw;
  }
}

// Field definitions of a table of the test database, from its declared column types.
QList<TCampo_Arquivo> Campos_Da_Tabela(TBanco_Teste &wBanco, const QString &wTabela) {
  std::unique_ptr<TConsulta> c = wBanco.Nova_Consulta();
  // The table is looked up in schema KZ4, and ORDER BY cid keeps the columns in declaration order,
  // which is the field order of the file.
  c->Definir_SQL({QStringLiteral("SELECT name, type FROM pragma_table_info(:T, 'KZ4') ORDER BY cid")});
  c->Atribuir_Valor(QStringLiteral("T"), TValor(wTabela));
  c->Abrir();
  QList<TCampo_Arquivo> wCampos;
  for (; !c->Eof(); c->Proximo()) wCampos << Campo_Do_Tipo_Arquivo(c->Como_Texto("name"), c->Como_Texto("type"));
  if (wCampos.isEmpty()) throw TErro_Dados(QStringLiteral("A tabela %1 não existe na base de testes").arg(wTabela));
  return wCampos;
}

// Replaces a table of the test database by the definitions and records of a file, all or nothing.
void Gravar_Tabela(TBanco_Teste &wBanco, const QString &wTabela, TArquivo_Dat &t) {
  // Every check runs before Criar, so a file with a bad definition never replaces the table.
  if (t.wCampos.isEmpty()) throw TErro_Dados(QStringLiteral("O arquivo não tem definições de campos"));
  QSet<QString> wVistos;
  for (const TCampo_Arquivo &d : t.wCampos) {
    if (!Identificador_Simples(d.wNome))
      throw TErro_Dados(QStringLiteral("Nome de campo inválido no arquivo: \"%1\"").arg(d.wNome));
    if (Tipo_Declarado_Arquivo(d).isEmpty())
      throw TErro_Dados(QStringLiteral("Tipo de campo não suportado no arquivo: %1 (%2)").arg(d.wNome).arg(d.wTipo));
    // Names are compared in upper case, so "usNOME" and "USNOME" count as the same field, as
    // SQLite column names do.
    if (wVistos.contains(d.wNome.toUpper()))
      throw TErro_Dados(QStringLiteral("Campo repetido no arquivo: %1").arg(d.wNome));
    wVistos.insert(d.wNome.toUpper());
  }
  // t is moved from, so the caller's TArquivo_Dat must not be used after this call.
  wBanco.Tabelas_Dat().Criar(wTabela, TTabela_Dat::Do_Arquivo(std::move(t)));
}

QString Texto_Excecao(const std::exception &e) {
  // TErro_Dados carries a message that is already text; any other exception's what() is read as
  // UTF-8.
  if (auto d = dynamic_cast<const TErro_Dados *>(&e)) return d->Mensagem();
  return QString::fromUtf8(e.what());
}

QString Nome_Arquivo(const QString &wTabela) { return wTabela + QStringLiteral(".DAT"); }

}  // namespace

TAdministrador_Teste Administrador_Teste() {
  // Each part falls back on its own, so setting only the user name still uses the built-in
  // password.
  TAdministrador_Teste a{qEnvironmentVariable("QUADRIVO_ADMIN_USER"), qEnvironmentVariable("QUADRIVO_ADMIN_PASSWORD")};
  if (a.wNome.isEmpty()) a.wNome = QStringLiteral("ADMIN");
  if (a.wSenha.isEmpty()) a.wSenha = QStringLiteral("Teste123");
  return a;
}

const QStringList &Arquivos_Tabelas_Teste() {
  // Built once, on first call, from cTabelas_Arquivo, in load order: KZ4_LOGS.DAT, KZ4_USERS.DAT,
  // KZ4_REPORTS.DAT, KZ4_CONFIG.DAT.
  static const QStringList wArquivos = [] {
    QStringList l;
    for (const QString &t : cTabelas_Arquivo) l << Nome_Arquivo(t);
    return l;
  }();
  return wArquivos;
}

TStatus Criar_Tabelas_Teste(TBanco_Teste &wBanco, const QString &wChave, const TAdministrador_Teste &wAdministrador) {
  // Everything that can fail without the database first.
  const TResultado<QString> wSenha = TCifra(wChave).Encrypt(wAdministrador.wSenha);
  // A failure up to the try below returns before BEGIN, so the existing tables stay untouched.
  if (!wSenha) return TStatus::Falha_De(wSenha);
  const TResultado<QString> wDireitos = Comprimir_Direitos(cDireito_Administrador);
  if (!wDireitos) return TStatus::Falha_De(wDireitos);
  QList<QList<TColuna_Valor>> wRelatorios;
  for (const TRelatorio_Teste &r : Relatorios_Teste()) {
    TResultado<QList<TColuna_Valor>> wLinha = Linha_Relatorio_Teste(r);
    if (!wLinha) return TStatus::Falha_De(wLinha);
    wRelatorios << *wLinha;
  }
  QString wNome = wAdministrador.wNome;
  // Only ASCII a to z are raised; for example, "admin_é" is stored as "ADMIN_é".
  for (QChar &ch : wNome)
    if (ch >= 'a' && ch <= 'z') ch = ch.toUpper();

  try {
    Em_Transacao(wBanco, [&] {
      for (const TTabela_Design &t : cTabelas) {
        const QString wNome = QLatin1String(t.nome);
        // The four file tables are replaced through the module, which drops any table of that
        // name. The sample tables are dropped and created by DDL, all inside the same transaction.
        if (cTabelas_Arquivo.contains(wNome)) {
          // The program tables keep their records in the form of their files.
          auto wTabela = std::make_unique<TTabela_Dat>();
          for (const TColuna_Design &c : t.colunas)
            wTabela->wCampos << Campo_Do_Tipo_Arquivo(QLatin1String(c.nome), QLatin1String(c.tipo));
          wBanco.Tabelas_Dat().Criar(wNome, std::move(wTabela));
          continue;
        }
        QStringList wColunas;
        for (const TColuna_Design &c : t.colunas) wColunas << QStringLiteral("\"%1\" %2").arg(c.nome, c.tipo);
        wBanco.Executar_Script(QStringLiteral("DROP TABLE IF EXISTS KZ4.%1").arg(t.nome));
        wBanco.Executar_Script(QStringLiteral("CREATE TABLE KZ4.%1 (%2)").arg(t.nome, wColunas.join(", ")));
      }
      std::unique_ptr<TConsulta> c = wBanco.Nova_Consulta();
      // The loop's own wNome has gone out of scope here, so this is the upper-cased administrator
      // name. KZ4_USERS is a module table, so this INSERT writes the record's bytes by field type.
      Inserir(*c, QStringLiteral("KZ4_USERS"),
              {{QStringLiteral("usNOME"), wNome},
               {QStringLiteral("usSENHA"), *wSenha},
               {QStringLiteral("usCOMPLEMENTO"), QStringLiteral("Administrador do sistema")},
               {QStringLiteral("usID_USUARIO"), 1},
               {QStringLiteral("usCRIADO_EM"), QDateTime(QDate(2018, 7, 9), QTime(0, 0))},
               {QStringLiteral("usULTIMA_CONEXAO"), QVariant()},
               {QStringLiteral("usVALIDO_ATE"), QDateTime(QDate(2100, 12, 31), QTime(0, 0))},
               {QStringLiteral("usFORCAR_TROCA"), false},
               {QStringLiteral("usDIREITOS"), Para_Ansi(*wDireitos)}});
      for (const QList<TColuna_Valor> &r : wRelatorios) Inserir(*c, QStringLiteral("KZ4_REPORTS"), r);
    });
  } catch (const std::exception &e) {
    return TStatus::Falha(Texto_Excecao(e), TTipo_Erro::Banco);
  }
  return {};
}

TStatus Garantir_Tabelas_Teste(TBanco_Teste &wBanco, const QString &wChave,
                               const TAdministrador_Teste &wAdministrador) {
  try {
    std::unique_ptr<TConsulta> c = wBanco.Nova_Consulta();
    // Module tables are listed in sqlite_master as tables, so a full design counts eight: four
    // module tables and four sample tables. Any count of eight or more skips creation.
    c->Definir_SQL({QStringLiteral("SELECT COUNT(*) QTDE FROM KZ4.sqlite_master WHERE type = 'table'")});
    c->Abrir();
    // A database that already holds eight or more tables of any names counts as created; only the
    // count is checked.
    if (c->Como_Inteiro("QTDE") >= int(std::size(cTabelas))) return {};
  } catch (const std::exception &e) {
    // A failing query returns its error rather than going on to create the tables.
    return TStatus::Falha(Texto_Excecao(e), TTipo_Erro::Banco);
  }
  return Criar_Tabelas_Teste(wBanco, wChave, wAdministrador);
}

TStatus Carregar_Tabelas_Teste(TBanco_Teste &wBanco, const QString &wPasta) {
  const QDir wDir(wPasta);
  for (const QString &wTabela : cTabelas_Arquivo) {
    const QString wArquivo = wDir.filePath(Nome_Arquivo(wTabela));
    // A missing file leaves its table as it is and the load goes on to the next one.
    if (!QFileInfo(wArquivo).isFile()) continue;
    TArquivo_Dat t;
    const TStatus wErro = Ler_Arquivo_Dat(wArquivo, t);
    // A read failure keeps the reader's own error type; only the file name is added in front.
    if (!wErro) return TStatus::Falha(Nome_Arquivo(wTabela) + ": " + wErro.wErro, wErro.wTipo);
    try {
      Gravar_Tabela(wBanco, wTabela, t);
    } catch (const std::exception &e) {
      // Tables loaded before this file keep their new records, because each Criar stands on its
      // own.
      return TStatus::Falha(Nome_Arquivo(wTabela) + ": " + Texto_Excecao(e), TTipo_Erro::Banco);
    }
  }
  return {};
}

TStatus Salvar_Tabelas_Teste(TBanco_Teste &wBanco, const QString &wPasta) {
  // All four are read before any is written: a full disk leaves the old files, never new tables
  // beside old ones.
  const QDir wDir(wPasta);
  QList<TArquivo_Gravar> wArquivos;
  try {
    for (const QString &wTabela : cOrdem_Gravacao) {
      // A module table gives its bytes directly. Any other table is read by SQL, with field
      // definitions rebuilt from its declared types.
      const TTabela_Dat *t = wBanco.Tabelas_Dat().Tabela(wTabela);
      wArquivos.append(
          {wDir.filePath(Nome_Arquivo(wTabela)),
           t ? t->Bytes() : Bytes_Tabela_Dat(wBanco.Handle(), wTabela, Campos_Da_Tabela(wBanco, wTabela))});
    }
  } catch (const std::exception &e) {
    return TStatus::Falha(Texto_Excecao(e), TTipo_Erro::Banco);
  }
  // Nothing is written until every table's bytes are in wArquivos, so an exception above leaves
  // every file as it was.
  const TStatus wErro = Gravar_Arquivos(wArquivos);
  if (wErro) return {};
  return TStatus::Falha(wErro.wErro, wErro.wTipo);
}

TStatus Criar_Dados_Teste(TDados &wDados, const QDate &wHoje) {
  const QString wSchema = wDados.Estado().wSchema;
  // Unlike Identificador_Simples, this also allows '$' and sets no length limit, because the
  // schema is pasted unquoted into every statement.
  static const QRegularExpression wSchema_Simples(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
  if (!wSchema_Simples.match(wSchema).hasMatch())
    return TStatus::Falha(QStringLiteral("O schema \"%1\" não é um identificador simples").arg(wSchema),
                          TTipo_Erro::Banco);
  // Both sources must point at the current back-end before any statement is prepared; the first
  // that fails stops everything.
  for (TFonte_Dados *wFonte : {&wDados.db_Teste, &wDados.db_Teste_i})
    if (const TStatus wDestino = Definir_Destino(*wFonte, wDados); !wDestino)
      return TStatus::Falha(wDestino.wErro, TTipo_Erro::Banco);

  const TDados_Teste d = Gerar_Dados_Teste(wHoje);
  const QString p = wSchema + '.';
  const QStringList P5{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("P4"),
                       QStringLiteral("P5")};
  try {
    // The semicolon is part of each statement's text. The true argument makes each DELETE run at
    // once, while the inserts below are only prepared (false).
    for (const char *t : {"KZ4_CLIENTES;", "KZ4_PRODUTOS;", "KZ4_ITENS;", "KZ4_NOTAS;"})
      Preparar_Consulta(wDados.db_Teste, {"DELETE FROM " + p + QLatin1String(t)}, {}, {}, true);

    Preparar_Consulta(wDados.db_Teste, {"INSERT INTO " + p + "KZ4_CLIENTES (codCLIENTE, NOME) VALUES (:P1, :P2)"}, {},
                      {}, false);
    for (const TCliente_Teste &c : d.Clientes)
      Definir_Parametros(wDados.db_Teste, P5.mid(0, 2), {c.codCLIENTE, TValor::Texto_Ansi(c.NOME)}, true);

    Preparar_Consulta(wDados.db_Teste,
                      {"INSERT INTO " + p + "KZ4_PRODUTOS (codPROD, DESCRICAO, cstMP, cstPS, cstSP)",
                       QStringLiteral("VALUES (:P1, :P2, :P3, :P4, :P5)")},
                      {}, {}, false);
    for (const TProduto_Teste &r : d.Produtos)
      Definir_Parametros(wDados.db_Teste, P5,
                         {TValor::Texto_Ansi(r.codPROD), TValor::Texto_Ansi(r.DESCRICAO), r.cstMP, r.cstPS, r.cstSP},
                         true);

    // Items and notes are prepared on separate sources, so both inserts stay prepared while the
    // loop below switches between them row by row.
    Preparar_Consulta(wDados.db_Teste_i,
                      {"INSERT INTO " + p + "KZ4_ITENS (nNF, nITEM, codPROD, vlrUNITARIO, qtdVENDA)",
                       QStringLiteral("VALUES (:P1, :P2, :P3, :P4, :P5)")},
                      {}, {}, false);
    Preparar_Consulta(wDados.db_Teste,
                      {"INSERT INTO " + p + "KZ4_NOTAS (nNF, dtNF, codCLIENTE, vlrTOTAL)",
                       QStringLiteral("VALUES (:P1, :P2, :P3, :P4)")},
                      {}, {}, false);
    int k = 0;
    for (const TNota_Teste &n : d.Notas) {
      // The items must be grouped by note, in the same order as d.Notas. An item whose nNF differs
      // from the current note waits for a later note, and items left after the last note are never
      // inserted.
      for (; k < d.Itens.size() && d.Itens[k].nNF == n.nNF; ++k) {
        const TItem_Teste &i = d.Itens[k];
        Definir_Parametros(wDados.db_Teste_i, P5,
                           {i.nNF, i.nITEM, TValor::Texto_Ansi(i.codPROD), i.vlrUNITARIO, i.qtdVENDA}, true);
      }
      // A note's items are inserted before the note itself.
      Definir_Parametros(wDados.db_Teste, P5.mid(0, 4), {n.nNF, n.dtNF, n.codCLIENTE, n.vlrTOTAL}, true);
    }
  } catch (const std::exception &e) {
    // Rows inserted before the exception stay, because this runs in no transaction.
    return TStatus::Falha(Texto_Excecao(e), TTipo_Erro::Banco);
  }
  return {};
}
