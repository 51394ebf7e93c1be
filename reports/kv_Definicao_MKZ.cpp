// The list's exchange-file commands: one stored definition written to a .MKZ file, and a .MKZ file
// read into a new, untested definition. The format and the insert are definicao/kv_MKZ.h's.
#include <QFileInfo>
#include <QListWidget>

#include "data/kv_Dados.h"
#include "data/kv_Direitos.h"
#include "data/kv_Tabelas.h"
#include "definicao/kv_MKZ.h"
#include "reports/kv_Definicao.h"
#include "servicos/kv_Servicos.h"

namespace {

const QString cTitulo_MKZ = QStringLiteral("Modelo de relatório para o Quadrivo");
const QString cFiltro_MKZ =
    QStringLiteral("Modelo de relatório para o Quadrivo (*.MKZ *.mkz);;Todos os arquivos (*.*)");
// Used both as the prefix for file and encoding failures and for errors raised during export.
const QString cErro_Exportar = QStringLiteral("Ocorreu o erro abaixo ao salvar a consulta (d02):\r\n\r\n");
// Import errors share the message prefix used when a definition fails to load.
const QString &cErro_Importar = cErro_Carregar_Definicao;

}  // namespace

// Requires permission 350.C1 and a selected row. The row becomes an id through
// Ids_Listados().value, which gives 0 for an index outside the list. The definition is read on
// bd_Work, encoded as MKZ and written to the chosen file, then logged and announced.
void TkvDefinicao::btExportarClick() {
  const TEstado_Login &e = wServicos.Estado();
  if (!Possui_Direito(e.wDireitos, QStringLiteral("350.C1"))) return;
  const int wLinha = wwLayoutGrid1->currentRow();
  if (!Consulta_Ativa(bd_Consulta) || wLinha < 0) {
    wServicos.Alerta(QStringLiteral("Não existem consultas cadastradas"));
    return;
  }
  const int csID = Ids_Listados().value(wLinha);
  // The extension becomes .MKZ; an existing file of that name in any case of the extension is the one
  // replaced, after the question.
  const QString f = Escolher_Salvar(cTitulo_MKZ, cFiltro_MKZ, QStringLiteral("MKZ"), QString(), Destino_MKZ);
  if (f.isEmpty()) return;
  // Recorded before writing, so a write failure over an existing file gets the message about a
  // file that could not be replaced.
  const bool wExistia = QFileInfo::exists(f);
  try {
    // The destination is set only when bd_Work has no open query. If setting it fails, the export
    // ends without a message here.
    if (!bd_Work.Consulta() && !Definir_Destino(bd_Work, wDados, wServicos)) return;
    const std::optional<TDefinicao> d = Ler_Definicao(bd_Work, e, csID);
    // The query is closed before the result is checked, so a failed read does not leave it open.
    Fechar_Consulta(bd_Work);
    if (!d) {
      wServicos.Erro(QStringLiteral("Não foi possível exportar as definições da consulta selecionada (d15)"));
      return;
    }
    const TResultado<QByteArray> z = Gravar_MKZ(*d);
    if (!z) {
      wServicos.Erro(cErro_Exportar + z.wErro);
      return;
    }
    const TStatus wFalha = Gravar_Arquivo_MKZ(f, *z);
    if (!wFalha) {
      wServicos.Erro(wExistia ? QStringLiteral("Existe um arquivo com o nome \"") + f +
                                    QStringLiteral("\" e ele não pode ser eliminado para um novo seja criado.")
                              : cErro_Exportar + wFalha.wErro);
      return;
    }
    // Even after a reported success, the file must exist before the export is logged and
    // announced.
    if (!QFileInfo::exists(f)) {
      wServicos.Erro(QStringLiteral("Não foi possível exportar as definições da consulta selecionada (d15)"));
      return;
    }
    Grava_Log(wDados, wServicos, QStringLiteral("R"), QStringLiteral("Salvar relatório"),
              d->csDESCRICAO + QStringLiteral("\r\nSalvo em:") + f, true);
    wServicos.Informacao(QStringLiteral("Configuração da consulta salva em:\r\n\r\n") + f);
  } catch (const std::exception &x) {
    // Closing here matches the normal path, so an exception never leaves bd_Work's query open.
    Fechar_Consulta(bd_Work);
    wServicos.Erro(cErro_Exportar + QString::fromUtf8(x.what()));
  }
}

// Requires permission 350.C2. The chosen name is resolved to an existing .MKZ file, read, and
// parsed. Only a successful parse reaches the database insert, and the new row is then selected in
// a refreshed list.
void TkvDefinicao::btImportarClick() {
  const TEstado_Login &e = wServicos.Estado();
  if (!Possui_Direito(e.wDireitos, QStringLiteral("350.C2"))) return;
  const QString wEscolhido = Escolher_Abrir(cTitulo_MKZ, cFiltro_MKZ, QStringLiteral("MKZ"));
  if (wEscolhido.isEmpty()) return;
  // An empty result covers a file that is missing, cannot be opened, or lacks the .MKZ extension;
  // a single message serves all three.
  const QString f = Localizar_MKZ(wEscolhido);
  if (f.isEmpty()) {
    wServicos.Erro(
        QStringLiteral("O arquivo selecionado não pode ser aberto, não possui a extenção .MKZ ou não foi localizado."));
    return;
  }
  const TResultado<QByteArray> b = Ler_Arquivo_MKZ(f);
  if (!b) {
    wServicos.Erro(cErro_Importar + b.wErro);
    return;
  }
  const TLeitura_MKZ r = Ler_MKZ(*b);
  if (!r.Ok()) {
    // A required entry missing or damaged has a message of its own; nothing is written.
    wServicos.Erro(r.wFalha == TFalha_MKZ::Arquivo ? cErro_Importar + r.wErro : r.wErro);
    return;
  }
  int wNovo = 0;
  try {
    if (!bd_Work.Consulta() && !Definir_Destino(bd_Work, wDados, wServicos)) return;
    // Returns the new definition's id, which Atualizar_Lista uses to refresh the list.
    wNovo = Inserir_Definicao_Importada(bd_Work, e, r.wDefinicao, QDateTime::currentDateTime());
    Fechar_Consulta(bd_Work);
  } catch (const std::exception &x) {
    Fechar_Consulta(bd_Work);
    wServicos.Erro(cErro_Importar + QString::fromUtf8(x.what()));
    return;
  }
  try {
    // Kept in its own try so a refresh failure still leads to the log entry and the success
    // message.
    Atualizar_Lista(wNovo);
  } catch (const std::exception &x) {
    // The row is written; only the list could not be read again.
    wServicos.Erro(QStringLiteral("Ocorreu o erro abaixo ao atualizar a lista de relatórios:\r\n\r\n") +
                   QString::fromUtf8(x.what()));
  }
  Grava_Log(wDados, wServicos, QStringLiteral("R"), QStringLiteral("Importar relatório"),
            QStringLiteral("Importado de:") + f, true);
  wServicos.Informacao(QStringLiteral("Arquivo importado com sucesso"));
}
