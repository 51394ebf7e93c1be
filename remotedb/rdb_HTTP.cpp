// Reading an HTTP/1.1 request head (RFC 9112): request line, header fields, body length.
#include "remotedb/rdb_HTTP.h"

#include <cstring>

namespace rdb {

namespace {

// True for a non-empty run of token characters (letters, digits and the listed symbols). The `c
// &&` test is needed because strchr also finds the string's own terminator, so without it a NUL
// byte would pass as a symbol.
bool Token(const QByteArray &w) {
  if (w.isEmpty()) return false;
  for (const char c : w) {
    const bool wSimbolo = c && std::strchr("!#$%&'*+-.^_`|~", c);
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || wSimbolo)) return false;
  }
  return true;
}

// Optional white space around a field value is blanks and tabs only (a vertical tab or a form feed is
// part of the value).
QByteArray Sem_Espacos(const QByteArray &w) {
  // Trims from both ends by index and copies once. For " \tabc \t", i stops at 2 and j at 5,
  // giving "abc". A value of blanks only ends with i == j and gives an empty result.
  qsizetype i = 0;
  qsizetype j = w.size();
  while (i < j && (w.at(i) == ' ' || w.at(i) == '\t')) ++i;
  while (j > i && (w.at(j - 1) == ' ' || w.at(j - 1) == '\t')) --j;
  return w.mid(i, j - i);
}

// A control character (a tab aside), NUL and DEL included.
bool Tem_Controle(const QByteArray &w, bool wTab_Permitido) {
  for (const char c : w) {
    const auto u = static_cast<unsigned char>(c);
    // A tab passes only when the caller allows it, as it does for field values; a request target
    // allows none.
    if ((u < 0x20 && !(wTab_Permitido && c == '\t')) || u == 0x7f) return true;
  }
  return false;
}

// A refusal carries no head, only the HTTP status to answer with and its text.
TLeitura_Cabecalho Recusa(int wStatus, const QString &wTexto) {
  TLeitura_Cabecalho r;
  r.wStatus = wStatus;
  r.wErro = wTexto;
  return r;
}

}  // namespace

// Linear scan that returns the first match. A field present with an empty value gives a non-null
// "", so a caller can tell it from an absent field's null.
QByteArray TCabecalho_HTTP::Campo(const QByteArray &wNome) const {
  for (const auto &[n, v] : wCampos)
    if (n == wNome) return v.isNull() ? QByteArray("") : v;
  return {};
}

qsizetype Tamanho_Cabecalho(const QByteArray &wDados, qsizetype *wInicio, qsizetype *wBusca) {
  // Empty lines before the request line are skipped and left out of the returned length, which is
  // counted from *wInicio. For example, "GET / HTTP/1.0\n\n" has LFs at 14 and 15, so j = 14 finds
  // LF LF and returns 16.
  qsizetype i = 0;
  while (i < wDados.size() && (wDados.at(i) == '\r' || wDados.at(i) == '\n')) ++i;
  *wInicio = i;
  const qsizetype n = wDados.size();
  for (qsizetype j = qMax(i, wBusca ? *wBusca : 0); j < n; ++j) {
    // The head ends at LF LF or at LF CR LF; a CR before the first LF belongs to the line it ends.
    if (wDados.at(j) != '\n') continue;
    if (j + 1 < n && wDados.at(j + 1) == '\n') return j + 2 - i;
    if (j + 2 < n && wDados.at(j + 1) == '\r' && wDados.at(j + 2) == '\n') return j + 3 - i;
  }
  // The last two bytes may begin the empty line that the next ones end.
  if (wBusca) *wBusca = qMax(i, n - 2);
  return 0;
}

TLeitura_Cabecalho Ler_Cabecalho(const QByteArray &wBloco) {
  // The size is checked before any split or copy, and a head that is too large is answered with
  // 431.
  if (wBloco.size() > cLimite_Cabecalho_HTTP) return Recusa(431, QStringLiteral("Cabeçalho HTTP grande demais"));
  QList<QByteArray> wLinhas = wBloco.split('\n');
  // Lines are split on LF alone and a CR before it is dropped. Removing trailing empty lines
  // removes the head's closing empty line.
  for (QByteArray &l : wLinhas)
    if (l.endsWith('\r')) l.chop(1);
  while (!wLinhas.isEmpty() && wLinhas.constLast().isEmpty()) wLinhas.removeLast();
  if (wLinhas.isEmpty()) return Recusa(400, QStringLiteral("Pedido HTTP vazio"));
  // Parts must be separated by single spaces: "GET  / HTTP/1.1" splits into four parts and is
  // refused.
  const QList<QByteArray> wPartes = wLinhas.first().split(' ');
  if (wPartes.size() != 3 || !Token(wPartes[0]) || wPartes[1].isEmpty() || Tem_Controle(wPartes[1], false))
    return Recusa(400, QStringLiteral("Linha de pedido HTTP inválida"));
  TCabecalho_HTTP h;
  h.wMetodo = wPartes[0];
  h.wAlvo = wPartes[1];
  if (wPartes[2] == "HTTP/1.1")
    h.wHTTP_1_1 = true;
  else if (wPartes[2] == "HTTP/1.0")
    h.wHTTP_1_1 = false;
  else
    return Recusa(400, QStringLiteral("Versão de HTTP não suportada"));
  std::optional<qint64> wTamanho;
  int wHosts = 0;
  for (qsizetype k = 1; k < wLinhas.size(); ++k) {
    const QByteArray &l = wLinhas.at(k);
    const qsizetype wDois_Pontos = l.indexOf(':');
    // A folded line, a name with blanks or without a colon: the head cannot be read safely.
    if (wDois_Pontos <= 0 || !Token(l.left(wDois_Pontos)))
      return Recusa(400, QStringLiteral("Campo de cabeçalho HTTP inválido"));
    // Names are stored in lower case, so Campo must be asked with a lower-case name.
    const QByteArray wNome = l.left(wDois_Pontos).toLower();
    const QByteArray wValor = Sem_Espacos(l.mid(wDois_Pontos + 1));
    if (Tem_Controle(wValor, true)) return Recusa(400, QStringLiteral("Campo de cabeçalho HTTP inválido"));
    h.wCampos.append({wNome, wValor});
    if (wNome == "host" && ++wHosts > 1) return Recusa(400, QStringLiteral("Mais de um campo Host no pedido HTTP"));
    // Any transfer coding other than identity is refused with 411, so the body length only ever
    // comes from Content-Length.
    if (wNome == "transfer-encoding" && wValor.toLower() != "identity")
      return Recusa(411, QStringLiteral("Corpo em partes não é aceito: envie Content-Length"));
    if (wNome == "content-length") {
      // Only digits are accepted (no sign, blank or list), and at most 18 of them, so toLongLong
      // cannot overflow qint64. A repeated field must give the same number: "5" and "05" pass, but
      // "5" and "6" do not.
      bool wOk = !wValor.isEmpty() && wValor.size() <= 18;
      for (const char c : wValor) wOk = wOk && c >= '0' && c <= '9';
      const qint64 n = wOk ? wValor.toLongLong(&wOk) : -1;
      if (!wOk || (wTamanho && *wTamanho != n)) return Recusa(400, QStringLiteral("Content-Length inválido"));
      wTamanho = n;
    }
  }
  if (h.wHTTP_1_1 && wHosts == 0) return Recusa(400, QStringLiteral("Pedido HTTP/1.1 sem o campo Host"));
  h.wTamanho_Corpo = wTamanho.value_or(0);
  const QByteArray wConexao = h.Campo("connection").toLower();
  // Reads only the first Connection field, by substring. HTTP/1.1 keeps the connection unless the
  // field says close; HTTP/1.0 keeps it only when the field says keep-alive.
  h.wManter = h.wHTTP_1_1 ? !wConexao.contains("close") : wConexao.contains("keep-alive");
  TLeitura_Cabecalho r;
  r.wCabecalho = std::move(h);
  return r;
}

const char *Frase_Status(int wStatus) {
  switch (wStatus) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    case 422:
      return "Unprocessable Entity";
    case 431:
      return "Request Header Fields Too Large";
    case 503:
      return "Service Unavailable";
    // Any status not listed here, such as 500, gets this phrase.
    default:
      return "Internal Server Error";
  }
}

}  // namespace rdb
