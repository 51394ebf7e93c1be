/*
 * Parses and writes A1-notation references. Ler_Parte is the shared scanner: an optional "$", up
 * to four letters, an optional "$" and up to eight digits. Ler_Celula and Ler_Area build on it,
 * and Ler_Sqref, Ler_Lista_Areas and Citar_Planilha build on those. Each writer joins its parts in
 * the form its matching reader accepts. Rows and columns stay 1-based and bounded by
 * cLimite_Linhas and cLimite_Colunas.
 */
#include "workbook/model/wb_Referencia.h"

#include <QList>

namespace wb {

namespace {

bool E_Letra(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool E_Digito(QChar c) { return c >= u'0' && c <= u'9'; }

// Reads "$AB$12", "AB", "$12" parts from wTexto starting at wPos; wColuna/wLinha 0 when absent.
bool Ler_Parte(QStringView wTexto, qsizetype &wPos, uint32_t &wLinha, uint32_t &wColuna) {
  wLinha = 0;
  wColuna = 0;
  qsizetype i = wPos;
  if (i < wTexto.size() && wTexto[i] == u'$') ++i;
  qsizetype wIni = i;
  while (i < wTexto.size() && E_Letra(wTexto[i]) && i - wIni < 4) ++i;
  if (i > wIni) {
    wColuna = Coluna_Das_Letras(wTexto.mid(wIni, i - wIni));
    if (wColuna == 0) return false;
  } else {
    // Going back to wPos lets the "$" skip below read a leading dollar as the row's. For "$12", no
    // letters are read, i returns to 0, the "$" is skipped and the row is 12.
    i = wPos;  // no letters: the dollar belongs to the row
  }
  if (i < wTexto.size() && wTexto[i] == u'$') ++i;
  qsizetype wIni_Num = i;
  uint64_t wNum = 0;
  while (i < wTexto.size() && E_Digito(wTexto[i]) && i - wIni_Num < 8) wNum = wNum * 10 + (wTexto[i++].unicode() - '0');
  if (i > wIni_Num) {
    if (wNum == 0 || wNum > cLimite_Linhas) return false;
    wLinha = uint32_t(wNum);
  }
  // A part needs a row or a column, so "$" alone fails.
  if (wLinha == 0 && wColuna == 0) return false;
  wPos = i;
  return true;
}

}  // namespace

// Bijective base 26, case-insensitive. "AB" gives 1*26+2 = 28, and "XFD" gives (24*26+6)*26+4 =
// 16384. "XFE" exceeds cLimite_Colunas and gives 0.
uint32_t Coluna_Das_Letras(QStringView wLetras) {
  if (wLetras.isEmpty() || wLetras.size() > 3) return 0;
  uint32_t n = 0;
  for (QChar c : wLetras) {
    if (!E_Letra(c)) return 0;
    n = n * 26 + uint32_t(c.toUpper().unicode() - 'A' + 1);
  }
  return n <= cLimite_Colunas ? n : 0;
}

// Subtracting 1 before the modulo makes 26 give "Z" rather than "A0". For 28: r=1 gives "B", then
// 27/26=1, so r=0 gives "A", making "AB". Zero gives an empty string.
QString Letras_Da_Coluna(uint32_t wColuna) {
  QString s;
  while (wColuna > 0) {
    uint32_t r = (wColuna - 1) % 26;
    s.prepend(QChar(char16_t(u'A' + r)));
    wColuna = (wColuna - 1) / 26;
  }
  return s;
}

std::optional<std::pair<uint32_t, uint32_t>> Ler_Celula(QStringView wTexto) {
  qsizetype p = 0;
  uint32_t l, c;
  // Both row and column must be present, and the whole text must be consumed.
  if (!Ler_Parte(wTexto, p, l, c) || p != wTexto.size() || l == 0 || c == 0) return std::nullopt;
  return std::make_pair(l, c);
}

QString Nome_Celula(uint32_t wLinha, uint32_t wColuna) { return Letras_Da_Coluna(wColuna) + QString::number(wLinha); }

std::optional<TArea> Ler_Area(QStringView wTexto) {
  qsizetype p = 0;
  uint32_t l1, c1, l2, c2;
  if (!Ler_Parte(wTexto, p, l1, c1)) return std::nullopt;
  // A part standing alone must be a full cell, so "A" or "5" by itself is rejected.
  if (p == wTexto.size()) {
    if (l1 == 0 || c1 == 0) return std::nullopt;
    return TArea{l1, c1, l1, c1};
  }
  if (wTexto[p] != u':') return std::nullopt;
  ++p;
  if (!Ler_Parte(wTexto, p, l2, c2) || p != wTexto.size()) return std::nullopt;
  TArea a;
  // "5:11" becomes rows 5..11 across every column, and "C:D" becomes every row of C..D. Mixed
  // pairs such as "A:5" fall to the last branch.
  if (c1 == 0 && c2 == 0) {  // whole rows
    a = TArea{l1, 1, l2, cLimite_Colunas};
  } else if (l1 == 0 && l2 == 0) {  // whole columns
    a = TArea{1, c1, cLimite_Linhas, c2};
  } else if (l1 && c1 && l2 && c2) {
    a = TArea{l1, c1, l2, c2};
  } else {
    return std::nullopt;
  }
  // Each axis is ordered separately, so "A5:B1" becomes rows 1..5, columns A..B.
  if (a.wLinha1 > a.wLinha2) std::swap(a.wLinha1, a.wLinha2);
  if (a.wColuna1 > a.wColuna2) std::swap(a.wColuna1, a.wColuna2);
  return a;
}

QString Escrever_Area(const TArea &a, bool wAbsoluta) {
  const QString d = wAbsoluta ? QStringLiteral("$") : QString();
  // This check comes first, so an area covering the whole sheet is written as "1:1048576".
  if (a.Linhas_Inteiras())
    return d + QString::number(a.wLinha1) + u':' + d + QString::number(a.wLinha2);
  if (a.Colunas_Inteiras()) return d + Letras_Da_Coluna(a.wColuna1) + u':' + d + Letras_Da_Coluna(a.wColuna2);
  QString s = d + Letras_Da_Coluna(a.wColuna1) + d + QString::number(a.wLinha1);
  if (a.wLinha1 != a.wLinha2 || a.wColuna1 != a.wColuna2)
    s += u':' + d + Letras_Da_Coluna(a.wColuna2) + d + QString::number(a.wLinha2);
  return s;
}

std::optional<std::vector<TArea>> Ler_Sqref(QStringView wTexto) {
  std::vector<TArea> v;
  // Runs of spaces are skipped, and an empty text gives an empty vector rather than nullopt.
  for (QStringView p : wTexto.split(u' ', Qt::SkipEmptyParts)) {
    auto a = Ler_Area(p);
    if (!a) return std::nullopt;
    v.push_back(*a);
  }
  return v;
}

QString Escrever_Sqref(const std::vector<TArea> &wAreas) {
  QString s;
  for (const TArea &a : wAreas) {
    if (!s.isEmpty()) s += u' ';
    s += Escrever_Area(a);
  }
  return s;
}

std::optional<std::vector<TArea_Planilha>> Ler_Lista_Areas(QStringView wTexto) {
  wTexto = wTexto.trimmed();
  if (wTexto.startsWith(u'=')) wTexto = wTexto.mid(1).trimmed();
  std::vector<TArea_Planilha> v;
  qsizetype i = 0;
  while (i < wTexto.size()) {
    TArea_Planilha item;
    // Inside quotes, a doubled quote stands for one quote: 'It''s'!A1 gives the sheet "It's".
    if (wTexto[i] == u'\'') {  // quoted sheet name, '' is a quote
      ++i;
      QString nome;
      for (;;) {
        // A quote that never closes makes the whole list invalid.
        if (i >= wTexto.size()) return std::nullopt;
        if (wTexto[i] == u'\'') {
          if (i + 1 < wTexto.size() && wTexto[i + 1] == u'\'') {
            nome += u'\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        nome += wTexto[i++];
      }
      if (i >= wTexto.size() || wTexto[i] != u'!') return std::nullopt;
      ++i;
      item.wPlanilha = nome;
    } else {
      // Unquoted, a "!" before the next comma ends a sheet name. Without one, the item has no
      // sheet.
      qsizetype wExcl = wTexto.indexOf(u'!', i);
      qsizetype wVirg = wTexto.indexOf(u',', i);
      if (wExcl >= 0 && (wVirg < 0 || wExcl < wVirg)) {
        item.wPlanilha = wTexto.mid(i, wExcl - i).toString();
        i = wExcl + 1;
      }
    }
    qsizetype wFim = wTexto.indexOf(u',', i);
    if (wFim < 0) wFim = wTexto.size();
    auto a = Ler_Area(wTexto.mid(i, wFim - i).trimmed());
    if (!a) return std::nullopt;
    item.wArea = *a;
    v.push_back(item);
    i = wFim + 1;
  }
  // An empty text, or only "=", gives nullopt.
  if (v.empty()) return std::nullopt;
  return v;
}

QString Citar_Planilha(const QString &wNome) {
  // "Folha 1" is quoted because of its space. "AB12" is quoted because it reads as a cell.
  // "Folha2" stays plain because its four letters are not a column.
  bool wSimples = !wNome.isEmpty() && !E_Digito(wNome[0]);
  for (QChar c : wNome)
    if (!(c.isLetterOrNumber() || c == u'_' || c == u'.')) wSimples = false;
  // A name that reads as a cell reference ("A1", "R1C1") must be quoted too.
  if (wSimples && Ler_Celula(wNome)) wSimples = false;
  if (wSimples) return wNome;
  QString q = wNome;
  q.replace(u'\'', QStringLiteral("''"));
  return u'\'' + q + u'\'';
}

QString Escrever_Lista_Areas(const std::vector<TArea_Planilha> &wAreas) {
  QString s;
  for (const auto &a : wAreas) {
    if (!s.isEmpty()) s += u',';
    if (!a.wPlanilha.isEmpty()) s += Citar_Planilha(a.wPlanilha) + u'!';
    // Areas in these lists are always written absolute, as "$A$1:$B$2".
    s += Escrever_Area(a.wArea, true);
  }
  return s;
}

}  // namespace wb
