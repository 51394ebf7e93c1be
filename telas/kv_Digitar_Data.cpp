#include "telas/kv_Digitar_Data.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <array>
#include <optional>

namespace {

const QString cNome = QStringLiteral("Digitar_Data");

// One filter per field: what was typed since the first section, and where the last digit went.
class TDigitar_Data : public QObject {
 public:
  explicit TDigitar_Data(QDateEdit *d) : QObject(d), wCampo(d) {
    setObjectName(cNome);
    if (d->calendarPopup()) connect(d->calendarWidget(), &QCalendarWidget::clicked, this, [this] { Esquecer(); });
  }

  QString Impossivel() const {
    // A date set by the screen since the last key typed is no longer what was typed.
    if (wCampo->date() != wData_Tecla) return {};
    const auto p = Partes_Digitadas();
    return p && !QDate::isValid((*p)[2], (*p)[1], (*p)[0]) ? wDigitado : QString();
  }

 protected:
  bool eventFilter(QObject *o, QEvent *e) override {
    if (o != wCampo) return false;
    if (e->type() == QEvent::FocusIn) {
      Esquecer();
      wAvancou = false;
      wSecao_Digito = QDateTimeEdit::NoSection;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto *k = static_cast<QKeyEvent *>(e);
    const QString t = k->text();
    const bool wAvancou_Antes = wAvancou;
    wAvancou = false;
    if (t.size() != 1 || !t.at(0).isPrint() || t.at(0).isSpace()) {
      // Leaving the field, and the keys that only hold a modifier, keep what was typed; every other key
      // edits or moves, and what it leaves is the field's.
      switch (k->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
          break;
        default:
          Esquecer();
      }
      return false;
    }
    const QChar c = t.at(0);
    if (c.isLetter()) {
      Esquecer();
      return false;
    }
    if (!c.isDigit()) {
      if (wDigitando) wDigitado += c;
      if (wAvancou_Antes) return true;  // the separator after a section that moved on by itself
      Tecla(e);
      return true;
    }
    QLineEdit *l = wCampo->findChild<QLineEdit *>();
    const bool wTudo = l && l->hasSelectedText() && l->selectedText() == l->text();
    // A digit that starts the first section starts the date anew.
    if (Vazio() || wTudo ||
        (wCampo->currentSection() == wCampo->sectionAt(0) && wSecao_Digito != wCampo->sectionAt(0))) {
      wDigitado = t;
      wDigitando = true;
    } else if (wDigitando) {
      wDigitado += t;
    }
    wSecao_Digito = Vazio() ? wCampo->sectionAt(0) : wCampo->currentSection();
    if (wTudo) wCampo->setSelectedSection(wCampo->sectionAt(0));
    const QDateTimeEdit::Section wAntes = Vazio() ? wCampo->sectionAt(0) : wCampo->currentSection();
    // The field takes the digit here, so that what it made of the date can be looked at after it.
    Tecla(e);
    // The field keeps a date valid while it is typed (29 in February of the year it held becomes 28);
    // once the last section is typed, the date is the one typed.
    if (const auto p = Partes_Digitadas();
        p && wAntes == wCampo->sectionAt(2) && QDate::isValid((*p)[2], (*p)[1], (*p)[0])) {
      const QDate d((*p)[2], (*p)[1], (*p)[0]);
      if (d != wCampo->date() && d >= wCampo->minimumDate() && d <= wCampo->maximumDate()) wCampo->setDate(d);
    }
    wData_Tecla = wCampo->date();
    wAvancou = wCampo->currentSection() != wAntes;
    return true;
  }

 private:
  // The field's own handling of a key, and the date it leaves.
  void Tecla(QEvent *e) {
    static_cast<QObject *>(wCampo)->event(e);
    wData_Tecla = wCampo->date();
  }
  void Esquecer() {
    wDigitado.clear();
    wDigitando = false;
  }
  // The field shows its empty text (its minimum, when it has one).
  bool Vazio() const { return !wCampo->specialValueText().isEmpty() && wCampo->date() == wCampo->minimumDate(); }

  // Day, month and year typed since the first section (the field's own for a part not typed), in the
  // field's order of sections; nullopt when nothing was typed in full or the year is not complete.
  std::optional<std::array<int, 3>> Partes_Digitadas() const {
    if (!wDigitando || Vazio() || wCampo->sectionCount() != 3) return std::nullopt;
    QStringList p = wDigitado.split(QRegularExpression(QStringLiteral("\\D+")), Qt::SkipEmptyParts);
    const bool wAno_Primeiro = wCampo->sectionAt(0) == QDateTimeEdit::YearSection;
    if (p.size() == 1 && p[0].size() == 8)  // typed without separators
      p = wAno_Primeiro ? QStringList{p[0].left(4), p[0].mid(4, 2), p[0].mid(6)}
                        : QStringList{p[0].left(2), p[0].mid(2, 2), p[0].mid(4)};
    if (p.size() < 2 || p.size() > 3) return std::nullopt;
    int d = wCampo->date().day(), m = wCampo->date().month(), a = wCampo->date().year();
    for (int i = 0; i < p.size(); ++i) {
      switch (wCampo->sectionAt(i)) {
        case QDateTimeEdit::DaySection:
          d = p[i].toInt();
          break;
        case QDateTimeEdit::MonthSection:
          m = p[i].toInt();
          break;
        case QDateTimeEdit::YearSection:
          a = p[i].toInt();
          break;
        default:
          return std::nullopt;
      }
    }
    // A year still being typed is no date yet; what the field made of it is its own.
    if (a < 1000 || m < 1 || m > 12 || d < 1) return std::nullopt;
    return std::array<int, 3>{d, m, a};
  }

  QDateEdit *wCampo;
  QString wDigitado;  // digits and separators typed from the first section on
  bool wDigitando = false;
  bool wAvancou = false;  // the last digit filled its section and the cursor moved on
  QDate wData_Tecla;      // the date the last key typed left
  QDateTimeEdit::Section wSecao_Digito = QDateTimeEdit::NoSection;  // the section the last digit went into
};

}  // namespace

namespace {

const TDigitar_Data *Filtro(const QDateEdit *wCampo) {
  return wCampo ? dynamic_cast<const TDigitar_Data *>(wCampo->findChild<QObject *>(cNome, Qt::FindDirectChildrenOnly))
                : nullptr;
}

}  // namespace

void Digitar_Data_Por_Inteiro(QDateEdit *wCampo) {
  if (!Filtro(wCampo)) wCampo->installEventFilter(new TDigitar_Data(wCampo));
}

QString Data_Impossivel(const QDateEdit *wCampo) {
  const TDigitar_Data *f = Filtro(wCampo);
  return f ? f->Impossivel() : QString();
}

QString Texto_Data_Impossivel(const QString &wDigitado, const QString &wPara) {
  return QStringLiteral("Informe uma data\r\n\r\n\"") + wDigitado + QStringLiteral("\" não é uma data válida para ") +
         wPara;
}
