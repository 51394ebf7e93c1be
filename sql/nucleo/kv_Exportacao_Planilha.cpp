// Workbook export in Office Open XML through libxlsxwriter in constant-memory mode: each row goes
// to the sheet's temporary file as it is read. Rows beyond a sheet's limit go on in the next sheet.
#include <xlsxwriter.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "sql/nucleo/kv_Cursor.h"
#include "sql/nucleo/kv_Exportacao.h"
#include "sql/nucleo/kv_Xls.h"

namespace {

constexpr qint64 cMaior_Inteiro_Exato = qint64(1) << 53;  // a double holds every whole number up to here

// A number a workbook cell would not hold as it stands goes out as text: a decimal's digits that a
// double would change, NaN and the infinities (which the formats have no number for), and a double
// whose 16-digit text in the .xlsx would read back as an infinity (±DBL_MAX), in its shortest text.
std::optional<QString> Numero_Como_Texto(const QVariant &v) {
  if (v.metaType().id() == QMetaType::QString) return v.toString();
  const double d = v.toDouble();
  if (std::isnan(d)) return QStringLiteral("NaN");
  if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  if (std::fabs(d) > 1.797693134862315e308) return QString::number(d, 'g', QLocale::FloatingPointShortest);
  return std::nullopt;
}

QString Erro_Xlsx(lxw_error e) { return QString::fromUtf8(lxw_strerror(e)); }

// A text goes into an .xls cell as it stands, CR LF and all, up to what a cell holds.
QString Texto_Celula(const QVariant &v) { return Texto_Celula_Cortado(v.toString()); }
// In the .xlsx a CR would go out as the escape _x000D_, which readers of inline strings leave as
// written: a line break there is LF alone, as spreadsheets keep it.
QString Texto_Celula_Xlsx(QString s) {
  if (s.contains(u'\r')) {
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(u'\r', u'\n');
  }
  return Texto_Celula_Cortado(s);
}
constexpr qsizetype cMaximo_Celula = 32767;

}  // namespace

TStatus Exportar_Xlsx(TCursor_Linhas &wCursor, const QString &wArquivo, TAvisos_Exportacao *wAvisos) {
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
    auto Anotar = [&](TAvisos_Exportacao::TTipo t, int j) {
      if (wAvisos) wAvisos->Anotar(t, wCursor.Campos()[j].wNome);
    };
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
            if (v.metaType().id() == QMetaType::QString) {  // an unsigned past 2^63 - 1, as its digits
              Conferir(worksheet_write_string(ws, wLinha_Folha, c, v.toString().toUtf8().constData(), nullptr));
              Anotar(TAvisos_Exportacao::Numero_Como_Texto, j);
              break;
            }
            const qint64 i = v.toLongLong();
            if (i > -cMaior_Inteiro_Exato && i < cMaior_Inteiro_Exato) {
              Conferir(worksheet_write_number(ws, wLinha_Folha, c, double(i), nullptr));
            } else {  // kept whole as text rather than rounded to a double
              Conferir(worksheet_write_string(ws, wLinha_Folha, c, QByteArray::number(i).constData(), nullptr));
              Anotar(TAvisos_Exportacao::Numero_Como_Texto, j);
            }
            break;
          }
          case TClasse_Campo::Numero:
            if (const std::optional<QString> t = Numero_Como_Texto(v)) {
              Conferir(worksheet_write_string(ws, wLinha_Folha, c, t->toUtf8().constData(), nullptr));
              Anotar(TAvisos_Exportacao::Numero_Como_Texto, j);
            } else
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
            const QString wTexto = v.toString();
            if (wTexto.size() > cMaximo_Celula) Anotar(TAvisos_Exportacao::Texto_Cortado, j);
            const QByteArray t = Texto_Celula_Xlsx(wTexto).toUtf8();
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

TStatus Exportar_Xls(TCursor_Linhas &wCursor, const QString &wArquivo, int wLinhas_Por_Folha,
                     TAvisos_Exportacao *wAvisos) {
  TEscritor_Xls x(wLinhas_Por_Folha);
  auto Anotar = [&](TAvisos_Exportacao::TTipo t, int j) {
    if (wAvisos) wAvisos->Anotar(t, wCursor.Campos()[j].wNome);
  };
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
            if (v.metaType().id() == QMetaType::QString) {
              x.Texto(j, v.toString());
              Anotar(TAvisos_Exportacao::Numero_Como_Texto, j);
              break;
            }
            const qint64 i = v.toLongLong();
            if (i > -cMaior_Inteiro_Exato && i < cMaior_Inteiro_Exato) {
              x.Numero(j, double(i));
            } else {
              x.Texto(j, QString::number(i));
              Anotar(TAvisos_Exportacao::Numero_Como_Texto, j);
            }
            break;
          }
          case TClasse_Campo::Numero:
            if (const std::optional<QString> t = Numero_Como_Texto(v)) {
              x.Texto(j, *t);
              Anotar(TAvisos_Exportacao::Numero_Como_Texto, j);
            } else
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
            if (v.metaType().id() == QMetaType::QByteArray) break;
            if (v.toString().size() > cMaximo_Celula) Anotar(TAvisos_Exportacao::Texto_Cortado, j);
            x.Texto(j, Texto_Celula(v));
            break;
        }
      }
    }
  } catch (const TErro_Dados &e) {
    return TStatus::Falha(e.Mensagem(), TTipo_Erro::Arquivo);
  }
  return x.Gravar(wArquivo);
}
