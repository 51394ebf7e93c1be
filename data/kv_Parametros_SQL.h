#pragma once
// The SQL parameter parser shared by every back-end: turns ":NAME" markers into positional "?"
// placeholders. Quoted text ('..', "..", `..`) is copied as it stands, "::" casts and ":=" are not
// markers, and comments are dropped from the text ("--" to the end of the line, "/* */"), except
// optimizer hints and executable comments ("/*+", "/*!"), which are kept. Names start with a letter
// or "_" and go on with letters, digits and "_"; they are compared without regard to case.
// Unterminated quotes or comments run to the end of the text. Linear in the length of the text.
#include <QString>
#include <QStringList>

struct TSQL_Posicional {
  QString wTexto;           // the text with one "?" per marker
  QStringList wMarcadores;  // the name of each "?" in order, as written
  QStringList wParametros;  // distinct names in order of first appearance, as first written
};

TSQL_Posicional Converter_Parametros(const QString &wSQL);

// Splits a script into its statements at ";" outside quoted text and comments; each statement is
// trimmed, and empty ones are dropped.
QStringList Dividir_Comandos(const QString &wScript);

// Parameter names match without regard to case.
bool Mesmo_Parametro(const QString &wNome1, const QString &wNome2);
