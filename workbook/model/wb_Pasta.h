#pragma once
// A workbook: sheets, defined names, styles, texts and document properties, opened from and saved to the
// bytes of an .xlsx. Every part that the model does not know (themes, drawings, pictures, charts,
// comments, printer settings, ...) is kept as read and written back. Sheet indexes are 0-based.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "base/kv_Resultado.h"
#include "workbook/model/wb_Estilos.h"
#include "workbook/model/wb_Planilha.h"
#include "workbook/model/wb_Propriedades.h"
#include "workbook/model/wb_Textos.h"
#include "workbook/package/wb_Pacote.h"
#include "workbook/package/wb_Relacoes.h"
#include "workbook/package/wb_Tipos_Conteudo.h"

namespace wb {

struct TNome_Definido {
  QString wNome;         // "_xlnm.Print_Area" for print areas, "_xlnm.Print_Titles" for print titles
  int wPlanilha = -1;    // sheet it is local to (localSheetId), -1 for the whole workbook
  QString wTexto;        // formula text without "=": "'Folha 1'!$A$1:$H$20"
  bool wOculto = false;
  std::vector<std::pair<QString, QString>> wOutros;  // other attributes as read (comment, function, ...)
};

// Rows and columns repeated on every printed page; 0 when none.
struct TTitulos_Impressao {
  uint32_t wLinha1 = 0, wLinha2 = 0, wColuna1 = 0, wColuna2 = 0;
};

struct TOpcoes_Salvar {
  int wNivel_Compressao = 6;  // deflate level 1..9
};

// Serial number of a date-time in the 1900 or 1904 date system, and back. The 1900 system counts a 29
// February 1900 that never was (serial 60): serials 0 to 59 are 31 December 1899 to 28 February 1900; the days
// before and after them count from 30 December 1899 (a negative serial lies before 1900, as readers take it).
double Serial_Pasta(const QDateTime &wData, bool wDatas_1904);
QDateTime Data_Serial_Pasta(double wSerial, bool wDatas_1904);

class TPasta_Trabalho {
 public:
  TPasta_Trabalho();
  ~TPasta_Trabalho();
  TPasta_Trabalho(const TPasta_Trabalho &) = delete;
  TPasta_Trabalho &operator=(const TPasta_Trabalho &) = delete;

  // An .xls file or anything that is not an .xlsx is refused with a clear error.
  static TResultado<std::unique_ptr<TPasta_Trabalho>> Abrir(const QByteArray &wBytes);
  TResultado<QByteArray> Salvar(const TOpcoes_Salvar &wOpcoes = {}) const;
  // Saves straight into a file through a temporary file renamed over it (a failed save leaves the old
  // file), the sheets streamed as they are written: memory does not grow with the sheet's size.
  TStatus Salvar_Arquivo(const QString &wArquivo, const TOpcoes_Salvar &wOpcoes = {}) const;
  // Saves onto a device open for writing and seekable.
  TStatus Salvar_Em(QIODevice &wSaida, const TOpcoes_Salvar &wOpcoes = {}) const;

  // --- Sheets
  int Quantidade_Planilhas() const { return int(wPlanilhas.size()); }
  // REQUIRES: 0 <= wIndice < Quantidade_Planilhas().
  TPlanilha &Planilha(int wIndice) { return *wPlanilhas[size_t(wIndice)]; }
  const TPlanilha &Planilha(int wIndice) const { return *wPlanilhas[size_t(wIndice)]; }
  // Index of the sheet of that name (case-insensitive), -1 when none bears it.
  int Indice_Planilha(const QString &wNome) const;
  // Renames a sheet; formulas and names that mention the old name are rewritten.
  TStatus Renomear_Planilha(int wIndice, const QString &wNome);
  // Removes the sheet and everything that refers to it: its defined names, print areas and titles, its
  // relationship, part and content type; the active tab moves to a remaining sheet. False when out of range.
  bool Excluir_Planilha(int wIndice);
  int Aba_Ativa() const { return wAba_Ativa; }
  void Definir_Aba_Ativa(int wIndice);

  // --- Defined names
  const std::vector<TNome_Definido> &Nomes() const { return wNomes; }
  // Name of that scope (case-insensitive), nullptr when none.
  const TNome_Definido *Nome(const QString &wNome, int wPlanilha = -1) const;
  // Adds the name, or replaces the text of the name of the same name and scope. wTexto may start with "=".
  void Definir_Nome(const QString &wNome, const QString &wTexto, int wPlanilha = -1);
  bool Remover_Nome(const QString &wNome, int wPlanilha = -1);
  // Print area and titles of a sheet, from its _xlnm names; empty when none.
  std::vector<TArea> Area_Impressao(int wPlanilha) const;
  TTitulos_Impressao Titulos_Impressao(int wPlanilha) const;

  // --- Formats, texts, properties
  TEstilos &Estilos() { return wEstilos; }
  const TEstilos &Estilos() const { return wEstilos; }
  TTextos &Textos() { return wTextos; }
  const TTextos &Textos() const { return wTextos; }
  TPropriedades &Propriedades() { return wPropriedades; }
  const TPropriedades &Propriedades() const { return wPropriedades; }
  // Serial number of a date-time in the workbook's date system (1900, or 1904 when the workbook says so);
  // see Serial_Pasta.
  double Serial_Data(const QDateTime &wData) const;
  QDateTime Data_Do_Serial(double wSerial) const;
  bool Datas_1904() const { return wDatas_1904; }
  // Asks the spreadsheet program to recalculate every formula when it opens the file.
  void Pedir_Recalculo(bool wPedir) { wRecalcular = wPedir; }

  // --- Package data for the readers and writers (workbook/parts).
  std::vector<std::unique_ptr<TPlanilha>> wPlanilhas;
  std::vector<TNome_Definido> wNomes;
  TPacote wPacote;               // every part as read; modelled parts are regenerated on save
  TTipos_Conteudo wTipos;
  TRelacoes wRelacoes_Pasta;     // xl/_rels/workbook.xml.rels
  QString wCaminho_Pasta;        // "xl/workbook.xml"
  QByteArray wEsqueleto_Pasta;   // workbook.xml as read without sheets and definedNames
  int wAba_Ativa = 0;
  bool wDatas_1904 = false;
  bool wRecalcular = false;
  bool wPropriedades_Lidas = false;

 private:
  TEstilos wEstilos;
  TTextos wTextos;
  TPropriedades wPropriedades;
};

}  // namespace wb
