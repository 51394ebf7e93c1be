// What report authors put around the tags (templates from tests/data/workbook/gerar_modelos_autor.py):
// conditional formats, data validations, hyperlinks, comments, pictures and charts in and below a band.
// Each filled workbook is read back by openpyxl and converted by LibreOffice.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "apoio_workbook.h"
#include "workbook/report/wb_Relatorio.h"

using namespace wb;

namespace {

QByteArray Preencher(const char *wModelo, int wRegistros) {
  TFonte_Memoria f({QStringLiteral("Produto"), QStringLiteral("Qtde"), QStringLiteral("Preco")});
  for (int i = 1; i <= wRegistros; ++i)
    f.Adicionar({TValor::Texto(QStringLiteral("P%1").arg(i)), TValor::Numero(i), TValor::Numero(i * 100.5)});
  TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("Itens"), f);
  auto p = teste_wb::Abrir_Modelo(QString::fromLatin1(wModelo));
  if (!p) return {};
  TStatus s = m.Executar(*p);
  EXPECT_TRUE(s.Ok()) << s.wErro.toStdString();
  return s.Ok() ? teste_wb::Salvar(*p) : QByteArray();
}

std::string Json(const QJsonValue &v) {
  const QByteArray j = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
  return j.mid(1, j.size() - 2).toStdString();
}

struct TCaso_Anexos {
  const char *wCaso;
  int wRegistros;
  const char *wCondicionais, *wValidacoes, *wLinks;  // the dump's JSON of each
};

// Inside the band the areas cover every copy and the formulas read the first copy's row (relative
// references then follow each row); below it areas and absolute references move and ranges over the band grow.
TEST(Relatorio_Autor, Condicionais_Validacoes_E_Links_Seguem_A_Banda) {
  const TCaso_Anexos casos[] = {
      {"3 registros", 3, R"([["B9",["$B9>SUM($B$5:$B$7)/2"]],["C5:C7",["$C5>$C$10"]]])",
       R"([["A5:A7","$E$12:$E$14"],["C10","$B$9"]])",
       R"({"A12":"https://example.org/catalogo","A5":"https://example.org/produto","A6":"https://example.org/produto","A7":"https://example.org/produto"})"},
      {"1 registro", 1, R"([["B7",["$B7>SUM($B$5:$B$5)/2"]],["C5",["$C5>$C$8"]]])",
       R"([["A5","$E$10:$E$12"],["C8","$B$7"]])",
       R"({"A10":"https://example.org/catalogo","A5":"https://example.org/produto"})"},
      {"sem registros", 0, R"([["B6",["$B6>SUM($B$1048576:$B$1048576)/2"]]])", R"([["C7","$B$6"]])",
       R"({"A9":"https://example.org/catalogo"})"},
  };
  for (const TCaso_Anexos &c : casos) {
    SCOPED_TRACE(c.wCaso);
    const QJsonObject v = teste_wb::Folha(teste_wb::Despejar(Preencher("autor_condicionais.xlsx", c.wRegistros)),
                                          QStringLiteral("Vendas"));
    EXPECT_EQ(Json(v.value(QStringLiteral("regras_condicionais"))), std::string(c.wCondicionais));
    EXPECT_EQ(Json(v.value(QStringLiteral("regras_validacoes"))), std::string(c.wValidacoes));
    EXPECT_EQ(Json(v.value(QStringLiteral("links"))), std::string(c.wLinks));
  }
}

// LibreOffice opens every filled workbook of these templates without complaint.
TEST(Relatorio_Autor, LibreOffice_Abre_Os_Modelos_Preenchidos) {
  struct {
    const char *wModelo;
    int wRegistros;
    const char *wLinha;  // a line of the first sheet as CSV
  } casos[] = {
      {"autor_condicionais.xlsx", 3, "Total,6,"},
      {"autor_condicionais.xlsx", 0, "Limite,,250"},
  };
  std::vector<QByteArray> v;
  for (const auto &c : casos) v.push_back(Preencher(c.wModelo, c.wRegistros));
  const std::vector<QString> r = teste_wb::Csv_LibreOffice(v);
  for (size_t i = 0; i < r.size(); ++i)
    EXPECT_TRUE(r[i].contains(QString::fromUtf8(casos[i].wLinha))) << casos[i].wModelo << ":\n" << r[i].toStdString();
}

}  // namespace
