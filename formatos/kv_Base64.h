#pragma once
// Base64 with the standard alphabet of RFC 4648.
#include <QByteArray>
#include <QString>
#include <optional>

// wLargura_Linha > 0: lines of that many characters separated by CR LF (the last one shorter).
QString Codificar_Base64(const QByteArray &wBytes, int wLargura_Linha = 0);

// Strict decoding: the text's length must be a multiple of 4, only alphabet characters, "=" only
// as the last one or two characters. Anything else (blanks and line breaks included) gives nullopt.
std::optional<QByteArray> Decodificar_Base64(QStringView wTexto);
