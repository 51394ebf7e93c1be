#include "reports/kv_Relatorio.h"

#include "data/kv_Servicos.h"
#include "ui_kv_Relatorio.h"

TkvRelatorio::TkvRelatorio(TServicos &wServicos, QWidget *parent)
    : QWidget(parent), wServicos(wServicos), ui(std::make_unique<Ui::TkvRelatorio>()) {
  ui->setupUi(this);
}

TkvRelatorio::~TkvRelatorio() = default;

QWidget *TkvRelatorio::Layout_Tela() const { return ui->Layout_Tela; }
