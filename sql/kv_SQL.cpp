#include "sql/kv_SQL.h"

#include "servicos/kv_Servicos.h"
#include "ui_kv_SQL.h"

TkvSQL::TkvSQL(TServicos &wServicos, QWidget *parent)
    : QWidget(parent), wServicos(wServicos), ui(std::make_unique<Ui::TkvSQL>()) {
  ui->setupUi(this);
}

TkvSQL::~TkvSQL() = default;

QWidget *TkvSQL::Layout_Tela() const { return ui->Layout_Tela; }

bool TkvSQL::Inicializa_Modulo() { return true; }

void TkvSQL::Fechar_Consultas() {}
