#include "reports/kv_Definicao.h"

#include "data/kv_Servicos.h"
#include "ui_kv_Definicao.h"

TkvDefinicao::TkvDefinicao(TServicos &wServicos, QWidget *parent)
    : QWidget(parent), wServicos(wServicos), ui(std::make_unique<Ui::TkvDefinicao>()) {
  ui->setupUi(this);
}

TkvDefinicao::~TkvDefinicao() = default;

QWidget *TkvDefinicao::Layout_Tela() const { return ui->Layout_Tela; }

bool TkvDefinicao::Inicializa_Modulo(bool) { return true; }
