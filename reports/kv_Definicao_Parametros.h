#pragma once
// The editor's parameter grid: a table model over the parameter rows (vtParametros) with the titles
// and widths of the parameter table, and the delegate that edits its cells (the type list fTipos,
// memo cells for the list texts, text cells cut to their field widths).
#include <QAbstractTableModel>
#include <QList>
#include <QStyledItemDelegate>

#include "definicao/kv_Definicao_Modelo.h"

class TModelo_Parametros : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum TColuna {
    cSequencia,
    cNome,
    cDescricao,
    cTipo,
    cTamanho,
    cMinimo,
    cMaximo,
    cObrig,
    cMaiusculas,
    cConsulta,
    cValores_Lista,
    cResultado_Lista,
    cValor_Inicial,
    cColunas
  };
  using QAbstractTableModel::QAbstractTableModel;

  // The column's width in characters for text fields (0 for the others).
  static int Largura(int wColuna);

  const QList<TParametro_Relatorio> &Linhas() const { return wLinhas; }
  // Replaces every row (no signal of a post).
  void Definir_Linhas(const QList<TParametro_Relatorio> &wNovas);
  // Replaces the rows after the editor normalised them: one post when they differ.
  void Gravar_Linhas(const QList<TParametro_Relatorio> &wNovas);
  // Rows in Sequencia order (equal numbers keep their order).
  void Ordenar();
  // A new row at the end with the next Sequencia; returns its row.
  int Incluir();

  int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(wLinhas.size()); }
  int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : cColunas; }
  QVariant data(const QModelIndex &i, int wPapel) const override;
  bool setData(const QModelIndex &i, const QVariant &v, int wPapel) override;
  Qt::ItemFlags flags(const QModelIndex &i) const override;
  QVariant headerData(int s, Qt::Orientation o, int wPapel) const override;
  bool removeRows(int wLinha, int n, const QModelIndex &p = {}) override;

 signals:
  // A row was posted (changed or added) or deleted.
  void Gravado();
  void Excluido();

 private:
  QList<TParametro_Relatorio> wLinhas;
};

class TDelegado_Parametros : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget *createEditor(QWidget *wPai, const QStyleOptionViewItem &o, const QModelIndex &i) const override;
  void setEditorData(QWidget *e, const QModelIndex &i) const override;
  void setModelData(QWidget *e, QAbstractItemModel *m, const QModelIndex &i) const override;

 protected:
  // Tab and Shift+Tab in the memo cells move to the next and previous cell, as in every other cell.
  bool eventFilter(QObject *wObjeto, QEvent *wEvento) override;
};
