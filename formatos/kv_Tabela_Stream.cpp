// Binary stream of the in-memory table (read and written) and its XML form (read).
#include "formatos/kv_Tabela_Stream.h"

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

#include "formatos/kv_Ansi.h"
#include "formatos/kv_Data_Civil.h"
#include "formatos/kv_Gravacao.h"
#include "formatos/kv_Tabela_Xml.h"

namespace {

// Version written into every saved stream. The reader accepts 1 to 4, so a saved stream always
// carries the precision (from version 3) and the auto-increment form of declared fields (from
// version 4).
constexpr quint16 cVersao = 4;

// Returned when a stream older than version 4 declares a field with the auto-increment code.
const QString cErro_Tipo_Declarado = QStringLiteral("Invalid declared field type in the stream");

// ---- writing

class TEscritor {
 public:
  // Salvar_Tabela returns this buffer, and it also passes it to Anexar_Valor_Stream, so record
  // values land after the header in the same bytes.
  QByteArray wBytes;
  void U16(quint16 v) { Bruto(&v, 2); }
  void U32(quint32 v) { Bruto(&v, 4); }
  // The cut to 65535 bytes keeps the length within the 2-byte prefix, so the prefix always matches
  // the bytes that follow it.
  void Nome(const QString &wNome) {
    const QByteArray wAnsi = Para_Ansi(wNome).left(65535);
    U16(quint16(wAnsi.size()));
    wBytes.append(wAnsi);
  }

 private:
  template <class T>
  void Bruto(T *v, int n) {
    // Converting to little-endian before appending makes the bytes the same on any host. n must
    // equal sizeof(T).
    const T wLe = qToLittleEndian(*v);
    wBytes.append(reinterpret_cast<const char *>(&wLe), n);
  }
};

}  // namespace

// Writes a zero length as a placeholder, appends the value, then patches the length with the bytes
// actually written. Example: ftInteger 7 gives 04 00 00 00 07 00 00 00.
void Anexar_Valor_Stream(QByteArray &wSaida, quint16 wTipo, const QVariant &wValor) {
  const qsizetype wInicio = wSaida.size();
  Anexar_Le<quint32>(wSaida, 0);
  // A null returns with length 0, and the reader decodes length 0 as null for every type.
  if (wValor.isNull() || !wValor.isValid()) return;
  switch (wTipo) {
    case ftString:
    case ftMemo: {
      const QString s = wValor.toString();
      // An empty ftString is written as one zero byte so it does not read back as null. An empty
      // memo keeps length 0 and so reads back as null.
      if (s.isEmpty()) {
        if (wTipo == ftString) wSaida.append('\0');
        break;
      }
      wSaida.append(Para_Ansi(s));
      break;
    }
    case ftWideString: {
      const QString s = wValor.toString();
      if (s.isEmpty()) {
        // An empty wide string is one UTF-16 zero unit, giving a length of 2, not 0. The reader
        // truncates at that zero and gets an empty string.
        wSaida.append(2, '\0');
        break;
      }
      const qsizetype wPos = wSaida.size();
      // Two bytes for each UTF-16 code unit, written little-endian in place. A character outside
      // the BMP takes two units.
      wSaida.resize(wPos + s.size() * 2);
      qToLittleEndian<quint16>(s.utf16(), s.size(), wSaida.data() + wPos);
      break;
    }
    case ftInteger:
      Anexar_Le<qint32>(wSaida, wValor.toInt());
      break;
    case ftLargeint:
      Anexar_Le<qint64>(wSaida, wValor.toLongLong());
      break;
    case ftBoolean:
      // The reader treats any nonzero value as true.
      Anexar_Le<quint16>(wSaida, wValor.toBool() ? 1 : 0);
      break;
    case ftByte:
      // Byte values take 2 bytes and keep only the low 8 bits, so 300 is written as 44.
      Anexar_Le<quint16>(wSaida, quint16(wValor.toInt() & 0xFF));
      break;
    case ftFloat:
      Anexar_Double(wSaida, wValor.toDouble());
      break;
    case ftDateTime: {
      const QDateTime d = Como_Civil(wValor);
      // A date-time that cannot be converted leaves length 0, so it reads back as null.
      if (d.isValid()) Anexar_Double(wSaida, Data_Para_Stream(d));
      break;
    }
    default:  // ftBlob, and raw bytes kept for types this table does not interpret
      wSaida.append(wValor.toByteArray());
  }
  // The length excludes its own 4 bytes.
  qToLittleEndian<quint32>(quint32(wSaida.size() - wInicio - 4), wSaida.data() + wInicio);
}

namespace {

// ---- reading

class TLeitor {
 public:
  // Holds a raw pointer into wBytes. The array must outlive the reader and every view handed out
  // by Bytes.
  TLeitor(const QByteArray &wBytes) : p(reinterpret_cast<const uchar *>(wBytes.constData())), n(wBytes.size()) {}
  // Every read checks against the bytes still unread, so a truncated stream makes the read return
  // false instead of going past the end.
  qint64 Restante() const { return n - i; }
  bool U16(quint16 &v) { return Ler(v); }
  bool U32(quint32 &v) { return Ler(v); }
  bool I32(qint32 &v) { return Ler(v); }
  // A view of the next wTamanho bytes; valid while the stream's bytes live.
  bool Bytes(qint64 wTamanho, QByteArrayView &wSaida) {
    // The comparison is done in qint64, so any 32-bit length from the stream is checked without
    // wrapping.
    if (wTamanho > Restante()) return false;
    wSaida = QByteArrayView(p + i, qsizetype(wTamanho));
    i += wTamanho;
    return true;
  }
  bool Nome(QString &wNome) {
    quint16 L;
    if (!U16(L) || L > Restante()) return false;
    wNome = De_Ansi(reinterpret_cast<const char *>(p + i), L);
    i += L;
    return true;
  }

 private:
  template <class T>
  bool Ler(T &v) {
    if (qint64(sizeof(T)) > Restante()) return false;
    v = qFromLittleEndian<T>(p + i);
    i += sizeof(T);
    return true;
  }
  const uchar *p;
  qint64 n, i = 0;
};

// Stops at the first zero byte, or takes all the bytes when there is none. The single zero written
// for an empty ftString therefore decodes to an empty string.
QString Ansi_Ate_Nulo(QByteArrayView b) {
  const qsizetype wNulo = b.indexOf('\0');
  return De_Ansi(b.data(), wNulo < 0 ? b.size() : wNulo);
}

// The value of a table field from the stream's bytes, by the field's own type.
TResultado<QVariant> Decodificar(quint16 wTipo, QByteArrayView b) {
  using R = TResultado<QVariant>;
  // Length 0 means null for every type. This is the counterpart of what Anexar_Valor_Stream writes
  // for nulls.
  if (b.isEmpty()) return R::Sucesso(QVariant());
  auto wCurto = [&](qsizetype wMinimo) { return b.size() < wMinimo; };
  const auto *d = reinterpret_cast<const uchar *>(b.data());
  switch (wTipo) {
    case ftString:
    case ftMemo:
      return R::Sucesso(Ansi_Ate_Nulo(b));
    case ftBlob:
      return R::Sucesso(b.toByteArray());
    case ftWideString: {
      // An odd trailing byte is dropped by the division.
      QString s(b.size() / 2, Qt::Uninitialized);
      qFromLittleEndian<quint16>(d, s.size(), s.data());
      const qsizetype wNulo = s.indexOf(QChar(0));
      if (wNulo >= 0) s.truncate(wNulo);
      return R::Sucesso(s);
    }
    case ftInteger:
      // Only a minimum size is enforced. Bytes beyond it are ignored.
      if (wCurto(4)) return R::Falha(cErro_Tamanho_Stream);
      return R::Sucesso(QVariant(qFromLittleEndian<qint32>(d)));
    case ftLargeint:
      if (wCurto(8)) return R::Falha(cErro_Tamanho_Stream);
      return R::Sucesso(QVariant(qFromLittleEndian<qint64>(d)));
    case ftBoolean:
      if (wCurto(2)) return R::Falha(cErro_Tamanho_Stream);
      return R::Sucesso(QVariant(qFromLittleEndian<quint16>(d) != 0));
    case ftByte:
      // b holds at least one byte here because of the empty check above.
      return R::Sucesso(QVariant(int(d[0])));
    case ftFloat:
    case ftDateTime: {
      if (wCurto(8)) return R::Falha(cErro_Tamanho_Stream);
      const quint64 wBits = qFromLittleEndian<quint64>(d);
      double v;
      std::memcpy(&v, &wBits, 8);
      if (wTipo == ftFloat) return R::Sucesso(QVariant(v));
      const QDateTime wData = Data_De_Stream(v);
      // A non-finite or out-of-range date fails the whole load rather than becoming null.
      if (!wData.isValid()) return R::Falha(cErro_Data_Stream);
      return R::Sucesso(QVariant(wData));
    }
    default:
      // Types not interpreted here are kept as raw bytes. Anexar_Valor_Stream writes them back
      // unchanged through its default branch.
      return R::Sucesso(b.toByteArray());
  }
}

// Declared-field checks of a load with fields: the former declared fields against the file's.
TStatus Conferir_Declarados(const QList<TCampo_Declarado> &wAntigos, const QList<TCampo_Declarado> &wArquivo) {
  // The file may have more declared fields than the table, but not fewer. Fields are compared by
  // position, with names compared with regard to case.
  if (wArquivo.size() < wAntigos.size())
    return TStatus::Falha(
        QStringLiteral("The number of persistent fields is greater than the number of fields in the file"),
        TTipo_Erro::Entrada);
  for (qsizetype i = 0; i < wAntigos.size(); ++i) {
    if (wAntigos[i].wNome != wArquivo[i].wNome)
      return TStatus::Falha(
          QStringLiteral("The persistent field FieldName does not match the FieldName of the field in the file"),
          TTipo_Erro::Entrada);
    if (wAntigos[i].wTipo != wArquivo[i].wTipo)
      return TStatus::Falha(
          QStringLiteral("The persistent field Type does not match the Type of the field in the file"),
          TTipo_Erro::Entrada);
    // The file's size may equal the table's or be smaller.
    if (wArquivo[i].wTamanho > wAntigos[i].wTamanho)
      return TStatus::Falha(QStringLiteral("The persistent field Size smaller then the Size of the field in the file"),
                            TTipo_Erro::Entrada);
  }
  return {};
}

// Accepts an optional UTF-8 byte order mark, then '<', an optional '?', and "xml" in any case, so
// both "<?xml" and "<xml" qualify. An empty stream is treated as binary and then fails at the
// version.
bool E_Xml(const QByteArray &b) {
  qsizetype i = b.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  if (i >= b.size() || b[i] != '<') return false;
  ++i;
  if (i < b.size() && b[i] == '?') ++i;
  return b.mid(i, 3).toLower() == "xml";
}

// Everything is read into the copy wNova and assigned to wTabela only at the end, so every failure
// return leaves the caller's table untouched.
TStatus Carregar_Binario(TTabela_Memoria &wTabela, const QByteArray &wStream, bool wLoadFields) {
  TLeitor r(wStream);
  quint16 wVersao, D;
  if (!r.U16(wVersao)) return TStatus::Falha(cErro_Leitura_Stream, TTipo_Erro::Entrada);
  if (wVersao < 1 || wVersao > 4)
    return TStatus::Falha(QStringLiteral("Unsupported stream version %1").arg(wVersao), TTipo_Erro::Entrada);
  if (!r.U16(D)) return TStatus::Falha(cErro_Leitura_Stream, TTipo_Erro::Entrada);
  QList<TDefinicao_Campo> wDefinicoes;
  for (int k = 0; k < D; ++k) {
    TDefinicao_Campo d;
    if (!r.Nome(d.wNome) || !r.U16(d.wTipo) || !r.U16(d.wTamanho))
      return TStatus::Falha(cErro_Leitura_Stream, TTipo_Erro::Entrada);
    // Versions 1 and 2 carry no precision, so wPrecisao stays 0.
    if (wVersao >= 3 && !r.U32(d.wPrecisao)) return TStatus::Falha(cErro_Leitura_Stream, TTipo_Erro::Entrada);
    wDefinicoes.append(d);
  }
  quint16 F;
  if (!r.U16(F)) return TStatus::Falha(cErro_Leitura_Stream, TTipo_Erro::Entrada);
  QList<TCampo_Declarado> wDeclarados;
  for (int k = 0; k < F; ++k) {
    TCampo_Declarado c;
    if (!r.Nome(c.wNome) || !r.U16(c.wEspecie) || !r.U16(c.wTipo))
      return TStatus::Falha(cErro_Leitura_Stream, TTipo_Erro::Entrada);
    // Before version 4 the code 555 names no type; read as is, it could not be saved again.
    if (wVersao < 4 && c.wTipo == cAuto_Incremento_Stream)
      return TStatus::Falha(cErro_Tipo_Declarado, TTipo_Erro::Entrada);
    // The auto-increment code is replaced by ftInteger, and the four extra values follow the code.
    if (wVersao >= 4 && c.wTipo == cAuto_Incremento_Stream) {
      c.wAuto_Incremento = true;
      c.wTipo = ftInteger;
      if (!r.U16(c.wValor_Automatico) || !r.I32(c.wValor_Atual) || !r.I32(c.wValor_Inicial) || !r.I32(c.wIncremento))
        return TStatus::Falha(cErro_Leitura_Stream, TTipo_Erro::Entrada);
    }
    if (!r.U16(c.wTamanho)) return TStatus::Falha(cErro_Leitura_Stream, TTipo_Erro::Entrada);
    // Lookup fields are still read so the position advances, but they are not kept. Salvar_Tabela
    // drops them as well.
    if (c.wEspecie != fkLookup) wDeclarados.append(c);
  }

  TTabela_Memoria wNova = wTabela;
  if (wLoadFields) {
    // The checks run only when the table already has declared fields. A table with none takes the
    // file's fields as they are.
    if (!wTabela.Declarados().isEmpty())
      if (TStatus e = Conferir_Declarados(wTabela.Declarados(), wDeclarados); !e) return e;
    wNova.Substituir_Campos(wDefinicoes, wDeclarados);
  } else {
    // Without wLoadFields, the stream's definitions serve only to walk the bytes and to match
    // names.
    wNova.Esvaziar();
  }

  quint32 R;
  if (!r.U32(R)) return TStatus::Falha(cErro_Leitura_Stream, TTipo_Erro::Entrada);
  // Records with no definitions hold no bytes, so a nonzero count with D = 0 is rejected.
  if (R > 0 && D == 0) return TStatus::Falha(QStringLiteral("Invalid record count in the stream"), TTipo_Erro::Entrada);
  const int wTamanho_Comprimento = wVersao >= 2 ? 4 : 2;
  // Every value needs at least its length prefix. With R = 1000, D = 5 and version 4, at least
  // 20000 bytes must remain. This rejects huge counts before records are added. The qint64 product
  // cannot overflow.
  if (qint64(R) * D * wTamanho_Comprimento > r.Restante())
    return TStatus::Falha(cErro_Leitura_Stream, TTipo_Erro::Entrada);

  // Column of the table that each definition of the stream fills; -1 skips the value.
  QVector<int> wColunas(D);
  // The value is -1 when the table has no field of that name. With wLoadFields the table's fields
  // are the stream's own, so every name is found.
  for (int k = 0; k < D; ++k) wColunas[k] = wNova.Indice_Campo(wDefinicoes[k].wNome);
  for (quint32 wRegistro = 0; wRegistro < R; ++wRegistro) {
    const int wIndice = wNova.Adicionar_Registro();
    for (int k = 0; k < D; ++k) {
      quint32 wComprimento;
      if (wTamanho_Comprimento == 4) {
        if (!r.U32(wComprimento)) return TStatus::Falha(cErro_Leitura_Stream, TTipo_Erro::Entrada);
      } else {
        quint16 c16;
        if (!r.U16(c16)) return TStatus::Falha(cErro_Leitura_Stream, TTipo_Erro::Entrada);
        wComprimento = c16;
      }
      QByteArrayView wBytes;
      if (!r.Bytes(wComprimento, wBytes)) return TStatus::Falha(cErro_Leitura_Stream, TTipo_Erro::Entrada);
      // The bytes were already consumed by Bytes, so a skipped value keeps the reader aligned.
      if (wColunas[k] < 0) continue;
      // Decoding uses the table's field type. Without wLoadFields this type can differ from the
      // type in the stream's definition.
      const auto wValor = Decodificar(wNova.Definicoes()[wColunas[k]].wTipo, wBytes);
      if (!wValor) return TStatus::Falha_De(wValor);
      wNova.Definir_Valor_Bruto(wIndice, wColunas[k], *wValor);
    }
  }
  wTabela = std::move(wNova);
  return {};
}

}  // namespace

double Data_Para_Stream(const QDateTime &wData) {
  // Counts days from the Julian day of 0000-12-31. Example: 0001-01-01 12:00 gives 1 × 86400000 +
  // 43200000 = 129600000.
  const qint64 wDias = wData.date().toJulianDay() - cDia_Juliano_Stream;
  return double(wDias * cMs_Dia_Stream + wData.time().msecsSinceStartOfDay());
}

QDateTime Data_De_Stream(double wValor) {
  if (!std::isfinite(wValor)) return {};
  // Rounded to whole milliseconds before it is split into day and time of day.
  const double wArredondado = std::round(wValor);
  // 0001-01-01 to 9999-12-31
  if (wArredondado < double(cMs_Dia_Stream) || wArredondado >= double(3652060) * cMs_Dia_Stream) return {};
  const qint64 wMs = qint64(wArredondado);
  // The value is at least one day here, so the division gives the day and the remainder gives the
  // milliseconds into that day.
  const qint64 wDias = wMs / cMs_Dia_Stream;
  return Data_Hora_Civil(QDate::fromJulianDay(wDias + cDia_Juliano_Stream),
                         QTime::fromMSecsSinceStartOfDay(int(wMs % cMs_Dia_Stream)));
}

QByteArray Salvar_Tabela(const TTabela_Memoria &wTabela, bool wStoreFields) {
  TEscritor w;
  const auto &wDefinicoes = wTabela.Definicoes();
  w.U16(cVersao);
  w.U16(quint16(wDefinicoes.size()));
  for (const TDefinicao_Campo &d : wDefinicoes) {
    w.Nome(d.wNome);
    w.U16(d.wTipo);
    w.U16(d.wTamanho);
    w.U32(d.wPrecisao);
  }
  QList<TCampo_Declarado> wDeclarados;
  // Without wStoreFields, F is written as 0.
  if (wStoreFields)
    for (const TCampo_Declarado &c : wTabela.Declarados())
      if (c.wEspecie != fkLookup) wDeclarados.append(c);
  w.U16(quint16(wDeclarados.size()));
  for (const TCampo_Declarado &c : wDeclarados) {
    w.Nome(c.wNome);
    w.U16(c.wEspecie);
    // An auto-increment field is written as code 555 followed by its four values, which is the
    // layout the reader expects from version 4.
    if (c.wAuto_Incremento) {
      w.U16(cAuto_Incremento_Stream);
      w.U16(c.wValor_Automatico);
      w.U32(quint32(c.wValor_Atual));
      w.U32(quint32(c.wValor_Inicial));
      w.U32(quint32(c.wIncremento));
    } else {
      w.U16(c.wTipo);
    }
    w.U16(c.wTamanho);
  }
  // With no definitions the count is always 0, because the reader rejects a nonzero count when D
  // is 0.
  if (wDefinicoes.isEmpty()) {
    w.U32(0);
    return w.wBytes;
  }
  w.U32(quint32(wTabela.Quantidade_Registros()));
  for (int r = 0; r < wTabela.Quantidade_Registros(); ++r) {
    // The size of the first record drives the reservation below. Example: 100 bytes with 1000
    // records reserves 100 × 5 / 4 × 1000 = 125000 more bytes, capped at 64 MiB.
    const qsizetype wAntes = w.wBytes.size();
    for (int k = 0; k < wDefinicoes.size(); ++k)
      Anexar_Valor_Stream(w.wBytes, wDefinicoes[k].wTipo, wTabela.Valor(r, k));
    // Room for the rest, estimated from the first record, so the buffer is not regrown many times.
    if (r == 0)
      w.wBytes.reserve(
          w.wBytes.size() +
          qMin<qint64>(qint64(w.wBytes.size() - wAntes) * 5 / 4 * wTabela.Quantidade_Registros(), qint64(64) << 20));
  }
  return w.wBytes;
}

TStatus Carregar_Tabela(TTabela_Memoria &wTabela, const QByteArray &wStream, bool wLoadFields,
                        bool wDecodeHTMLEntities) {
  // The size is checked before the content is looked at. This is the same limit the file loader
  // applies.
  if (wStream.size() > cLimite_Stream)
    return TStatus::Falha(QStringLiteral("The stream exceeds 256 MiB"), TTipo_Erro::Entrada);
  if (E_Xml(wStream)) return Carregar_Xml(wTabela, wStream, wLoadFields, wDecodeHTMLEntities);
  return Carregar_Binario(wTabela, wStream, wLoadFields);
}

TStatus Salvar_Tabela_Arquivo(const TTabela_Memoria &wTabela, const QString &wArquivo, bool wStoreFields) {
  return Gravar_Arquivo(wArquivo, Salvar_Tabela(wTabela, wStoreFields));
}

TStatus Carregar_Tabela_Arquivo(TTabela_Memoria &wTabela, const QString &wArquivo, bool wLoadFields,
                                bool wDecodeHTMLEntities) {
  QFile wEntrada(wArquivo);
  // Failures to open are typed Arquivo. Problems with the content are typed Entrada.
  if (!wEntrada.open(QIODevice::ReadOnly)) return TStatus::Falha(wEntrada.errorString(), TTipo_Erro::Arquivo);
  if (wEntrada.size() > cLimite_Stream)
    return TStatus::Falha(QStringLiteral("The stream exceeds 256 MiB"), TTipo_Erro::Entrada);
  // Reads at most one byte past the limit, so a file that grew after the size check still fails in
  // Carregar_Tabela.
  return Carregar_Tabela(wTabela, wEntrada.read(cLimite_Stream + 1), wLoadFields, wDecodeHTMLEntities);
}

void Definir_Tabela_Parametros(TTabela_Memoria &wTabela) {
  // Limpar removes the records, which Declarar_Campo requires to be absent. The order of the
  // declarations becomes the order of the fields.
  wTabela.Limpar();
  wTabela.Declarar_Campo(QStringLiteral("Sequencia"), ftInteger);
  wTabela.Declarar_Campo(QStringLiteral("Nome"), ftString, 20);
  wTabela.Declarar_Campo(QStringLiteral("Descricao"), ftWideString, 128);
  wTabela.Declarar_Campo(QStringLiteral("Tipo"), ftByte);
  wTabela.Declarar_Campo(QStringLiteral("Tamanho"), ftInteger);
  wTabela.Declarar_Campo(QStringLiteral("Minimo"), ftString, 40);
  wTabela.Declarar_Campo(QStringLiteral("Maximo"), ftString, 40);
  wTabela.Declarar_Campo(QStringLiteral("Obrig"), ftBoolean);
  wTabela.Declarar_Campo(QStringLiteral("Maiusculas"), ftBoolean);
  wTabela.Declarar_Campo(QStringLiteral("Consulta"), ftString, 15);
  wTabela.Declarar_Campo(QStringLiteral("Valores_Lista"), ftMemo);
  wTabela.Declarar_Campo(QStringLiteral("Resultado_Lista"), ftMemo);
  wTabela.Declarar_Campo(QStringLiteral("Valor_Inicial"), ftString, 200);
}
