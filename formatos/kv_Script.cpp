#include "formatos/kv_Script.h"

#include <QFile>
#include <QStringDecoder>

#include "formatos/kv_Ansi.h"
#include "formatos/kv_Gravacao.h"

namespace {

constexpr qint64 cLimite_Script = qint64(64) * 1024 * 1024;

}  // namespace

QString Texto_Script(const QByteArray &wBytes) {
  QString t;
  if (wBytes.startsWith("\xEF\xBB\xBF")) {
    t = QString::fromUtf8(wBytes.mid(3));
  } else if (wBytes.startsWith("\xFF\xFE") || wBytes.startsWith("\xFE\xFF")) {
    QStringDecoder d(wBytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    t = d(wBytes.mid(2));
  } else {
    // a file that is valid UTF-8 (the default of many systems) is UTF-8; any other is the code page
    QStringDecoder d(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    t = d(wBytes);
    if (d.hasError()) t = De_Ansi(wBytes);
  }
  t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
  t.replace(u'\t', QLatin1String("    "));
  if (t.endsWith(u'\n')) t.chop(1);  // the last line's break ends a line, it adds none
  return t;
}

QByteArray Bytes_Script(const QString &wTexto) {
  if (wTexto.isEmpty()) return {};
  QString t = wTexto;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
  QString wSaida;
  for (QString l : t.split(u'\n')) {
    qsizetype n = l.size();
    while (n > 0 && (l[n - 1] == u' ' || l[n - 1] == u'\t')) --n;
    l.truncate(n);
    wSaida += l + QLatin1String("\r\n");
  }
  const QByteArray wAnsi = Para_Ansi(wSaida);
  // Code-page bytes that also read as UTF-8 ("Ã§" is the UTF-8 of "ç") would load as another text:
  // such a script goes out as UTF-8 with its mark too.
  QStringDecoder wUtf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  const QString wLido_Utf8 = wUtf8(wAnsi);
  if (De_Ansi(wAnsi) == wSaida && (wUtf8.hasError() || wLido_Utf8 == wSaida)) return wAnsi;
  return QByteArray("\xEF\xBB\xBF") + wSaida.toUtf8();  // the code page cannot hold it as it is read
}

TResultado<QString> Ler_Script(const QString &wArquivo) {
  QFile f(wArquivo);
  if (!f.open(QIODevice::ReadOnly)) return TResultado<QString>::Falha(f.errorString());
  if (f.size() > cLimite_Script)
    return TResultado<QString>::Falha(QStringLiteral("O arquivo excede o tamanho de um script (64 MiB)"));
  const QByteArray b = f.readAll();
  if (f.error() != QFileDevice::NoError) return TResultado<QString>::Falha(f.errorString());
  return TResultado<QString>::Sucesso(Texto_Script(b));
}

TStatus Gravar_Script(const QString &wArquivo, const QString &wTexto) {
  return Gravar_Arquivo(wArquivo, Bytes_Script(wTexto));
}
