#pragma once
// Export of a query result to a file: a workbook (5: .xlsx, or .xls in the Excel 97-2003 format),
// fixed-width text (6), CSV (7) or an HTML page (8). The text formats follow the export masks of
// Quadrivo.MSK and are written in Windows-1252 with CR LF; the workbook and the page have no
// header row. Rows are read one by one from a cursor and written as they come, to a temporary file
// renamed over the target at the end, so memory does not grow with the rows and a failed export
// leaves an existing file as it was. No dialogs: errors come back as text.
#include <QDateTime>
#include <QList>
#include <QString>

#include "base/kv_Resultado.h"
#include "data/kv_Consulta.h"
#include "data/kv_Estado.h"

class TCursor_Linhas;

enum class TClasse_Campo { Texto, Inteiro, Booleano, Numero, Data, Hora, Data_Hora, Nenhuma };

// The export class of a field by its type (a date-time field by its declared type: date, time or both).
TClasse_Campo Classe_Campo(const TCampo &wCampo);
// Whether an integer field's value is a whole 64-bit number. A double past that range (a sum that
// outgrew its integer on the test database) or not finite is shown and written as the number it is,
// never cut to an integer.
bool Inteiro_Cabe(const QVariant &v);

// The date-time in a date mask: DD MM YYYY HH NN SS (any letter case; one letter: no leading zero;
// YY two digits; ZZZ milliseconds; MM right after an hour code means minutes), "/" and ":" the
// regional separators, quoted text copied as it stands, other characters copied.
QString Formatar_Data_Hora(const QDateTime &wData, const QString &wMascara);
// The same from a civil date's fields, without a QDateTime (whose local form consults the zone's rules).
QString Formatar_Campos(const QDate &wData, const QTime &wHora, const QString &wMascara);

// What an export wrote in another form than the value's own, counted by column, for the message
// after the export: a text cut at the 32,767 characters of a workbook cell, a text with characters
// that Windows-1252 lacks (written as "?"), a number written as text because a double would change it.
class TAvisos_Exportacao {
 public:
  enum TTipo { Texto_Cortado, Fora_Do_Windows_1252, Numero_Como_Texto };
  void Anotar(TTipo wTipo, const QString &wColuna);
  bool Vazio() const { return wItens_.isEmpty(); }
  // One line per column and kind ("" when empty).
  QString Texto() const;

 private:
  struct TItem {
    TTipo wTipo;
    QString wColuna;
    qint64 wQuantos;
  };
  QList<TItem> wItens_;
};

// The modes of Gera_Arquivo.
enum TModo_Exportacao : int { mdPlanilha = 5, mdTexto = 6, mdCSV = 7, mdHTML = 8 };
bool Modo_Exportacao_Valido(int wModo);
// The name the export writes: wArquivo when its extension (compared in upper case) is one the mode
// accepts, else with its extension replaced by the mode's default (appended when it has none).
// REQUIRES: a valid mode.
QString Arquivo_Exportacao(const QString &wArquivo, int wModo);

// Writes every row of the cursor, from where it stands, to wArquivo in the mode's format (mode 5:
// .xls when the name ends so, in any case, else .xlsx). wAgora gives the widths of the date columns
// of the text export. Replaces an existing file only when everything was written. The CSV, text,
// page and .xlsx of a cursor that gives its rows as text (TCursor_Linhas::Texto_Servidor: a
// PostgreSQL server-side cursor, the test database's cursor) are written from that text, with the
// same bytes.
// wAvisos, when given, gathers what went out in another form than the value's own.
TStatus Exportar_Resultado(TCursor_Linhas &wCursor, const QString &wArquivo, int wModo, const TMascaras &wMascaras,
                           const QDateTime &wAgora = QDateTime::currentDateTime(),
                           TAvisos_Exportacao *wAvisos = nullptr);

// The parts of the export, for Exportar_Resultado and its tests.
TStatus Exportar_Texto(TCursor_Linhas &wCursor, const QString &wArquivo, bool wCSV, const TMascaras &wMascaras,
                       const QDateTime &wAgora, TAvisos_Exportacao *wAvisos = nullptr);
TStatus Exportar_HTML(TCursor_Linhas &wCursor, const QString &wArquivo);
// wLinhas_Por_Folha: rows of a sheet before the next begins.
TStatus Exportar_Xlsx(TCursor_Linhas &wCursor, const QString &wArquivo, TAvisos_Exportacao *wAvisos = nullptr,
                      int wLinhas_Por_Folha = 1048576);
TStatus Exportar_Xls(TCursor_Linhas &wCursor, const QString &wArquivo, int wLinhas_Por_Folha = 65536,
                     TAvisos_Exportacao *wAvisos = nullptr);

// A value of a date class as a date-time (a text read as a date-time, a date or a time alone);
// invalid when it is none of these.
QDateTime Valor_Data_Hora(const QVariant &wValor);

// The serial number of a date-time in a workbook (days since 30 December 1899, the time as fraction; 31
// December 1899 to 28 February 1900 one less, past the 1900 system's 29 February 1900 that never was).
double Serial_Planilha(const QDateTime &wData);
