#include "login/kv_Conexao.h"

#include "data/kv_Servicos.h"
#include "ui_kv_Conexao.h"

TkvConexao::TkvConexao(TServicos &wServicos, QWidget *parent)
    : QWidget(parent), wServicos(wServicos), ui(std::make_unique<Ui::TkvConexao>()) {
  ui->setupUi(this);
}

TkvConexao::~TkvConexao() = default;

QWidget *TkvConexao::Layout_Tela() const { return ui->Layout_Tela; }
