/*
 * Converts between a .DAT field's stream type and a column's declared type, and reads or writes a
 * whole .DAT file as plain lists of values. Declared types are parsed loosely, so definitions from
 * SQL map onto the ten stream types. Reading goes through TTabela_Memoria and copies definitions
 * and values out. Writing builds a TTabela_Memoria, converting each value to its field's type,
 * then serialises it.
 */
#include "banco_teste/kv_Teste_Arquivos.h"

#include <QHash>
#include <QRegularExpression>

#include "formatos/kv_Gravacao.h"
#include "formatos/kv_Tabela.h"
#include "formatos/kv_Tabela_Stream.h"

// The exact inverse of the fixed names in Campo_Do_Tipo_Arquivo. Any other stream type gives empty
// text, which Gravar_Tabela rejects.
QString Tipo_Declarado_Arquivo(const TCampo_Arquivo &c) {
  switch (c.wTipo) {
    case ftString:
      return QStringLiteral("VARCHAR(%1)").arg(c.wTamanho);
    case ftWideString:
      return QStringLiteral("NVARCHAR(%1)").arg(c.wTamanho);
    case ftMemo:
      return QStringLiteral("TEXT");
    case ftInteger:
      return QStringLiteral("INTEGER");
    case ftLargeint:
      return QStringLiteral("BIGINT");
    case ftByte:
      return QStringLiteral("TINYINT");
    case ftBoolean:
      return QStringLiteral("BOOLEAN");
    case ftFloat:
      return QStringLiteral("DOUBLE");
    case ftDateTime:
      return QStringLiteral("DATETIME");
    case ftBlob:
      return QStringLiteral("BLOB");
    default:
      return {};
  }
}

TCampo_Arquivo Campo_Do_Tipo_Arquivo(const QString &wNome, const QString &wTipo_Declarado) {
  static const QRegularExpression wMedida(QStringLiteral("\\(\\s*(\\d+)"));
  static const QHash<QString, quint16> wFixos{
      {QStringLiteral("TEXT"), ftMemo},         {QStringLiteral("INTEGER"), ftInteger},
      {QStringLiteral("BIGINT"), ftLargeint},   {QStringLiteral("TINYINT"), ftByte},
      {QStringLiteral("BOOLEAN"), ftBoolean},   {QStringLiteral("DOUBLE"), ftFloat},
      {QStringLiteral("DATETIME"), ftDateTime}, {QStringLiteral("BLOB"), ftBlob}};
  // Starts as a blob with size 0, which is the result when no rule below matches.
  TCampo_Arquivo c{wNome, ftBlob, 0};
  const QString t = wTipo_Declarado.trimmed().toUpper();
  if (wFixos.contains(t)) {
    c.wTipo = wFixos.value(t);
    return c;
  }
  const QRegularExpressionMatch m = wMedida.match(t);
  // The size is the first number after an opening parenthesis, capped at 65535 for quint16. For
  // example, "CHAR(70000)" gives 65535 and "DECIMAL(10,2)" gives 10.
  const int wTamanho = m.hasMatch() ? qMin(m.captured(1).toInt(), 65535) : 0;
  // Order matters: "TIMESTAMP" is caught by TIME before any INT test, and "INT8" becomes
  // ftLargeint before the plain INT test.
  if (t.contains(u"BOOL") || t == u"BIT")
    c.wTipo = ftBoolean;
  else if (t.contains(u"DATE") || t.contains(u"TIME"))
    c.wTipo = ftDateTime;
  else if (t.contains(u"BIGINT") || t.contains(u"INT8"))
    c.wTipo = ftLargeint;
  else if (t.contains(u"INT"))
    c.wTipo = ftInteger;
  else if (t.contains(u"CHAR") || t.contains(u"CLOB") || t.contains(u"TEXT") || t.contains(u"STR")) {
    // A text without a size becomes a memo. For example, "NVARCHAR(30)" becomes ftWideString of
    // 30, while a bare "VARCHAR" becomes ftMemo.
    c.wTipo = wTamanho > 0 ? (t.startsWith(u'N') ? ftWideString : ftString) : ftMemo;
    c.wTamanho = quint16(wTamanho);
  } else if (t.contains(u"REAL") || t.contains(u"FLOA") || t.contains(u"DOUB") || t.contains(u"DEC") ||
             t.contains(u"NUM"))
    c.wTipo = ftFloat;
  return c;
}

bool Campo_Blob(const TCampo_Arquivo &wCampo) { return wCampo.wTipo == ftBlob; }

QVariant Valor_Do_Campo(const TCampo_Arquivo &wCampo, const QVariant &wValor) {
  return Converter_Valor(wCampo.wTipo, wValor);
}

TStatus Ler_Arquivo_Tabela(const QString &wArquivo, TTabela_Arquivo &wTabela) {
  TTabela_Memoria t;
  const TStatus wErro = Carregar_Tabela_Arquivo(t, wArquivo, true);
  // On failure wTabela is returned untouched; it is only reset after a successful load.
  if (!wErro) return wErro;
  wTabela = {};
  for (const TDefinicao_Campo &d : t.Definicoes()) wTabela.wCampos.append({d.wNome, d.wTipo, d.wTamanho});
  for (int r = 0; r < t.Quantidade_Registros(); ++r) {
    QVariantList wRegistro;
    for (int i = 0; i < t.Quantidade_Campos(); ++i) wRegistro << t.Valor(r, i);
    wTabela.wRegistros << wRegistro;
  }
  return {};
}

QByteArray Bytes_Arquivo_Tabela(const TTabela_Arquivo &wTabela) {
  TTabela_Memoria t;
  for (const TCampo_Arquivo &c : wTabela.wCampos) t.Definir_Campo(c.wNome, c.wTipo, c.wTamanho);
  for (const QVariantList &wRegistro : wTabela.wRegistros) {
    const int r = t.Adicionar_Registro();
    // Values beyond the field count are dropped, and fields with no value are left as the new
    // record holds them.
    for (int i = 0; i < wTabela.wCampos.size() && i < wRegistro.size(); ++i)
      t.Definir_Valor_Bruto(r, i, Valor_Do_Campo(wTabela.wCampos[i], wRegistro[i]));
  }
  return Salvar_Tabela(t, true);
}

TStatus Gravar_Arquivo_Tabela(const QString &wArquivo, const TTabela_Arquivo &wTabela) {
  return Gravar_Arquivo(wArquivo, Bytes_Arquivo_Tabela(wTabela));
}
