#pragma once
// In-memory table: field definitions, declared fields and records of QVariant values.
// Used by the local test database and by a report definition's parameter table; saved to and
// loaded from the stream format of kv_Tabela_Stream.h.
//
// Values by field type: ftString, ftMemo, ftWideString QString; ftInteger int; ftLargeint
// qint64; ftBoolean bool; ftFloat double; ftByte int (0-255); ftDateTime QDateTime (a civil
// date and time, Data_Hora_Civil of kv_Valor.h: its fields are the value); ftBlob QByteArray.
// A null QVariant is the field's null.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

enum TTipo_Campo_Tabela : quint16 {
  ftUnknown = 0,
  ftString = 1,
  ftInteger = 3,
  ftBoolean = 5,
  ftFloat = 6,
  ftDateTime = 11,
  ftBlob = 15,
  ftMemo = 16,
  ftWideString = 24,
  ftLargeint = 25,
  ftByte = 44,
};

// Kinds of declared fields.
enum TEspecie_Campo : quint16 { fkData = 0, fkCalculated = 1, fkLookup = 2, fkInternalCalc = 3, fkAggregate = 4 };

// True for the types whose values this table holds and the stream format reads and writes.
bool Tipo_Suportado(quint16 wTipo);

// A field definition: what the stream writes for each column of the records.
struct TDefinicao_Campo {
  QString wNome;
  quint16 wTipo = ftString;
  quint16 wTamanho = 0;  // length in characters for the text types, 0 for the others
  quint32 wPrecisao = 0;
  bool wObrigatorio = false;  // from the XML form's rs:maybenull="false"; not enforced
};

// A field declared by the table's owner (persistent field), checked when a stream is loaded.
struct TCampo_Declarado {
  QString wNome;
  quint16 wEspecie = fkData;
  quint16 wTipo = ftString;
  quint16 wTamanho = 0;
  // Auto-increment fields (type code 555 in the stream); the program declares none.
  bool wAuto_Incremento = false;
  quint16 wValor_Automatico = 0;
  qint32 wValor_Atual = 0, wValor_Inicial = 0, wIncremento = 0;
};

class TTabela_Memoria {
 public:
  // Fields: every definition is a field of the records. Declarar_Campo adds a definition and a
  // declared field of kind fkData with the same settings; Definir_Campo only a definition.
  // REQUIRES: no record yet (fields are fixed once records exist), names unique without regard to case.
  void Declarar_Campo(const QString &wNome, quint16 wTipo, quint16 wTamanho = 0);
  void Definir_Campo(const QString &wNome, quint16 wTipo, quint16 wTamanho = 0);

  const QList<TDefinicao_Campo> &Definicoes() const { return wDefinicoes; }
  const QList<TCampo_Declarado> &Declarados() const { return wDeclarados; }
  int Quantidade_Campos() const { return int(wDefinicoes.size()); }
  // Index of the field of that name, compared without regard to case; -1 when absent.
  int Indice_Campo(const QString &wNome) const;

  int Quantidade_Registros() const { return int(wRegistros.size()); }
  // Appends a record of nulls and returns its index.
  int Adicionar_Registro();
  void Remover_Registro(int wRegistro);
  // Removes every record (the fields stay).
  void Esvaziar() { wRegistros.clear(); }
  // Removes records and fields.
  void Limpar();

  // REQUIRES: valid indexes. A value is stored as given; Definir_Valor with a QVariant of another
  // type converts it to the field's type where Qt can (else stores null).
  const QVariant &Valor(int wRegistro, int wCampo) const { return wRegistros[wRegistro][wCampo]; }
  QVariant Valor(int wRegistro, const QString &wNome) const;
  void Definir_Valor(int wRegistro, int wCampo, const QVariant &wValor);
  void Definir_Valor(int wRegistro, const QString &wNome, const QVariant &wValor);
  // REQUIRES: wValor already in the field type's form (see the top of this file).
  void Definir_Valor_Bruto(int wRegistro, int wCampo, QVariant wValor) {
    wRegistros[wRegistro][wCampo] = std::move(wValor);
  }

  // For the stream reader: replaces definitions and declared fields at once (records removed).
  void Substituir_Campos(QList<TDefinicao_Campo> wNovas, QList<TCampo_Declarado> wNovos_Declarados);

 private:
  QList<TDefinicao_Campo> wDefinicoes;
  QList<TCampo_Declarado> wDeclarados;
  QList<QVector<QVariant>> wRegistros;
};

// The value converted to the field type's QVariant form (null stays null; unconvertible gives null).
QVariant Converter_Valor(quint16 wTipo, const QVariant &wValor);
