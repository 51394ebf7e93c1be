// The definition editor's side of the file browser: the template and the active query's SQL taken
// from, or written to, a file of the documents folder.
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

#include "data/kv_Gravacao.h"
#include "data/kv_Script.h"
#include "reports/kv_Definicao.h"
#include "ui_kv_Definicao.h"
#include "workbook/model/wb_Pasta.h"

namespace {
constexpr qint64 cLimite_Template = qint64(256) * 1024 * 1024;
const QString cSem_Consulta = QStringLiteral("O editor não tem uma consulta aberta.");
}  // namespace

TErro TkvDefinicao::Usar_Template(const QString &wArquivo, const QString &wNome) {
  QFile a(wArquivo);
  if (!a.open(QIODevice::ReadOnly)) return a.errorString();
  if (a.size() > cLimite_Template) return QStringLiteral("A planilha excede o tamanho de um template (256 MiB)");
  const QByteArray b = a.readAll();
  const auto p = wb::TPasta_Trabalho::Abrir(b);
  if (!p.Ok()) return p.wErro;
  Template_Excel = b;
  ui->edTEMPLATE->setText(wNome);
  ui->btpSalvar->setEnabled(true);
  Marcar_Nao_Testado();
  return {};
}

void TkvDefinicao::Limpar_Template() {
  Template_Excel.clear();
  ui->edTEMPLATE->clear();
  ui->btpSalvar->setEnabled(false);
  Marcar_Nao_Testado();
}

TErro TkvDefinicao::Salvar_Template(const QString &wArquivo) const {
  if (Template_Excel.isEmpty()) return QStringLiteral("A consulta não tem uma planilha de template.");
  return Gravar_Arquivo(wArquivo, Template_Excel);
}

TErro TkvDefinicao::Salvar_Script_Consulta(const QString &wArquivo) const {
  const QPlainTextEdit *m = Aba(ui->pg_SQLs->currentIndex()).edSQL;
  if (!m) return cSem_Consulta;
  return Gravar_Script(wArquivo, m->toPlainText());
}

TErro TkvDefinicao::Carregar_Script_Consulta(const QString &wArquivo) {
  QPlainTextEdit *m = Aba(ui->pg_SQLs->currentIndex()).edSQL;
  if (!m) return cSem_Consulta;
  const TResultado<QString> t = Ler_Script(wArquivo);
  if (!t) return t.wErro;
  m->setPlainText(*t);
  Marcar_Nao_Testado();
  return {};
}
