/*
 * Workbook operations that keep cross-references consistent: finding, renaming and deleting
 * sheets, managing defined names, reading print areas and titles from the _xlnm names, and
 * converting date-times to and from serial numbers. Deleting or renaming a sheet also updates the
 * names, formulas, hyperlink locations, package parts and active tab that point at it. Name
 * lookups match the name case-insensitively but the scope (wPlanilha) exactly, so a workbook-level
 * query (-1) never finds a sheet-local name.
 */
#include "workbook/model/wb_Pasta.h"

#include <cmath>

#include "workbook/base/wb_Xml.h"
#include "workbook/formula/wb_Formula.h"

namespace wb {

TPasta_Trabalho::TPasta_Trabalho() = default;
TPasta_Trabalho::~TPasta_Trabalho() = default;

// Linear scan; the first sheet whose name matches case-insensitively wins.
int TPasta_Trabalho::Indice_Planilha(const QString &wNome) const {
  for (size_t i = 0; i < wPlanilhas.size(); ++i)
    if (wPlanilhas[i]->wNome.compare(wNome, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

void TPasta_Trabalho::Definir_Aba_Ativa(int wIndice) {
  // An out-of-range index is ignored and the current active tab stays.
  if (wIndice >= 0 && wIndice < Quantidade_Planilhas()) wAba_Ativa = wIndice;
}

namespace {

// True when the name's text refers to the sheet wNome.
bool Menciona_Planilha(const QString &wTexto, const QString &wNome) {
  // When the text parses as a list of areas, only the sheets of those areas count. Otherwise it
  // falls back to a case-insensitive substring search for the quoted sheet name followed by "!",
  // in both the Citar_Planilha form and the form with apostrophes doubled, e.g. O'Neil as
  // 'O''Neil'!.
  if (auto v = Ler_Lista_Areas(wTexto)) {
    for (const auto &a : *v)
      if (a.wPlanilha.compare(wNome, Qt::CaseInsensitive) == 0) return true;
    return false;
  }
  return wTexto.contains(Citar_Planilha(wNome) + u'!', Qt::CaseInsensitive) ||
         wTexto.contains(u'\'' + QString(wNome).replace(u'\'', QStringLiteral("''")) + QStringLiteral("'!"),
                         Qt::CaseInsensitive);
}

// A hyperlink's location inside the workbook (location="'Mês 5'!A1") after a sheet was renamed.
void Renomear_Local_Link(TElemento_Areas &e, const QString &wDe, const QString &wPara) {
  // Cheap text test first, so elements without a location attribute are never parsed.
  if (!e.wXml.contains("location")) return;
  pugi::xml_document d;
  if (!Carregar_Xml(d, e.wXml)) return;
  pugi::xml_attribute a = d.document_element().attribute("location");
  if (!a) return;
  const QString t = QString::fromUtf8(a.value()), r = wb::Renomear_Planilha(t, wDe, wPara);
  // An unchanged location leaves wXml byte for byte as read.
  if (r == t) return;
  a.set_value(r.toUtf8().constData());
  e.wXml = Xml_Do_No(d.document_element());
}

}  // namespace

bool TPasta_Trabalho::Excluir_Planilha(int wIndice) {
  if (wIndice < 0 || wIndice >= Quantidade_Planilhas()) return false;
  const TPlanilha &p = *wPlanilhas[size_t(wIndice)];
  const QString wNome = p.wNome;
  // Names local to the sheet, or pointing at it, go with it; later local indexes move down.
  std::vector<TNome_Definido> wRestantes;
  for (TNome_Definido &n : wNomes) {
    // Names dropped here include its print area and titles. A name local to a later sheet keeps
    // pointing at the same sheet once the indexes shift, e.g. a local index of 3 becomes 2 after
    // sheet 1 is deleted.
    if (n.wPlanilha == wIndice || Menciona_Planilha(n.wTexto, wNome)) continue;
    if (n.wPlanilha > wIndice) --n.wPlanilha;
    wRestantes.push_back(std::move(n));
  }
  wNomes = std::move(wRestantes);
  // Package: the relationship, the part, its relationships and its content type.
  wRelacoes_Pasta.Remover_Id(p.wId_Relacao);
  wPacote.Remover(p.wCaminho_Parte);
  wPacote.Remover(Caminho_Relacoes(p.wCaminho_Parte));
  wTipos.Remover(p.wCaminho_Parte);
  wPlanilhas.erase(wPlanilhas.begin() + wIndice);
  // The active tab follows its sheet when a sheet before it goes, and drops to the last sheet when
  // it was the last one, e.g. active 2 of 3 with sheet 0 deleted becomes 1.
  if (wAba_Ativa > wIndice || wAba_Ativa >= Quantidade_Planilhas()) wAba_Ativa = std::max(0, wAba_Ativa - 1);
  // The remaining sheet at the active position shows first; hidden sheets cannot be active.
  for (int i = 0; i < Quantidade_Planilhas(); ++i) {
    // Searches forward from the active position, wrapping around. If no sheet is visible the index
    // stays put, and with no sheets left the loop does not run.
    int k = (wAba_Ativa + i) % Quantidade_Planilhas();
    if (wPlanilhas[size_t(k)]->wVisibilidade == TVisibilidade::Visivel) {
      wAba_Ativa = k;
      break;
    }
  }
  return true;
}

const TNome_Definido *TPasta_Trabalho::Nome(const QString &wNome, int wPlanilha) const {
  for (const TNome_Definido &n : wNomes)
    if (n.wPlanilha == wPlanilha && n.wNome.compare(wNome, Qt::CaseInsensitive) == 0) return &n;
  return nullptr;
}

void TPasta_Trabalho::Definir_Nome(const QString &wNome, const QString &wTexto, int wPlanilha) {
  QString t = wTexto.trimmed();
  // Only one leading "=" is stripped, after trimming.
  if (t.startsWith(u'=')) t = t.mid(1);
  for (TNome_Definido &n : wNomes)
    if (n.wPlanilha == wPlanilha && n.wNome.compare(wNome, Qt::CaseInsensitive) == 0) {
      // An existing name keeps its wOculto and wOutros; only the text changes.
      n.wTexto = t;
      return;
    }
  TNome_Definido n;
  n.wNome = wNome;
  n.wPlanilha = wPlanilha;
  n.wTexto = t;
  wNomes.push_back(std::move(n));
}

bool TPasta_Trabalho::Remover_Nome(const QString &wNome, int wPlanilha) {
  for (auto it = wNomes.begin(); it != wNomes.end(); ++it)
    if (it->wPlanilha == wPlanilha && it->wNome.compare(wNome, Qt::CaseInsensitive) == 0) {
      wNomes.erase(it);
      return true;
    }
  return false;
}

std::vector<TArea> TPasta_Trabalho::Area_Impressao(int wPlanilha) const {
  std::vector<TArea> v;
  // A name that does not parse as a list of areas yields an empty result.
  if (const TNome_Definido *n = Nome(QStringLiteral("_xlnm.Print_Area"), wPlanilha))
    if (auto l = Ler_Lista_Areas(n->wTexto))
      for (const auto &a : *l) v.push_back(a.wArea);
  return v;
}

TTitulos_Impressao TPasta_Trabalho::Titulos_Impressao(int wPlanilha) const {
  TTitulos_Impressao t;
  if (const TNome_Definido *n = Nome(QStringLiteral("_xlnm.Print_Titles"), wPlanilha))
    if (auto l = Ler_Lista_Areas(n->wTexto))
      for (const auto &a : *l) {
        // Whole-row areas set the repeated rows and whole-column areas set the repeated columns;
        // any other area is ignored, and a later area of the same kind overwrites an earlier one.
        if (a.wArea.Linhas_Inteiras()) {
          t.wLinha1 = a.wArea.wLinha1;
          t.wLinha2 = a.wArea.wLinha2;
        } else if (a.wArea.Colunas_Inteiras()) {
          t.wColuna1 = a.wArea.wColuna1;
          t.wColuna2 = a.wArea.wColuna2;
        }
      }
  return t;
}

TStatus TPasta_Trabalho::Renomear_Planilha(int wIndice, const QString &wNome) {
  if (wIndice < 0 || wIndice >= Quantidade_Planilhas()) return TStatus::Falha(QStringLiteral("Planilha inexistente."));
  static const QString cProibidos = QStringLiteral(":\\/?*[]");
  QString n = wNome;
  for (QChar &c : n)
    if (cProibidos.contains(c)) c = u'_';
  // Forbidden characters become "_" before the 31-character cut, e.g. "Q1/Q2" becomes "Q1_Q2".
  n = n.left(31);
  if (n.isEmpty() || n.startsWith(u'\'') || n.endsWith(u'\''))
    return TStatus::Falha(QStringLiteral("Nome de planilha inválido: \"%1\".").arg(wNome));
  int k = Indice_Planilha(n);
  // The sheet itself may match, so a change of case alone is accepted.
  if (k >= 0 && k != wIndice)
    return TStatus::Falha(QStringLiteral("Já existe uma planilha com o nome \"%1\".").arg(n));
  TPlanilha &p = *wPlanilhas[size_t(wIndice)];
  // References are rewritten while p.wNome still holds the old name; assigning the new name first
  // would leave nothing to match.
  for (TNome_Definido &d : wNomes) d.wTexto = wb::Renomear_Planilha(d.wTexto, p.wNome, n);
  for (auto &q : wPlanilhas) {
    for (TFormula &f : q->wFormulas) f.wTexto = wb::Renomear_Planilha(f.wTexto, p.wNome, n);
    for (TElemento_Areas &l : q->wLinks) Renomear_Local_Link(l, p.wNome, n);
  }
  p.wNome = n;
  return TStatus::Sucesso();
}

double Serial_Pasta(const QDateTime &wData, bool wDatas_1904) {
  const QDate wBase = wDatas_1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
  double d = double(wBase.daysTo(wData.date()));
  // The 1900 system counts a 29 February 1900 that never was (serial 60): 31 December 1899 to 28 February
  // 1900 are serials 0 to 59; the days before and after them count from 30 December 1899.
  if (!wDatas_1904 && d >= 1 && d <= 60) d -= 1;
  return d + wData.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime Data_Serial_Pasta(double wSerial, bool wDatas_1904) {
  const QDate wBase = wDatas_1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
  double wDias = std::floor(wSerial);
  // The inverse shift: serial 0 becomes day 1 (31 Dec 1899) and 59 becomes day 60 (28 Feb 1900),
  // while serial 60, the day that never was, lands on 1 March 1900.
  if (!wDatas_1904 && wDias >= 0 && wDias <= 60) wDias += 1;
  // The time is the fraction above the floor, so negative serials count forward within their day,
  // e.g. -0.25 is 29 Dec 1899 at 18:00.
  qint64 ms = std::llround((wSerial - std::floor(wSerial)) * 86400000.0);
  QDateTime t(wBase.addDays(qint64(wDias)), QTime(0, 0));
  return t.addMSecs(ms);
}

double TPasta_Trabalho::Serial_Data(const QDateTime &wData) const { return Serial_Pasta(wData, wDatas_1904); }

QDateTime TPasta_Trabalho::Data_Do_Serial(double wSerial) const { return Data_Serial_Pasta(wSerial, wDatas_1904); }

}  // namespace wb
