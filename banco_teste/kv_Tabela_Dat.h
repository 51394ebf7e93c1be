#pragma once
// Tables of the test database that keep their records in the .DAT stream's own form: each record is
// the bytes a file holds for it (a length and the bytes of every value), so a file loads by checking
// its bytes once and taking them as they are, and saves by writing them back. SQLite reaches such a
// table as a virtual table of the module "kz4_dat": a query reads each value from the record's bytes
// (kv_Teste_Linhas.h says in which form), an insert or update writes the record's bytes by the
// field's type. The tables take part in transactions and savepoints (an undo list of the changes);
// they have no indexes, as the program's tables in the test database never had.
//
// The records live in TTabelas_Dat, owned by the database, by table name; SQLite's table objects
// only point at them, so that a schema reload finds the same records. A table dropped by SQL keeps
// its records until a table of the same name is created, since a rolled-back DROP brings it back.
// Main thread only.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <vector>

#include "banco_teste/kv_Teste_Linhas.h"

struct sqlite3;

class TTabela_Dat {
 public:
  QList<TCampo_Arquivo> wCampos;
  QByteArray wOrigem;  // the file's bytes, which the loaded records point into
  // In record order; rowids ascend. Deleted records stay as marks until the transaction ends.
  std::vector<TLinha_Dat> wLinhas;
  qint64 wProximo_Id = 1;
  size_t wApagadas = 0;
  quint64 wGeracao = 0;  // changes when records move (compaction), so open scans find their place again
  bool wSolta = false;   // dropped by SQL

  // The table with the records of a checked file, which it keeps as they are.
  static std::unique_ptr<TTabela_Dat> Do_Arquivo(TArquivo_Dat wDat);
  // The .DAT bytes: version 4, the definitions, no declared fields, the live records.
  QByteArray Bytes() const;
  qsizetype Quantidade() const { return qsizetype(wLinhas.size() - wApagadas); }
  // Index of the record of that rowid; -1 when none (or deleted).
  qsizetype Indice(qint64 wId) const;

  // Changes, each undone by Desfazer_Ate in reverse order while a transaction is open.
  void Inserir(qint64 wId, QByteArrayView wBytes);
  void Apagar(qsizetype i);
  void Alterar(qsizetype i, QByteArrayView wBytes);
  void Desfazer_Ate(size_t wMarca);
  // End of a transaction: forgets the undo list, removes the deleted marks, and gives back the room of
  // replaced records once it is more than the live ones need.
  void Confirmar();
  std::vector<size_t> wPontos;  // undo list size at each open savepoint

  struct TDesfazer {
    enum : quint8 { Insercao, Remocao, Alteracao } wTipo;
    size_t wIndice;
    const char *p = nullptr;  // the former bytes of an altered record
    quint32 n = 0;
  };
  std::vector<TDesfazer> wDesfazer;

 private:
  // The bytes of records written by SQL, in parts that never move.
  struct TParte {
    std::unique_ptr<char[]> d;
    size_t wUsado, wTamanho;
  };
  std::vector<TParte> wPartes;
  size_t wGuardados = 0, wLimite_Partes = size_t(1) << 20;
  const char *Guardar(QByteArrayView b);
};

class TTabelas_Dat {
 public:
  // Registers the module on the connection (the object must outlive it).
  explicit TTabelas_Dat(sqlite3 *wBanco);
  // Creates KZ4.wNome as a table of the module holding wTabela, in place of any table of that name
  // (in one transaction). Raises TErro_Dados.
  void Criar(const QString &wNome, std::unique_ptr<TTabela_Dat> wTabela);
  // The live table of that name (compared without regard to case) when it is one of the module's.
  const TTabela_Dat *Tabela(const QString &wNome) const;

  // For the module.
  std::unique_ptr<TTabela_Dat> wPendente;
  QMap<QString, std::shared_ptr<TTabela_Dat>> wTabelas;  // by upper-case name

 private:
  sqlite3 *wBanco_;
};
