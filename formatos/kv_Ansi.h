#pragma once
// The system's single-byte ANSI code page, Windows-1252. Encoding writes "?" for a character
// the code page lacks (one "?" per character, also for characters outside the BMP); decoding
// maps every byte, the five bytes the code page leaves undefined to U+0081, U+008D, U+008F,
// U+0090 and U+009D, so any bytes survive a decode and encode.
#include <QByteArray>
#include <QString>

QByteArray Para_Ansi(const QString &wTexto);
// The same bytes appended to wSaida.
void Anexar_Ansi(const QString &wTexto, QByteArray &wSaida);
QString De_Ansi(const QByteArray &wBytes);
QString De_Ansi(const char *wBytes, qsizetype wTamanho);

// Byte-level forms for bulk work, equal to the QString routes above: Ansi_Para_Utf8 appends the UTF-8
// of De_Ansi(wBytes); Utf8_Para_Ansi appends Para_Ansi(QString::fromUtf8(wUtf8)).
void Ansi_Para_Utf8(const char *wBytes, qsizetype wTamanho, QByteArray &wSaida);
void Utf8_Para_Ansi(const char *wUtf8, qsizetype wTamanho, QByteArray &wSaida);
