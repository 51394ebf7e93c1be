#pragma once
// The definition editor without widgets: the checks of the parameter table and of the query tabs,
// the record of the query tabs (position, caption, the name suffix of their controls), the fields of
// the editor turned into a definition row, and the small text rules of the editor's fields and files.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "definicao/kv_Definicao_Modelo.h"
#include "definicao/kv_Definicao_Tabela.h"
#include "formatos/kv_Regional.h"

// ---- Parameters

struct TFalha_Parametro {
  int wLinha = -1;  // the row that failed, in table order
  QString wMensagem;
};

// Normalises the rows in order (Nome filtered to A-Z, a-z, 0-9 and "_", Descricao and Consulta
// trimmed, Tamanho kept in 0..512) and checks each as it goes; the first failing row ends the walk,
// so rows after it stay as they were. wRegional gives the date separator and the decimal separator
// of the limits (dates are read "YYYY/MM/DD"). nullopt when every row passes.
std::optional<TFalha_Parametro> Validar_Parametros(QList<TParametro_Relatorio> &wParametros,
                                                   const TRegional &wRegional);

// ---- Queries

struct TFalha_Consultas_Editor {
  int wIndice = -1;         // the tab of the query without a name; -1 for duplicate names
  bool wDuplicada = false;  // an error (shown whatever the caller asks), not a warning
  QString wMensagem;
};

// An unnamed query (the first in tab order), then two queries of the same name (exact comparison).
std::optional<TFalha_Consultas_Editor> Validar_Consultas(const QList<TConsultas> &wConsultas);

// ---- Query tabs

// The record of the query tabs: one entry per tab in tab order, each with an id that stays with its
// tab when tabs before it close, so a tab's controls are found by that id, not by their names.
class TAbas_Consultas {
 public:
  // A new tab at wIndice (clamped to 0..count); returns its id.
  int Inserir(int wIndice);
  // Removes the tab at wIndice; false when there is none.
  bool Remover(int wIndice);
  void Limpar() { wIds.clear(); }
  int Quantidade() const { return int(wIds.size()); }
  int Id(int wIndice) const { return wIndice >= 0 && wIndice < wIds.size() ? wIds[wIndice] : -1; }
  int Indice(int wId) const { return int(wIds.indexOf(wId)); }
  // "Consulta 1", "Consulta 2", ... in tab order.
  static QString Legenda(int wIndice) { return QStringLiteral("Consulta %1").arg(wIndice + 1); }

 private:
  QList<int> wIds;
  int wProximo = 1;
};

// The suffix of a tab's component names: "_" + index at creation + "_" + the moment as DDMMNNHHNNSSZZZ.
QString Sufixo_Componentes(int wIndice, const QDateTime &wMomento);

// A reference field when it is left: trimmed, and "=" put in front of two characters or more that do
// not begin with "=".
QString Referencia_Ajustada(const QString &wTexto);

// ---- Save

// What the editor's page holds when the save starts.
struct TCampos_Editor {
  QString wNome, wResumo, wComentarios;
  QString wSenha, wConfirmacao;
  QDate wData_Inicial, wData_Final;
  int wGrupo = 0;
  bool wAtivo = false;
  QString wNome_Template;  // the template name field
  QByteArray wTemplate;    // the template workbook's bytes; empty when there is none
  QByteArray wIcone;       // PNG; null when there is none
  bool wTestado = false;
};

// The checks that come before the archives, in order: the name (after trimming), the password and
// its confirmation (after trimming). nullopt when the save may go on.
std::optional<QString> Conferir_Cabecalho(const TCampos_Editor &wCampos);

// An active definition without a template name: the warning shown before it is saved inactive.
bool Aviso_Sem_Template(const TCampos_Editor &wCampos);

// ---- Files

// The extension of a name, upper-cased, with its dot (".XLSX"); empty when there is none.
QString Extensao_Maiuscula(const QString &wArquivo);
// The name with its extension replaced by wExtensao (with its dot), or wExtensao appended.
QString Trocar_Extensao_Arquivo(const QString &wArquivo, const QString &wExtensao);

// Warnings and errors of the editor.
inline const QString cSem_Nome_Definicao = QStringLiteral("Você precisa informar uma descrição para a consulta");
inline const QString cSenhas_Diferentes = QStringLiteral("As senhas não coincidem, redigite-as");
inline const QString cSem_Template_Inativa = QStringLiteral(
    "Você precisa informar um modelo para o template. Enquanto não fizer isso, esta consulta ficará inativa.");
inline const QString cSem_Nome_Consulta = QStringLiteral("Você precisa informar o nome da consulta");
inline const QString cSalvo_Definicao = QStringLiteral(
    "A consulta foi salva com sucesso.\r\n\r\nVocê pode fechar esse módulo se já finalizou as alterações ou "
    "continuar configurando sua consulta");
