#pragma once
// The full-window wait overlay: drawn over the whole main window, it takes every mouse and key
// event while it shows, so the user cannot act while long work runs.
#include <QSvgRenderer>
#include <QWidget>

class TAguarde : public QWidget {
  Q_OBJECT
 public:
  explicit TAguarde(QWidget *wJanela);

 protected:
  void paintEvent(QPaintEvent *) override;
  bool eventFilter(QObject *wObjeto, QEvent *wEvento) override;
  void showEvent(QShowEvent *) override;
  void hideEvent(QHideEvent *) override;

 private:
  QSvgRenderer wFigura;
};
