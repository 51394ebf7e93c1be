/*
 * Edits the password rules, the export masks and the button-bar position, and exports a copy of
 * the connection-settings file. Inicializa_Modulo checks the 500.CF right, binds bd_Work to the
 * data destination and fills the edits from the shared login state returned by wServicos.Estado().
 * btSalvarClick writes the masks file first and then the password rules (through Gravar_Regras),
 * updates that same login state and returns to the menu. btExportarClick copies the settings file
 * to a name the user picks. Failures inside these steps are raised as exceptions and reported
 * once, with the F01, F02 or F03 prefix.
 */
#include "login/kv_Configuracao.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
#include <algorithm>

#include "data/kv_Dados.h"
#include "data/kv_Direitos.h"
#include "data/kv_Tabelas.h"
#include "formatos/kv_Gravacao.h"
#include "formatos/kv_Mascaras.h"
#include "login/kv_Senhas.h"
#include "servicos/kv_Servicos.h"
#include "ui_kv_Configuracao.h"

namespace {

// Prefixes put before the error text: F01 when saving, F02 when preparing the screen, F03 when
// exporting.
const QString cF01 = QStringLiteral("Ocorreu o erro abaixo durante a gravação da configuração (F01):\r\n\r\n");
const QString cF02 =
    QStringLiteral("Ocorreu o erro abaixo durante inicialização do módulo de configuração (F02):\r\n\r\n");
const QString cF03 = QStringLiteral("Ocorreu o erro abaixo durante exportação da configuração (F03):\r\n\r\n");

// A TErro_Dados carries its own message text; any other exception gives its what(), read as UTF-8.
QString Mensagem(const std::exception &wErro) {
  if (const auto *wDados = dynamic_cast<const TErro_Dados *>(&wErro)) return wDados->Mensagem();
  return QString::fromStdString(wErro.what());
}

}  // namespace

// Asking for one byte more than the limit shows an oversized file without reading all of it. A
// file of 16 MiB + 5 bytes returns 16 MiB + 1 bytes, which is above the limit, so it fails; a file
// of exactly 16 MiB passes.
TStatus Copiar_Configuracao(const QString &wOrigem, const QString &wDestino) {
  QFile wEntrada(wOrigem);
  if (!wEntrada.open(QIODevice::ReadOnly)) return TStatus::Falha(wEntrada.errorString(), TTipo_Erro::Arquivo);
  constexpr qint64 cLimite = 16 * 1024 * 1024;
  const QByteArray wBytes = wEntrada.read(cLimite + 1);
  // A read error is checked before the size, so a partial read is never written out.
  if (wEntrada.error() != QFileDevice::NoError) return TStatus::Falha(wEntrada.errorString(), TTipo_Erro::Arquivo);
  if (wBytes.size() > cLimite)
    return TStatus::Falha(QStringLiteral("O arquivo %1 é grande demais.").arg(wOrigem), TTipo_Erro::Arquivo);
  // The copy holds the connection's secrets: only its owner may read it.
  return Gravar_Arquivo(wDestino, wBytes, true);
}

// Builds the widgets and wires the buttons. Both bt_Voltar and btCancelar return to the menu
// without saving anything.
TkvConfiguracao::TkvConfiguracao(TServicos &wServicos, TContexto_Configuracao wContexto, QWidget *parent)
    : QWidget(parent),
      wServicos(wServicos),
      wContexto(std::move(wContexto)),
      ui(std::make_unique<Ui::TkvConfiguracao>()) {
  ui->setupUi(this);
  // The edit accepts zero to two digits, so typed lengths run from 0 to 99 or stay empty.
  // btSalvarClick still checks the range. The validator's parent is the edit, so it goes away with
  // the edit.
  ui->ed_Senha_Tamanho->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), ui->ed_Senha_Tamanho));
  ui->bt_Voltar->setIcon(QIcon::fromTheme(QStringLiteral("go-previous")));
  ui->btExportar->setIcon(QIcon::fromTheme(QStringLiteral("document-export")));
  ui->btSalvar->setIcon(QIcon::fromTheme(QStringLiteral("document-save")));
  ui->btCancelar->setIcon(QIcon::fromTheme(QStringLiteral("dialog-cancel")));
  connect(ui->bt_Voltar, &QToolButton::clicked, this, &TkvConfiguracao::bt_VoltarClick);
  connect(ui->btCancelar, &QToolButton::clicked, this, &TkvConfiguracao::bt_VoltarClick);
  connect(ui->btSalvar, &QToolButton::clicked, this, &TkvConfiguracao::btSalvarClick);
  connect(ui->btExportar, &QToolButton::clicked, this, &TkvConfiguracao::btExportarClick);
}

TkvConfiguracao::~TkvConfiguracao() = default;

QWidget *TkvConfiguracao::Layout_Tela() const { return ui->Layout_Tela; }

void TkvConfiguracao::Fechar_Consultas() { Fechar_Consulta(bd_Work); }

// Returns false without a message when the 500.CF right is missing. Errors raised inside the try
// are shown with F02.
bool TkvConfiguracao::Inicializa_Modulo() {
  const TEstado_Login &e = wServicos.Estado();
  if (!Possui_Direito(e.wDireitos, QStringLiteral("500.CF"))) return false;
  try {
    // The export button needs the 500.CE right, an existing settings file and a session outside
    // test mode. btExportarClick checks the same conditions again.
    ui->btExportar->setVisible(Possui_Direito(e.wDireitos, QStringLiteral("500.CE")) &&
                               QFileInfo::exists(wContexto.wPasta_Configuracao) && !e.wModo_Testes);
    if (!Definir_Destino(bd_Work, wContexto.wDados, wServicos)) return false;
    Inicializa_Campos();
    // The callback is optional. It runs before wRegras is read, so the edits show the rules it has
    // just loaded.
    if (wContexto.Carregar_Definicoes_Senha) wContexto.Carregar_Definicoes_Senha();
    const TRegras_Senha &r = wServicos.Estado().wRegras;
    ui->ed_Senha_Tamanho->setText(QString::number(r.wTamanho_Senha));
    ui->ed_Senha_Maiuscula->setChecked(r.wSenha_Maiuscula);
    ui->ed_Senha_Minuscula->setChecked(r.wSenha_Minuscula);
    ui->ed_Senha_Numeros->setChecked(r.wSenha_Numeros);
    ui->ed_Senha_Especiais->setChecked(r.wSenha_Especiais);
    // This assumes the root layout is a QBoxLayout. Once the bar is removed, count() is the last
    // position, so the bar goes to the end for the bottom and to index 0 for the top.
    auto *wLayout = static_cast<QBoxLayout *>(ui->Layout_Tela->layout());
    wLayout->removeWidget(ui->Layout2);
    wLayout->insertWidget(e.wMascaras.wBotoes_Rodape ? wLayout->count() : 0, ui->Layout2);
    // The rules group is hidden in Corvantine mode, where btSalvarClick never writes the rules to
    // the database.
    ui->ly_Senhas->setVisible(!e.wModo_Corvantine);
    return true;
  } catch (const std::exception &wErro) {
    wServicos.Erro(cF02 + Mensagem(wErro));
    return false;
  }
}

// Puts a value of the masks file in its edit. The edit takes no more than its limit when typing, but a
// longer value the file holds (a file written by hand) is shown whole, so saving the screen keeps it.
static void Mostrar_Mascara(QLineEdit *wEdit, const QString &wValor) {
  // The edit's own limit is saved once in the "qv_limite" property, so a later call does not
  // inherit a raised limit. With a limit of 10, a 14-character value sets 14; a later 3-character
  // value gives max(10, 3) = 10.
  if (!wEdit->property("qv_limite").isValid()) wEdit->setProperty("qv_limite", wEdit->maxLength());
  wEdit->setMaxLength(std::max(wEdit->property("qv_limite").toInt(), int(wValor.size())));
  wEdit->setText(wValor);
}

void TkvConfiguracao::Inicializa_Campos() {
  const TMascaras &m = wServicos.Estado().wMascaras;
  Mostrar_Mascara(ui->cfg_TXT_Data, m.wTXT_Data);
  Mostrar_Mascara(ui->cfg_TXT_Hora, m.wTXT_Hora);
  Mostrar_Mascara(ui->cfg_TXT_Inteiro, m.wTXT_Inteiro);
  Mostrar_Mascara(ui->cfg_TXT_Data_Hora, m.wTXT_Data_Hora);
  Mostrar_Mascara(ui->cfg_TXT_Float, m.wTXT_Float);
  Mostrar_Mascara(ui->cfg_TXT_Milhar, m.wTXT_Milhar);
  Mostrar_Mascara(ui->cfg_TXT_Decimal, m.wTXT_Decimal);
  Mostrar_Mascara(ui->cfg_TXT_Sep_Campos, m.wTXT_Sep_Campos);
  Mostrar_Mascara(ui->cfg_CSV_Data, m.wCSV_Data);
  Mostrar_Mascara(ui->cfg_CSV_Hora, m.wCSV_Hora);
  Mostrar_Mascara(ui->cfg_CSV_Data_Hora, m.wCSV_Data_Hora);
  Mostrar_Mascara(ui->cfg_CSV_Sep_Textos, m.wCSV_Sep_Textos);
  Mostrar_Mascara(ui->cfg_CSV_Sep_Campos, m.wCSV_Sep_Campos);
  (m.wBotoes_Rodape ? ui->rbBotoes_Rodape : ui->rbBotoes_Topo)->setChecked(true);
}

void TkvConfiguracao::btSalvarClick() {
  TEstado_Login &e = wServicos.Estado();
  if (!Possui_Direito(e.wDireitos, QStringLiteral("500.CF"))) return;
  bool wNumero = false;
  // Text that is not a number, such as an empty edit, is read as 6. Zero is rejected. Values of
  // 100 or more are also rejected, although the validator already keeps typed input to two digits.
  int wTamanho = ui->ed_Senha_Tamanho->text().toInt(&wNumero);
  if (!wNumero) wTamanho = 6;
  if (wTamanho <= 0) {
    wServicos.Alerta(QStringLiteral("Verifique o tamanho mínimo da senha (deve ter ao menos 1 caractere)"));
    return;
  }
  if (wTamanho >= 100) {
    wServicos.Alerta(QStringLiteral("Verifique o tamanho da senha (deve ser no máximo 99 caracteres)"));
    return;
  }
  // The masks file and e.wMascaras change before the rules are written. If the rules fail, the new
  // masks stay in force and e.wRegras keeps the old rules.
  try {
    TMascaras m;
    m.wTXT_Data = ui->cfg_TXT_Data->text();
    m.wTXT_Hora = ui->cfg_TXT_Hora->text();
    m.wTXT_Inteiro = ui->cfg_TXT_Inteiro->text();
    m.wTXT_Data_Hora = ui->cfg_TXT_Data_Hora->text();
    m.wTXT_Float = ui->cfg_TXT_Float->text();
    m.wTXT_Milhar = ui->cfg_TXT_Milhar->text();
    m.wTXT_Decimal = ui->cfg_TXT_Decimal->text();
    m.wTXT_Sep_Campos = ui->cfg_TXT_Sep_Campos->text();
    m.wCSV_Data = ui->cfg_CSV_Data->text();
    m.wCSV_Hora = ui->cfg_CSV_Hora->text();
    m.wCSV_Data_Hora = ui->cfg_CSV_Data_Hora->text();
    m.wCSV_Sep_Textos = ui->cfg_CSV_Sep_Textos->text();
    m.wCSV_Sep_Campos = ui->cfg_CSV_Sep_Campos->text();
    m.wBotoes_Rodape = ui->rbBotoes_Rodape->isChecked();
    // A failed write becomes an exception, so the single catch below reports it with F01.
    if (const TStatus wErro = Gravar_Arquivo_Mascaras(wContexto.wPasta_Definicoes_Mascara, m); !wErro)
      throw std::runtime_error(wErro.wErro.toStdString());
    // Each screen puts its bar where this says the next time it is prepared.
    e.wMascaras = m;

    TRegras_Senha r;
    r.wTamanho_Senha = wTamanho;
    r.wSenha_Maiuscula = ui->ed_Senha_Maiuscula->isChecked();
    r.wSenha_Minuscula = ui->ed_Senha_Minuscula->isChecked();
    r.wSenha_Numeros = ui->ed_Senha_Numeros->isChecked();
    r.wSenha_Especiais = ui->ed_Senha_Especiais->isChecked();
    // In Corvantine mode the rules are not stored in the table, but e.wRegras below still takes
    // them for the session.
    if (!e.wModo_Corvantine) {
      const TResultado<QByteArray> wBlob = Blob_De_Regras(wContexto.wCifra, r);
      if (!wBlob) throw std::runtime_error(wBlob.wErro.toStdString());
      Gravar_Regras(*wBlob);
    }
    e.wRegras = r;
    // The log entry, the success message and the return to the menu happen only after every write
    // above has succeeded.
    Grava_Log(wContexto.wDados, wServicos, QStringLiteral("C"), QStringLiteral("Alteração configurações"), QString(),
              true);
    wServicos.Informacao(QStringLiteral("Configurações salvas com sucesso."));
    bt_VoltarClick();
  } catch (const std::exception &wErro) {
    // Closes whatever query Gravar_Regras left open when it raised.
    Fechar_Consulta(bd_Work);
    wServicos.Erro(cF01 + Mensagem(wErro));
  }
}

// Row 1 of the configuration table: updated when it exists, inserted otherwise. Raises on failure,
// also when the statement touched no row.
void TkvConfiguracao::Gravar_Regras(const QByteArray &wBlob) {
  const TEstado_Login &e = wServicos.Estado();
  // When bd_Work has no query, it is bound to the data destination again before use.
  if (!bd_Work.Consulta() && !Definir_Destino(bd_Work, wContexto.wDados, wServicos))
    throw std::runtime_error("Não foi possível definir o destino dos dados");
  const QString wTabela = e.wSchema + Tabela_Configuracao(e, true);
  // Counts row 1 first, to choose between an UPDATE and an INSERT of that row.
  Preparar_Consulta(bd_Work, {QStringLiteral("SELECT COUNT(*) FROM ") + wTabela + QStringLiteral(" WHERE cfID = 1")},
                    {}, {}, false);
  bd_Work.Consulta()->Abrir();
  const int wQuantidade = bd_Work.Consulta()->Valor(0).toInt();
  // The count query is closed before bd_Work is prepared again for the write.
  Fechar_Consulta(bd_Work);
  const QString wComando = wQuantidade != 0
                               ? QStringLiteral("UPDATE ") + wTabela +
                                     QStringLiteral(" SET cfCONFIG = :CONFIG, cfDATA_CRIACAO = :DATA WHERE cfID = 1")
                               : QStringLiteral("INSERT INTO ") + wTabela +
                                     QStringLiteral(" (cfID, cfCONFIG, cfDATA_CRIACAO) VALUES (1, :CONFIG, :DATA)");
  // Only DATA is bound here. CONFIG is loaded from the blob stream in the next steps.
  Preparar_Consulta(bd_Work, {wComando}, {QStringLiteral("DATA")}, {TValor(QDateTime::currentDateTime())}, false);
  QBuffer wFluxo;
  wFluxo.setData(wBlob);
  wFluxo.open(QIODevice::ReadOnly);
  if (!Carregar_Parametro_Texto(bd_Work, QStringLiteral("CONFIG"), wFluxo, true))
    throw std::runtime_error("As definições de senha não foram gravadas na tabela de configuração");
  // A statement that touched no row counts as a failure, even when it ran without error.
  if (bd_Work.Consulta()->Linhas_Afetadas() == 0)
    throw std::runtime_error("A linha 1 da tabela de configuração não foi gravada");
  Fechar_Consulta(bd_Work);
}

// When wDialogo_Salvar is set, it replaces the dialog. Otherwise the save dialog opens in the
// Documents folder and adds the default extension. Cancelling returns an empty name.
QString TkvConfiguracao::Escolher_Arquivo(const QString &wTitulo, const QString &wFiltro, const QString &wExtensao) {
  if (wDialogo_Salvar) return wDialogo_Salvar(wTitulo, wFiltro, wExtensao);
  QFileDialog d(this, wTitulo, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), wFiltro);
  d.setAcceptMode(QFileDialog::AcceptSave);
  d.setDefaultSuffix(wExtensao);
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return QString();
  return d.selectedFiles().first();
}

// Repeats the visibility conditions from Inicializa_Modulo, so calling this directly cannot export
// when the button would be hidden.
void TkvConfiguracao::btExportarClick() {
  const TEstado_Login &e = wServicos.Estado();
  if (!Possui_Direito(e.wDireitos, QStringLiteral("500.CE")) || e.wModo_Testes ||
      !QFileInfo::exists(wContexto.wPasta_Configuracao))
    return;
  const QString wDestino =
      Escolher_Arquivo(QStringLiteral("Exportar as configurações de conexão"),
                       QStringLiteral("Arquivos texto (*.TXT);;Todos os arquivos (*.*)"), QStringLiteral("TXT"));
  if (wDestino.isEmpty()) return;
  // A failed copy is reported with F03 and is not logged. Only a successful export records its
  // destination in the log.
  if (const TStatus wErro = Copiar_Configuracao(wContexto.wPasta_Configuracao, wDestino); !wErro) {
    wServicos.Erro(cF03 + wErro.wErro);
    return;
  }
  Grava_Log(wContexto.wDados, wServicos, QStringLiteral("C"), QStringLiteral("Exportar configuração conexão"),
            QStringLiteral("Destino: ") + wDestino, true);
  wServicos.Informacao(
      QStringLiteral("Configuração de conexão salva com sucesso.\r\n\r\nNome do arquivo gerado:\r\n\r\n") + wDestino);
}

// Returns to the menu. Edits that were not saved are dropped.
void TkvConfiguracao::bt_VoltarClick() { wServicos.Voltar_Menu(); }
