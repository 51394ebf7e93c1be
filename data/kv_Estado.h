#pragma once
// Login state of the program: owned by the main window, read by every module screen.
#include <QString>

#include "formatos/kv_Mascaras.h"

// Password rules (row 1 of the configuration table).
struct TRegras_Senha {
  int wTamanho_Senha = 6;
  bool wSenha_Maiuscula = true;
  bool wSenha_Minuscula = true;
  bool wSenha_Numeros = true;
  bool wSenha_Especiais = false;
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
