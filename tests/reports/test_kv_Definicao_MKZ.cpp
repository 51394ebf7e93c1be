// The list's exchange-file commands on the local test database and on PostgreSQL: every sample
// report exported and imported again, the rights each handler checks, the question before replacing
// a file, the file found whatever the case of its extension, and the files the import refuses
// without leaving a row.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include "definicao/kv_Definicao_Tabela.h"
#include "definicao/kv_MKZ.h"
#include "editor_apoio.h"
#include "formatos/kv_Ansi.h"

namespace {

using teste_editor::TEditor;

const QString cImportado = QStringLiteral("Arquivo importado com sucesso");

class MKZ : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam() && qEnvironmentVariableIsEmpty("QUADRIVO_TEST_PG"))
      GTEST_SKIP() << "QUADRIVO_TEST_PG not set: source scripts/servers.sh and run servidores_iniciar";
    e = std::make_unique<TEditor>(GetParam());
    ASSERT_TRUE(wPasta.isValid());
  }
  QString Arquivo(const QString &n) const { return wPasta.filePath(n); }
  TDefinicao Ler(int csID) {
    TFonte_Dados f;
    EXPECT_TRUE(Definir_Destino(f, e->wBase.wDados, e->Servicos()));
    const std::optional<TDefinicao> d = Ler_Definicao(f, e->Servicos().wEstado, csID);
    EXPECT_TRUE(d.has_value()) << csID;
    return d.value_or(TDefinicao{});
  }
  int Linhas() {
    TFonte_Dados f;
    EXPECT_TRUE(Definir_Destino(f, e->wBase.wDados, e->Servicos()));
    Preparar_Consulta(f, {"SELECT COUNT(*) FROM " + e->Servicos().wEstado.wSchema + ".KZ4_REPORTS"}, {}, {}, false);
    f.Consulta()->Abrir();
    return f.Consulta()->Valor(0).toInt();
  }
  // Exports definition csID to the chosen name.
  void Exportar(int csID, const QString &wEscolhido) {
    ASSERT_TRUE(e->wTela->Selecionar(csID));
    e->wSalvar.push_back(wEscolhido);
    e->wTela->btExportarClick();
  }
  void Importar(const QString &wEscolhido) {
    e->wAbrir.push_back(wEscolhido);
    e->wTela->btImportarClick();
  }

  std::unique_ptr<TEditor> e;
  QTemporaryDir wPasta;
};

// Each sample exported from the list and imported back: a new, untested row that the list shows and
// selects, every column of the file equal.
TEST_P(MKZ, CadaAmostraExportadaEImportada) {
  e->Inserir_Amostras();
  ASSERT_TRUE(e->Abrir_Lista());
  const QList<int> wOrigens = e->wTela->Ids_Listados();
  int wProximo = *std::max_element(wOrigens.begin(), wOrigens.end());
  for (int csID : wOrigens) {
    SCOPED_TRACE(csID);
    e->Limpar_Dialogos();
    const QString f = Arquivo(QStringLiteral("def%1.MKZ").arg(csID));
    Exportar(csID, f);
    ASSERT_EQ(e->Textos(TTipo_Dialogo::Informacao),
              QStringList{QStringLiteral("Configuração da consulta salva em:\r\n\r\n") + f})
        << e->Textos(TTipo_Dialogo::Erro).join("|").toStdString();
    EXPECT_EQ(e->wTitulos.last(), "Modelo de relatório para o Quadrivo");
    Importar(f);
    ASSERT_EQ(e->Textos(TTipo_Dialogo::Informacao).last(), cImportado)
        << e->Textos(TTipo_Dialogo::Erro).join("|").toStdString();
    EXPECT_TRUE(e->Textos(TTipo_Dialogo::Erro).isEmpty());
    const int wNovo = ++wProximo;
    EXPECT_TRUE(e->wTela->Ids_Listados().contains(wNovo));
    EXPECT_EQ(e->wTela->Lista()->currentRow(), e->wTela->Ids_Listados().indexOf(wNovo));
    const TDefinicao o = Ler(csID), n = Ler(wNovo);
    EXPECT_EQ(n.csDESCRICAO, o.csDESCRICAO);
    EXPECT_EQ(n.csRESUMO, o.csRESUMO);
    EXPECT_EQ(n.csDATA_INICIAL, o.csDATA_INICIAL);
    EXPECT_EQ(n.csDATA_FINAL, o.csDATA_FINAL);
    EXPECT_EQ(n.csDIREITO_USO, o.csDIREITO_USO);
    EXPECT_EQ(n.csSTATUS, o.csSTATUS);
    EXPECT_EQ(n.csSENHA, o.csSENHA);
    EXPECT_EQ(n.csIMAGEM, o.csIMAGEM);
    EXPECT_EQ(n.csNOME, o.csNOME);
    EXPECT_EQ(n.csTEMPLATE, o.csTEMPLATE);
    EXPECT_EQ(Para_Ansi(n.csCOMENTARIOS), Para_Ansi(o.csCOMENTARIOS));
    EXPECT_EQ(n.csPARAMETROS, o.csPARAMETROS);
    EXPECT_EQ(n.csQUERYS, o.csQUERYS);
    EXPECT_EQ(n.csVERSAO, 1);
    EXPECT_EQ(n.csQTDE_EXEC, 0);
    EXPECT_FALSE(n.csTESTE_OK);
    EXPECT_TRUE(o.csTESTE_OK);
  }
  // On a server each export and import writes its log row (the test database logs nothing).
  if (GetParam()) {
    TFonte_Dados l;
    ASSERT_TRUE(Definir_Destino(l, e->wBase.wDados, e->Servicos()));
    Preparar_Consulta(
        l, {"SELECT lgOPERACAO, lgDESCRICAO, lgHISTORICO FROM " + e->Servicos().wEstado.wSchema + ".KZ4_LOGS"}, {}, {},
        false);
    l.Consulta()->Abrir();
    QStringList wLog;
    for (; !l.Consulta()->Eof(); l.Consulta()->Proximo())
      wLog << l.Consulta()->Como_Texto("lgOPERACAO") + "|" + l.Consulta()->Como_Texto("lgDESCRICAO") + "|" +
                  l.Consulta()->Como_Texto("lgHISTORICO");
    ASSERT_EQ(wLog.size(), 6) << wLog.join("\n").toStdString();
    const TDefinicao o = Ler(wOrigens.last());
    const QString f = Arquivo(QStringLiteral("def%1.MKZ").arg(wOrigens.last()));
    EXPECT_TRUE(wLog.contains("R|Salvar relatório|" + o.csDESCRICAO + "\r\nSalvo em:" + f))
        << wLog.join("\n").toStdString();
    EXPECT_TRUE(wLog.contains("R|Importar relatório|Importado de:" + f)) << wLog.join("\n").toStdString();
  }
  // Read back by unzip as well: the entries of the last file, in order.
  if (teste::Existe_Programa(QStringLiteral("unzip"))) {
    QByteArray wSaida;
    ASSERT_EQ(
        teste::Executar(QStringLiteral("unzip"), {QStringLiteral("-Z1"), Arquivo(QStringLiteral("def3.MKZ"))}, &wSaida),
        0);
    EXPECT_EQ(QString::fromLatin1(wSaida).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{"DESCRICAO", "RESUMO", "PNG", "NOME", "EXCEL", "COMENTARIO", "PARAMETROS", "QUERYS"}));
  }
}

// A protected definition is exported without its password being asked: the file carries the stored
// text, and the import stores it again (inactive and of group 9 too).
TEST_P(MKZ, ProtegidaExportadaSemPedirSenha) {
  const QString wCifrada = e->wCifra.Encrypt(QStringLiteral("segredo")).wValor.value_or(QString());
  ASSERT_FALSE(wCifrada.isEmpty());
  e->wBase.Inserir(teste_base::Linha(1, QStringLiteral("Protegida"),
                                     {{QStringLiteral("csSENHA"), wCifrada},
                                      {QStringLiteral("csSTATUS"), false},
                                      {QStringLiteral("csDIREITO_USO"), 9}}));
  ASSERT_TRUE(e->Abrir_Lista());
  const QString f = Arquivo(QStringLiteral("p.MKZ"));
  Exportar(1, f);
  EXPECT_TRUE(e->wPerguntas.isEmpty());
  QFile a(f);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  const TLeitura_MKZ r = Ler_MKZ(a.readAll());
  ASSERT_TRUE(r.Ok()) << r.wErro.toStdString();
  EXPECT_EQ(r.wDefinicao.csSENHA, wCifrada);
  Importar(f);
  const TDefinicao n = Ler(2);
  EXPECT_EQ(n.csSENHA, wCifrada);
  EXPECT_FALSE(n.csSTATUS);
  EXPECT_EQ(n.csDIREITO_USO, 9);
  EXPECT_TRUE(e->wPerguntas.isEmpty());
}

// Each handler checks its own right, whatever its button shows.
TEST_P(MKZ, CadaComandoConfereSeuDireito) {
  e->Inserir_Amostras();
  ASSERT_TRUE(e->Abrir_Lista());
  const QString f = Arquivo(QStringLiteral("a.MKZ"));
  e->Servicos().wEstado.wDireitos = QStringLiteral("350.CG-350.C2-");
  e->wTela->Ativar_Botoes();
  EXPECT_FALSE(e->wTela->Botao("btExportar")->isVisibleTo(e->wTela.get()));
  Exportar(1, f);
  EXPECT_EQ(e->wSalvar.size(), 1u);  // no dialog was opened
  EXPECT_FALSE(QFile::exists(f));
  e->wSalvar.clear();

  e->Servicos().wEstado.wDireitos = QStringLiteral("350.CG-350.C1-");
  e->wTela->Ativar_Botoes();
  EXPECT_TRUE(e->wTela->Botao("btExportar")->isVisibleTo(e->wTela.get()));
  EXPECT_FALSE(e->wTela->Botao("btImportar")->isVisibleTo(e->wTela.get()));
  Exportar(1, f);
  ASSERT_TRUE(QFile::exists(f));
  Importar(f);
  EXPECT_EQ(e->wAbrir.size(), 1u);
  EXPECT_EQ(Linhas(), 3);
  EXPECT_TRUE(e->Textos(TTipo_Dialogo::Erro).isEmpty());
}

// An existing file is replaced only after the question; the name's extension becomes .MKZ, and an
// existing .mkz of that name is the one replaced.
TEST_P(MKZ, SubstituirPerguntaAntes) {
  e->Inserir_Amostras();
  ASSERT_TRUE(e->Abrir_Lista());
  struct {
    const char *wExistente, *wEscolhido, *wDestino;
    bool wResposta;
  } const wCasos[] = {
      {"", "novo.zip", "novo.MKZ", false},  // nothing there: no question
      {"velho.MKZ", "velho.MKZ", "velho.MKZ", false},
      {"velho2.MKZ", "velho2.MKZ", "velho2.MKZ", true},
      {"minusc.mkz", "minusc.xls", "minusc.mkz", true},
  };
  for (const auto &c : wCasos) {
    SCOPED_TRACE(c.wEscolhido);
    e->Limpar_Dialogos();
    if (*c.wExistente) {
      QFile x(Arquivo(QString::fromLatin1(c.wExistente)));
      ASSERT_TRUE(x.open(QIODevice::WriteOnly));
      x.write("antigo");
    }
    e->Servicos().wDialogos.wRespostas = {c.wResposta};
    const QString f = Arquivo(QString::fromLatin1(c.wDestino));
    Exportar(2, Arquivo(QString::fromLatin1(c.wEscolhido)));
    const QStringList p = e->Textos(TTipo_Dialogo::Confirmacao);
    QFile l(f);
    ASSERT_TRUE(l.open(QIODevice::ReadOnly));
    const QByteArray b = l.readAll();
    if (!*c.wExistente) {
      EXPECT_TRUE(p.isEmpty());
      EXPECT_TRUE(b.startsWith("PK"));
    } else {
      ASSERT_EQ(p.size(), 1);
      EXPECT_EQ(p[0], QStringLiteral("O arquivo abaixo já existe. Deseja substituí-lo?\r\n\r\n") + f);
      EXPECT_EQ(b.startsWith("PK"), c.wResposta);
      EXPECT_EQ(e->Textos(TTipo_Dialogo::Informacao).size(), c.wResposta ? 1 : 0);
    }
  }
  // Only the files named above: no second file beside the .mkz, no temporary left.
  EXPECT_EQ(QDir(wPasta.path()).entryList(QDir::Files, QDir::Name),
            (QStringList{"minusc.mkz", "novo.MKZ", "velho.MKZ", "velho2.MKZ"}));
}

TEST_P(MKZ, ExportarSemLinhaOuParaPastaInexistente) {
  ASSERT_TRUE(e->Abrir_Lista());
  e->wTela->btExportarClick();
  EXPECT_EQ(e->Textos(TTipo_Dialogo::Alerta), QStringList{"Não existem consultas cadastradas"});
  e->Inserir_Amostras();
  e->wTela->Fechar_Consultas();
  ASSERT_TRUE(e->Abrir_Lista());
  // A folder that does not exist is refused by the save dialog: nothing written, nothing claimed.
  e->Limpar_Dialogos();
  Exportar(1, Arquivo(QStringLiteral("nao/existe.MKZ")));
  EXPECT_EQ(e->Textos(TTipo_Dialogo::Alerta),
            QStringList{QStringLiteral("A pasta %1 não existe.\r\n\r\nEscolha uma pasta existente para o arquivo.")
                            .arg(QDir::toNativeSeparators(Arquivo(QStringLiteral("nao"))))});
  EXPECT_TRUE(e->Textos(TTipo_Dialogo::Erro).isEmpty());
  EXPECT_TRUE(e->Textos(TTipo_Dialogo::Informacao).isEmpty());
  // A folder where no file can be written: the write's own error.
  e->Limpar_Dialogos();
  Exportar(1, QStringLiteral("/proc/quadrivo_teste.MKZ"));
  const QStringList wErros = e->Textos(TTipo_Dialogo::Erro);
  ASSERT_EQ(wErros.size(), 1);
  EXPECT_TRUE(wErros[0].startsWith(QStringLiteral("Ocorreu o erro abaixo ao salvar a consulta (d02):\r\n\r\n")))
      << wErros[0].toStdString();
  EXPECT_TRUE(e->Textos(TTipo_Dialogo::Informacao).isEmpty());
  // Cancelled: nothing.
  e->Limpar_Dialogos();
  e->wTela->btExportarClick();
  EXPECT_TRUE(e->Servicos().wDialogos.wVistos.isEmpty());
}

// Files the import refuses: the message, and no row left behind.
struct TCaso_Recusa {
  const char *wNome;
  std::function<QByteArray()> wConteudo;  // null: no file at all
  const char *wArquivo, *wEscolhido;
  QString wErro;  // the whole message, or its start when it ends in "\r\n\r\n"
};
void PrintTo(const TCaso_Recusa &c, std::ostream *os) { *os << c.wNome; }

QByteArray Sem(const char *wEntrada) {
  QList<TEntrada_Zip> e = Entradas_MKZ([] {
    TDefinicao d;
    d.csDESCRICAO = QStringLiteral("Recusado");
    d.csIMAGEM = QByteArray(64, 'i');
    d.csTEMPLATE = "PKmodelo";
    d.csPARAMETROS = "PKparametros";
    d.csSTATUS = true;
    return d;
  }());
  e.removeIf([&](const TEntrada_Zip &x) { return x.wNome == QLatin1String(wEntrada); });
  return Gravar_Zip(e).wValor.value_or(QByteArray());
}

// The refusals as a table on both back-ends.
class Importacao_Recusada : public ::testing::TestWithParam<std::tuple<bool, TCaso_Recusa>> {};

TEST_P(Importacao_Recusada, MensagemENenhumaLinha) {
  const auto &[wPG, c] = GetParam();
  if (wPG && qEnvironmentVariableIsEmpty("QUADRIVO_TEST_PG")) GTEST_SKIP() << "QUADRIVO_TEST_PG not set";
  TEditor e(wPG);
  QTemporaryDir t;
  if (c.wConteudo) {
    QFile f(t.filePath(QString::fromLatin1(c.wArquivo)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.wConteudo());
  }
  ASSERT_TRUE(e.Abrir_Lista());
  e.wAbrir.push_back(t.filePath(QString::fromLatin1(c.wEscolhido)));
  e.wTela->btImportarClick();
  const QStringList wErros = e.Textos(TTipo_Dialogo::Erro);
  ASSERT_EQ(wErros.size(), 1);
  if (c.wErro.endsWith(QLatin1String("\r\n\r\n")))
    EXPECT_TRUE(wErros[0].startsWith(c.wErro)) << wErros[0].toStdString();
  else
    EXPECT_EQ(wErros[0], c.wErro);
  EXPECT_TRUE(e.Textos(TTipo_Dialogo::Informacao).isEmpty());
  EXPECT_TRUE(e.wTela->Ids_Listados().isEmpty());
  TFonte_Dados f;
  ASSERT_TRUE(Definir_Destino(f, e.wBase.wDados, e.Servicos()));
  Preparar_Consulta(f, {"SELECT COUNT(*) FROM " + e.Servicos().wEstado.wSchema + ".KZ4_REPORTS"}, {}, {}, false);
  f.Consulta()->Abrir();
  EXPECT_EQ(f.Consulta()->Valor(0).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    MKZ, Importacao_Recusada,
    ::testing::Combine(
        ::testing::Bool(),
        ::testing::Values(
            TCaso_Recusa{"SemIcone", [] { return Sem("PNG"); }, "r.MKZ", "r.MKZ", cMKZ_Imagem},
            TCaso_Recusa{"SemModelo", [] { return Sem("EXCEL"); }, "r.MKZ", "r.MKZ", cMKZ_Planilha},
            TCaso_Recusa{"SemParametros", [] { return Sem("PARAMETROS"); }, "r.MKZ", "r.MKZ", cMKZ_Parametros},
            TCaso_Recusa{"NaoEZip", [] { return QByteArray("isto não é um arquivo compactado"); }, "r.MKZ", "r.MKZ",
                         QStringLiteral("Ocorreu o erro abaixo ao carregar a consulta (d03):\r\n\r\n")},
            TCaso_Recusa{"ArquivoAusente",
                         {},
                         "",
                         "r.zip",
                         QStringLiteral("O arquivo selecionado não pode ser aberto, não possui a extenção .MKZ ou não "
                                        "foi localizado.")},
            // report.zip looks for report.MKZ beside it, and a .zip alone is not read.
            TCaso_Recusa{"SoOZip", [] { return Sem("NENHUMA"); }, "r.zip", "r.zip",
                         QStringLiteral("O arquivo selecionado não pode ser aberto, não possui a extenção .MKZ ou não "
                                        "foi localizado.")})),
    [](const auto &i) {
      return std::string(std::get<1>(i.param).wNome) + (std::get<0>(i.param) ? "_PostgreSQL" : "_Teste");
    });

// The file chosen under any extension is found as .MKZ or .mkz.
TEST_P(MKZ, ArquivoAchadoEmQualquerCaixaDaExtensao) {
  ASSERT_TRUE(e->Abrir_Lista());
  int n = 0;
  for (const char *wNome : {"um.mkz", "dois.Mkz", "tres.MKZ"}) {
    QFile f(Arquivo(QString::fromLatin1(wNome)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Sem("NENHUMA"));
    f.close();
    const QString b = QString::fromLatin1(wNome).section(QLatin1Char('.'), 0, 0);
    Importar(Arquivo(b + QStringLiteral(".zip")));
    ++n;
    EXPECT_EQ(e->Textos(TTipo_Dialogo::Informacao).size(), n)
        << wNome << " " << e->Textos(TTipo_Dialogo::Erro).join("|").toStdString();
  }
  EXPECT_EQ(Linhas(), 3);
  // The imported file's group 0 and active status are the import's defaults.
  const TDefinicao d = Ler(1);
  EXPECT_EQ(d.csDESCRICAO, "Recusado");
  EXPECT_TRUE(d.csSTATUS);
  EXPECT_EQ(d.csDIREITO_USO, 0);
  EXPECT_EQ(d.csDATA_INICIAL, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
  EXPECT_EQ(d.csDATA_FINAL, QDateTime(QDate(2100, 12, 31), QTime(0, 0)));
}

INSTANTIATE_TEST_SUITE_P(Bases, MKZ, ::testing::Values(false, true),
                         [](const auto &i) { return i.param ? "PostgreSQL" : "Teste"; });

}  // namespace
