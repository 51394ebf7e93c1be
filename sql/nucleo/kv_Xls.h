#pragma once
// Writer of workbooks in the Excel 97-2003 binary format: BIFF8 records (workbook globals with a
// shared-string table, one worksheet substream per sheet) in a compound file with one stream,
// "Workbook". Cells are written as they come to temporary files, so memory does not grow with the
// rows; the file itself is written through a temporary file renamed at the end.
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryFile>
#include <memory>

#include "base/kv_Resultado.h"

// The most a workbook cell holds: 32,767 UTF-16 units, cut before a character of two units (an
// emoji) rather than through it.
inline QString Texto_Celula_Cortado(const QString &wTexto) {
  constexpr qsizetype cMaximo = 32767;
  if (wTexto.size() <= cMaximo) return wTexto;
  return wTexto.left(wTexto[cMaximo - 1].isHighSurrogate() ? cMaximo - 1 : cMaximo);
}

class TEscritor_Xls {
 public:
  static constexpr int cMaximo_Linhas = 65536;
  static constexpr int cMaximo_Colunas = 256;
  enum TFormato_Data { fdData_Hora, fdData, fdHora };

  // wLinhas_Por_Folha: rows of a sheet before the next begins (at most 65,536).
  explicit TEscritor_Xls(int wLinhas_Por_Folha = cMaximo_Linhas);
  ~TEscritor_Xls();

  // Opens the temporary files; an error text when they cannot be made.
  TStatus Iniciar();
  // Starts the next row (a new sheet when the current one is full). REQUIRES: Iniciar succeeded.
  void Nova_Linha();
  // Cells of the current row; REQUIRES: wColuna < 256, columns in any order, once each.
  void Numero(int wColuna, double wValor);
  void Texto(int wColuna, const QString &wValor);  // cut to 32,767 characters
  void Booleano(int wColuna, bool wValor);
  void Data(int wColuna, double wSerial, TFormato_Data wFormato);
  // Writes the file (an empty sheet when no row came); an error text on failure.
  TStatus Gravar(const QString &wArquivo);

  int Folhas() const { return int(wFolhas_.size()); }

 private:
  struct TFolha {
    qint64 wInicio = 0;  // offset of its BOF in the sheets' file
    int wLinhas = 0;
    int wColunas = 0;
    qint64 wDimensoes = 0;  // offset of its DIMENSIONS record
  };
  void Abrir_Folha();
  void Fechar_Folha();
  void Registro(QFile &f, quint16 wId, const QByteArray &wDados);
  void Celula(quint16 wId, int wColuna, quint16 wXF, const QByteArray &wResto);
  quint32 Nova_String(const QString &s);
  void Fechar_Registro_SST();
  // Closes the SST with its counts and flushes both temporary files.
  TStatus Fechar_SST();
  // The BOUNDSHEET records, each sheet's offset counted from wGlobais, where the sheets begin.
  QByteArray Lista_Folhas(qint64 wGlobais) const;

  int wLinhas_Por_Folha_;
  QTemporaryFile wFolhas_Arquivo_, wSST_Arquivo_;
  QList<TFolha> wFolhas_;
  int wLinha_ = -1;
  QByteArray wSST_Registro_;  // the SST or CONTINUE record being filled
  bool wSST_Primeiro_ = true;
  quint32 wSST_Total_ = 0;
  TStatus wErro_;
};
