/*
 * Decides which menu entries the logged user sees. The rights text turns into the flags of
 * TMenu_Direitos, with one extra case for host-product logins.
 */
#include "app/kv_Menu_Direitos.h"

#include <algorithm>

#include "data/kv_Direitos.h"
#include "login/kv_Senhas.h"

TMenu_Direitos Direitos_Menu(const QString &wDireitos, int wID_Usuario, bool wHost, const QString &wNome_Digitado) {
  TMenu_Direitos wMenu;
  wMenu.wDireitos = wDireitos;
  // In host mode, a rights text equal to the typed name upper-cased, reversed and in braces makes
  // the user an administrator. For example, name "abc" with rights "{cba}" gives the administrator
  // right.
  if (wHost) {
    QString wInvertido = Maiusculas_Ascii(wNome_Digitado);
    std::reverse(wInvertido.begin(), wInvertido.end());
    if (Maiusculas_Ascii(wDireitos) == QLatin1Char('{') + wInvertido + QLatin1Char('}'))
      wMenu.wDireitos = cDireito_Administrador;
  }
  const QString &d = wMenu.wDireitos;
  if (d.contains(cDireito_Administrador)) {
    wMenu.wCriar = wMenu.wVisualizar = wMenu.wSQL = wMenu.wUsuarios = wMenu.wConfiguracao = wMenu.wArquivos = true;
  } else {
    wMenu.wCriar = d.contains(QLatin1String("350.CG-"));
    wMenu.wVisualizar = d.contains(QLatin1String("350.CH-"));
    wMenu.wSQL = d.contains(QLatin1String("350.SQ-"));
    wMenu.wUsuarios = d.contains(QLatin1String("350.US-"));
    wMenu.wConfiguracao = d.contains(QLatin1String("500.CF-"));
    wMenu.wArquivos = d.contains(QLatin1String("350.AR-"));
  }
  // A negative user ID gets no password change.
  wMenu.wTrocar_Senha = wID_Usuario >= 0;
  // Host users never manage users here, administrators included.
  if (wHost) wMenu.wUsuarios = false;
  return wMenu;
}
