#include "login/kv_Usuarios.h"

#include "data/kv_Servicos.h"
#include "ui_kv_Usuarios.h"

TkvUsuarios::TkvUsuarios(TServicos &wServicos, QWidget *parent)
    : QWidget(parent), wServicos(wServicos), ui(std::make_unique<Ui::TkvUsuarios>()) {
  ui->setupUi(this);
}

TkvUsuarios::~TkvUsuarios() = default;

QWidget *TkvUsuarios::Layout_Tela() const { return ui->Layout_Tela; }

bool TkvUsuarios::Inicializa_Modulo() { return true; }

bool TkvUsuarios::Inicializa_Alteracao() { return true; }

void TkvUsuarios::Fechar_Consultas() {}
