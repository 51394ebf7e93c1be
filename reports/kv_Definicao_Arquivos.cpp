// The definition editor's side of the file browser: the template and the active query's SQL taken
// from, or written to, a file of the documents folder.
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

#include "formatos/kv_Gravacao.h"
#include "formatos/kv_Script.h"
#include "reports/kv_Definicao.h"
#include "ui_kv_Definicao.h"
#include "workbook/model/wb_Pasta.h"

namespace {
// The cap is checked against QFile::size before readAll, so an oversized file is refused without
// its contents ever being read.
constexpr qint64 cLimite_Template = qint64(256) * 1024 * 1024;
const QString cSem_Consulta = QStringLiteral("O editor não tem uma consulta aberta.");
}  // namespace

// Template_Excel, the name field and the save button change only after the bytes parse as a
// workbook. On any failure the editor keeps its previous template. wNome is shown exactly as given
// and is not derived from wArquivo.
TStatus TkvDefinicao::Usar_Template(const QString &wArquivo, const QString &wNome) {
  QFile a(wArquivo);
  if (!a.open(QIODevice::ReadOnly)) return TStatus::Falha(a.errorString(), TTipo_Erro::Arquivo);
  if (a.size() > cLimite_Template)
    return TStatus::Falha(QStringLiteral("A planilha excede o tamanho de um template (256 MiB)"), TTipo_Erro::Arquivo);
  const QByteArray b = a.readAll();
  const auto p = wb::TPasta_Trabalho::Abrir(b);
  if (!p.Ok()) return TStatus::Falha_De(p);
  Template_Excel = b;
  ui->edTEMPLATE->setText(wNome);
  ui->btpSalvar->setEnabled(true);
  // The new template counts as an untested change, and Marcar_Nao_Testado also flags the
  // definition as unsaved.
  Marcar_Nao_Testado();
  return {};
}

void TkvDefinicao::Limpar_Template() {
  Template_Excel.clear();
  ui->edTEMPLATE->clear();
  ui->btpSalvar->setEnabled(false);
  Marcar_Nao_Testado();
}

TStatus TkvDefinicao::Salvar_Template(const QString &wArquivo) const {
  if (Template_Excel.isEmpty())
    return TStatus::Falha(QStringLiteral("A consulta não tem uma planilha de template."), TTipo_Erro::Entrada);
  return Gravar_Arquivo(wArquivo, Template_Excel);
}

TStatus TkvDefinicao::Salvar_Script_Consulta(const QString &wArquivo) const {
  // Aba returns default controls when the current index maps to no query tab. In that case edSQL
  // is null and nothing is written.
  const QPlainTextEdit *m = Aba(ui->pg_SQLs->currentIndex()).edSQL;
  if (!m) return TStatus::Falha(cSem_Consulta, TTipo_Erro::Entrada);
  return Gravar_Script(wArquivo, m->toPlainText());
}

TStatus TkvDefinicao::Carregar_Script_Consulta(const QString &wArquivo) {
  QPlainTextEdit *m = Aba(ui->pg_SQLs->currentIndex()).edSQL;
  if (!m) return TStatus::Falha(cSem_Consulta, TTipo_Erro::Entrada);
  // The whole script is read before the memo is touched, so a failed read leaves the current SQL
  // unchanged.
  const TResultado<QString> t = Ler_Script(wArquivo);
  if (!t) return TStatus::Falha_De(t);
  m->setPlainText(*t);
  Marcar_Nao_Testado();
  return {};
}
