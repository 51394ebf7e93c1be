// A .DAT file checked by the test database's walk and kept in its records' form: SQL reads every
// value of every record without reading past them, and the table saves a stream that the walk takes
// again with the same records.
#include <sqlite3.h>

#include <QByteArray>
#include <QSet>

#include "banco_teste/kv_Banco_Teste.h"
#include "banco_teste/kv_Tabela_Dat.h"
#include "banco_teste/kv_Teste_Linhas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *wDados, size_t wTamanho) {
  const QByteArray wStream = QByteArray(reinterpret_cast<const char *>(wDados), qsizetype(wTamanho));
  TArquivo_Dat wDat;
  if (!Ler_Dat(wStream, wDat).Ok() || wDat.wCampos.isEmpty()) return 0;
  // The fields the program takes (it refuses the rest before making a table).
  QSet<QString> wNomes;
  for (const TCampo_Arquivo &c : wDat.wCampos) {
    if (Tipo_Declarado_Arquivo(c).isEmpty() || c.wNome.isEmpty() || c.wNome.size() > 64) return 0;
    for (const QChar ch : c.wNome)
      if (!(ch.isLetter() && ch.unicode() < 128) && ch != u'_' && !(ch.isDigit() && ch.unicode() < 128)) return 0;
    if (c.wNome[0].isDigit() || wNomes.contains(c.wNome.toUpper())) return 0;
    wNomes.insert(c.wNome.toUpper());
  }
  TBanco_Teste b;
  b.Tabelas_Dat().Criar(QStringLiteral("T"), TTabela_Dat::Do_Arquivo(wDat));
  sqlite3_stmt *c = nullptr;
  if (sqlite3_prepare_v2(b.Handle(), "SELECT * FROM KZ4.T", -1, &c, nullptr) != SQLITE_OK) __builtin_trap();
  size_t wLinhas = 0;
  while (sqlite3_step(c) == SQLITE_ROW) {
    for (int k = 0; k < sqlite3_column_count(c); ++k) sqlite3_column_bytes(c, k);
    ++wLinhas;
  }
  sqlite3_finalize(c);
  if (wLinhas != wDat.wRegistros.size()) __builtin_trap();
  TArquivo_Dat wDe_Novo;
  if (!Ler_Dat(b.Tabelas_Dat().Tabela(QStringLiteral("T"))->Bytes(), wDe_Novo).Ok()) __builtin_trap();
  if (wDe_Novo.wRegistros.size() != wDat.wRegistros.size()) __builtin_trap();
  return 0;
}
