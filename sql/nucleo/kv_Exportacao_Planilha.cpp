// Workbook export in Office Open XML through libxlsxwriter in constant-memory mode: each row goes
// to the sheet's temporary file as it is read. Rows beyond a sheet's limit go on in the next sheet.
#include <xlsxwriter.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "sql/nucleo/kv_Cursor.h"
#include "sql/nucleo/kv_Exportacao.h"
#include "sql/nucleo/kv_Xls.h"

namespace {

constexpr qint64 cMaior_Inteiro_Exato = qint64(1) << 53;  // a double holds every whole number up to here
constexpr qsizetype cMaximo_Texto = 32767;                // characters of a cell

QString Erro_Xlsx(lxw_error e) { return QString::fromUtf8(lxw_strerror(e)); }

// A line break inside a cell is LF alone, as spreadsheets keep it.
QString Texto_Celula(const QVariant &v) {
  QString s = v.toString();
  if (s.contains(u'\r')) {
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(u'\r', u'\n');
  }
  return s;
}

}  // namespace

TStatus Exportar_Xlsx(TCursor_Linhas &wCursor, const QString &wArquivo) {
  const QFileInfo wInfo(wArquivo);
  QTemporaryFile wTemporario(wInfo.absolutePath() + QStringLiteral("/.quadrivo-XXXXXX.xlsx"));
  if (!wTemporario.open()) return TStatus::Falha(wTemporario.errorString(), TTipo_Erro::Arquivo);
  wTemporario.close();
  const QByteArray wNome_Temp = QFile::encodeName(wTemporario.fileName());
  QByteArray wPasta_Temp = QFile::encodeName(QDir::tempPath());

  lxw_workbook_options wOpcoes{};
  wOpcoes.constant_memory = LXW_TRUE;
  wOpcoes.tmpdir = wPasta_Temp.data();
  lxw_workbook *wb = workbook_new_opt(wNome_Temp.constData(), &wOpcoes);
  if (!wb)
    return TStatus::Falha(QStringLiteral("Não foi possível criar a planilha %1").arg(wArquivo), TTipo_Erro::Arquivo);

  lxw_format *wData_Hora = workbook_add_format(wb);
  format_set_num_format(wData_Hora, "dd/mm/yyyy hh:mm");
  lxw_format *wData = workbook_add_format(wb);
  format_set_num_format(wData, "dd/mm/yyyy");
  lxw_format *wHora = workbook_add_format(wb);
  format_set_num_format(wHora, "hh:mm:ss");

  TStatus wErro;
  try {
    QList<TClasse_Campo> wClasses;
    for (const TCampo &c : wCursor.Campos()) wClasses << Classe_Campo(c);
    if (wClasses.size() > LXW_COL_MAX)
      throw TErro_Dados(QStringLiteral("A consulta tem mais colunas do que a planilha comporta"));
    int wFolha = 0;
    lxw_worksheet *ws = nullptr;
    lxw_row_t wLinha_Folha = LXW_ROW_MAX;
    QList<QVariant> wLinha;
    auto Conferir = [](lxw_error e) {
      if (e != LXW_NO_ERROR) throw TErro_Dados(Erro_Xlsx(e));
    };
    while (wCursor.Proxima(wLinha)) {
      if (wLinha_Folha >= LXW_ROW_MAX) {
        const QByteArray wNome = QStringLiteral("Sheet%1").arg(++wFolha).toUtf8();
        ws = workbook_add_worksheet(wb, wNome.constData());
        if (!ws) throw TErro_Dados(QStringLiteral("Não foi possível criar a folha %1").arg(wFolha));
        wLinha_Folha = 0;
      }
      for (int j = 0; j < wClasses.size(); ++j) {
        const QVariant &v = wLinha[j];
        if (!v.isValid()) continue;
        const lxw_col_t c = lxw_col_t(j);
        switch (wClasses[j]) {
          case TClasse_Campo::Inteiro: {
            const qint64 i = v.toLongLong();
            if (i > -cMaior_Inteiro_Exato && i < cMaior_Inteiro_Exato)
              Conferir(worksheet_write_number(ws, wLinha_Folha, c, double(i), nullptr));
            else  // kept whole as text rather than rounded to a double
              Conferir(worksheet_write_string(ws, wLinha_Folha, c, QByteArray::number(i).constData(), nullptr));
            break;
          }
          case TClasse_Campo::Numero:
            Conferir(worksheet_write_number(ws, wLinha_Folha, c, v.toDouble(), nullptr));
            break;
          case TClasse_Campo::Booleano:
            Conferir(worksheet_write_boolean(ws, wLinha_Folha, c, v.toBool(), nullptr));
            break;
          case TClasse_Campo::Data:
          case TClasse_Campo::Hora:
          case TClasse_Campo::Data_Hora: {
            const QDateTime d = Valor_Data_Hora(v);
            if (d.isValid()) {
              lxw_format *f = wClasses[j] == TClasse_Campo::Data   ? wData
                              : wClasses[j] == TClasse_Campo::Hora ? wHora
                                                                   : wData_Hora;
              const double wSerial = Serial_Planilha(d);
              Conferir(worksheet_write_number(
                  ws, wLinha_Folha, c, wClasses[j] == TClasse_Campo::Hora ? wSerial - std::floor(wSerial) : wSerial,
                  f));
              break;
            }
            [[fallthrough]];
          }
          case TClasse_Campo::Texto:
          case TClasse_Campo::Nenhuma: {
            if (v.metaType().id() == QMetaType::QByteArray) break;  // blobs have no cell form
            const QByteArray t = Texto_Celula(v).left(cMaximo_Texto).toUtf8();
            Conferir(worksheet_write_string(ws, wLinha_Folha, c, t.constData(), nullptr));
            break;
          }
        }
      }
      ++wLinha_Folha;
    }
    if (!ws && !workbook_add_worksheet(wb, "Sheet1"))
      throw TErro_Dados(QStringLiteral("Não foi possível criar a folha"));
  } catch (const TErro_Dados &e) {
    wErro = TStatus::Falha(e.Mensagem(), TTipo_Erro::Arquivo);
  }
  errno = 0;
  const lxw_error wFechou = workbook_close(wb);
  const int wCodigo = errno;  // the system's cause of a failed write (a full disk), which the library's text lacks
  if (wErro.Ok() && wFechou != LXW_NO_ERROR)
    wErro = TStatus::Falha(
        Erro_Xlsx(wFechou) +
            (wCodigo ? QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(wCodigo))) : QString()),
        TTipo_Erro::Arquivo);
  if (!wErro) return wErro;
  QFile::setPermissions(wTemporario.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
  if (std::rename(wNome_Temp.constData(), QFile::encodeName(wArquivo).constData()) != 0)
    return TStatus::Falha(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                              .arg(wArquivo, QString::fromLocal8Bit(std::strerror(errno))),
                          TTipo_Erro::Arquivo);
  return {};
}

TStatus Exportar_Xls(TCursor_Linhas &wCursor, const QString &wArquivo, int wLinhas_Por_Folha) {
  TEscritor_Xls x(wLinhas_Por_Folha);
  if (TStatus e = x.Iniciar(); !e) return e;
  try {
    QList<TClasse_Campo> wClasses;
    for (const TCampo &c : wCursor.Campos()) wClasses << Classe_Campo(c);
    if (wClasses.size() > TEscritor_Xls::cMaximo_Colunas)
      return TStatus::Falha(QStringLiteral("A consulta tem %1 colunas; uma planilha XLS comporta %2")
                                .arg(wClasses.size())
                                .arg(TEscritor_Xls::cMaximo_Colunas),
                            TTipo_Erro::Arquivo);
    QList<QVariant> wLinha;
    while (wCursor.Proxima(wLinha)) {
      x.Nova_Linha();
      for (int j = 0; j < wClasses.size(); ++j) {
        const QVariant &v = wLinha[j];
        if (!v.isValid()) continue;
        switch (wClasses[j]) {
          case TClasse_Campo::Inteiro: {
            const qint64 i = v.toLongLong();
            if (i > -cMaior_Inteiro_Exato && i < cMaior_Inteiro_Exato)
              x.Numero(j, double(i));
            else
              x.Texto(j, QString::number(i));
            break;
          }
          case TClasse_Campo::Numero:
            x.Numero(j, v.toDouble());
            break;
          case TClasse_Campo::Booleano:
            x.Booleano(j, v.toBool());
            break;
          case TClasse_Campo::Data:
          case TClasse_Campo::Hora:
          case TClasse_Campo::Data_Hora: {
            const QDateTime d = Valor_Data_Hora(v);
            if (d.isValid()) {
              const double wSerial = Serial_Planilha(d);
              if (wClasses[j] == TClasse_Campo::Data)
                x.Data(j, wSerial, TEscritor_Xls::fdData);
              else if (wClasses[j] == TClasse_Campo::Hora)
                x.Data(j, wSerial - std::floor(wSerial), TEscritor_Xls::fdHora);
              else
                x.Data(j, wSerial, TEscritor_Xls::fdData_Hora);
              break;
            }
            [[fallthrough]];
          }
          case TClasse_Campo::Texto:
          case TClasse_Campo::Nenhuma:
            if (v.metaType().id() != QMetaType::QByteArray) x.Texto(j, Texto_Celula(v));
            break;
        }
      }
    }
  } catch (const TErro_Dados &e) {
    return TStatus::Falha(e.Mensagem(), TTipo_Erro::Arquivo);
  }
  return x.Gravar(wArquivo);
}
