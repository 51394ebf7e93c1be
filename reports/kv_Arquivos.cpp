#include "reports/kv_Arquivos.h"

#include "data/kv_Servicos.h"
#include "ui_kv_Arquivos.h"

TkvArquivos::TkvArquivos(TServicos &wServicos, QWidget *parent)
    : QWidget(parent), wServicos(wServicos), ui(std::make_unique<Ui::TkvArquivos>()) {
  ui->setupUi(this);
}

TkvArquivos::~TkvArquivos() = default;

QWidget *TkvArquivos::Layout_Tela() const { return ui->Layout_Tela; }
