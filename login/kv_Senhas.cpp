/*
 * Checks passwords against configurable rules, stores those rules as an encrypted name=value blob
 * and reads them back, and compares a typed password with a stored one. Regras_De_Blob and
 * Blob_De_Regras are inverses: only the flags that are on are written, and a missing flag reads as
 * off. Confere_Senha has two paths. Outside host-product mode it decrypts the stored value and
 * compares it exactly. In host-product mode it upper-cases the typed text, scrambles it with
 * Codificar_Senha_Externa using constants from the environment, and compares the result; for some
 * stored values it then tries decryption as a second, case-insensitive check.
 */
#include "login/kv_Senhas.h"

#include <algorithm>

#include "formatos/kv_Chave.h"
#include "formatos/kv_Parametros_Conexao.h"

namespace {

// These tests cover ASCII only, so accented letters fail all three.
bool Ascii_Maiuscula(QChar c) { return c >= u'A' && c <= u'Z'; }
bool Ascii_Minuscula(QChar c) { return c >= u'a' && c <= u'z'; }
bool Digito(QChar c) { return c >= u'0' && c <= u'9'; }

// A flag is on only when its value is S, in either case; a missing key or any other value, such as
// N or 1, is off.
bool Ligada(const TLista_Parametros &wLista, const QString &wChave) {
  const auto wValor = wLista.Valor(wChave);
  return wValor && wValor->toUpper() == QLatin1String("S");
}

}  // namespace

QString Maiusculas_Ascii(QString wTexto) {
  // Subtracting 32 moves a to z onto A to Z; for example, q (113) becomes Q (81).
  for (QChar &c : wTexto)
    if (Ascii_Minuscula(c)) c = QChar(c.unicode() - 32);
  return wTexto;
}

bool Valida_Senha_Usuario(const TRegras_Senha &wRegras, bool wHost, const QString &wSenha, QString &wBuffer,
                          bool wSair_Primeiro_Erro) {
  wBuffer.clear();
  // In host-product mode no rule is checked, and the buffer stays empty even when the password is
  // empty.
  if (wHost) return !wSenha.isEmpty();
  bool wResultado = true;
  // Regra records a broken rule. It returns false, which ends the check at once, only in
  // first-error mode; otherwise it appends the message and lets the later rules run. For example,
  // with length 8 and upper case required, "abc" gives two messages in collect mode, but in
  // first-error mode it stops at the length rule with an empty buffer.
  auto Regra = [&](bool wVale, const QString &wMensagem) {
    if (wVale) return true;
    wResultado = false;
    if (wSair_Primeiro_Erro) return false;
    wBuffer += QStringLiteral("\r\n") + wMensagem;
    return true;
  };
  auto Algum = [&](auto wTeste) { return std::any_of(wSenha.begin(), wSenha.end(), wTeste); };
  // The length rule always applies; the other four apply only when they are switched on.
  if (!Regra(wSenha.size() >= wRegras.wTamanho_Senha,
             QStringLiteral("Deve ter no mínimo %1 caracteres.").arg(wRegras.wTamanho_Senha)))
    return false;
  if (wRegras.wSenha_Maiuscula &&
      !Regra(Algum(Ascii_Maiuscula), QStringLiteral("Deve ter pelo menos uma letra maiúscula.")))
    return false;
  if (wRegras.wSenha_Minuscula &&
      !Regra(Algum(Ascii_Minuscula), QStringLiteral("Deve ter pelo menos uma letra minúscula.")))
    return false;
  if (wRegras.wSenha_Numeros && !Regra(Algum(Digito), QStringLiteral("Deve ter pelo menos um número.")))
    return false;
  if (wRegras.wSenha_Especiais &&
      !Regra(Algum([](QChar c) {
               // Any character that is neither an ASCII letter nor a digit counts as special, such
               // as a space or ç.
               const QChar m = Ascii_Minuscula(c) ? QChar(c.unicode() - 32) : c;
               return !Ascii_Maiuscula(m) && !Digito(m);
             }),
             QStringLiteral("Deve ter pelo menos um caracter especial.")))
    return false;
  return wResultado;
}

TResultado<TRegras_Senha> Regras_De_Blob(const TCifra &wCifra, const QByteArray &wBlob) {
  TRegras_Senha wRegras;
  // A blob of 2 bytes or less means no rules are stored, so the defaults are returned.
  if (wBlob.size() <= 2) return TResultado<TRegras_Senha>::Sucesso(wRegras);
  const TResultado<QString> wPlano = wCifra.Decrypt(Remover_Quebras(QString::fromLatin1(wBlob)));
  if (!wPlano) return TResultado<TRegras_Senha>::Falha(Erro_Decifrar(wPlano.wErro));
  const TLista_Parametros wLista = TLista_Parametros::De_Texto(*wPlano);
  if (const auto wTamanho = wLista.Valor(QStringLiteral("cfg_Tamanho_Senha"))) {
    bool wOk = false;
    // The value is trimmed before parsing: "8 " gives 8, while "abc" gives 6.
    wRegras.wTamanho_Senha = wTamanho->trimmed().toInt(&wOk);
    if (!wOk) wRegras.wTamanho_Senha = 6;
  }
  // This range check also runs on the default when the key is missing; a value of 0 or 120 becomes
  // 6.
  if (wRegras.wTamanho_Senha < 1 || wRegras.wTamanho_Senha > 99) wRegras.wTamanho_Senha = 6;
  wRegras.wSenha_Maiuscula = Ligada(wLista, QStringLiteral("cfg_Senha_Maiuscula"));
  wRegras.wSenha_Minuscula = Ligada(wLista, QStringLiteral("cfg_Senha_Minuscula"));
  wRegras.wSenha_Numeros = Ligada(wLista, QStringLiteral("cfg_Senha_Numeros"));
  wRegras.wSenha_Especiais = Ligada(wLista, QStringLiteral("cfg_Senha_Especiais"));
  return TResultado<TRegras_Senha>::Sucesso(wRegras);
}

TResultado<QByteArray> Blob_De_Regras(const TCifra &wCifra, const TRegras_Senha &wRegras) {
  TLista_Parametros wLista;
  // The length is always written; each flag is written only when it is on.
  wLista.Adicionar(QStringLiteral("cfg_Tamanho_Senha"), QString::number(wRegras.wTamanho_Senha));
  if (wRegras.wSenha_Maiuscula) wLista.Adicionar(QStringLiteral("cfg_Senha_Maiuscula"), QStringLiteral("S"));
  if (wRegras.wSenha_Minuscula) wLista.Adicionar(QStringLiteral("cfg_Senha_Minuscula"), QStringLiteral("S"));
  if (wRegras.wSenha_Numeros) wLista.Adicionar(QStringLiteral("cfg_Senha_Numeros"), QStringLiteral("S"));
  if (wRegras.wSenha_Especiais) wLista.Adicionar(QStringLiteral("cfg_Senha_Especiais"), QStringLiteral("S"));
  const TResultado<QString> wCifrado = wCifra.Encrypt(wLista.Texto());
  if (!wCifrado) return TResultado<QByteArray>::Falha(wCifrado.wErro);
  return TResultado<QByteArray>::Sucesso(wCifrado->toLatin1());
}

TEmbaralhamento TEmbaralhamento::Da_Instalacao() {
  // An unset or empty variable falls back to the built-in default.
  auto Ler = [](const char *wNome, const char *wPadrao) {
    const QString wValor = qEnvironmentVariable(wNome);
    return wValor.isEmpty() ? QString::fromLatin1(wPadrao) : wValor;
  };
  return {Ler("QUADRIVO_HOST_PALAVRA", "QUADRIVOKZ"), Ler("QUADRIVO_HOST_REFERENCIA", "0123456789ABCDEF"),
          Ler("QUADRIVO_HOST_ALFABETO", "0123456789ABCDEF")};
}

QString Codificar_Senha_Externa(const TEmbaralhamento &wConstantes, const QString &wTexto) {
  QString wHex;
  wHex.reserve(wTexto.size() * 2);
  int p = 0;
  for (const QChar c : wTexto) {
    // p runs 0, 1, …, 10, then 1, …, 10 again. The first character uses wPalavra's first letter,
    // and then letters 1 to 9 are used in turn. The eleventh, twenty-first and every later tenth
    // character get key 0, because p is 10 there. Positions beyond the length of wPalavra also get
    // key 0.
    const unsigned wChave =
        (p < 10 && p < wConstantes.wPalavra.size()) ? (wConstantes.wPalavra.at(p).unicode() & 0xFF) : 0u;
    // Only the low byte of each key letter is used, and the sum wraps at 256, so each character
    // gives exactly two hex digits. For example, code 90 plus key 75 gives 165, written A5.
    const unsigned wCodigo = (c.unicode() + wChave) % 256;
    wHex += QStringLiteral("%1").arg(wCodigo, 2, 16, QLatin1Char('0')).toUpper();
    p = (p % 10) + 1;
  }
  QString wSaida = wHex;
  // Each hex digit found in wReferencia is replaced by the character at the same index in
  // wAlfabeto. A digit that is not found, or whose index is past the end of wAlfabeto, stays as it
  // is.
  for (QChar &c : wSaida) {
    const qsizetype wPosicao = wConstantes.wReferencia.indexOf(c);
    if (wPosicao >= 0 && wPosicao < wConstantes.wAlfabeto.size()) c = wConstantes.wAlfabeto.at(wPosicao);
  }
  return wSaida;
}

TResultado<bool> Confere_Senha(const TCifra &wCifra, bool wHost, const TEmbaralhamento &wConstantes,
                               const QString &wArmazenada, const QString &wDigitada) {
  auto Falha = [](const QString &wMensagem) {
    return TResultado<bool>::Falha(
        QStringLiteral("Ocorreu o erro abaixo durante a validação da senha (M29):\r\n\r\n") + wMensagem);
  };
  if (!wHost) {
    const TResultado<QString> wPlano = wCifra.Decrypt(wArmazenada);
    if (!wPlano) return Falha(Erro_Decifrar(wPlano.wErro));
    return TResultado<bool>::Sucesso(*wPlano == wDigitada);
  }
  const QString wEmbaralhada = Codificar_Senha_Externa(wConstantes, Maiusculas_Ascii(wDigitada));
  // When the stored length is not a multiple of 4, only the scramble is compared; decryption is
  // tried only for lengths that are a multiple of 4.
  if (wArmazenada.size() % 4 != 0) return TResultado<bool>::Sucesso(wArmazenada == wEmbaralhada);
  if (wArmazenada == wEmbaralhada) return TResultado<bool>::Sucesso(true);
  // A host value that is neither the scramble nor cipher text is just no match, so a wrong password
  // reads like an unknown name.
  const TResultado<QString> wPlano = wCifra.Decrypt(wArmazenada);
  if (!wPlano) return TResultado<bool>::Sucesso(false);
  // Both sides are upper-cased (ASCII only), so case does not matter for a to z on this path.
  return TResultado<bool>::Sucesso(Maiusculas_Ascii(*wPlano) == Maiusculas_Ascii(wDigitada));
}
