/*
 * Recolours icons to plain white, and applies this to every button under a root widget whose papel
 * property marks it as primary and that has an icon.
 */
#include "app/kv_Aparencia.h"

#include <QAbstractButton>
#include <QPainter>
#include <QWidget>

QIcon Icone_Claro(const QIcon &wIcone) {
  QIcon wClaro;
  if (wIcone.isNull()) return wClaro;
  for (const int t : {16, 24, 32, 48, 64}) {
    QPixmap p = wIcone.pixmap(QSize(t, t));
    if (p.isNull()) continue;
    QPainter wPintor(&p);
    // SourceIn keeps each pixel's alpha and replaces its colour, so the icon's shape comes out
    // solid white.
    wPintor.setCompositionMode(QPainter::CompositionMode_SourceIn);
    wPintor.fillRect(p.rect(), Qt::white);
    wPintor.end();
    // The same white pixmap serves Normal, Active and Disabled, so a disabled primary button does
    // not grey out its icon.
    wClaro.addPixmap(p, QIcon::Normal);
    wClaro.addPixmap(p, QIcon::Active);
    wClaro.addPixmap(p, QIcon::Disabled);
  }
  return wClaro;
}

void Clarear_Icones_Primarios(QWidget *wRaiz) {
  for (QAbstractButton *b : wRaiz->findChildren<QAbstractButton *>()) {
    if (b->property("papel").toString() != QLatin1String("primario") || b->icon().isNull()) continue;
    b->setIcon(Icone_Claro(b->icon()));
  }
}
