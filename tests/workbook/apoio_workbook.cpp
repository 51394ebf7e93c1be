#include "apoio_workbook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "test_support.h"

namespace teste_wb {

QByteArray Modelo(const QString &wArquivo) { return teste::Ler_Fixture(QStringLiteral("workbook/") + wArquivo); }

std::unique_ptr<wb::TPasta_Trabalho> Abrir_Modelo(const QString &wArquivo) {
  auto r = wb::TPasta_Trabalho::Abrir(Modelo(wArquivo));
  EXPECT_TRUE(r.Ok()) << r.wErro.toStdString();
  return r.Ok() ? std::move(*r.wValor) : nullptr;
}

QByteArray Salvar(const wb::TPasta_Trabalho &wPasta) {
  auto r = wPasta.Salvar();
  EXPECT_TRUE(r.Ok()) << r.wErro.toStdString();
  return r.Ok() ? *r.wValor : QByteArray();
}

QJsonObject Despejar(const QByteArray &wXlsx) {
  QTemporaryDir d;
  const QString f = d.filePath(QStringLiteral("saida.xlsx"));
  QFile a(f);
  if (!a.open(QIODevice::WriteOnly) || a.write(wXlsx) != wXlsx.size()) {
    ADD_FAILURE() << "cannot write " << f.toStdString();
    return {};
  }
  a.close();
  QByteArray wSaida;
  const QString wScript = QDir(teste::Pasta_Fixtures()).filePath(QStringLiteral("workbook/despejar.py"));
  int rc = teste::Executar(QStringLiteral("/usr/bin/python3"), {wScript, f}, &wSaida);
  if (rc != 0) {
    ADD_FAILURE() << "openpyxl could not read the workbook: " << wSaida.toStdString();
    return {};
  }
  QJsonParseError e;
  QJsonDocument j = QJsonDocument::fromJson(wSaida, &e);
  if (!j.isObject()) ADD_FAILURE() << "dump not JSON: " << wSaida.left(500).toStdString();
  return j.object();
}

QJsonObject Folha(const QJsonObject &wDespejo, const QString &wNome) {
  for (const QJsonValue &v : wDespejo.value(QStringLiteral("folhas")).toArray())
    if (v.toObject().value(QStringLiteral("nome")).toString() == wNome) return v.toObject();
  ADD_FAILURE() << "no sheet " << wNome.toStdString();
  return {};
}

QString Csv_LibreOffice(const QByteArray &wXlsx) {
  if (!teste::Existe_Programa(QStringLiteral("soffice"))) {
    ADD_FAILURE() << "LibreOffice (soffice) is not installed";
    return {};
  }
  QTemporaryDir d;
  const QString f = d.filePath(QStringLiteral("saida.xlsx"));
  QFile a(f);
  if (!a.open(QIODevice::WriteOnly) || a.write(wXlsx) != wXlsx.size()) return {};
  a.close();
  QByteArray wSaida;
  // A profile of its own: test cases run in parallel.
  const QString wPerfil = QStringLiteral("-env:UserInstallation=file://") + d.filePath(QStringLiteral("perfil"));
  int rc = teste::Executar(QStringLiteral("soffice"),
                           {wPerfil, QStringLiteral("--headless"), QStringLiteral("--norestore"),
                            QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                            QStringLiteral("--outdir"), d.path(), f},
                           &wSaida, 180000);
  QFile c(d.filePath(QStringLiteral("saida.csv")));
  if (rc != 0 || !c.open(QIODevice::ReadOnly) || wSaida.contains("Error")) {
    ADD_FAILURE() << "LibreOffice did not convert the workbook: " << wSaida.toStdString();
    return {};
  }
  return QString::fromUtf8(c.readAll());
}

}  // namespace teste_wb
