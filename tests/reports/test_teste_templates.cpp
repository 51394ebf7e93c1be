// The sample reports filled as a run fills them: their SQL on the test database with the default
// parameters, the template engine over their templates, the result read back by openpyxl.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>

#include "data/kv_Dados.h"
#include "data/kv_Parametros_Valores.h"
#include "data/kv_Relatorios_Teste.h"
#include "data/kv_Teste.h"
#include "test_servicos.h"
#include "test_support.h"
#include "workbook/model/wb_Pasta.h"
#include "workbook/report/wb_Relatorio.h"

namespace {

wb::TValor Valor_Motor(const QVariant &v) {
  if (!v.isValid() || v.isNull()) return wb::TValor::Nulo();
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
      return wb::TValor::Numero(v.toDouble());
    case QMetaType::Bool:
      return wb::TValor::Booleano(v.toBool());
    case QMetaType::QDateTime:
      return wb::TValor::Data_Hora(v.toDateTime());
    default:
      return wb::TValor::Texto(v.toString());
  }
}

class Templates_Teste : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    wServicos.wEstado.wModo_Testes = true;
    wServicos.wEstado.wSchema = QStringLiteral("KZ4");
    ASSERT_EQ(Criar_Tabelas_Teste(wDados.vt_Banco, QStringLiteral("POIUYTREWQLKJHGFDSAMNBVCXZPOIUYT")), "");
    ASSERT_EQ(Criar_Dados_Teste(wDados, wServicos, wHoje), "");
  }

  std::unique_ptr<wb::TFonte_Memoria> Executar(const QString &wSQL, const QStringList &wNomes,
                                               const QList<TValor> &wValores) {
    TFonte_Dados f;
    f.Definir_Consulta(wDados.vt_Banco.Nova_Consulta());
    Preparar_Consulta(f, wSQL.split("\r\n"), {}, {}, false);
    TConsulta &c = *f.Consulta();
    for (const QString &wMarca : c.Nomes_Parametros())
      for (int k = 0; k < wNomes.size(); ++k)
        if (wNomes[k].compare(wMarca, Qt::CaseInsensitive) == 0) c.Atribuir_Valor(wMarca, wValores[k]);
    c.Abrir();
    QStringList wCampos;
    for (const TCampo &d : c.Campos()) wCampos << d.wNome;
    auto wFonte = std::make_unique<wb::TFonte_Memoria>(wCampos);
    for (; !c.Eof(); c.Proximo()) {
      std::vector<wb::TValor> wLinha;
      for (int i = 0; i < wCampos.size(); ++i) wLinha.push_back(Valor_Motor(c.Valor(i)));
      wFonte->Adicionar(std::move(wLinha));
    }
    return wFonte;
  }

  const QDate wHoje = QDate::currentDate();
  TServicos_Teste wServicos;
  TDados wDados{wServicos.wEstado};
};

TEST_P(Templates_Teste, PreenchidoComOsDadosDeTeste) {
  const TRelatorio_Teste &r = Relatorios_Teste()[GetParam()];
  wb::TMotor_Relatorio wMotor;

  // Parameters at their defaults; a query list takes its first row.
  QStringList wNomes;
  QList<TValor> wValores;
  for (const TParametro_Relatorio &p : r.Parametros) {
    wNomes << p.Nome;
    QString wTexto;
    if (p.Tipo == 1) {
      const QDate d = *Macro_Data(p.Valor_Inicial, wHoje);
      wValores << TValor(d);
      wTexto = d.toString("dd/MM/yyyy");
    } else if (p.Obrig) {
      wTexto = Executar(p.Valores_Lista, {}, {})->Valor(0, 0).wTexto;
      wValores << TValor(wTexto);
    } else {
      wValores << TValor(QString(""));
    }
    wMotor.Definir_Valor(p.Consulta.isEmpty() ? p.Nome : p.Consulta + "_" + p.Nome, wb::TValor::Texto(wTexto));
  }

  auto wAberta = wb::TPasta_Trabalho::Abrir(Ler_Recurso_Teste(r.Recurso_Template));
  ASSERT_TRUE(wAberta.Ok()) << wAberta.wErro.toStdString();
  wb::TPasta_Trabalho &wPasta = **wAberta.wValor;
  std::vector<std::unique_ptr<wb::TFonte_Memoria>> wFontes;
  double wTotal = 0;
  for (const TConsultas &q : r.Consultas) {
    wFontes.push_back(Executar(q.Comandos, wNomes, wValores));
    ASSERT_GT(wFontes.back()->Quantidade_Registros(), 0) << q.Nome.toStdString();
    wMotor.Adicionar_Tabela(q.Nome, *wFontes.back());
    wPasta.Definir_Nome("__" + q.Nome + "__" + (q.Apagar ? "X" : ""), q.Referencia);
  }
  // The first figure of each report's total row: the product's cost, the quantity sold, the sales.
  const wb::TFonte_Memoria &wUltima = *wFontes.back();
  const int wCampo_Total = wUltima.Indice_Campo(GetParam() == 0 ? "cstTOTAL" : GetParam() == 1 ? "qtdTOTAL" : "VENDAS");
  for (qsizetype i = 0; i < wUltima.Quantidade_Registros(); ++i) wTotal += wUltima.Valor(i, wCampo_Total).wNumero;

  const wb::TStatus s = wMotor.Executar(wPasta);
  ASSERT_TRUE(s.Ok()) << s.wErro.toStdString();
  const auto wSaida = wPasta.Salvar();
  ASSERT_TRUE(wSaida.Ok()) << wSaida.wErro.toStdString();
  QTemporaryDir wDir;
  const QString wArquivo = wDir.filePath(r.csNOME);
  QFile f(wArquivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(*wSaida.wValor);
  f.close();

  // Every cell as the spreadsheet program shows it (cached values), read by openpyxl.
  QByteArray wJson;
  ASSERT_EQ(teste::Executar("/usr/bin/python3",
                            {"-c",
                             "import sys, json, datetime, openpyxl\n"
                             "ws = openpyxl.load_workbook(sys.argv[1], data_only=True).worksheets[0]\n"
                             "print(json.dumps([[c.coordinate, c.value if isinstance(c.value, (int, float, str)) "
                             "else str(c.value)] for row in ws.iter_rows() for c in row if c.value is not None]))\n",
                             wArquivo},
                            &wJson),
            0)
      << wJson.toStdString();
  const QJsonArray wCelulas = QJsonDocument::fromJson(wJson.mid(wJson.indexOf('['))).array();
  ASSERT_FALSE(wCelulas.isEmpty()) << wJson.toStdString();
  QString wRotulo_Total;
  bool wAchou = false;
  for (int i = 0; i < wCelulas.size(); ++i) {
    const QString wCoord = wCelulas[i][0].toString();
    const QJsonValue v = wCelulas[i][1];
    EXPECT_FALSE(v.toString().contains("<#")) << wCoord.toStdString() << " " << v.toString().toStdString();
    // The value right of the total row's caption (the first number after it).
    if (v.toString() == "Custo total de fabricação" || v.toString() == "Total geral do período" ||
        v.toString() == "Total do período")
      wRotulo_Total = wCoord;
    else if (!wRotulo_Total.isEmpty() && !wAchou && v.isDouble()) {
      EXPECT_NEAR(v.toDouble(), wTotal, 1e-6) << wCoord.toStdString();
      wAchou = true;
    }
  }
  EXPECT_TRUE(wAchou) << "no total row";
}

INSTANTIATE_TEST_SUITE_P(Amostras, Templates_Teste, testing::Values(0, 1, 2), [](const testing::TestParamInfo<int> &i) {
  return std::string(i.param == 0 ? "Custo" : i.param == 1 ? "Produtos_Cliente" : "Resumo");
});

}  // namespace
