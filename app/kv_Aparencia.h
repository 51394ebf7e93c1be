#pragma once
// Finishing touches of the shared look that a style sheet cannot give.
#include <QIcon>

class QWidget;

// The icon drawn in white over its own shape, at the sizes a button bar uses.
QIcon Icone_Claro(const QIcon &wIcone);

// Main action buttons (property papel="primario") are filled with the dark main-action colour of the
// style sheet, where the theme's dark icons vanish: every such button under wRaiz gets its icon in white.
void Clarear_Icones_Primarios(QWidget *wRaiz);
