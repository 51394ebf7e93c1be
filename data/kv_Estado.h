#pragma once
// Login state of the program: owned by the main window, read by every module screen.
#include <QString>

// Password rules (row 1 of the configuration table).
struct TRegras_Senha {
  int wTamanho_Senha = 6;
  bool wSenha_Maiuscula = true;
  bool wSenha_Minuscula = true;
  bool wSenha_Numeros = true;
  bool wSenha_Especiais = false;
};

// Export masks of the fixed-width text and CSV exports (file Quadrivo.MSK).
struct TMascaras {
  QString wTXT_Data = QStringLiteral("DD/MM/YYYY");
  QString wTXT_Hora = QStringLiteral("HH:NN:SS");
  QString wTXT_Inteiro = QStringLiteral("###,###,###,##0");
  QString wTXT_Data_Hora = QStringLiteral("DD/MM/YYYY HH:NN:SS");
  QString wTXT_Float = QStringLiteral("###,###,###,##0.#####");
  QString wTXT_Milhar = QStringLiteral(".");
  QString wTXT_Decimal = QStringLiteral(",");
  QString wTXT_Sep_Campos = QStringLiteral(" ");
  QString wCSV_Data = QStringLiteral("YYYYMMDD");
  QString wCSV_Hora = QStringLiteral("HHNNSS");
  QString wCSV_Data_Hora = QStringLiteral("YYYYMMDD HHNNSS");
  QString wCSV_Sep_Textos = QStringLiteral("\"");
  QString wCSV_Sep_Campos = QStringLiteral(",");
  bool wBotoes_Rodape = false;  // cfg_Botoes_Rodape: button bars at the bottom of the screens
};

struct TEstado_Login {
  QString wDireitos;          // rights text of the logged user
  int wID_Usuario = 0;        // -1 while the users table is empty
  QString wSchema;            // prefix written before every table name; "KZ4" on the test database
  bool wModo_Testes = false;  // the local test database is the back-end
  bool wModo_UniDAC = false;  // the direct connection is the back-end (else the remote database)
  bool wModo_Corvantine = false;  // host-product mode
  bool wLabels_Carregados = false;
  TRegras_Senha wRegras;
  TMascaras wMascaras;
};
