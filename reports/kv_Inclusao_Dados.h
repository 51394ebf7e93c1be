#pragma once
// The table stream (data/kv_Tabela.h) and the data layer (data/kv_Consulta.h) both declare an enum named
// TTipo_Campo. Units of the runner need both, so they include this first: the table stream's enum is seen
// here under another name (its layout is unchanged), and the data layer's keeps its own.
#define TTipo_Campo TTipo_Campo_Tabela
#include "data/kv_Tabela.h"
#undef TTipo_Campo
#include "data/kv_Dados.h"
