/*
 * A translucent overlay, hidden at construction, that covers its parent while it is shown. It
 * paints a tinted fill with a centred SVG figure. It also filters application-wide input, so key,
 * mouse, wheel and shortcut events aimed inside the parent's window are dropped.
 */
#include "app/kv_Aguarde.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

TAguarde::TAguarde(QWidget *wJanela) : QWidget(wJanela), wFigura(QStringLiteral(":/images/aguarde.svg")) {
  setObjectName(QStringLiteral("imgAguarde"));
  setAccessibleName(QStringLiteral("Aguarde"));
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  hide();
}

void TAguarde::paintEvent(QPaintEvent *) {
  QPainter wPintor(this);
  // An alpha of 90 out of 255 lets the window show dimly through the tint.
  wPintor.fillRect(rect(), QColor(20, 40, 70, 90));
  const QSize wTamanho(160, 160);
  // Centres the 160×160 figure: in an 800×600 widget its top-left corner lands at (320, 220).
  const QRect wAlvo(QPoint((width() - wTamanho.width()) / 2, (height() - wTamanho.height()) / 2), wTamanho);
  wFigura.render(&wPintor, wAlvo);
}

// While shown, key and mouse input meant for the window is swallowed.
bool TAguarde::eventFilter(QObject *wObjeto, QEvent *wEvento) {
  switch (wEvento->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
      // Only targets inside the parent's widget tree are swallowed, which includes the overlay
      // itself; message boxes open in their own windows, so they still get input.
      if (auto *wAlvo = qobject_cast<QWidget *>(wObjeto); wAlvo && parentWidget() && parentWidget()->isAncestorOf(wAlvo))
        return true;
      return false;
    default:
      return false;
  }
}

void TAguarde::showEvent(QShowEvent *) {
  // Sized again on each show, because the parent may have been resized while the overlay was
  // hidden.
  if (parentWidget()) setGeometry(parentWidget()->rect());
  raise();
  // Installed on the application so it sees events before any widget does; hideEvent removes it,
  // so it acts only while the overlay is visible.
  qApp->installEventFilter(this);
}

void TAguarde::hideEvent(QHideEvent *) { qApp->removeEventFilter(this); }
