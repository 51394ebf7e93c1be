#include "login/kv_Configuracao.h"

#include "data/kv_Servicos.h"
#include "ui_kv_Configuracao.h"

TkvConfiguracao::TkvConfiguracao(TServicos &wServicos, QWidget *parent)
    : QWidget(parent), wServicos(wServicos), ui(std::make_unique<Ui::TkvConfiguracao>()) {
  ui->setupUi(this);
}

TkvConfiguracao::~TkvConfiguracao() = default;

QWidget *TkvConfiguracao::Layout_Tela() const { return ui->Layout_Tela; }

bool TkvConfiguracao::Inicializa_Modulo() { return true; }

void TkvConfiguracao::Fechar_Consultas() {}
