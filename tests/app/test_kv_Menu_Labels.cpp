// The main window's label substitution reaches the catalogue and the runner: on a host-product
// database (served by the remote-database server) the catalogue shows the host's words; outside
// host-product mode the stored texts.
#include <gtest/gtest.h>

#include <QDir>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "app/kv_Menu.h"
#include "rdb_servidor_teste.h"
#include "reports/kv_Definicao.h"
#include "reports/kv_Relatorio.h"
#include "test_dialogos.h"

namespace {

const char *const wNome_Host = "Custo por §008S";     // label 8 is "Freguês" in the fixture
const char *const wResumo_Host = "Compras de §000p";  // label 0 is "Insumo", plural "Insumos"

// The host fixture in an SQLite file, with one catalogue definition whose texts carry tokens.
QString Criar_Banco_Host(const QTemporaryDir &wPasta) {
  const QString wArquivo = wPasta.filePath(QStringLiteral("host.db"));
  {
    QSqlDatabase b = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("host_labels"));
    b.setDatabaseName(wArquivo);
    EXPECT_TRUE(b.open());
    QStringList wLinhas;
    for (const QString &l : QString::fromUtf8(teste::Ler_Fixture(QStringLiteral("host/host_tables.sql"))).split(u'\n'))
      if (!l.trimmed().startsWith(QLatin1String("--"))) wLinhas << l;
    QStringList wComandos = wLinhas.join(u'\n').split(u';');
    wComandos
        << QStringLiteral(
               "INSERT INTO RAZI920V (csID, csDESCRICAO, csRESUMO, csSTATUS, csTESTE_OK, csDIREITO_USO, csIMAGEM) "
               "VALUES (7, '%1', '%2', 1, 1, 0, X'89504E47')")
               .arg(QString::fromUtf8(wNome_Host), QString::fromUtf8(wResumo_Host))
        << QStringLiteral("CREATE TABLE KZ4_REPORTS AS SELECT * FROM RAZI920V");
    for (const QString &c : wComandos) {
      if (c.trimmed().isEmpty()) continue;
      QSqlQuery q(b);
      EXPECT_TRUE(q.exec(c)) << q.lastError().text().toStdString() << c.toStdString();
    }
    b.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("host_labels"));
  return wArquivo;
}

class Menu_Labels : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("QUADRIVO_DATA_DIR", QDir(wPasta.path()).filePath(QStringLiteral("Quadrivo")).toLocal8Bit());
    qunsetenv("QUADRIVO_KEY");
    wServidor = std::make_unique<teste::TServidor_Remoto>(QStringLiteral("sqlite:") + Criar_Banco_Host(wPasta));
    if (!wServidor->Iniciado()) GTEST_SKIP() << wServidor->Erro().toStdString();
    wMenu = std::make_unique<TkvMenu>(&wDialogos);
    // As after a login to the host product's database as administrator.
    TEstado_Login &e = wMenu->Estado();
    e.wModo_Testes = false;
    e.wModo_UniDAC = false;
    e.wSchema = QStringLiteral("main");
    e.wDireitos = QStringLiteral("RPT.AD-");
    wMenu->Dados().rm_Corvantine.Configurar(
        {wServidor->Endereco().toString(), wServidor->Usuario(), wServidor->Senha(), 60000, {}});
    wMenu->Dados().rm_Corvantine.Conectar();
  }
  QStringList Linha_Listada() {
    QListWidget *l = wMenu->kvDefinicao()->Lista();
    if (l->count() != 1) return {QStringLiteral("linhas: %1").arg(l->count())};
    return wMenu->kvDefinicao()->Textos_Linha(0);
  }

  QTemporaryDir wPasta;
  std::unique_ptr<teste::TServidor_Remoto> wServidor;
  TDialogos_Roteiro wDialogos;
  std::unique_ptr<TkvMenu> wMenu;
};

TEST_F(Menu_Labels, CatalogoERelatorioMostramAsPalavrasDoHost) {
  wMenu->Estado().wModo_Corvantine = true;
  ASSERT_TRUE(wMenu->kvDefinicao()->Inicializa_Modulo(true))
      << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
  EXPECT_EQ(Linha_Listada(), (QStringList{QStringLiteral("Custo por Freguês"), QStringLiteral("Compras de insumos")}));
  // The runner's prompts and list lines go through the same substitution.
  ASSERT_TRUE(wMenu->kvRelatorio()->wTraduzir);
  EXPECT_EQ(wMenu->kvRelatorio()->wTraduzir(QStringLiteral("Código do §008s")), QStringLiteral("Código do freguês"));
}

TEST_F(Menu_Labels, ForaDoModoHostOsTextosComoGravados) {
  wMenu->Estado().wModo_Corvantine = false;
  ASSERT_TRUE(wMenu->kvDefinicao()->Inicializa_Modulo(false))
      << wDialogos.Textos(TTipo_Dialogo::Erro).join(u'\n').toStdString();
  EXPECT_EQ(Linha_Listada(), (QStringList{QString::fromUtf8(wNome_Host), QString::fromUtf8(wResumo_Host)}));
  EXPECT_EQ(wMenu->kvRelatorio()->wTraduzir(QStringLiteral("§008S")), QStringLiteral("§008S"));
}

}  // namespace
