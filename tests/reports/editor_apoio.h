#pragma once
// The definition editor over a back-end (base_apoio.h), as an administrator, with its file dialogs
// and password question answered from queues and a cipher key of its own.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <deque>
#include <memory>
#include <optional>

#include "base_apoio.h"
#include "formatos/kv_Cifra.h"
#include "reports/kv_Definicao.h"

namespace teste_editor {

inline const QString cChave = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");

// The stored text of a memo: lines ended by LF.
inline QString Sem_CR(QString t) { return t.replace(QLatin1String("\r\n"), QLatin1String("\n")); }

class TEditor {
 public:
  explicit TEditor(bool wPostgreSQL) : wBase(wPostgreSQL) {
    Servicos().wEstado.wDireitos = QStringLiteral("RPT.AD-");
    wTela = std::make_unique<TkvDefinicao>(Servicos(), wBase.wDados, [this](const TPartes_Relatorio &) {
      ++wExecucoes;
      return TInicio_Relatorio{true, {}};
    });
    wTela->Definir_Cifra(&wCifra);
    wTela->wDialogo_Abrir = [this](const QString &, const QString &wFiltro, const QString &) {
      wFiltros << wFiltro;
      return Proximo(wAbrir);
    };
    wTela->wDialogo_Salvar = [this](const QString &wTitulo, const QString &, const QString &,
                                    const QString &wProposto) {
      wTitulos << wTitulo;
      wPropostos << wProposto;
      return Proximo(wSalvar);
    };
    wTela->wPedir_Senha = [this](const QString &wTitulo, const QString &wPergunta) -> std::optional<QString> {
      wPerguntas << wTitulo + QLatin1Char('|') + wPergunta;
      if (wSenhas.empty()) return std::nullopt;
      const std::optional<QString> r = wSenhas.front();
      wSenhas.pop_front();
      return r;
    };
    wTela->wIniciar_Teste = [this](const TPartes_Relatorio &p) {
      wTestes << p;
      return TInicio_Relatorio{true, {}};
    };
    wTela->resize(1100, 760);
  }

  TServicos_Teste &Servicos() { return wBase.wServicos; }
  QStringList Textos(TTipo_Dialogo t) { return Servicos().wDialogos.Textos(t); }
  void Limpar_Dialogos() { Servicos().wDialogos.wVistos.clear(); }

  template <class T>
  T *W(const QString &wNome) const {
    T *w = wTela->findChild<T *>(wNome);
    EXPECT_NE(w, nullptr) << wNome.toStdString();
    return w;
  }
  QString Texto(const char *wNome) const { return W<QLineEdit>(QString::fromLatin1(wNome))->text(); }

  // Inserts the three sample definitions and opens the maintenance list.
  void Inserir_Amostras() {
    for (const TRelatorio_Teste &r : Relatorios_Teste()) {
      const auto l = Linha_Relatorio_Teste(r);
      ASSERT_TRUE(l.Ok()) << l.wErro.toStdString();
      wBase.Inserir(*l);
    }
  }
  bool Abrir_Lista() { return wTela->Inicializa_Modulo(false); }
  // Opens definition csID from the list as the "Alterar" button does.
  bool Alterar(int csID) {
    if (!wTela->Selecionar(csID)) return false;
    wTela->btAlterarClick();
    return wTela->Editor_Visivel();
  }

  teste_base::TBase wBase;
  TCifra wCifra{cChave};
  std::unique_ptr<TkvDefinicao> wTela;
  std::deque<QString> wAbrir, wSalvar;         // answers of the file dialogs (empty: cancelled)
  std::deque<std::optional<QString>> wSenhas;  // answers of the password question
  QStringList wFiltros, wTitulos, wPropostos, wPerguntas;
  QList<TPartes_Relatorio> wTestes;
  int wExecucoes = 0;

 private:
  static QString Proximo(std::deque<QString> &q) {
    if (q.empty()) return {};
    QString s = q.front();
    q.pop_front();
    return s;
  }
};

}  // namespace teste_editor
