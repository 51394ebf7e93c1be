#include "reports/kv_Editor_Data.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace {
// Day 0 of the spreadsheet date system: what an empty date field holds.
const QDate cData_Zero(1899, 12, 30);
}  // namespace

TEditor_Data::TEditor_Data(const TRegional &wRegional, QWidget *parent)
    : QDateEdit(parent), wOrdem(wRegional.wOrdem_Data) {
  setDisplayFormat(Formato_Data_Editor(wRegional));
  setMinimumDate(cData_Zero);
  setMaximumDate(QDate(9999, 12, 31));
  // The minimum is the empty date; it shows as a blank.
  setSpecialValueText(QStringLiteral(" "));
  setCalendarPopup(true);
  setCurrentSection(QDateTimeEdit::DaySection);
  setDate(cData_Zero);
  // A day picked on the calendar is no longer what was typed.
  connect(calendarWidget(), &QCalendarWidget::clicked, this, [this] { wDigitando = false; });
  // An empty editor opens its calendar on today's month, not on 1899.
  connect(calendarWidget(), &QCalendarWidget::currentPageChanged, this, [this](int wAno, int) {
    if (Vazia() && wAno < 1900) {
      const QDate h = QDate::currentDate();
      calendarWidget()->setCurrentPage(h.year(), h.month());
    }
  });
}

QDate TEditor_Data::Data() const { return Vazia() ? QDate() : date(); }

void TEditor_Data::Definir_Data(QDate wData) {
  wDigitado.clear();
  wDigitando = false;
  wSecao_Digito = NoSection;
  setDate(wData.isValid() && wData > cData_Zero ? wData : cData_Zero);
}

std::optional<std::array<int, 3>> TEditor_Data::Partes_Digitadas() const {
  if (!wDigitando || Vazia()) return std::nullopt;
  // The typed parts in the field's order; a part not typed is the one the field shows.
  QStringList p = wDigitado.split(QRegularExpression(QStringLiteral("\\D+")), Qt::SkipEmptyParts);
  if (p.size() == 1 && p[0].size() == 8)  // typed without separators
    p = wOrdem == TOrdem_Data::AMD ? QStringList{p[0].left(4), p[0].mid(4, 2), p[0].mid(6)}
                                   : QStringList{p[0].left(2), p[0].mid(2, 2), p[0].mid(4)};
  if (p.size() < 2 || p.size() > 3) return std::nullopt;
  int d = date().day(), m = date().month(), a = date().year();
  int *wOrdem_Partes[3] = {&d, &m, &a};
  if (wOrdem == TOrdem_Data::MDA) wOrdem_Partes[0] = &m, wOrdem_Partes[1] = &d;
  if (wOrdem == TOrdem_Data::AMD) wOrdem_Partes[0] = &a, wOrdem_Partes[2] = &d;
  for (int i = 0; i < p.size(); ++i) *wOrdem_Partes[i] = p[i].toInt();
  // A year still being typed is no date yet; what the picker made of it is its own.
  if (a < 1000 || m < 1 || m > 12 || d < 1) return std::nullopt;
  return std::array<int, 3>{d, m, a};
}

QString TEditor_Data::Data_Impossivel() const {
  const auto p = Partes_Digitadas();
  return p && !QDate::isValid((*p)[2], (*p)[1], (*p)[0]) ? wDigitado : QString();
}

void TEditor_Data::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_Delete || (e->key() == Qt::Key_Backspace && lineEdit()->selectedText() == text())) {
    wDigitado.clear();
    wDigitando = false;
    setDate(cData_Zero);
    e->accept();
    return;
  }
  const QString t = e->text();
  // What is typed is kept as typed: the picker moves an impossible day to the month's last one.
  const bool wImprimivel = t.size() == 1 && t.at(0).isPrint() && !t.at(0).isSpace() && !t.at(0).isLetter();
  if (!wImprimivel) {
    wDigitado.clear();
    wDigitando = false;
  } else if (t.at(0).isDigit() && (Vazia() || lineEdit()->selectedText() == text() ||
                                    (currentSection() == sectionAt(0) && wSecao_Digito != sectionAt(0)))) {
    // A digit that starts the first section starts the date anew.
    wDigitado = t;
    wDigitando = true;
  } else if (wDigitando) {
    wDigitado += t;
  }
  if (wImprimivel && t.at(0).isDigit()) wSecao_Digito = Vazia() ? sectionAt(0) : currentSection();
  // A section filled by its last digit moves on by itself: the separator typed after it
  // ("16/01/2026" typed in full) does not skip the next section too.
  if (wAvancou && t.size() == 1 && !t.at(0).isLetterOrNumber() && !t.at(0).isSpace()) {
    wAvancou = false;
    e->accept();
    return;
  }
  // Typing into an empty editor starts from today, so the sections hold a date to type over; typed over
  // all of its text, the digit goes into the first section instead of replacing the whole text.
  const bool wTudo = lineEdit()->hasSelectedText() && lineEdit()->selectedText() == text();
  if ((Vazia() || wTudo) && !t.isEmpty() && t.at(0).isDigit()) {
    if (Vazia()) setDate(QDate::currentDate());
    setSelectedSection(sectionAt(0));
  }
  const Section wAntes = currentSection();
  QDateEdit::keyPressEvent(e);
  // The picker keeps a date valid while it is typed (29 in February of the year it held becomes 28);
  // once the year is typed, the date is the one typed.
  if (const auto p = Partes_Digitadas(); p && wAntes == sectionAt(2) && QDate::isValid((*p)[2], (*p)[1], (*p)[0]) &&
                                         QDate((*p)[2], (*p)[1], (*p)[0]) != date()) {
    const QString wGuardado = wDigitado;
    setDate(QDate((*p)[2], (*p)[1], (*p)[0]));
    wDigitado = wGuardado;
    wDigitando = true;
  }
  wAvancou = !t.isEmpty() && t.at(0).isDigit() && currentSection() != wAntes;
}

void TEditor_Data::focusInEvent(QFocusEvent *e) {
  wAvancou = false;
  wDigitado.clear();
  wDigitando = false;
  wSecao_Digito = NoSection;
  QDateEdit::focusInEvent(e);
  if (!Vazia()) setSelectedSection(sectionAt(0));
}
