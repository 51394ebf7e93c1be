#pragma once
// The HTTP/1.1 request head the remote-database server reads before any body: the request line and the
// header fields, read from outside input with bounds. The server checks credentials and size from it,
// so a refused request's body is never held in memory.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace rdb {

inline constexpr qsizetype cLimite_Cabecalho_HTTP = 64 * 1024;

struct TCabecalho_HTTP {
  QByteArray wMetodo;  // as sent ("POST")
  QByteArray wAlvo;
  bool wHTTP_1_1 = true;                             // false: HTTP/1.0
  QList<std::pair<QByteArray, QByteArray>> wCampos;  // names in lower case, values trimmed
  qint64 wTamanho_Corpo = 0;                         // Content-Length, 0 when absent
  bool wManter = true;                               // keep the connection after the answer
  // The value of the first field with that lower-case name; null when absent.
  QByteArray Campo(const QByteArray &wNome) const;
};

// How a head was read: the head, or the status and text of the refusal (400, 411, 431). An HTTP/1.1
// head needs one Host field; no head may have two, nor a control character in its target or values.
struct TLeitura_Cabecalho {
  std::optional<TCabecalho_HTTP> wCabecalho;
  int wStatus = 0;
  QString wErro;
};

// The length of the head at the start of wDados (up to and including its empty line), after any empty
// lines before the request line (wInicio: their length); 0 when the head is not complete yet.
// wBusca, when given, is where the search for the empty line starts and, when none was found, where
// the next search over the same bytes and more may start: bytes are searched once as they arrive.
qsizetype Tamanho_Cabecalho(const QByteArray &wDados, qsizetype *wInicio, qsizetype *wBusca = nullptr);

// Reads a complete head (the bytes Tamanho_Cabecalho measured, without leading empty lines).
TLeitura_Cabecalho Ler_Cabecalho(const QByteArray &wBloco);

// The reason phrase of a status the server sends.
const char *Frase_Status(int wStatus);

}  // namespace rdb
