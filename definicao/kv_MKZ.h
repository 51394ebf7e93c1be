#pragma once
// The exchange file of one report definition (.MKZ): a ZIP archive of deflated entries with plain
// upper-case ASCII names, written in this order and under these conditions:
//   "DESCRICAO", "RESUMO"  texts, always
//   "DATAINICIAL"          "YYYYMMDD", when the start is after 2000-01-01 00:00
//   "DATAFINAL"            "YYYYMMDD", when the end is before 2100-12-31 00:00 (a NULL end: left out)
//   "DIREITOUSO"           the usage group in decimal, when above 0
//   "STATUS"               "F", when the definition is inactive
//   "SENHA"                the stored (encrypted) password text, when longer than 2 characters
//   "PNG"                  the icon's bytes, when they are more than 10
//   "NOME"                 text, always
//   "EXCEL", "COMENTARIO", "PARAMETROS", "QUERYS"  the column's bytes as stored, always
// Texts are Windows-1252, without byte-order mark or terminator. Readers find entries by name in any
// letter case; the order does not matter to them. Nothing checks the archives inside the entries.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include "definicao/kv_Definicao_Tabela.h"
#include "formatos/kv_Zip.h"

// The entries of a stored row, in file order.
QList<TEntrada_Zip> Entradas_MKZ(const TDefinicao &wDefinicao);
TResultado<QByteArray> Gravar_MKZ(const TDefinicao &wDefinicao);

// Why a file was refused. Arquivo: not a readable archive, or an entry present but unreadable (the
// reader's text); the three others a required entry absent or unreadable (their own message).
enum class TFalha_MKZ { Nenhuma, Arquivo, Imagem, Planilha, Parametros };

inline const QString cMKZ_Imagem =
    QStringLiteral("O arquivo não é compatível com essa aplicação ou a imagem registrada está danificada");
inline const QString cMKZ_Planilha =
    QStringLiteral("O arquivo não é compatível com essa aplicação ou a planilha de modelo está danificada");
inline const QString cMKZ_Parametros =
    QStringLiteral("O arquivo não é compatível com essa aplicação ou a relação de parâmetros está danificada");

struct TLeitura_MKZ {
  // What the import stores: the entries, or their defaults (start 2000-01-01, end 2100-12-31, group 0,
  // active, empty texts and blobs). csID 0, untested.
  TDefinicao wDefinicao;
  TFalha_MKZ wFalha = TFalha_MKZ::Nenhuma;
  QString wErro;
  bool Ok() const { return wFalha == TFalha_MKZ::Nenhuma; }
};

// Reads an exchange file. Entries are read with the archive reader's limits, and their sum is held to
// cLimite_Zip. An icon of 10 bytes or less counts as absent.
TLeitura_MKZ Ler_MKZ(const QByteArray &wBytes);

// A date entry: characters 1-4 the year, 5-6 the month, 7-8 the day; no valid date gives wPadrao.
QDate Data_MKZ(const QString &wTexto, QDate wPadrao);

// ---- Files

// The file the import reads for a chosen name: the name with its extension replaced by ".MKZ", found
// whatever the letter case of that extension; empty when there is none.
QString Localizar_MKZ(const QString &wEscolhido);
// The file the export writes for a chosen name: the existing file that Localizar_MKZ finds, else the
// name with its extension replaced by ".MKZ".
QString Destino_MKZ(const QString &wEscolhido);
// Reads a whole file of at most cLimite_Zip bytes.
TResultado<QByteArray> Ler_Arquivo_MKZ(const QString &wArquivo);
// Writes the file through a temporary file renamed over the old one; an error text, empty on success.
TStatus Gravar_Arquivo_MKZ(const QString &wArquivo, const QByteArray &wBytes);

// ---- The reports table

// Inserts an imported definition as a new row: csID := MAX(csID) + 1 (1 in an empty table),
// csDATA_CRIACAO wAgora, csVERSAO 1, csQTDE_EXEC 0, csMENU 0, csTESTE_OK false (bound, as every value);
// csCOMENTARIOS goes as Windows-1252 bytes exactly as read; other columns keep their defaults.
// Returns the new csID. REQUIRES: wFonte bound by Definir_Destino. Raises TErro_Dados on failure.
int Inserir_Definicao_Importada(TFonte_Dados &wFonte, const TEstado_Login &wEstado, const TDefinicao &wDefinicao,
                                const QDateTime &wAgora);
