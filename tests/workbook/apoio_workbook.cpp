/*
 * Gives the workbook tests template fixtures, save round trips and two outside readers: openpyxl,
 * through a Python script that dumps a workbook as JSON, and headless LibreOffice converting
 * workbooks to other formats. Bytes from Modelo or Salvar go to Despejar or Converter_LibreOffice.
 * Each of these writes them into a temporary folder that is removed when the call returns. Trouble
 * is mostly reported as a non-fatal test failure together with an empty answer, so callers go on
 * and fail on their own checks.
 */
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
  // A failed open fails the test without stopping it and returns nullptr, so callers check the
  // pointer before using it.
  auto r = wb::TPasta_Trabalho::Abrir(Modelo(wArquivo));
  EXPECT_TRUE(r.Ok()) << r.wErro.toStdString();
  return r.Ok() ? std::move(*r.wValor) : nullptr;
}

QByteArray Salvar(const wb::TPasta_Trabalho &wPasta) {
  auto r = wPasta.Salvar();
  EXPECT_TRUE(r.Ok()) << r.wErro.toStdString();
  return r.Ok() ? *r.wValor : QByteArray();
}

QJsonObject Despejar(const QByteArray &wXlsx, bool wValores) {
  // QTemporaryDir deletes the folder and the file on return, after the script has finished reading
  // it.
  QTemporaryDir d;
  const QString f = d.filePath(QStringLiteral("saida.xlsx"));
  QFile a(f);
  // A short write counts as a failure, so openpyxl never reads a truncated workbook.
  if (!a.open(QIODevice::WriteOnly) || a.write(wXlsx) != wXlsx.size()) {
    ADD_FAILURE() << "cannot write " << f.toStdString();
    return {};
  }
  a.close();
  QByteArray wSaida;
  const QString wScript = QDir(teste::Pasta_Fixtures()).filePath(QStringLiteral("workbook/despejar.py"));
  QStringList wArgs = {wScript, f};
  if (wValores) wArgs << QStringLiteral("valores");
  // A timeout under the default limit, a crash or a non-zero exit all give rc != 0. The merged
  // output then goes into the failure message.
  int rc = teste::Executar(QStringLiteral("/usr/bin/python3"), wArgs, &wSaida);
  if (rc != 0) {
    ADD_FAILURE() << "openpyxl could not read the workbook: " << wSaida.toStdString();
    return {};
  }
  QJsonParseError e;
  QJsonDocument j = QJsonDocument::fromJson(wSaida, &e);
  // Output that is not a JSON object fails the test with its first 500 bytes, and j.object() then
  // answers an empty object.
  if (!j.isObject()) ADD_FAILURE() << "dump not JSON: " << wSaida.left(500).toStdString();
  return j.object();
}

QJsonObject Folha(const QJsonObject &wDespejo, const QString &wNome) {
  // The first sheet whose "nome" matches wins, so with duplicate names the first is returned.
  for (const QJsonValue &v : wDespejo.value(QStringLiteral("folhas")).toArray())
    if (v.toObject().value(QStringLiteral("nome")).toString() == wNome) return v.toObject();
  ADD_FAILURE() << "no sheet " << wNome.toStdString();
  return {};
}

std::vector<QByteArray> Converter_LibreOffice(const std::vector<QByteArray> &wXlsx, const QString &wFiltro,
                                              const QString &wExtensao) {
  // r is sized up front so every input has a slot, empty until its converted file is read.
  std::vector<QByteArray> r(wXlsx.size());
  if (!teste::Existe_Programa(QStringLiteral("soffice"))) {
    ADD_FAILURE() << "LibreOffice (soffice) is not installed";
    return r;
  }
  QTemporaryDir d;
  // A private profile folder inside the temporary folder keeps the run apart from the user's
  // LibreOffice profile and from other runs.
  QStringList wArgs = {QStringLiteral("-env:UserInstallation=file://") + d.filePath(QStringLiteral("perfil")),
                       QStringLiteral("--headless"),
                       QStringLiteral("--norestore"),
                       QStringLiteral("--convert-to"),
                       wFiltro,
                       QStringLiteral("--outdir"),
                       d.filePath(QStringLiteral("saida"))};
  for (size_t i = 0; i < wXlsx.size(); ++i) {
    const QString f = d.filePath(QStringLiteral("pasta%1.xlsx").arg(i));
    QFile a(f);
    // A workbook that cannot be written ends the call early, with every slot still empty.
    if (!a.open(QIODevice::WriteOnly) || a.write(wXlsx[i]) != wXlsx[i].size()) return r;
    wArgs << f;
  }
  QByteArray wSaida;
  // One soffice run converts every file, with a 300000 ms limit.
  int rc = teste::Executar(QStringLiteral("soffice"), wArgs, &wSaida, 300000);
  // Output that mentions "Error" counts as a complaint even when the exit code is 0.
  if (rc != 0 || wSaida.contains("Error")) ADD_FAILURE() << "LibreOffice complained: " << wSaida.toStdString();
  for (size_t i = 0; i < wXlsx.size(); ++i) {
    // LibreOffice names each output after its input, so pasta0.xlsx becomes saida/pasta0.csv for
    // the "csv" extension.
    QFile c(d.filePath(QStringLiteral("saida/pasta%1.").arg(i) + wExtensao));
    if (c.open(QIODevice::ReadOnly))
      r[i] = c.readAll();
    else
      ADD_FAILURE() << "LibreOffice did not convert workbook " << i;
  }
  return r;
}

std::vector<QString> Csv_LibreOffice(const std::vector<QByteArray> &wXlsx) {
  // Each converted file is read as UTF-8. A workbook that was not converted gives an empty string.
  std::vector<QString> r;
  for (const QByteArray &c :
       Converter_LibreOffice(wXlsx, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("csv")))
    r.push_back(QString::fromUtf8(c));
  return r;
}

}  // namespace teste_wb
