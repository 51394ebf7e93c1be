#pragma once
// XML form of the table stream (ADO recordset persistence), read only. See kv_Tabela_Stream.h.
#include <QByteArray>

#include "base/kv_Resultado.h"
#include "formatos/kv_Tabela.h"

// Errors: "Invalid XML document", "Data type is not supported". The table is unchanged on failure.
TStatus Carregar_Xml(TTabela_Memoria &wTabela, const QByteArray &wXml, bool wLoadFields, bool wDecodeHTMLEntities);
