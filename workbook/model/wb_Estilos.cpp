/*
 * Resolves style data for cells: colors with tints, number format codes, and the full format of a
 * style index. Tints work by converting RGB to HSL, scaling or lifting the lightness, and
 * converting back. Number formats come from custom codes, then built-in ones, then "General", and
 * date/time detection scans the chosen code. Style indexes out of range fall back to index 0. New
 * styles that differ only in number format are appended after the styles read from the file and
 * reused when an identical one already exists.
 */
#include "workbook/model/wb_Estilos.h"

#include <algorithm>
#include <cmath>

namespace wb {

// Converts the color to HSL with the hue in [0, 1), applies l * wFator + wSoma clamped to [0, 1],
// and converts back. The alpha byte is kept unchanged.
uint32_t Mudar_Luminancia(uint32_t wArgb, double wFator, double wSoma) {
  double r = ((wArgb >> 16) & 0xFF) / 255.0, g = ((wArgb >> 8) & 0xFF) / 255.0, b = (wArgb & 0xFF) / 255.0;
  double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double h = 0, s = 0, l = (mx + mn) / 2;
  if (mx != mn) {
    double d = mx - mn;
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    if (mx == r)
      h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
      h = (b - r) / d + 2;
    else
      h = (r - g) / d + 4;
    h /= 6;
  }
  l = std::clamp(l * wFator + wSoma, 0.0, 1.0);
  auto hue = [](double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  // With zero saturation (a gray), all three channels take the new lightness directly.
  if (s == 0) {
    r = g = b = l;
  } else {
    double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
    r = hue(p, q, h + 1.0 / 3);
    g = hue(p, q, h);
    b = hue(p, q, h - 1.0 / 3);
  }
  // Clamps each channel and rounds it to 0..255.
  auto c = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return (wArgb & 0xFF000000) | (c(r) << 16) | (c(g) << 8) | c(b);
}

namespace {

// The format's default indexed palette (indexes 0..63; 64 is the system foreground, 65 background).
const uint32_t cPaleta_Padrao[] = {
    0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF, 0xFF000000,
    0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF, 0xFF800000, 0xFF008000,
    0xFF000080, 0xFF808000, 0xFF800080, 0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFF9999FF, 0xFF993366, 0xFFFFFFCC,
    0xFFCCFFFF, 0xFF660066, 0xFFFF8080, 0xFF0066CC, 0xFFCCCCFF, 0xFF000080, 0xFFFF00FF, 0xFFFFFF00, 0xFF00FFFF,
    0xFF800080, 0xFF800000, 0xFF008080, 0xFF0000FF, 0xFF00CCFF, 0xFFCCFFFF, 0xFFCCFFCC, 0xFFFFFF99, 0xFF99CCFF,
    0xFFFF99CC, 0xFFCC99FF, 0xFFFFCC99, 0xFF3366FF, 0xFF33CCCC, 0xFF99CC00, 0xFFFFCC00, 0xFFFF9900, 0xFFFF6600,
    0xFF666699, 0xFF969696, 0xFF003366, 0xFF339966, 0xFF003300, 0xFF333300, 0xFF993300, 0xFF993366, 0xFF333399,
    0xFF333333};

// Office theme colors, used when the package has no theme.
const uint32_t cTema_Padrao[] = {0xFFFFFFFF, 0xFF000000, 0xFFE7E6E6, 0xFF44546A, 0xFF4472C4, 0xFFED7D31,
                                 0xFFA5A5A5, 0xFFFFC000, 0xFF5B9BD5, 0xFF70AD47, 0xFF0563C1, 0xFF954F72};

uint32_t Aplicar_Tom(uint32_t wArgb, double wTom) {
  if (wTom == 0) return wArgb;
  // A negative tint darkens by scaling the lightness by 1 + tint. A positive tint moves it toward
  // white: l * (1 - tint) + tint. Example: gray 0xFF808080 with tint 0.4 has l ≈ 0.502, which
  // becomes ≈ 0.701, giving 0xFFB3B3B3.
  return wTom < 0 ? Mudar_Luminancia(wArgb, 1 + wTom, 0) : Mudar_Luminancia(wArgb, 1 - wTom, wTom);
}

}  // namespace

TEstilos::TEstilos() {
  // The defaults let colors resolve even when no palette or theme is loaded.
  wPaleta.assign(std::begin(cPaleta_Padrao), std::end(cPaleta_Padrao));
  wCores_Tema.assign(std::begin(cTema_Padrao), std::end(cTema_Padrao));
}

QString TEstilos::Codigo_Embutido(uint32_t wId) {
  switch (wId) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/??");
    case 14: return QStringLiteral("mm-dd-yy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("m/d/yy h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mmss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    // Unknown ids give empty text, and Codigo_Numero turns that into "General".
    default: return {};
  }
}

bool TEstilos::Codigo_E_Data_Hora(const QString &wCodigo) {
  // Date/time letters outside quotes, brackets (colors, conditions) and escaped characters.
  bool wAspas = false;
  int wColchete = 0;
  for (qsizetype i = 0; i < wCodigo.size(); ++i) {
    QChar c = wCodigo[i];
    if (c == u'"') {
      wAspas = !wAspas;
    } else if (wAspas) {
      continue;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;
    } else if (c == u'[') {
      // [h], [mm], [ss] are elapsed times
      if (i + 1 < wCodigo.size() && QStringLiteral("hHmMsS").contains(wCodigo[i + 1])) return true;
      ++wColchete;
    } else if (c == u']') {
      if (wColchete) --wColchete;
    } else if (!wColchete && QStringLiteral("dDmMyYhHsS").contains(c)) {
      return true;
    }
  }
  return false;
}

QString TEstilos::Codigo_Numero(uint32_t wEstilo) const {
  if (wFormatos.empty()) return QStringLiteral("General");
  // A style index out of range falls back to style 0. A code stored in wCodigos overrides the
  // built-in one for the same id.
  if (wEstilo >= wFormatos.size()) wEstilo = 0;
  uint32_t id = wFormatos[wEstilo].wId_Formato_Numero;
  auto it = wCodigos.constFind(id);
  if (it != wCodigos.constEnd()) return it.value();
  QString s = Codigo_Embutido(id);
  return s.isEmpty() ? QStringLiteral("General") : s;
}

bool TEstilos::E_Data_Hora(uint32_t wEstilo) const { return Codigo_E_Data_Hora(Codigo_Numero(wEstilo)); }

TFormato_Celula TEstilos::Formato(uint32_t wEstilo) const {
  TFormato_Celula f;
  if (wFormatos.empty()) {
    f.wCodigo_Numero = QStringLiteral("General");
    return f;
  }
  if (wEstilo >= wFormatos.size()) wEstilo = 0;
  const TXf &x = wFormatos[wEstilo];
  f.wId_Formato_Numero = x.wId_Formato_Numero;
  f.wCodigo_Numero = Codigo_Numero(wEstilo);
  // A font, fill or border index out of range leaves that part at its default.
  if (x.wId_Fonte < wFontes.size()) f.wFonte = wFontes[x.wId_Fonte];
  if (x.wId_Preenchimento < wPreenchimentos.size()) f.wPreenchimento = wPreenchimentos[x.wId_Preenchimento];
  if (x.wId_Borda < wBordas.size()) f.wBorda = wBordas[x.wId_Borda];
  f.wAlinhamento = x.wAlinhamento;
  f.wTravada = x.wTravada;
  f.wOculta = x.wOculta;
  return f;
}

// Ensures at least one style exists, then copies the base style with the new format id. If the
// base already has that format, the base itself is returned. A base from the file is recorded as
// the copy's wBase. Only styles appended after the read ones are searched for an equal one (same
// format, font, fill, border, alignment fields and base), so repeated calls with the same base and
// format return one index.
uint32_t TEstilos::Estilo_Com_Formato(uint32_t wBase, uint32_t wId_Formato) {
  if (wFormatos.empty()) wFormatos.push_back(TXf{});
  if (wBase >= wFormatos.size()) wBase = 0;
  TXf x = wFormatos[wBase];
  if (x.wId_Formato_Numero == wId_Formato) return wBase;
  x.wId_Formato_Numero = wId_Formato;
  if (wBase < wQuantidade_Lidos) x.wBase = int32_t(wBase);
  for (size_t i = wQuantidade_Lidos; i < wFormatos.size(); ++i) {
    const TXf &y = wFormatos[i];
    if (y.wId_Formato_Numero == x.wId_Formato_Numero && y.wId_Fonte == x.wId_Fonte &&
        y.wId_Preenchimento == x.wId_Preenchimento && y.wId_Borda == x.wId_Borda &&
        y.wAlinhamento.wHorizontal == x.wAlinhamento.wHorizontal && y.wAlinhamento.wVertical == x.wAlinhamento.wVertical &&
        y.wAlinhamento.wQuebrar_Texto == x.wAlinhamento.wQuebrar_Texto && y.wBase == x.wBase)
      return uint32_t(i);
  }
  wFormatos.push_back(x);
  return uint32_t(wFormatos.size() - 1);
}

// Each color kind gets its tint applied. A theme or palette index out of range, or any other kind,
// returns wPadrao.
uint32_t TEstilos::Resolver_Cor(const TCor &wCor, uint32_t wPadrao) const {
  switch (wCor.wTipo) {
    case TCor::Rgb: return Aplicar_Tom(wCor.wArgb, wCor.wTom);
    case TCor::Tema:
      if (wCor.wIndice >= 0 && size_t(wCor.wIndice) < wCores_Tema.size())
        return Aplicar_Tom(wCores_Tema[size_t(wCor.wIndice)], wCor.wTom);
      return wPadrao;
    case TCor::Indexada:
      if (wCor.wIndice >= 0 && size_t(wCor.wIndice) < wPaleta.size())
        return Aplicar_Tom(wPaleta[size_t(wCor.wIndice)], wCor.wTom);
      return wPadrao;
    default: return wPadrao;
  }
}

}  // namespace wb
