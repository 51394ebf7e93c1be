#pragma once
// TServicos for screen tests that run a module without the main window: dialogs are scripted,
// the overlay and the way back are recorded.
#include "servicos/kv_Servicos.h"
#include "test_dialogos.h"

class TServicos_Teste : public TServicos {
 public:
  TEstado_Login &Estado() override { return wEstado; }
  void Erro(const QString &wTexto) override { wDialogos.Mostrar(TTipo_Dialogo::Erro, wTexto); }
  void Alerta(const QString &wTexto) override { wDialogos.Mostrar(TTipo_Dialogo::Alerta, wTexto); }
  void Informacao(const QString &wTexto) override { wDialogos.Mostrar(TTipo_Dialogo::Informacao, wTexto); }
  bool Confirma(const QString &wTexto) override { return wDialogos.Perguntar(wTexto); }
  void Aguarde(bool wMostrar) override { wAguardando = wMostrar; }
  void Voltar_Menu() override { ++wVoltas_Menu; }

  TEstado_Login wEstado;
  TDialogos_Roteiro wDialogos;
  bool wAguardando = false;
  int wVoltas_Menu = 0;
};
