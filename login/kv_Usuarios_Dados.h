#pragma once
// The users table as the users screen and the own-password change read and write it, through a
// bind source already bound to the back-end in force. Every routine raises TErro_Dados (kv_Valor.h)
// when a statement fails; the screen reports it with its own code.
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "data/kv_Consulta.h"
#include "data/kv_Estado.h"

// One row of the users table.
struct TLinha_Usuario {
  int wID = 0;
  QString wNome;  // upper case
  QString wComplemento;
  QString wSenha_Armazenada;  // the stored password as read (cipher text), written back unchanged
  QDateTime wValido_Ate;
  bool wForcar_Troca = false;
  QString wDireitos_Armazenados;  // the stored form of the rights (kv_Direitos.h)
};

// A line of the user list.
struct TItem_Usuario {
  int wID = 0;
  QString wNome, wComplemento;
};

class TTabela_Usuarios {
 public:
  // wFonte must be bound (Definir_Destino); both must outlive this object.
  TTabela_Usuarios(TFonte_Dados &wFonte, const TEstado_Login &wEstado) : wFonte_(wFonte), wEstado_(wEstado) {}

  // The schema prefix and the table name, as pasted into the statements (the prefix is checked).
  QString Tabela() const;

  // The list, by name.
  QList<TItem_Usuario> Listar();
  std::optional<TLinha_Usuario> Ler(int wID);
  // True when another user (id other than wID) has the name (compared in upper case).
  bool Nome_Em_Uso(const QString &wNome, int wID);
  // 1 for an empty table, else the highest id + 1.
  int Proximo_ID();

  struct TInclusao {
    int wID = 0;                   // the id the new user got
    bool wNome_Existente = false;  // another user took the name first: nothing was written
  };
  // Inserts wLinha (its wID is ignored) with the next id. When the insert is refused because another
  // program took that id in the meantime, the next id is taken again, so two programs adding at the
  // same moment never give one id twice.
  TInclusao Incluir(const TLinha_Usuario &wLinha, const QDateTime &wCriado_Em);
  // Writes every column but the creation date of the row wLinha.wID; raises when there is no such row.
  void Alterar(const TLinha_Usuario &wLinha);
  void Excluir(int wID);

  // The stored password of a user; nothing when there is no such row.
  std::optional<QString> Senha(int wID);
  // Writes a new stored password; outside host-product mode also clears the forced-change mark.
  // Raises when there is no such row.
  void Gravar_Senha(int wID, const QString &wSenha_Cifrada, bool wHost);

 private:
  bool Existe_ID(int wID);
  int Contar(const QStringList &wLinhas, const QStringList &wNomes = {}, const QList<TValor> &wValores = {});

  TFonte_Dados &wFonte_;
  const TEstado_Login &wEstado_;
};
