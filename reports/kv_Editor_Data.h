#pragma once
// The date editor of the parameter page: a date picker with a calendar that always shows and reads
// four-digit years in the user's date order and separator (Formato_Data_Editor), whatever the locale's
// short date does with years, typed in full as every date field of the program is (telas/kv_Digitar_Data.h).
// It may be empty: the empty date is the zero date 30/12/1899, shown as a blank; Delete empties it, and
// typing or the calendar fills it again.
#include <QDate>
#include <QDateEdit>

#include "formatos/kv_Regional.h"

class TEditor_Data : public QDateEdit {
  Q_OBJECT
 public:
  explicit TEditor_Data(const TRegional &wRegional, QWidget *parent = nullptr);

  // The date typed or chosen; invalid when empty.
  QDate Data() const;
  // Shows wData; an invalid date (or the zero date) empties the editor.
  void Definir_Data(QDate wData);
  bool Vazia() const { return date() == minimumDate(); }
  // The date typed in full since the field was entered, as it was typed ("31/02/2026"), when no day of
  // the calendar has it: the picker itself shows the nearest day (28/02/2026). Empty otherwise.
  QString Data_Impossivel() const;

 protected:
  void keyPressEvent(QKeyEvent *wEvento) override;
  void focusInEvent(QFocusEvent *wEvento) override;
};
