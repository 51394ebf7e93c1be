// Reads the XML persistence form of ADO recordsets:
//   <xml ...><s:Schema id="RowsetSchema"><s:ElementType name="row">
//     <s:AttributeType name="c1" rs:name="Field"><s:datatype dt:type="string" dt:maxLength="20"/></s:AttributeType>
//   </s:ElementType></s:Schema><rs:data><z:row c1="value"/></rs:data></xml>
#include "formatos/kv_Tabela_Xml.h"

#include <QHash>
#include <QTime>
#include <pugixml.hpp>

#include "formatos/kv_Data_Civil.h"
#include "formatos/kv_Regional.h"

namespace {

// The single error text for every structural or value error. Only an unsupported data type gets
// cErro_Tipo.
const QString cErro_Xml = QStringLiteral("Invalid XML document");
const QString cErro_Tipo = QStringLiteral("Data type is not supported");

QString Texto(const pugi::char_t *s) { return QString::fromUtf8(s); }

// Links a row attribute name, such as "c1", to the field definition built from its schema entry.
struct TColuna {
  QString wAtributo;
  TDefinicao_Campo wDefinicao;
};

// The field type of an s:datatype element; ftUnknown when the type is not supported.
TDefinicao_Campo Tipo_Campo(const pugi::xml_node &wDatatype) {
  // Starts as ftUnknown, so any combination not matched below reaches the caller as unsupported.
  TDefinicao_Campo d;
  d.wTipo = ftUnknown;
  const QString wDt = Texto(wDatatype.attribute("dt:type").value()).toLower();
  QString wDb = Texto(wDatatype.attribute("rs:dbtype").value()).toLower();
  const bool wLongo = Texto(wDatatype.attribute("rs:long").value()).toLower() == QLatin1String("true");
  const pugi::xml_attribute wMax = wDatatype.attribute("dt:maxLength");
  // With neither dt:maxLength nor rs:dbtype, the datatype is handled as variant.
  if (!wMax && !wDatatype.attribute("rs:dbtype")) wDb = QStringLiteral("variant");
  // Clamped to 0..65535. A missing attribute gives 0.
  d.wTamanho = quint16(qBound<qulonglong>(0, wMax.as_ullong(), 65535));
  d.wObrigatorio = Texto(wDatatype.attribute("rs:maybenull").value()).toLower() == QLatin1String("false");
  // Sets the type and clears the size unless the type keeps it.
  auto wTipo = [&](quint16 t, bool wTem_Tamanho = false) {
    d.wTipo = t;
    if (!wTem_Tamanho) d.wTamanho = 0;
    return d;
  };
  if (wDb == QLatin1String("variant") && (wDt.isEmpty() || wDt == QLatin1String("string")))
    return wTipo(ftWideString, true);
  // Types that have no rs:dbtype, or a variant one, are chosen by dt:type alone.
  if (wDb.isEmpty() || wDb == QLatin1String("variant")) {
    if (wDt == "i1" || wDt == "ui1" || wDt == "i2" || wDt == "ui2" || wDt == "int") return wTipo(ftInteger);
    if (wDt == "ui4" || wDt == "i8" || wDt == "ui8") return wTipo(ftLargeint);
    if (wDt == "r4" || wDt == "float" || wDt == "extended") return wTipo(ftFloat);
    if (wDt == "date" || wDt == "time" || wDt == "datetime") return wTipo(ftDateTime);
    if (wDt == "boolean") return wTipo(ftBoolean);
    if (wDt == "uuid") {
      d.wTamanho = 38;
      return wTipo(ftString, true);
    }
    if (wDt == "bin.hex") return wTipo(ftBlob);
    // rs:long="true" gives a memo. Otherwise the result is a wide string that keeps dt:maxLength.
    if (wDt == "string") return wLongo ? wTipo(ftMemo) : wTipo(ftWideString, true);
    return d;
  }
  // With any other rs:dbtype, only these combinations are supported.
  if ((wDt == "number" && (wDb == "currency" || wDb == "decimal" || wDb == "numeric")) ||
      (wDt == "i8" && wDb == "currency"))
    return wTipo(ftFloat);
  if (wDt == "datetime" && (wDb == "timestamp" || wDb == "variantdate")) return wTipo(ftDateTime);
  if (wDt == "string" && (wDb == "str" || wDb == "string")) return wLongo ? wTipo(ftMemo) : wTipo(ftString, true);
  return d;
}

// Parses the text as written first. If that fails, it removes the regional thousands separator and
// turns the regional decimal separator into '.'. With '.' and ',' as those separators, "1.234,5"
// becomes "1234.5".
std::optional<double> Numero(const QString &s) {
  bool wOk = false;
  const double v = s.trimmed().toDouble(&wOk);
  if (wOk) return v;
  QString t = s.trimmed();
  t.remove(Regional().wSeparador_Milhar);
  t.replace(Regional().wSeparador_Decimal, u'.');
  const double v2 = t.toDouble(&wOk);
  if (wOk) return v2;
  return std::nullopt;
}

// Accepts a date, a date and time joined by 'T', or a time alone (third character ':'), which is
// put on 1899-12-30. Only the first 8 characters of the time are read, so fractions or a zone
// after them are ignored.
std::optional<QDateTime> Data(const QString &wTexto) {
  const QString s = wTexto.trimmed();
  QTime wHora(0, 0);
  QString wParte_Data = s, wParte_Hora;
  const qsizetype t = s.indexOf(u'T');
  if (t >= 0) {
    wParte_Data = s.left(t);
    wParte_Hora = s.mid(t + 1);
  } else if (s.size() >= 5 && s[2] == u':') {
    wParte_Data = QStringLiteral("1899-12-30");
    wParte_Hora = s;
  }
  const QDate wDia = QDate::fromString(wParte_Data, QStringLiteral("yyyy-MM-dd"));
  if (!wDia.isValid()) return std::nullopt;
  if (!wParte_Hora.isEmpty()) {
    wHora = QTime::fromString(wParte_Hora.left(8), QStringLiteral("HH:mm:ss"));
    if (!wHora.isValid()) return std::nullopt;
  }
  return Data_Hora_Civil(wDia, wHora);
}

// Whitespace is skipped. Any other non-hex character, or an odd number of digits, makes the value
// invalid rather than being dropped.
std::optional<QByteArray> Hexadecimal(const QString &wTexto) {
  QByteArray wDigitos;
  for (QChar c : wTexto) {
    if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') continue;
    if (!isxdigit(c.toLatin1())) return std::nullopt;
    wDigitos.append(c.toLatin1());
  }
  if (wDigitos.size() % 2) return std::nullopt;
  return QByteArray::fromHex(wDigitos);
}

// The table field's value from an attribute text, by the field's type.
std::optional<QVariant> Valor(quint16 wTipo, const QString &s) {
  switch (wTipo) {
    case ftString:
    case ftMemo:
    case ftWideString:
      return QVariant(s);
    case ftInteger:
    case ftLargeint:
    case ftByte: {
      bool wOk = false;
      // Parsed as 64-bit, then range-checked by type: ftByte 0..255, ftInteger the int range.
      const qlonglong v = s.trimmed().toLongLong(&wOk);
      if (!wOk) return std::nullopt;
      if (wTipo == ftLargeint) return QVariant(qint64(v));
      if (wTipo == ftByte && (v < 0 || v > 255)) return std::nullopt;
      if (v < INT_MIN || v > INT_MAX) return std::nullopt;
      return QVariant(int(v));
    }
    case ftBoolean: {
      const QString t = s.trimmed().toLower();
      // Both "1" and "-1" count as true.
      if (t == "true" || t == "1" || t == "-1") return QVariant(true);
      if (t == "false" || t == "0") return QVariant(false);
      return std::nullopt;
    }
    case ftFloat:
      if (auto v = Numero(s)) return QVariant(*v);
      return std::nullopt;
    case ftDateTime:
      if (auto v = Data(s)) return QVariant(*v);
      return std::nullopt;
    case ftBlob:
      if (auto v = Hexadecimal(s)) return QVariant(*v);
      return std::nullopt;
    default:
      // Types this reader does not interpret keep the UTF-8 bytes of the text.
      return QVariant(s.toUtf8());
  }
}

}  // namespace

// The schema's attribute types become columns first. Rows then fill a copy of the table, which
// replaces wTabela only after every row was read.
TStatus Carregar_Xml(TTabela_Memoria &wTabela, const QByteArray &wXml, bool wLoadFields, bool wDecodeHTMLEntities) {
  pugi::xml_document wDocumento;
  // Entity and character references stay undecoded unless wDecodeHTMLEntities is set.
  unsigned wOpcoes = pugi::parse_default & ~pugi::parse_escapes;
  if (wDecodeHTMLEntities) wOpcoes |= pugi::parse_escapes;
  if (!wDocumento.load_buffer(wXml.constData(), size_t(wXml.size()), wOpcoes, pugi::encoding_auto))
    return TStatus::Falha(cErro_Xml, TTipo_Erro::Entrada);
  const pugi::xml_node wRaiz = wDocumento.document_element();
  const pugi::xml_node wEsquema = wRaiz.child("s:Schema");
  const pugi::xml_node wTipo_Linha = wEsquema.child("s:ElementType");
  // When rs:data is absent, the loop below finds no children and the table gets no records.
  const pugi::xml_node wDados = wRaiz.child("rs:data");
  if (!wEsquema || !wTipo_Linha) return TStatus::Falha(cErro_Xml, TTipo_Erro::Entrada);

  QList<TColuna> wColunas;
  QHash<QString, int> wPor_Atributo;
  for (const pugi::xml_node &a : wTipo_Linha.children("s:AttributeType")) {
    TColuna c;
    c.wAtributo = Texto(a.attribute("name").value());
    if (c.wAtributo.isEmpty() || wPor_Atributo.contains(c.wAtributo))
      return TStatus::Falha(cErro_Xml, TTipo_Erro::Entrada);
    const pugi::xml_attribute wNome = a.attribute("rs:name");
    // rs:name names the field. Without it, the attribute name is used.
    const QString wNome_Campo = wNome ? Texto(wNome.value()) : c.wAtributo;
    c.wDefinicao = Tipo_Campo(a.child("s:datatype"));
    if (c.wDefinicao.wTipo == ftUnknown) return TStatus::Falha(cErro_Tipo, TTipo_Erro::Entrada);
    c.wDefinicao.wNome = wNome_Campo;
    wPor_Atributo.insert(c.wAtributo, int(wColunas.size()));
    wColunas.append(c);
  }

  TTabela_Memoria wNova = wTabela;
  if (wLoadFields) {
    QList<TDefinicao_Campo> wDefinicoes;
    for (const TColuna &c : wColunas) wDefinicoes.append(c.wDefinicao);
    // The XML form has no declared fields. The table's declared fields are therefore removed, and
    // no declared-field checks are made.
    wNova.Substituir_Campos(wDefinicoes, {});
  } else {
    wNova.Esvaziar();
  }
  QVector<int> wDestino(wColunas.size());
  // The value is -1 for columns the table lacks, and their values are skipped.
  for (qsizetype k = 0; k < wColunas.size(); ++k) wDestino[k] = wNova.Indice_Campo(wColunas[k].wDefinicao.wNome);

  auto wLer_Linha = [&](const pugi::xml_node &wLinha) -> TStatus {
    // Attributes missing from a row leave their fields null.
    const int r = wNova.Adicionar_Registro();
    for (const pugi::xml_attribute &a : wLinha.attributes()) {
      const auto k = wPor_Atributo.constFind(Texto(a.name()));
      // An attribute absent from the schema is an error, even for a column that would be skipped.
      if (k == wPor_Atributo.constEnd()) return TStatus::Falha(cErro_Xml, TTipo_Erro::Entrada);
      const int wCampo = wDestino[*k];
      if (wCampo < 0) continue;
      const auto v = Valor(wNova.Definicoes()[wCampo].wTipo, Texto(a.value()));
      if (!v) return TStatus::Falha(cErro_Xml, TTipo_Erro::Entrada);
      wNova.Definir_Valor_Bruto(r, wCampo, *v);
    }
    return {};
  };
  // z:row elements are read both directly and inside rs:insert, in document order. Other children
  // are ignored.
  for (const pugi::xml_node &n : wDados.children()) {
    const QString wNome = Texto(n.name());
    if (wNome == QLatin1String("z:row")) {
      if (TStatus e = wLer_Linha(n); !e) return e;
    } else if (wNome == QLatin1String("rs:insert")) {
      for (const pugi::xml_node &m : n.children("z:row"))
        if (TStatus e = wLer_Linha(m); !e) return e;
    }
  }
  wTabela = std::move(wNova);
  return {};
}
