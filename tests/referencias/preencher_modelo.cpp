// Fills a template with records given as JSON and writes the filled workbook and our PDF of it, for
// scripts/paginas_referencia (our page beside LibreOffice's of the same filled workbook).
//
//   preencher_modelo MODELO.xlsx DADOS.json SAIDA.xlsx SAIDA.pdf
//
// DADOS.json: {"nomes": {"__Itens__": "=$5:$5"}, "valores": {"Titulo": "Vendas"},
//              "tabelas": [{"nome": "Itens", "campos": ["Produto", "Qtde"], "registros": [["P1", 2], ...]}]}
// A value is a JSON number, text, true/false or null; {"data": "2024-05-06T00:00:00"} is a date and time.
// Pages are drawn with the pt-BR settings the runner uses and the fixed moment 06/05/2024 07:08, so that
// they are the same on every run.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/kv_Numeros_C.h"
#include "tests/support/fonte_memoria.h"
#include "workbook/model/wb_Pasta.h"
#include "workbook/render/wb_Documento_Render.h"
#include "workbook/render/wb_Exportar_Pdf.h"
#include "workbook/report/wb_Relatorio.h"

namespace {

const QDateTime wMomento(QDate(2024, 5, 6), QTime(7, 8));

int Falhar(const QString &wTexto) {
  std::fprintf(stderr, "preencher_modelo: %s\n", qPrintable(wTexto));
  return 1;
}

wb::TValor_Relatorio Valor(const QJsonValue &v) {
  switch (v.type()) {
    case QJsonValue::Double:
      return wb::TValor_Relatorio::Numero(v.toDouble());
    case QJsonValue::Bool:
      return wb::TValor_Relatorio::Booleano(v.toBool());
    case QJsonValue::String:
      return wb::TValor_Relatorio::Texto(v.toString());
    case QJsonValue::Object:
      return wb::TValor_Relatorio::Data_Hora(QDateTime::fromString(v[QStringLiteral("data")].toString(), Qt::ISODate));
    default:
      return wb::TValor_Relatorio::Nulo();
  }
}

// What the runner sets for a pt-BR user (reports/kv_Relatorio.cpp): separators, short date and time.
wb::render::TOpcoes_Render Opcoes_Brasil(const QString &wArquivo) {
  wb::render::TOpcoes_Render o;
  o.Regional.Decimal = u',';
  o.Regional.Milhar = u'.';
  o.Regional.Data_Curta = QStringLiteral("dd/mm/yyyy");
  o.Regional.Hora_Curta = QStringLiteral("hh:mm");
  o.Nome_Arquivo = QFileInfo(wArquivo).fileName();
  o.Momento = wMomento;
  return o;
}

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication wApp(argc, argv);
  Numeros_Em_C();
  const QStringList a = wApp.arguments();
  if (a.size() != 5)
    return Falhar(QStringLiteral("usage: preencher_modelo MODELO.xlsx DADOS.json SAIDA.xlsx SAIDA.pdf"));

  QFile wModelo(a[1]), wDados(a[2]);
  if (!wModelo.open(QIODevice::ReadOnly)) return Falhar(a[1] + QStringLiteral(": ") + wModelo.errorString());
  if (!wDados.open(QIODevice::ReadOnly)) return Falhar(a[2] + QStringLiteral(": ") + wDados.errorString());
  QJsonParseError e;
  const QJsonObject d = QJsonDocument::fromJson(wDados.readAll(), &e).object();
  if (e.error != QJsonParseError::NoError) return Falhar(a[2] + QStringLiteral(": ") + e.errorString());

  auto wAberta = wb::TPasta_Trabalho::Abrir(wModelo.readAll());
  if (!wAberta.Ok()) return Falhar(a[1] + QStringLiteral(": ") + wAberta.wErro);
  wb::TPasta_Trabalho &wPasta = **wAberta.wValor;

  const QJsonObject wNomes = d[QStringLiteral("nomes")].toObject();
  for (auto it = wNomes.begin(); it != wNomes.end(); ++it) wPasta.Definir_Nome(it.key(), it.value().toString());

  wb::TMotor_Relatorio wMotor;
  wMotor.Definir_Relogio([] { return wMomento; });
  const QJsonObject wValores = d[QStringLiteral("valores")].toObject();
  for (auto it = wValores.begin(); it != wValores.end(); ++it) wMotor.Definir_Valor(it.key(), Valor(it.value()));
  std::vector<std::unique_ptr<wb::TFonte_Memoria>> wFontes;
  for (const QJsonValue t : d[QStringLiteral("tabelas")].toArray()) {
    QStringList wCampos;
    for (const QJsonValue c : t[QStringLiteral("campos")].toArray()) wCampos << c.toString();
    auto f = std::make_unique<wb::TFonte_Memoria>(wCampos);
    for (const QJsonValue r : t[QStringLiteral("registros")].toArray()) {
      std::vector<wb::TValor_Relatorio> wLinha;
      for (const QJsonValue v : r.toArray()) wLinha.push_back(Valor(v));
      wLinha.resize(size_t(wCampos.size()));
      f->Adicionar(std::move(wLinha));
    }
    wMotor.Adicionar_Tabela(t[QStringLiteral("nome")].toString(), *f);
    wFontes.push_back(std::move(f));
  }
  const TStatus s = wMotor.Executar(wPasta);
  if (!s.Ok()) return Falhar(a[1] + QStringLiteral(": ") + s.wErro);

  const TStatus wXlsx = wPasta.Salvar_Arquivo(a[3]);
  if (!wXlsx.Ok()) return Falhar(wXlsx.wErro);
  const wb::render::TDocumento_Render wDocumento(wPasta, Opcoes_Brasil(a[3]));
  const TStatus wPdf = wb::render::Salvar_Pdf(wDocumento, {}, a[4]);
  if (!wPdf.Ok()) return Falhar(wPdf.wErro);
  return 0;
}
