#pragma once
// Table names of the program (or of the host product in host-product mode), the check of the
// schema prefix, and the log writer Grava_Log.
#include <QString>

#include "base/kv_Resultado.h"
#include "data/kv_Estado.h"

class TDados;

// "KZ4_REPORTS" / "RAZI920V", "KZ4_USERS" / "CRV0070A", "KZ4_CONFIG" / "CRV0000Z",
// "KZ4_LOGS" / "CRV0072A" (host-product mode); with wCom_Ponto the name is preceded by ".".
QString Tabela_Relatorios(const TEstado_Login &wEstado, bool wCom_Ponto);
QString Tabela_Usuarios(const TEstado_Login &wEstado, bool wCom_Ponto);
QString Tabela_Configuracao(const TEstado_Login &wEstado, bool wCom_Ponto);
QString Tabela_Logs(const TEstado_Login &wEstado, bool wCom_Ponto);

// The schema prefix is pasted into SQL text, so it must be a plain identifier: ASCII letters,
// digits, "_" and "$", not starting with a digit, 1 to 128 characters.
bool Schema_Valido(const QString &wSchema);

// Writes one log row (operation letter, description cut to 60 characters, detail cut to 249 and
// bound as text, trimmed on the direct connection) through the bind source db_LOG, binding it
// when it has no dataset yet. Writes nothing in test mode, for rights holding "RPT.RO-", while the
// connection in force is closed, or for an empty operation (all of them successes). A failed write
// returns the database's message (kind Banco); the screens show it with M31 (servicos/kv_Mensagens.h).
TStatus Grava_Log(TDados &wDados, const QString &wOperacao, const QString &wDescricao, const QString &wDetalhe);
