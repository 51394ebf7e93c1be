// What report authors put around the tags (templates from tests/fixtures/workbook/gerar_modelos_autor.py):
// conditional formats, data validations, hyperlinks, comments, pictures and charts in and below a band.
// Each filled workbook is read back by openpyxl and converted by LibreOffice.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include "apoio_workbook.h"
#include "tests/support/fonte_memoria.h"
#include "workbook/package/wb_Pacote.h"
#include "workbook/report/wb_Relatorio.h"

using namespace wb;

namespace {

QByteArray Preencher(const char *wModelo, int wRegistros) {
  TFonte_Memoria f({QStringLiteral("Produto"), QStringLiteral("Qtde"), QStringLiteral("Preco")});
  for (int i = 1; i <= wRegistros; ++i)
    f.Adicionar({TValor_Relatorio::Texto(QStringLiteral("P%1").arg(i)), TValor_Relatorio::Numero(i),
                 TValor_Relatorio::Numero(i * 100.5)});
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

// A part of the filled package, as stored.
QByteArray Parte(const QByteArray &wXlsx, const char *wCaminho) {
  auto p = TPacote::Ler(wXlsx);
  if (!p.Ok()) return {};
  const QByteArray *d = p.wValor->Dados(QString::fromLatin1(wCaminho));
  return d ? *d : QByteArray();
}

// Cells of the comment boxes of the sheet's VML part (row and column of each note), sorted.
QStringList Notas_Vml(const QByteArray &wXlsx) {
  auto p = TPacote::Ler(wXlsx);
  QStringList r;
  if (!p.Ok()) return r;
  static const QRegularExpression re(
      QStringLiteral("<(\\w+:)?Row>(\\d+)</\\1Row>\\s*<(\\w+:)?Column>(\\d+)</\\3Column>"));
  for (const TEntrada_Pacote &e : p.wValor->Entradas()) {
    if (!e.wCaminho.endsWith(QStringLiteral(".vml"))) continue;
    for (auto it = re.globalMatch(QString::fromUtf8(e.wDados)); it.hasNext();) {
      auto m = it.next();
      r << Nome_Celula(m.captured(2).toUInt() + 1, m.captured(4).toUInt() + 1);
    }
  }
  r.sort();
  return r;
}

QStringList Celulas_Comentarios(const QJsonObject &wFolha) {
  QStringList r = wFolha.value(QStringLiteral("comentarios")).toObject().keys();
  r.sort();
  return r;
}

// Anchors cut to their first cell: LibreOffice saves a picture's last cell from its own size computations.
QJsonValue Primeira_Celula(const QJsonValue &v) {
  if (v.isArray()) {
    QJsonArray a = v.toArray();
    if (!a.isEmpty() && a[0].isDouble()) return QJsonArray{a[0], a[1]};
    QJsonArray r;
    for (const QJsonValue &x : a) r.append(Primeira_Celula(x));
    return r;
  }
  if (v.isObject()) {
    QJsonObject o = v.toObject();
    if (o.contains(QStringLiteral("ancora")))
      o[QStringLiteral("ancora")] = Primeira_Celula(o[QStringLiteral("ancora")]);
    return o;
  }
  return v;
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

struct TCaso_Anotacoes {
  const char *wCaso;
  int wRegistros;
  const char *wComentarios, *wImagens;  // the dump's JSON of each
};

// A comment in the band is repeated on every copy; the comment and the picture below it move with their rows.
TEST(Relatorio_Autor, Comentarios_Na_Banda_Repetidos_E_Abaixo_Movidos) {
  const TCaso_Anotacoes casos[] = {
      {"3 registros", 3,
       R"({"A10":"Abaixo da banda","B5":"Conferir a quantidade","B6":"Conferir a quantidade","B7":"Conferir a quantidade"})",
       "[[0,11]]"},
      {"1 registro", 1, R"({"A8":"Abaixo da banda","B5":"Conferir a quantidade"})", "[[0,9]]"},
      {"sem registros", 0, R"({"A7":"Abaixo da banda"})", "[[0,8]]"},
  };
  for (const TCaso_Anotacoes &c : casos) {
    SCOPED_TRACE(c.wCaso);
    const QByteArray x = Preencher("autor_comentarios.xlsx", c.wRegistros);
    const QJsonObject v = teste_wb::Folha(teste_wb::Despejar(x), QStringLiteral("Vendas"));
    EXPECT_EQ(Json(v.value(QStringLiteral("comentarios"))), std::string(c.wComentarios));
    EXPECT_EQ(Json(v.value(QStringLiteral("imagens"))), std::string(c.wImagens));
    // The comment boxes (VML) sit on the same cells as the comments: row and column of each note.
    EXPECT_EQ(Notas_Vml(x), Celulas_Comentarios(v)) << c.wCaso;
  }
}

// A picture anchored in a two-row band is repeated for every record, same size and image, at the same place in
// each copy; the picture below moves; every copy gets a drawing id of its own.
TEST(Relatorio_Autor, Imagem_Na_Banda_Repetida_Por_Registro) {
  const TCaso_Anotacoes casos[] = {
      {"3 registros", 3, "", "[[0,13],[3,4,5,6],[3,6,5,8],[3,8,5,10]]"},
      {"1 registro", 1, "", "[[0,9],[3,4,5,6]]"},
      {"sem registros", 0, "", "[[0,7]]"},
  };
  for (const TCaso_Anotacoes &c : casos) {
    SCOPED_TRACE(c.wCaso);
    const QByteArray x = Preencher("autor_imagens.xlsx", c.wRegistros);
    const QJsonObject v = teste_wb::Folha(teste_wb::Despejar(x), QStringLiteral("Fichas"));
    EXPECT_EQ(Json(v.value(QStringLiteral("imagens"))), std::string(c.wImagens));
    const QByteArray d = Parte(x, "xl/drawings/drawing1.xml");
    QSet<QByteArray> wIds;
    static const QRegularExpression re(QStringLiteral("cNvPr id=\"(\\d+)\""));
    int n = 0;
    for (auto it = re.globalMatch(QString::fromUtf8(d)); it.hasNext(); ++n) wIds.insert(it.next().captured(1).toUtf8());
    EXPECT_EQ(wIds.size(), n) << d.toStdString();
  }
}

// A chart over a one-row band grows with it: its series and categories cover every record, their cached
// values are those of the filled cells, and the chart below the band moves down.
TEST(Relatorio_Autor, Grafico_Cresce_Com_A_Banda) {
  struct {
    const char *wCaso;
    int wRegistros;
    const char *wGraficos;
  } casos[] = {
      {"3 registros", 3,
       R"([{"ancora":[0,9],"series":[)"
       R"({"categorias":{"f":"Vendas!$A$5:$A$7","pontos":3,"valores":["P1","P2","P3"]},)"
       R"("titulo":{"f":"'Vendas'!B4","pontos":1,"valores":["Qtde"]},)"
       R"("valores":{"f":"Vendas!$B$5:$B$7","pontos":3,"valores":[1,2,3]}},)"
       R"({"categorias":{"f":"Vendas!$A$5:$A$7","pontos":3,"valores":["P1","P2","P3"]},)"
       R"("titulo":{"f":"'Vendas'!C4","pontos":1,"valores":["Preço"]},)"
       R"("valores":{"f":"Vendas!$C$5:$C$7","pontos":3,"valores":[100.5,201,301.5]}}]}])"},
      {"1 registro", 1,
       R"([{"ancora":[0,7],"series":[)"
       R"({"categorias":{"f":"'Vendas'!$A$5","pontos":1,"valores":["P1"]},)"
       R"("titulo":{"f":"'Vendas'!B4","pontos":1,"valores":["Qtde"]},)"
       R"("valores":{"f":"'Vendas'!$B$5","pontos":1,"valores":[1]}},)"
       R"({"categorias":{"f":"'Vendas'!$A$5","pontos":1,"valores":["P1"]},)"
       R"("titulo":{"f":"'Vendas'!C4","pontos":1,"valores":["Preço"]},)"
       R"("valores":{"f":"'Vendas'!$C$5","pontos":1,"valores":[100.5]}}]}])"},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.wCaso);
    const QJsonObject v =
        teste_wb::Folha(teste_wb::Despejar(Preencher("autor_grafico.xlsx", c.wRegistros)), QStringLiteral("Vendas"));
    EXPECT_EQ(Json(v.value(QStringLiteral("graficos"))), std::string(c.wGraficos));
  }
}

// Stores and their four months, for the chart repeated in the band of autor_grafico_banda.xlsx.
QByteArray Preencher_Lojas(int wRegistros) {
  TFonte_Memoria f({QStringLiteral("Loja"), QStringLiteral("Jan"), QStringLiteral("Fev"), QStringLiteral("Mar"),
                    QStringLiteral("Abr")});
  for (int i = 1; i <= wRegistros; ++i)
    f.Adicionar({TValor_Relatorio::Texto(QStringLiteral("L%1").arg(i)), TValor_Relatorio::Numero(i),
                 TValor_Relatorio::Numero(10 * i), TValor_Relatorio::Numero(100 * i),
                 TValor_Relatorio::Numero(1000 * i)});
  TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("Lojas"), f);
  auto p = teste_wb::Abrir_Modelo(QStringLiteral("autor_grafico_banda.xlsx"));
  if (!p) return {};
  TStatus s = m.Executar(*p);
  EXPECT_TRUE(s.Ok()) << s.wErro.toStdString();
  return s.Ok() ? teste_wb::Salvar(*p) : QByteArray();
}

// A chart anchored in a nine-row band is repeated for every record, at the same place in each copy, each on a
// chart part of its own whose series name and values are that copy's row (with its cached values); the
// categories above the band stay. A band without records leaves no chart.
TEST(Relatorio_Autor, Grafico_Na_Banda_Repetido_Por_Registro) {
  auto Esperado = [](int wLinha, int i) {
    return QStringLiteral(R"({"ancora":[5,%1,10,%2],"series":[{"categorias":{"f":"'Lojas'!$B$3:$E$3","pontos":4,)"
                          R"("valores":["Jan","Fev","Mar","Abr"]},"titulo":{"f":"Lojas!$A$%3","pontos":1,)"
                          R"("valores":["L%4"]},"valores":{"f":"Lojas!$B$%3:$E$%3","pontos":4,)"
                          R"("valores":[%4,%5,%6,%7]}}]})")
        .arg(wLinha - 1)
        .arg(wLinha + 7)
        .arg(wLinha)
        .arg(i)
        .arg(10 * i)
        .arg(100 * i)
        .arg(1000 * i)
        .toStdString();
  };
  const std::string wTres = "[" + Esperado(4, 1) + "," + Esperado(13, 2) + "," + Esperado(22, 3) + "]";
  struct {
    const char *wCaso;
    int wRegistros;
    std::string wGraficos;
  } casos[] = {{"3 registros", 3, wTres}, {"sem registros", 0, "[]"}};
  for (const auto &c : casos) {
    SCOPED_TRACE(c.wCaso);
    const QByteArray x = Preencher_Lojas(c.wRegistros);
    const QJsonObject v = teste_wb::Folha(teste_wb::Despejar(x), QStringLiteral("Lojas"));
    std::string j = Json(v.value(QStringLiteral("graficos")));
    // the first copy keeps the template's quoting of the sheet name
    j = QString::fromStdString(j)
            .replace(QStringLiteral("'Lojas'!$A$4"), QStringLiteral("Lojas!$A$4"))
            .replace(QStringLiteral("'Lojas'!$B$4:$E$4"), QStringLiteral("Lojas!$B$4:$E$4"))
            .toStdString();
    EXPECT_EQ(j, c.wGraficos);
  }
}

// The same in a column band: each store's column gets its chart, over that column's cells.
TEST(Relatorio_Autor, Grafico_Na_Banda_De_Colunas_Repetido_Por_Registro) {
  TFonte_Memoria f({QStringLiteral("Loja"), QStringLiteral("Jan"), QStringLiteral("Fev")});
  for (int i = 1; i <= 3; ++i)
    f.Adicionar({TValor_Relatorio::Texto(QStringLiteral("L%1").arg(i)), TValor_Relatorio::Numero(i),
                 TValor_Relatorio::Numero(10 * i)});
  TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("Lojas"), f);
  auto p = teste_wb::Abrir_Modelo(QStringLiteral("autor_grafico_banda_colunas.xlsx"));
  ASSERT_TRUE(p);
  const TStatus s = m.Executar(*p);
  ASSERT_TRUE(s.Ok()) << s.wErro.toStdString();
  const QJsonObject v = teste_wb::Folha(teste_wb::Despejar(teste_wb::Salvar(*p)), QStringLiteral("Quadro"));
  std::string r;
  for (int i = 1; i <= 3; ++i) {
    const QString c = QString(QChar(u'A' + i));  // B, C, D
    r += QStringLiteral(R"(%1{"ancora":[%2,4,%3,12],"series":[{"categorias":{"f":"'Quadro'!$A$2:$A$3","pontos":2,)"
                        R"("valores":["Jan","Fev"]},"titulo":{"f":"Quadro!%6","pontos":1,"valores":["L%2"]},)"
                        R"("valores":{"f":"Quadro!$%4$2:$%4$3","pontos":2,"valores":[%2,%5]}}]})")
             .arg(i == 1 ? "[" : ",")
             .arg(i)
             .arg(i + 1)
             .arg(c)
             .arg(10 * i)
             .arg(c + QStringLiteral("1"))
             .toStdString();
  }
  r += "]";
  // the first copy keeps the template's quoting of the sheet name
  const std::string j = QString::fromStdString(Json(v.value(QStringLiteral("graficos"))))
                            .replace(QStringLiteral("'Quadro'!B1"), QStringLiteral("Quadro!B1"))
                            .replace(QStringLiteral("'Quadro'!$B$2:$B$3"), QStringLiteral("Quadro!$B$2:$B$3"))
                            .toStdString();
  EXPECT_EQ(j, r);
}

// Customers and their orders (the field Codigo is shared; Carla has none); without it, orders of no one.
QByteArray Preencher_Cruzada(const char *wModelo, bool wCampo_Comum) {
  TFonte_Memoria c({QStringLiteral("Codigo"), QStringLiteral("Nome")});
  c.Adicionar({TValor_Relatorio::Numero(1), TValor_Relatorio::Texto(QStringLiteral("Ana"))});
  c.Adicionar({TValor_Relatorio::Numero(2), TValor_Relatorio::Texto(QStringLiteral("Bruno"))});
  c.Adicionar({TValor_Relatorio::Numero(3), TValor_Relatorio::Texto(QStringLiteral("Carla"))});
  TFonte_Memoria p({wCampo_Comum ? QStringLiteral("CODIGO") : QStringLiteral("Cliente"), QStringLiteral("Produto")});
  p.Adicionar({TValor_Relatorio::Numero(1), TValor_Relatorio::Texto(QStringLiteral("p1"))});
  p.Adicionar({TValor_Relatorio::Numero(2), TValor_Relatorio::Texto(QStringLiteral("p3"))});
  p.Adicionar({TValor_Relatorio::Numero(1), TValor_Relatorio::Texto(QStringLiteral("p2"))});
  TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("Clientes"), c);
  m.Adicionar_Tabela(QStringLiteral("Pedidos"), p);
  auto w = teste_wb::Abrir_Modelo(QString::fromLatin1(wModelo));
  if (!w) return {};
  TStatus e = m.Executar(*w);
  EXPECT_TRUE(e.Ok()) << e.wErro.toStdString();
  return e.Ok() ? teste_wb::Salvar(*w) : QByteArray();
}

struct TCaso_Cruzada {
  const char *wCaso, *wModelo;
  bool wCampo_Comum;
  const char *wCelulas;  // the dump's cells
  const char *wCsv;      // LibreOffice's recalculated first sheet, rows 2 on
  const char *wGrade;    // the cells of the sheet Grade, when the template has it
};

// A column band crossing a row band, or a row band crossing a column band, whose table shares a field with the
// crossed band's: each crossed record shows its own records, as many copies as the most any record has, and
// formulas over the crossing band grow to cover them. Without a shared field every record shows all of them.
TEST(Relatorio_Autor, Banda_Cruzando_Banda_Do_Outro_Eixo) {
  const TCaso_Cruzada casos[] = {
      {"colunas na banda de linhas", "autor_colunas_na_banda.xlsx", true,
       R"j({"A1":"Pedidos por cliente","A2":"Cliente","A3":"Ana","A4":"Bruno","A5":"Carla","A7":"Fim",)j"
       R"j("B2":"Pedido","B3":"p1","B4":"p3","C2":"Pedido","C3":"p2","D2":"Qtde",)j"
       R"j("D3":"=COUNTA(B3:C3)","D4":"=COUNTA(B4:C4)","D5":"=COUNTA(B5:C5)"})j",
       "Cliente,Pedido,Pedido,Qtde\nAna,p1,p2,2\nBruno,p3,,1\nCarla,,,0\n",
       R"j({"A2":"Ana","A3":"Bruno","A4":"Carla","B1":"p1","B2":"Ana/p1","B3":"Bruno/p3","B4":"Carla/",)j"
       R"j("C1":"p3","C2":"Ana/p2","C3":"Bruno/","C4":"Carla/"})j"},
      {"colunas sem campo comum", "autor_colunas_na_banda.xlsx", false,
       R"j({"A1":"Pedidos por cliente","A2":"Cliente","A3":"Ana","A4":"Bruno","A5":"Carla","A7":"Fim",)j"
       R"j("B2":"Pedido","B3":"p1","B4":"p1","B5":"p1","C2":"Pedido","C3":"p3","C4":"p3","C5":"p3",)j"
       R"j("D2":"Pedido","D3":"p2","D4":"p2","D5":"p2","E2":"Qtde",)j"
       R"j("E3":"=COUNTA(B3:D3)","E4":"=COUNTA(B4:D4)","E5":"=COUNTA(B5:D5)"})j",
       "Cliente,Pedido,Pedido,Pedido,Qtde\nAna,p1,p3,p2,3\n",
       R"j({"A2":"Ana","A3":"Bruno","A4":"Carla","B1":"p1","B2":"Ana/p1","B3":"Bruno/p1","B4":"Carla/p1",)j"
       R"j("C1":"p3","C2":"Ana/p3","C3":"Bruno/p3","C4":"Carla/p3","D1":"p2","D2":"Ana/p2","D3":"Bruno/p2",)j"
       R"j("D4":"Carla/p2"})j"},
      {"linhas na banda de colunas", "autor_linhas_na_banda.xlsx", true,
       R"j({"A1":"Cliente","A2":"Pedido","A3":"Pedido","A5":"Qtde","B1":"Ana","B2":"p1","B3":"p2",)j"
       R"j("B5":"=COUNTA(B2:B3)","C1":"Bruno","C2":"p3","C5":"=COUNTA(C2:C3)","D1":"Carla","D5":"=COUNTA(D2:D3)"})j",
       "Pedido,p1,p3,\nPedido,p2,,\n,,,\nQtde,2,1,0\n", nullptr},
  };
  std::vector<QByteArray> v;
  for (const TCaso_Cruzada &c : casos) {
    SCOPED_TRACE(c.wCaso);
    v.push_back(Preencher_Cruzada(c.wModelo, c.wCampo_Comum));
    const QJsonObject f = teste_wb::Folha(teste_wb::Despejar(v.back()), QStringLiteral("Quadro"));
    EXPECT_EQ(Json(f.value(QStringLiteral("celulas"))), std::string(c.wCelulas));
    if (c.wGrade) {
      const QJsonObject g = teste_wb::Folha(teste_wb::Despejar(v.back()), QStringLiteral("Grade"));
      EXPECT_EQ(Json(g.value(QStringLiteral("celulas"))), std::string(c.wGrade));
    }
  }
  const std::vector<QString> r = teste_wb::Csv_LibreOffice(v);
  for (size_t i = 0; i < r.size(); ++i)
    EXPECT_TRUE(QString(r[i]).remove(u'\r').contains(QString::fromUtf8(casos[i].wCsv))) << casos[i].wCaso << ":\n"
                                                                                        << r[i].toStdString();
}

// LibreOffice opens every filled workbook without complaint, and what it saves of it again holds the ranges,
// comments, pictures and chart series of the fill: read back by openpyxl.
TEST(Relatorio_Autor, LibreOffice_Le_Os_Modelos_Preenchidos) {
  struct {
    const char *wModelo;
    int wRegistros;
    const char *wChave, *wEsperado;  // a key of the sheet's dump and its JSON
  } casos[] = {
      {"autor_condicionais.xlsx", 3, "condicionais", R"(["B9","C5:C7"])"},
      {"autor_condicionais.xlsx", 3, "validacoes", R"(["A5:A7","C10"])"},
      {"autor_comentarios.xlsx", 3, "comentarios",
       R"({"A10":"Abaixo da banda","B5":"Conferir a quantidade","B6":"Conferir a quantidade","B7":"Conferir a quantidade"})"},
      {"autor_comentarios.xlsx", 3, "imagens", "[[0,11]]"},
      {"autor_imagens.xlsx", 3, "imagens", "[[0,13],[3,4],[3,6],[3,8]]"},
      {"autor_imagens.xlsx", 0, "imagens", "[[0,7]]"},
      {"autor_grafico.xlsx", 3, "graficos",
       R"([{"ancora":[0,9],"series":[)"
       R"({"categorias":{"f":"Vendas!$A$5:$A$7","pontos":3,"valores":["P1","P2","P3"]},)"
       R"("titulo":{"f":"Vendas!B4","pontos":1,"valores":["Qtde"]},)"
       R"("valores":{"f":"Vendas!$B$5:$B$7","pontos":3,"valores":[1,2,3]}},)"
       R"({"categorias":{"f":"Vendas!$A$5:$A$7","pontos":3,"valores":["P1","P2","P3"]},)"
       R"("titulo":{"f":"Vendas!C4","pontos":1,"valores":["Preço"]},)"
       R"("valores":{"f":"Vendas!$C$5:$C$7","pontos":3,"valores":[100.5,201,301.5]}}]}])"},
      {"autor_grafico_banda.xlsx", 2, "graficos",
       R"([{"ancora":[5,3],"series":[{"categorias":{"f":"Lojas!$B$3:$E$3","pontos":4,)"
       R"("valores":["Jan","Fev","Mar","Abr"]},"titulo":{"f":"Lojas!$A$4","pontos":1,"valores":["L1"]},)"
       R"("valores":{"f":"Lojas!$B$4:$E$4","pontos":4,"valores":[1,10,100,1000]}}]},)"
       R"({"ancora":[5,12],"series":[{"categorias":{"f":"Lojas!$B$3:$E$3","pontos":4,)"
       R"("valores":["Jan","Fev","Mar","Abr"]},"titulo":{"f":"Lojas!$A$13","pontos":1,"valores":["L2"]},)"
       R"("valores":{"f":"Lojas!$B$13:$E$13","pontos":4,"valores":[2,20,200,2000]}}]}])"},
  };
  std::vector<QByteArray> v;
  for (const auto &c : casos)
    v.push_back(std::string_view(c.wModelo) == "autor_grafico_banda.xlsx" ? Preencher_Lojas(c.wRegistros)
                                                                          : Preencher(c.wModelo, c.wRegistros));
  const std::vector<QByteArray> r =
      teste_wb::Converter_LibreOffice(v, QStringLiteral("xlsx:Calc MS Excel 2007 XML"), QStringLiteral("xlsx"));
  for (size_t i = 0; i < r.size(); ++i) {
    SCOPED_TRACE(casos[i].wModelo);
    const QJsonArray f = teste_wb::Despejar(r[i]).value(QStringLiteral("folhas")).toArray();
    ASSERT_FALSE(f.isEmpty());
    EXPECT_EQ(Json(Primeira_Celula(f[0].toObject().value(QString::fromLatin1(casos[i].wChave)))),
              std::string(casos[i].wEsperado));
  }
}

}  // namespace
