#pragma once
// The main window: login state, module containers, menu, dialogs and wait overlay.
#include <QWidget>
#include <memory>

#include "data/kv_Servicos.h"

class TkvMenu : public QWidget, public TServicos {
  Q_OBJECT
 public:
  explicit TkvMenu(QWidget *parent = nullptr);
  ~TkvMenu() override;

  TEstado_Login &Estado() override { return wEstado; }
  void Erro(const QString &wTexto) override;
  void Alerta(const QString &wTexto) override;
  void Informacao(const QString &wTexto) override;
  bool Confirma(const QString &wTexto) override;
  void Aguarde(bool wMostrar) override;
  void Voltar_Menu() override;

 private:
  TEstado_Login wEstado;
};
