#pragma once
// Host-product labels: report texts written for the host product's database carry five-character
// tokens starting with "§" that are replaced by the installation's own words when shown.
#include <QString>
#include <array>

// One label of the host product's vocabulary.
struct TNomes_Labels {
  QString ASingular;
  QString APlural;
  QString AGenero;  // "M" masculine, anything else feminine
  QString AResumido;
  QString AAbreviacao;
};

constexpr int cQtde_Labels = 73;  // labels numbered 0 to 72
using TTabela_Labels = std::array<TNomes_Labels, cQtde_Labels>;

// The host parameters that the tax, mark-up and currency tokens stand for.
// Index 0 holds wIMP_ENTRADA1 (wIMP_SAIDA1, wIMP_MK1); wMOEDA and wSIMBOLO are indexed 0 to 9.
struct TParametros_Host {
  std::array<QString, 5> wIMP_ENTRADA;
  std::array<QString, 3> wIMP_SAIDA;
  std::array<QString, 9> wIMP_MK;
  std::array<QString, 10> wMOEDA;
  std::array<QString, 10> wSIMBOLO;
};

// Everything the substitution reads: the label table wNomes_Labels and the host parameters.
struct TLabels_Host {
  TTabela_Labels wNomes_Labels;
  TParametros_Host wParametros;
};

// The program's default vocabulary (cost accounting), by label number.
const TTabela_Labels &Labels_Padrao();

// Replaces every token of wTexto with the words of wLabels. A label token that is shorter than five
// characters, not numbered or numbered outside 0..72 stops the scan: that token and later ones stay.
// Text inserted by a replacement is never scanned again, so a label holding "§" cannot loop.
QString Substituir_Labels(const QString &wTexto, const TLabels_Host &wLabels);

// A host symbol: one that is empty after trimming blanks becomes "$"; any other is kept untrimmed.
QString Simbolo_Moeda(const QString &wSimbolo);

// The default when wTexto is empty, else its first character, upper-cased when asked.
QChar Primeiro_Caracter(const QString &wTexto, QChar wPadrao, bool wMaiuscula);

// One of two texts by a condition.
inline QString Se_Texto(bool wCondicao, const QString &wSe_Verdadeiro, const QString &wSe_Falso) {
  return wCondicao ? wSe_Verdadeiro : wSe_Falso;
}

// ---- Loading from the host product's database

class TConexao;
struct TEstado_Login;

// The host parameters: the first row of wSchema.CRV0000A, read through wConexao, every column as
// text (symbols through Simbolo_Moeda). Raises TErro_Dados when the table or a column is missing.
TParametros_Host Ler_Parametros_Host(TConexao &wConexao, const QString &wSchema);

// Carregar_Labels: the defaults and, with wDo_Host, the rows of wSchema.CRV0000C numbered 0 to 72
// over them (rows with another number are ignored). A failure while reading keeps the defaults and
// the rows read before it. wConexao is used only with wDo_Host.
TTabela_Labels Carregar_Labels(bool wDo_Host, TConexao *wConexao, const QString &wSchema);

// Traduzir_Labels as the main window offers it. Outside host-product mode (wModo_Corvantine), or for a
// text without "§", the text comes back unchanged. The host words are loaded at the first text that
// needs them and then kept for the whole run (wLabels_Carregados); a failed load returns the text
// unchanged and is tried again at the next text. Nothing is shown.
// wEstado and wConexao (the remote database rm_Corvantine) must outlive this object.
class TTradutor_Labels {
 public:
  TTradutor_Labels(TEstado_Login &wEstado, TConexao &wConexao) : wEstado_(wEstado), wConexao_(wConexao) {}
  QString Traduzir_Labels(const QString &wTexto);
  const TLabels_Host &Labels() const { return wLabels_; }

 private:
  TEstado_Login &wEstado_;
  TConexao &wConexao_;
  TLabels_Host wLabels_{Labels_Padrao(), {}};
};
