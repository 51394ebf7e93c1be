#include "telas/kv_Digitar_Data.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// One filter per field: it keeps the section of the last digit typed.
class TDigitar_Data : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject *o, QEvent *e) override {
    auto *d = qobject_cast<QDateEdit *>(o);
    if (!d) return false;
    if (e->type() == QEvent::FocusIn) wDigito = false;
    if (e->type() != QEvent::KeyPress) return false;
    const QString t = static_cast<QKeyEvent *>(e)->text();
    const bool wAvancou = wDigito && d->currentSection() != wSecao;
    wDigito = false;
    if (t.size() != 1) return false;
    const QChar c = t.at(0);
    if (!c.isDigit()) return wAvancou && !c.isLetterOrNumber() && !c.isSpace();  // swallow that separator
    const QLineEdit *l = d->findChild<QLineEdit *>();
    if (l && l->hasSelectedText() && l->selectedText() == l->text()) d->setSelectedSection(d->sectionAt(0));
    wDigito = true;
    wSecao = d->currentSection();
    return false;
  }

 private:
  bool wDigito = false;
  QDateTimeEdit::Section wSecao = QDateTimeEdit::NoSection;
};

}  // namespace

void Digitar_Data_Por_Inteiro(QDateEdit *wCampo) { wCampo->installEventFilter(new TDigitar_Data(wCampo)); }
