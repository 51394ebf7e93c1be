#include "reports/kv_Imagens.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QIcon>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>

#include "servicos/kv_Servicos.h"
#include "ui_kv_Imagens.h"

// Outside any namespace, as the resource initialiser requires.
static void Registrar_Recursos() { Q_INIT_RESOURCE(galeria); }

namespace {

constexpr int cColunas = 10, cEspaco = 3;

// A cell: the picture centred in a square of the view's icon size, on the item's selection panel.
class TDesenho_Celula : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter *p, const QStyleOptionViewItem &wOpcao, const QModelIndex &i) const override {
    QStyleOptionViewItem o = wOpcao;
    initStyleOption(&o, i);
    o.icon = QIcon();
    o.text.clear();
    // A light mark of its own for the chosen cell: the style's solid panel would swallow the blue
    // pictures, and it stays visible while the view has no focus.
    const bool wSelecionada = o.state & QStyle::State_Selected;
    o.state &= ~QStyle::State_Selected;
    const QWidget *w = o.widget;
    (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
    if (wSelecionada) {
      p->save();
      p->setRenderHint(QPainter::Antialiasing);
      p->setPen(QPen(QColor(0xFF1E6FC4), 2));
      p->setBrush(QColor(0xFFCCE0F5));
      p->drawRoundedRect(QRectF(o.rect).adjusted(1, 1, -1, -1), 6, 6);
      p->restore();
    }
    const QRect r = o.rect.adjusted(4, 4, -4, -4);
    const QPixmap x = i.data(Qt::DecorationRole).value<QIcon>().pixmap(r.size());
    const QSize t = x.size().scaled(r.size(), Qt::KeepAspectRatio);
    p->drawPixmap(
        QRect(r.left() + (r.width() - t.width()) / 2, r.top() + (r.height() - t.height()) / 2, t.width(), t.height()),
        x);
  }

  QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &) const override {
    const QListView *v = qobject_cast<const QListView *>(o.widget);
    return v ? v->iconSize() : QSize(64, 64);
  }
};

QString Recurso(int wIndice) {
  return QStringLiteral(":/galeria/galeria_%1.png").arg(wIndice + 1, 2, 10, QLatin1Char('0'));
}

}  // namespace

TkvImagens::TkvImagens(TServicos &wServicos, QWidget *parent)
    : QWidget(parent), wServicos(wServicos), ui(std::make_unique<Ui::TkvImagens>()) {
  Registrar_Recursos();
  ui->setupUi(this);
  ui->bt_Voltar->setIcon(QIcon::fromTheme(QStringLiteral("go-previous")));
  ui->btSelecionar->setIcon(QIcon::fromTheme(QStringLiteral("dialog-ok")));
  ui->btCancelar->setIcon(QIcon::fromTheme(QStringLiteral("dialog-cancel")));
  for (int n = 0; n < cQtde_Imagens; ++n) {
    auto *i = new QListWidgetItem(QIcon(QPixmap(Recurso(n))), QString(), ui->Galeria);
    const QString wNome = QStringLiteral("Imagem %1").arg(n + 1);
    i->setData(Qt::AccessibleTextRole, wNome);
    i->setToolTip(wNome);
  }
  ui->Galeria->setSpacing(cEspaco);
  ui->Galeria->setItemDelegate(new TDesenho_Celula(ui->Galeria));
  // The root widget lives in the main window's container, so the view's own size drives the cells.
  ui->Galeria->viewport()->installEventFilter(this);
  Ajustar_Celulas();
  connect(ui->btSelecionar, &QPushButton::clicked, this, [this] { btSelecionarClick(); });
  connect(ui->btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
  connect(ui->bt_Voltar, &QPushButton::clicked, this, [this] { bt_VoltarClick(); });
  connect(ui->Galeria, &QListWidget::itemDoubleClicked, this, [this] { btSelecionarClick(); });
}

TkvImagens::~TkvImagens() = default;

QWidget *TkvImagens::Layout_Tela() const { return ui->Layout_Tela; }

QListWidget *TkvImagens::Galeria() const { return ui->Galeria; }

QByteArray TkvImagens::Imagem(int wIndice) {
  Registrar_Recursos();
  if (wIndice < 0 || wIndice >= cQtde_Imagens) return QByteArray();
  QFile f(Recurso(wIndice));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int TkvImagens::Indice_Selecionado() const {
  // The selection, not the current item: the view makes the first cell current when it takes focus.
  const QList<QListWidgetItem *> s = ui->Galeria->selectedItems();
  return s.isEmpty() ? -1 : ui->Galeria->row(s.first());
}

void TkvImagens::Selecionar(int wIndice) {
  if (wIndice < 0 || wIndice >= ui->Galeria->count()) {
    ui->Galeria->clearSelection();
    return;
  }
  ui->Galeria->setCurrentRow(wIndice, QItemSelectionModel::ClearAndSelect);
}

void TkvImagens::btSelecionarClick() {
  const int n = Indice_Selecionado();
  if (n >= 0 && wAo_Selecionar) wAo_Selecionar(Imagem(n));
  Sair();
}

void TkvImagens::btCancelarClick() { Sair(); }

void TkvImagens::bt_VoltarClick() { Sair(); }

void TkvImagens::Sair() {
  if (wAo_Sair) wAo_Sair();
}

// Ten cells a row, square, filling the width of the view.
void TkvImagens::Ajustar_Celulas() {
  const int wLargura = ui->Galeria->viewport()->width();
  const int wCelula = qMax(24, (wLargura - 1) / cColunas - 2 * cEspaco);
  if (ui->Galeria->iconSize() == QSize(wCelula, wCelula)) return;
  ui->Galeria->setIconSize(QSize(wCelula, wCelula));
  ui->Galeria->doItemsLayout();
}

bool TkvImagens::eventFilter(QObject *wObjeto, QEvent *wEvento) {
  // The screen may be docked in a window that goes first: the viewport's last events then come while the
  // gallery is being torn down, so only the two events that matter touch it.
  if ((wEvento->type() == QEvent::Resize || wEvento->type() == QEvent::Show) && wObjeto == ui->Galeria->viewport())
    Ajustar_Celulas();
  return QWidget::eventFilter(wObjeto, wEvento);
}
