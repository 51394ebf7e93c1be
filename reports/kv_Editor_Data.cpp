#include "reports/kv_Editor_Data.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

#include "telas/kv_Digitar_Data.h"

namespace {
// Day 0 of the spreadsheet date system: what an empty date field holds.
const QDate cData_Zero(1899, 12, 30);
}  // namespace

TEditor_Data::TEditor_Data(const TRegional &wRegional, QWidget *parent) : QDateEdit(parent) {
  setDisplayFormat(Formato_Data_Editor(wRegional));
  setMinimumDate(cData_Zero);
  setMaximumDate(QDate(9999, 12, 31));
  // The minimum is the empty date; it shows as a blank.
  setSpecialValueText(QStringLiteral(" "));
  setCalendarPopup(true);
  setCurrentSection(QDateTimeEdit::DaySection);
  setDate(cData_Zero);
  Digitar_Data_Por_Inteiro(this);
  // An empty editor opens its calendar on today's month, not on 1899.
  connect(calendarWidget(), &QCalendarWidget::currentPageChanged, this, [this](int wAno, int) {
    if (Vazia() && wAno < 1900) {
      const QDate h = QDate::currentDate();
      calendarWidget()->setCurrentPage(h.year(), h.month());
    }
  });
}

QDate TEditor_Data::Data() const { return Vazia() ? QDate() : date(); }

void TEditor_Data::Definir_Data(QDate wData) { setDate(wData.isValid() && wData > cData_Zero ? wData : cData_Zero); }

QString TEditor_Data::Data_Impossivel() const { return ::Data_Impossivel(this); }

void TEditor_Data::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_Delete || (e->key() == Qt::Key_Backspace && lineEdit()->selectedText() == text())) {
    setDate(cData_Zero);
    e->accept();
    return;
  }
  // Typing into an empty editor starts from today, so the sections hold a date to type over.
  const QString t = e->text();
  if (Vazia() && !t.isEmpty() && t.at(0).isDigit()) {
    setDate(QDate::currentDate());
    setSelectedSection(sectionAt(0));
  }
  QDateEdit::keyPressEvent(e);
}

void TEditor_Data::focusInEvent(QFocusEvent *e) {
  QDateEdit::focusInEvent(e);
  if (!Vazia()) setSelectedSection(sectionAt(0));
}
