#pragma once
// A report definition with real archives, for the tests that store definitions.
#include <QByteArray>

#include "definicao/kv_Definicao_Tabela.h"

namespace teste_definicao {

// A definition with a template archive, two queries, three parameters, an icon and a password text.
TDefinicao Definicao_Exemplo();
// A query archive of n queries.
QByteArray Arquivo_Consultas(int n);
// Checks that the archives of d read back as those of Definicao_Exemplo.
void Conferir_Arquivos(const TDefinicao &d);

}  // namespace teste_definicao
