#pragma once
// Writer of .xlsx workbooks (Office Open XML) row by row: each sheet's XML is built in a small buffer
// and handed as it grows to the zip writer of workbook/package, which deflates it in pieces on other
// threads, so neither the sheet nor the file is ever held whole. The file goes to a temporary file
// renamed over the target only when everything was written. Cells: numbers in the shortest text
// that reads back to the same double, inline texts, Booleans, and date serials in one of three fixed
// formats. Rows past a sheet's limit go on in the next sheet.
#include <QSaveFile>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/kv_Resultado.h"

namespace wb {
class TGravador_Zip;
}

class TEscritor_Xlsx {
 public:
  static constexpr int cMaximo_Linhas = 1048576;
  static constexpr int cMaximo_Colunas = 16384;
  // The cell formats of the styles part, by their index there.
  enum TFormato_Data { fdData_Hora = 1, fdData = 2, fdHora = 3 };

  explicit TEscritor_Xlsx(const QString &wArquivo, int wLinhas_Por_Folha = cMaximo_Linhas);
  ~TEscritor_Xlsx();  // without Gravar, the target stays as it was
  TEscritor_Xlsx(const TEscritor_Xlsx &) = delete;
  TEscritor_Xlsx &operator=(const TEscritor_Xlsx &) = delete;

  TStatus Iniciar();
  // Starts the next row (the first included). False once a write has failed: Gravar then says why.
  bool Nova_Linha();
  // Cells of the current row, in increasing column order (from 0), each column at most once.
  // REQUIRES: wColuna < cMaximo_Colunas.
  void Numero(int wColuna, double wValor);  // REQUIRES: a finite value
  void Inteiro(int wColuna, int64_t wValor);
  void Data(int wColuna, double wSerial, TFormato_Data wFormato);
  void Booleano(int wColuna, bool wValor);
  // REQUIRES: at most 32,767 UTF-16 units (Texto_Celula_Cortado).
  void Texto(int wColuna, QStringView wValor);
  // A text in valid UTF-8, cut as Texto_Celula_Cortado cuts it; true when it was cut.
  bool Texto_Utf8(int wColuna, std::string_view wValor);
  // Ends the last sheet, writes the other parts and renames the file over the target.
  TStatus Gravar();

 private:
  void Abrir_Folha();
  void Fechar_Folha();
  void Fechar_Linha();
  void Inicio_Celula(int wColuna, std::string_view wAtributos);
  void Inicio_Texto(int wColuna, bool wPreservar);
  void Descarregar();
  void Descarregar_Se_Cheio() {
    if (wXml_.size() >= (1u << 20)) Descarregar();
  }

  QSaveFile wArquivo_;
  std::unique_ptr<wb::TGravador_Zip> wZip_;
  int wLinhas_Por_Folha_;
  int wFolhas_ = 0;
  int wLinha_Folha_ = 0;  // rows of the current sheet, the current one included
  bool wLinha_Aberta_ = false;
  char wNumero_Linha_[12];  // the current row's number as text
  size_t wTamanho_Numero_ = 0;
  std::vector<std::string> wLetras_;  // column letters, A, B, ..., as far as used
  std::string wXml_;
};
