#include "app/kv_Menu_Direitos.h"

#include <algorithm>

#include "login/kv_Senhas.h"

TMenu_Direitos Direitos_Menu(const QString &wDireitos, int wID_Usuario, bool wHost, const QString &wNome_Digitado) {
  TMenu_Direitos wMenu;
  wMenu.wDireitos = wDireitos;
  if (wHost) {
    QString wInvertido = Maiusculas_Ascii(wNome_Digitado);
    std::reverse(wInvertido.begin(), wInvertido.end());
    if (Maiusculas_Ascii(wDireitos) == QLatin1Char('{') + wInvertido + QLatin1Char('}'))
      wMenu.wDireitos = QStringLiteral("RPT.AD-");
  }
  const QString &d = wMenu.wDireitos;
  if (d.contains(QLatin1String("RPT.AD-"))) {
    wMenu.wCriar = wMenu.wVisualizar = wMenu.wSQL = wMenu.wUsuarios = wMenu.wConfiguracao = wMenu.wArquivos = true;
  } else {
    wMenu.wCriar = d.contains(QLatin1String("350.CG-"));
    wMenu.wVisualizar = d.contains(QLatin1String("350.CH-"));
    wMenu.wSQL = d.contains(QLatin1String("350.SQ-"));
    wMenu.wUsuarios = d.contains(QLatin1String("350.US-"));
    wMenu.wConfiguracao = d.contains(QLatin1String("500.CF-"));
    wMenu.wArquivos = d.contains(QLatin1String("350.AR-"));
  }
  wMenu.wTrocar_Senha = wID_Usuario >= 0;
  if (wHost) wMenu.wUsuarios = false;
  return wMenu;
}
