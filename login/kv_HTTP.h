#pragma once
// One HTTP(S) GET of a configuration text, without credentials. https verifies the certificate.
#include <QByteArray>
#include <QString>

#include "base/kv_Resultado.h"

// The response body; erro for a failed request, a status other than 2xx, a time-out or a body
// above wLimite bytes. Blocks (running a local event loop) until it ends.
TResultado<QByteArray> Buscar_HTTP(const QString &wEndereco, int wTempo_Limite_ms = 30000,
                                   qint64 wLimite = 16 * 1024 * 1024);
