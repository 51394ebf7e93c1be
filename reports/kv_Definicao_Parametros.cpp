/*
 * A table model over a list of report parameters, with a delegate that supplies an editor for each
 * column. The model owns wLinhas. Definir_Linhas replaces it silently, while Gravar_Linhas,
 * Incluir and setData emit Gravado only when a row really changes, and removeRows emits Excluido.
 * The two flag columns work through check states, and text columns are cut to the length Largura
 * gives. The delegate uses a combo box for the type, spin boxes for sequence and size, multi-line
 * text for the two option columns, and a length-limited line edit elsewhere.
 */
#include "reports/kv_Definicao_Parametros.h"

#include <QComboBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <algorithm>

// Returns the maximum character count for a text column. Zero means no limit: setData keeps the
// whole text and the line editor gets no max length.
int TModelo_Parametros::Largura(int c) {
  switch (c) {
    case cNome:
      return 20;
    case cDescricao:
      return 128;
    case cMinimo:
    case cMaximo:
      return 40;
    case cConsulta:
      return 15;
    case cValor_Inicial:
      return 200;
    default:
      return 0;
  }
}

// Resets the whole model and emits no Gravado, so loading rows does not count as an edit.
void TModelo_Parametros::Definir_Linhas(const QList<TParametro_Relatorio> &wNovas) {
  beginResetModel();
  wLinhas = wNovas;
  endResetModel();
}

// Equal lists cause no reset and no Gravado.
void TModelo_Parametros::Gravar_Linhas(const QList<TParametro_Relatorio> &wNovas) {
  if (wNovas == wLinhas) return;
  Definir_Linhas(wNovas);
  emit Gravado();
}

// The stable sort keeps rows with equal Sequencia in their current order. The model is reset only
// when the order actually changes.
void TModelo_Parametros::Ordenar() {
  QList<TParametro_Relatorio> w = wLinhas;
  std::stable_sort(w.begin(), w.end(), [](const auto &a, const auto &b) { return a.Sequencia < b.Sequencia; });
  if (w != wLinhas) Definir_Linhas(w);
}

// Appends a row whose Sequencia is one above the largest. Sequences 1, 5, 3 give 6; an empty list,
// or one with only negative values, gives 1, because the search starts at 0. Returns the new row's
// index.
int TModelo_Parametros::Incluir() {
  int wMaior = 0;
  for (const TParametro_Relatorio &p : wLinhas) wMaior = std::max(wMaior, p.Sequencia);
  const int r = int(wLinhas.size());
  beginInsertRows({}, r, r);
  TParametro_Relatorio p;
  p.Sequencia = wMaior + 1;
  wLinhas.append(p);
  endInsertRows();
  emit Gravado();
  return r;
}

QVariant TModelo_Parametros::data(const QModelIndex &i, int wPapel) const {
  if (!i.isValid() || i.row() >= wLinhas.size()) return {};
  const TParametro_Relatorio &p = wLinhas[i.row()];
  const int c = i.column();
  if (c == cObrig || c == cMaiusculas) {
    // The flag columns answer only the check state and the accessible text "Sim" or "Não". Every
    // other role gets an empty value.
    if (wPapel == Qt::CheckStateRole) return (c == cObrig ? p.Obrig : p.Maiusculas) ? Qt::Checked : Qt::Unchecked;
    if (wPapel == Qt::AccessibleTextRole) return (c == cObrig ? p.Obrig : p.Maiusculas) ? "Sim" : "Não";
    return {};
  }
  if (wPapel != Qt::DisplayRole && wPapel != Qt::EditRole && wPapel != Qt::AccessibleTextRole &&
      wPapel != Qt::ToolTipRole)
    return {};
  switch (c) {
    case cSequencia:
      return p.Sequencia;
    case cNome:
      return p.Nome;
    case cDescricao:
      return p.Descricao;
    case cTipo: {
      // Editing needs the numeric code that the combo box looks up. Display shows the type's name,
      // or the bare number when the code has no name.
      if (wPapel == Qt::EditRole) return p.Tipo;
      const QString n = Nome_Tipo_Parametro(p.Tipo);
      return n.isEmpty() ? QString::number(p.Tipo) : n;
    }
    case cTamanho:
      return p.Tamanho;
    case cMinimo:
      return p.Minimo;
    case cMaximo:
      return p.Maximo;
    case cConsulta:
      return p.Consulta;
    case cValores_Lista:
      return p.Valores_Lista;
    case cResultado_Lista:
      return p.Resultado_Lista;
    case cValor_Inicial:
      return p.Valor_Inicial;
    default:
      return {};
  }
}

// Works on a copy of the row and commits it only if it differs. Check states are accepted only in
// the two flag columns; every other column needs EditRole.
bool TModelo_Parametros::setData(const QModelIndex &i, const QVariant &v, int wPapel) {
  if (!i.isValid() || i.row() >= wLinhas.size()) return false;
  TParametro_Relatorio p = wLinhas[i.row()];
  const int c = i.column();
  // left with a length of -1 or above would keep everything, so an unlimited column passes its
  // full length. A 25-character Nome becomes its first 20 characters.
  const auto Texto = [&] { return v.toString().left(Largura(c) > 0 ? Largura(c) : v.toString().size()); };
  // Only Qt::Checked sets the flag, so a partial check state counts as unchecked.
  if (wPapel == Qt::CheckStateRole && (c == cObrig || c == cMaiusculas)) {
    (c == cObrig ? p.Obrig : p.Maiusculas) = v.toInt() == Qt::Checked;
  } else if (wPapel == Qt::EditRole) {
    switch (c) {
      case cSequencia:
        p.Sequencia = v.toInt();
        break;
      case cNome:
        p.Nome = Texto();
        break;
      case cDescricao:
        p.Descricao = Texto();
        break;
      case cTipo:
        p.Tipo = v.toInt();
        break;
      case cTamanho:
        p.Tamanho = v.toInt();
        break;
      case cMinimo:
        p.Minimo = Texto();
        break;
      case cMaximo:
        p.Maximo = Texto();
        break;
      case cConsulta:
        p.Consulta = Texto();
        break;
      case cValores_Lista:
        p.Valores_Lista = v.toString();
        break;
      case cResultado_Lista:
        p.Resultado_Lista = v.toString();
        break;
      case cValor_Inicial:
        p.Valor_Inicial = Texto();
        break;
      default:
        return false;
    }
  } else {
    return false;
  }
  // An unchanged value still reports success, but emits no signal.
  if (p == wLinhas[i.row()]) return true;
  wLinhas[i.row()] = p;
  // The whole row is announced as changed, not just the edited cell.
  emit dataChanged(index(i.row(), 0), index(i.row(), cColunas - 1));
  emit Gravado();
  return true;
}

// The flag columns are checkable but not editable, so no delegate editor opens for them.
Qt::ItemFlags TModelo_Parametros::flags(const QModelIndex &i) const {
  if (!i.isValid()) return Qt::NoItemFlags;
  if (i.column() == cObrig || i.column() == cMaiusculas)
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant TModelo_Parametros::headerData(int s, Qt::Orientation o, int wPapel) const {
  if (o == Qt::Horizontal && wPapel == Qt::ToolTipRole && s >= 0 && s < cColunas) {
    // Both arrays are indexed by column number, so their order must follow the column constants.
    static const char *const wDicas[] = {"Posição do campo na tela de parâmetros",
                                         "Nome do parâmetro no código SQL (:NOME); só letras, dígitos e _",
                                         "Texto que o usuário vê ao lado do campo",
                                         "Tipo do valor: texto, data, número, caixa de seleção ou lista",
                                         "Número máximo de caracteres de um texto (até 512)",
                                         "Menor valor aceito (datas no formato AAAA/MM/DD)",
                                         "Maior valor aceito (datas no formato AAAA/MM/DD)",
                                         "O usuário deve informar um valor",
                                         "O texto é convertido em maiúsculas",
                                         "Nome da consulta que recebe o parâmetro; vazio para todas",
                                         "Opção de seleção: uma linha por opção; de uma tabela: o código SQL da lista",
                                         "Opção de seleção: o valor enviado por cada linha das opções",
                                         "Valor com que o campo começa (datas aceitam D.DIA, P.DIA, U.DIA)"};
    return QString::fromUtf8(wDicas[s]);
  }
  // Vertical headers and other roles fall back to the base class.
  if (o != Qt::Horizontal || wPapel != Qt::DisplayRole) return QAbstractTableModel::headerData(s, o, wPapel);
  static const char *const wTitulos[] = {"Nº",
                                         "Nome",
                                         "Descrição",
                                         "Tipo",
                                         "Tamanho",
                                         "Valor mínimo",
                                         "Valor máximo",
                                         "Obrigatório",
                                         "Só maiúsculas",
                                         "Válido para a consulta",
                                         "Opções possívels",
                                         "Retorno para opções",
                                         "Valor inicial"};
  return s >= 0 && s < cColunas ? QString::fromUtf8(wTitulos[s]) : QVariant();
}

// Only top-level rows in range are removed. Success emits Excluido rather than Gravado.
bool TModelo_Parametros::removeRows(int wLinha, int n, const QModelIndex &p) {
  if (p.isValid() || wLinha < 0 || n <= 0 || wLinha + n > wLinhas.size()) return false;
  beginRemoveRows({}, wLinha, wLinha + n - 1);
  wLinhas.remove(wLinha, n);
  endRemoveRows();
  emit Excluido();
  return true;
}

QWidget *TDelegado_Parametros::createEditor(QWidget *wPai, const QStyleOptionViewItem &o, const QModelIndex &i) const {
  switch (i.column()) {
    case TModelo_Parametros::cTipo: {
      auto *e = new QComboBox(wPai);
      e->setObjectName(QStringLiteral("fTipos"));
      e->setAccessibleName(QStringLiteral("Tipo"));
      // Lists type codes 0 to 6, each item holding its code as data.
      for (int t = 0; t <= 6; ++t) e->addItem(Nome_Tipo_Parametro(t), t);
      return e;
    }
    case TModelo_Parametros::cSequencia:
    case TModelo_Parametros::cTamanho: {
      auto *e = new QSpinBox(wPai);
      // Tamanho is limited to 0 to 512, matching its header tooltip; Sequencia allows -99999 to
      // 99999.
      e->setRange(i.column() == TModelo_Parametros::cTamanho ? 0 : -99999,
                  i.column() == TModelo_Parametros::cTamanho ? 512 : 99999);
      return e;
    }
    case TModelo_Parametros::cValores_Lista:
    case TModelo_Parametros::cResultado_Lista: {
      auto *e = new QPlainTextEdit(wPai);
      // Takes the column's header title as the editor's accessible name.
      e->setAccessibleName(i.model()->headerData(i.column(), Qt::Horizontal).toString());
      return e;
    }
    default: {
      QWidget *w = QStyledItemDelegate::createEditor(wPai, o, i);
      // Any line edit in a column with a limit gets the same length that setData enforces.
      if (auto *l = qobject_cast<QLineEdit *>(w); l && TModelo_Parametros::Largura(i.column()) > 0)
        l->setMaxLength(TModelo_Parametros::Largura(i.column()));
      return w;
    }
  }
}

void TDelegado_Parametros::setEditorData(QWidget *e, const QModelIndex &i) const {
  if (auto *c = qobject_cast<QComboBox *>(e)) {
    const int t = i.data(Qt::EditRole).toInt();
    const int n = c->findData(t);
    // A stored code outside 0 to 6 is added as an item shown as its number, so opening the editor
    // does not change it. Stored type 9 gains an item "9", which is then selected.
    if (n < 0) c->addItem(QString::number(t), t);
    c->setCurrentIndex(c->findData(t));
  } else if (auto *m = qobject_cast<QPlainTextEdit *>(e)) {
    m->setPlainText(i.data(Qt::EditRole).toString());
  } else {
    QStyledItemDelegate::setEditorData(e, i);
  }
}

void TDelegado_Parametros::setModelData(QWidget *e, QAbstractItemModel *wModelo, const QModelIndex &i) const {
  // The combo box writes its code, not its displayed name, through EditRole.
  if (auto *c = qobject_cast<QComboBox *>(e))
    wModelo->setData(i, c->currentData(), Qt::EditRole);
  else if (auto *m = qobject_cast<QPlainTextEdit *>(e))
    wModelo->setData(i, m->toPlainText(), Qt::EditRole);
  else
    QStyledItemDelegate::setModelData(e, wModelo, i);
}

// In a multi-line editor Tab would otherwise be typed as text. Here Tab and Backtab commit the
// text and move to the next or previous cell.
bool TDelegado_Parametros::eventFilter(QObject *wObjeto, QEvent *wEvento) {
  auto *m = qobject_cast<QPlainTextEdit *>(wObjeto);
  if (m && wEvento->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent *>(wEvento)->key();
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab) {
      emit commitData(m);
      emit closeEditor(m, k == Qt::Key_Tab ? EditNextItem : EditPreviousItem);
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(wObjeto, wEvento);
}
