#pragma once
// Helpers of the workbook tests: fixture templates, the independent reader (openpyxl through
// tests/fixtures/workbook/despejar.py) and LibreOffice as a second opinion.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <vector>

#include "workbook/model/wb_Pasta.h"

namespace teste_wb {

QByteArray Modelo(const QString &wArquivo);  // tests/fixtures/workbook/<wArquivo>
std::unique_ptr<wb::TPasta_Trabalho> Abrir_Modelo(const QString &wArquivo);
QByteArray Salvar(const wb::TPasta_Trabalho &wPasta);

// What openpyxl reads of the bytes (see despejar.py); fails the test and answers {} when it cannot.
// wValores: formula cells give their cached values.
QJsonObject Despejar(const QByteArray &wXlsx, bool wValores = false);
// The dump of sheet wNome inside a Despejar answer.
QJsonObject Folha(const QJsonObject &wDespejo, const QString &wNome);
// LibreOffice converts each workbook's first sheet to CSV, all in one run; an empty text (and a test failure)
// for a workbook it does not convert.
std::vector<QString> Csv_LibreOffice(const std::vector<QByteArray> &wXlsx);
// LibreOffice converts each workbook with the filter (e.g. "xlsx:Calc MS Excel 2007 XML"), all in one run: the
// converted files' bytes, empty (and a test failure) for a workbook it does not convert.
std::vector<QByteArray> Converter_LibreOffice(const std::vector<QByteArray> &wXlsx, const QString &wFiltro,
                                              const QString &wExtensao);

}  // namespace teste_wb
