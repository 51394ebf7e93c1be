#include "reports/kv_Imagens.h"

#include "data/kv_Servicos.h"
#include "ui_kv_Imagens.h"

TkvImagens::TkvImagens(TServicos &wServicos, QWidget *parent)
    : QWidget(parent), wServicos(wServicos), ui(std::make_unique<Ui::TkvImagens>()) {
  ui->setupUi(this);
}

TkvImagens::~TkvImagens() = default;

QWidget *TkvImagens::Layout_Tela() const { return ui->Layout_Tela; }
