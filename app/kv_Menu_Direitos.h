#pragma once
// Which menu entries the logged user's rights show.
#include <QString>

struct TMenu_Direitos {
  QString wDireitos;  // the rights in force (a host administrator becomes "RPT.AD-")
  bool wCriar = false, wVisualizar = false, wSQL = false, wUsuarios = false, wConfiguracao = false;
  bool wTrocar_Senha = false;
  bool wArquivos = false;  // the file browser of the documents folder
};

// wNome_Digitado: the login name as typed (the host product marks its administrators with it).
TMenu_Direitos Direitos_Menu(const QString &wDireitos, int wID_Usuario, bool wHost, const QString &wNome_Digitado);
