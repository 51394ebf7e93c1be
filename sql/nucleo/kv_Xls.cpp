// BIFF8 records and the compound-file container of the Excel 97-2003 workbook.
#include "sql/nucleo/kv_Xls.h"

#include <QDir>
#include <QSaveFile>
#include <QtEndian>
#include <cstring>

#include "formatos/kv_Gravacao.h"

namespace {

constexpr int cMaximo_Dados = 8224;  // data bytes of one BIFF8 record
constexpr quint32 ENDOFCHAIN = 0xFFFFFFFE, FREESECT = 0xFFFFFFFF, FATSECT = 0xFFFFFFFD, DIFSECT = 0xFFFFFFFC,
                  NOSTREAM = 0xFFFFFFFF;
constexpr int cSetor = 512;

void U8(QByteArray &b, quint8 v) { b.append(char(v)); }
void U16(QByteArray &b, quint16 v) {
  char c[2];
  qToLittleEndian(v, c);
  b.append(c, 2);
}
void U32(QByteArray &b, quint32 v) {
  char c[4];
  qToLittleEndian(v, c);
  b.append(c, 4);
}
void F64(QByteArray &b, double v) {
  quint64 u;
  std::memcpy(&u, &v, 8);
  char c[8];
  qToLittleEndian(u, c);
  b.append(c, 8);
}

QByteArray Registro_Bytes(quint16 wId, const QByteArray &wDados) {
  QByteArray b;
  U16(b, wId);
  U16(b, quint16(wDados.size()));
  return b + wDados;
}

bool Compacto(const QString &s) {
  for (QChar c : s)
    if (c.unicode() > 0xFF) return false;
  return true;
}

// A string with a 1- or 2-byte length, 8-bit when every character fits.
QByteArray Texto_Biff(const QString &s, bool wLongo) {
  QByteArray b;
  if (wLongo)
    U16(b, quint16(s.size()));
  else
    U8(b, quint8(s.size()));
  const bool c = Compacto(s);
  U8(b, c ? 0 : 1);
  for (QChar ch : s) {
    if (c)
      U8(b, quint8(ch.unicode()));
    else
      U16(b, ch.unicode());
  }
  return b;
}

QByteArray BOF(quint16 wTipo) {
  QByteArray b;
  U16(b, 0x0600);
  U16(b, wTipo);
  U16(b, 0x0DBB);
  U16(b, 0x07CC);
  U32(b, 0);
  U32(b, 0x06);
  return Registro_Bytes(0x0809, b);
}

QByteArray XF(quint16 wFonte, quint16 wFormato, bool wEstilo) {
  QByteArray b;
  U16(b, wFonte);
  U16(b, wFormato);
  U16(b, wEstilo ? 0xFFF5 : 0x0001);  // style: locked, style flag, no parent; cell: locked, parent 0
  U8(b, 0x20);                        // bottom-aligned
  U8(b, 0);
  U8(b, 0);
  U8(b, wEstilo ? 0 : 0xFC);  // a cell format states all its attributes
  U32(b, 0);
  U32(b, 0);
  U16(b, 0x20C0);
  return Registro_Bytes(0x00E0, b);
}

// Records of the workbook globals before the sheet list, fixed for every file.
QByteArray Globais_Iniciais() {
  QByteArray g = BOF(0x0005);
  QByteArray b;
  U16(b, 1200);  // code page: UTF-16
  g += Registro_Bytes(0x0042, b);
  b.clear();
  U16(b, 0);
  U16(b, 0);
  U16(b, 0x3000);
  U16(b, 0x2000);
  U16(b, 0x0038);
  U16(b, 0);
  U16(b, 0);
  U16(b, 1);
  U16(b, 0x0258);
  g += Registro_Bytes(0x003D, b);  // WINDOW1
  b.clear();
  U16(b, 0);
  g += Registro_Bytes(0x0022, b);  // DATEMODE: 1900
  for (int i = 0; i < 4; ++i) {
    b.clear();
    U16(b, 200);  // 10 points
    U16(b, 0);
    U16(b, 0x7FFF);
    U16(b, 400);
    U16(b, 0);
    U8(b, 0);
    U8(b, 0);
    U8(b, 0);
    U8(b, 0);
    b += Texto_Biff(QStringLiteral("Arial"), false);
    g += Registro_Bytes(0x0031, b);  // FONT
  }
  const char *const wFormatos[] = {"dd/mm/yyyy hh:mm", "dd/mm/yyyy", "hh:mm:ss"};
  for (int i = 0; i < 3; ++i) {
    b.clear();
    U16(b, quint16(164 + i));
    b += Texto_Biff(QString::fromLatin1(wFormatos[i]), true);
    g += Registro_Bytes(0x041E, b);  // FORMAT
  }
  for (int i = 0; i < 15; ++i) g += XF(0, 0, true);
  g += XF(0, 0, false);    // 15: general
  g += XF(0, 164, false);  // 16: date and time
  g += XF(0, 165, false);  // 17: date
  g += XF(0, 166, false);  // 18: time
  b.clear();
  U16(b, 0x8000);
  U8(b, 0);
  U8(b, 0xFF);
  g += Registro_Bytes(0x0293, b);  // STYLE: Normal
  return g;
}

QByteArray Nome_Folha(int i) { return Texto_Biff(QStringLiteral("Sheet%1").arg(i + 1), false); }

bool Copiar(QFile &wOrigem, QIODevice &wDestino) {
  if (!wOrigem.seek(0)) return false;
  QByteArray b;
  while (!(b = wOrigem.read(1 << 20)).isEmpty())
    if (wDestino.write(b) != b.size()) return false;
  return wOrigem.error() == QFileDevice::NoError;
}

}  // namespace

TEscritor_Xls::TEscritor_Xls(int wLinhas_Por_Folha)
    : wLinhas_Por_Folha_(qBound(1, wLinhas_Por_Folha, cMaximo_Linhas)),
      wFolhas_Arquivo_(QDir::tempPath() + QStringLiteral("/quadrivo-xls-XXXXXX")),
      wSST_Arquivo_(QDir::tempPath() + QStringLiteral("/quadrivo-sst-XXXXXX")) {}

TEscritor_Xls::~TEscritor_Xls() = default;

TStatus TEscritor_Xls::Iniciar() {
  if (!wFolhas_Arquivo_.open()) return TStatus::Falha(wFolhas_Arquivo_.errorString(), TTipo_Erro::Arquivo);
  if (!wSST_Arquivo_.open()) return TStatus::Falha(wSST_Arquivo_.errorString(), TTipo_Erro::Arquivo);
  wSST_Registro_.clear();
  U32(wSST_Registro_, 0);  // total and unique counts, set at the end
  U32(wSST_Registro_, 0);
  return {};
}

void TEscritor_Xls::Registro(QFile &f, quint16 wId, const QByteArray &wDados) {
  if (!wErro_) return;
  const QByteArray b = Registro_Bytes(wId, wDados);
  if (f.write(b) != b.size()) wErro_ = TStatus::Falha(Causa_Da_Falha(f), TTipo_Erro::Arquivo);
}

void TEscritor_Xls::Abrir_Folha() {
  TFolha f;
  f.wInicio = wFolhas_Arquivo_.pos();
  const QByteArray b = BOF(0x0010);
  if (wFolhas_Arquivo_.write(b) != b.size())
    wErro_ = TStatus::Falha(Causa_Da_Falha(wFolhas_Arquivo_), TTipo_Erro::Arquivo);
  f.wDimensoes = wFolhas_Arquivo_.pos();
  Registro(wFolhas_Arquivo_, 0x0200, QByteArray(14, '\0'));
  wFolhas_.append(f);
}

void TEscritor_Xls::Fechar_Folha() {
  TFolha &f = wFolhas_.last();
  const bool wPrimeira = wFolhas_.size() == 1;
  QByteArray b;
  U16(b, wPrimeira ? 0x06B6 : 0x00B6);  // grid, headers, zeros, outline; the first sheet selected
  U16(b, 0);
  U16(b, 0);
  U16(b, 0x40);
  U16(b, 0);
  U16(b, 0);
  U16(b, 0);
  U32(b, 0);
  Registro(wFolhas_Arquivo_, 0x023E, b);   // WINDOW2
  Registro(wFolhas_Arquivo_, 0x000A, {});  // EOF
  if (!wErro_) return;
  const qint64 wFim = wFolhas_Arquivo_.pos();
  QByteArray d;
  U32(d, 0);
  U32(d, quint32(f.wLinhas));
  U16(d, 0);
  U16(d, quint16(f.wColunas));
  U16(d, 0);
  if (!wFolhas_Arquivo_.seek(f.wDimensoes)) {
    wErro_ = TStatus::Falha(Causa_Da_Falha(wFolhas_Arquivo_), TTipo_Erro::Arquivo);
    return;
  }
  Registro(wFolhas_Arquivo_, 0x0200, d);
  if (!wFolhas_Arquivo_.seek(wFim)) wErro_ = TStatus::Falha(Causa_Da_Falha(wFolhas_Arquivo_), TTipo_Erro::Arquivo);
}

void TEscritor_Xls::Nova_Linha() {
  if (wFolhas_.isEmpty() || wLinha_ + 1 >= wLinhas_Por_Folha_) {
    if (!wFolhas_.isEmpty()) Fechar_Folha();
    Abrir_Folha();
    wLinha_ = -1;
  }
  ++wLinha_;
  wFolhas_.last().wLinhas = wLinha_ + 1;
}

void TEscritor_Xls::Celula(quint16 wId, int wColuna, quint16 wXF, const QByteArray &wResto) {
  TFolha &f = wFolhas_.last();
  f.wColunas = qMax(f.wColunas, wColuna + 1);
  QByteArray b;
  U16(b, quint16(wLinha_));
  U16(b, quint16(wColuna));
  U16(b, wXF);
  Registro(wFolhas_Arquivo_, wId, b + wResto);
}

void TEscritor_Xls::Numero(int wColuna, double wValor) {
  QByteArray b;
  F64(b, wValor);
  Celula(0x0203, wColuna, 15, b);
}

void TEscritor_Xls::Data(int wColuna, double wSerial, TFormato_Data wFormato) {
  QByteArray b;
  F64(b, wSerial);
  Celula(0x0203, wColuna, quint16(16 + int(wFormato)), b);
}

void TEscritor_Xls::Booleano(int wColuna, bool wValor) {
  QByteArray b;
  U8(b, wValor ? 1 : 0);
  U8(b, 0);
  Celula(0x0205, wColuna, 15, b);
}

void TEscritor_Xls::Texto(int wColuna, const QString &wValor) {
  QByteArray b;
  U32(b, Nova_String(Texto_Celula_Cortado(wValor)));
  Celula(0x00FD, wColuna, 15, b);  // LABELSST
}

void TEscritor_Xls::Fechar_Registro_SST() {
  Registro(wSST_Arquivo_, wSST_Primeiro_ ? 0x00FC : 0x003C, wSST_Registro_);
  wSST_Primeiro_ = false;
  wSST_Registro_.clear();
}

// Appends the string to the shared-string table. A string that does not fit in the record goes
// on in a CONTINUE record, which starts with the string's option byte again; the 3-byte header
// of a string never splits.
quint32 TEscritor_Xls::Nova_String(const QString &s) {
  const bool c = Compacto(s);
  const int wLargura = c ? 1 : 2;
  if (cMaximo_Dados - wSST_Registro_.size() < 3 + wLargura) Fechar_Registro_SST();
  U16(wSST_Registro_, quint16(s.size()));
  U8(wSST_Registro_, c ? 0 : 1);
  qsizetype i = 0;
  while (i < s.size()) {
    qsizetype wCabem = (cMaximo_Dados - wSST_Registro_.size()) / wLargura;
    if (wCabem == 0) {
      Fechar_Registro_SST();
      U8(wSST_Registro_, c ? 0 : 1);
      wCabem = (cMaximo_Dados - 1) / wLargura;
    }
    qsizetype n = qMin(wCabem, s.size() - i);
    // a character of two UTF-16 units (an emoji) never splits between records
    if (n < s.size() - i && s[i + n - 1].isHighSurrogate()) {
      if (n == 1) {
        Fechar_Registro_SST();
        U8(wSST_Registro_, c ? 0 : 1);
        continue;
      }
      --n;
    }
    for (qsizetype k = i; k < i + n; ++k) {
      if (c)
        U8(wSST_Registro_, quint8(s[k].unicode()));
      else
        U16(wSST_Registro_, s[k].unicode());
    }
    i += n;
  }
  return wSST_Total_++;
}

namespace {

// The compound file's sectors: the Workbook stream's S, one directory sector, F of the FAT and D of the
// DIFAT, in that order. F and D depend on each other: counted again until they settle.
struct TSetores {
  quint32 S = 0, F = 1, D = 0;
  quint32 Diretorio() const { return S; }
  quint32 Fat0() const { return S + 1; }
  quint32 Difat0() const { return S + 1 + F; }
};

TSetores Contar_Setores(qint64 wFluxo) {
  TSetores t;
  t.S = quint32((wFluxo + cSetor - 1) / cSetor);
  for (;;) {
    const quint32 wNovo_D = t.F > 109 ? (t.F - 109 + 126) / 127 : 0;
    const quint32 wNovo_F = (t.S + 1 + t.F + wNovo_D + 127) / 128;
    if (wNovo_F == t.F && wNovo_D == t.D) break;
    t.F = wNovo_F;
    t.D = wNovo_D;
  }
  return t;
}

// The compound file's header sector, with the first 109 FAT sectors.
QByteArray Cabecalho_Arquivo(const TSetores &t) {
  QByteArray h;
  h.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  h.append(QByteArray(16, '\0'));
  U16(h, 0x003E);
  U16(h, 0x0003);
  U16(h, 0xFFFE);
  U16(h, 9);
  U16(h, 6);
  h.append(QByteArray(6, '\0'));
  U32(h, 0);
  U32(h, t.F);
  U32(h, t.Diretorio());
  U32(h, 0);
  U32(h, 4096);
  U32(h, ENDOFCHAIN);
  U32(h, 0);
  U32(h, t.D ? t.Difat0() : ENDOFCHAIN);
  U32(h, t.D);
  for (quint32 i = 0; i < 109; ++i) U32(h, i < t.F ? t.Fat0() + i : FREESECT);
  return h;
}

QByteArray Entrada_Diretorio(const QString &wNome, quint8 wTipo, quint32 wFilho, quint32 wInicio_Setor,
                             quint32 wTamanho) {
  QByteArray e;
  for (QChar c : wNome) U16(e, c.unicode());
  e.append(QByteArray(64 - e.size(), '\0'));
  U16(e, wNome.isEmpty() ? 0 : quint16((wNome.size() + 1) * 2));
  U8(e, wTipo);
  U8(e, 1);  // black
  U32(e, NOSTREAM);
  U32(e, NOSTREAM);
  U32(e, wFilho);
  e.append(QByteArray(16 + 4 + 16, '\0'));
  U32(e, wInicio_Setor);
  U32(e, wTamanho);
  U32(e, 0);
  return e;
}

// The directory sector: the root entry, the Workbook stream, two unused entries.
QByteArray Diretorio(quint32 wTamanho_Fluxo) {
  return Entrada_Diretorio(QStringLiteral("Root Entry"), 5, 1, ENDOFCHAIN, 0) +
         Entrada_Diretorio(QStringLiteral("Workbook"), 2, NOSTREAM, 0, wTamanho_Fluxo) +
         Entrada_Diretorio(QString(), 0, NOSTREAM, 0, 0) + Entrada_Diretorio(QString(), 0, NOSTREAM, 0, 0);
}

// The FAT, written in blocks: the stream's chain, the directory, the FAT's and DIFAT's own sectors.
void Gravar_Fat(QIODevice &wSaida, const TSetores &t) {
  QByteArray wFat;
  wFat.reserve(1 << 16);
  qint64 wEntradas = 0;
  auto Fat = [&](quint32 v) {
    U32(wFat, v);
    ++wEntradas;
    if (wFat.size() >= (1 << 16)) {
      wSaida.write(wFat);
      wFat.clear();
    }
  };
  for (quint32 i = 0; i < t.S; ++i) Fat(i + 1 < t.S ? i + 1 : ENDOFCHAIN);
  Fat(ENDOFCHAIN);
  for (quint32 i = 0; i < t.F; ++i) Fat(FATSECT);
  for (quint32 i = 0; i < t.D; ++i) Fat(DIFSECT);
  while (wEntradas < qint64(t.F) * 128) Fat(FREESECT);
  wSaida.write(wFat);
}

// DIFAT sectors: the FAT sectors past the header's 109, 127 to a sector and a link to the next.
void Gravar_Difat(QIODevice &wSaida, const TSetores &t) {
  for (quint32 d = 0; d < t.D; ++d) {
    QByteArray s;
    for (quint32 k = 0; k < 127; ++k) {
      const quint32 i = 109 + d * 127 + k;
      U32(s, i < t.F ? t.Fat0() + i : FREESECT);
    }
    U32(s, d + 1 < t.D ? t.Difat0() + d + 1 : ENDOFCHAIN);
    wSaida.write(s);
  }
}

}  // namespace

TStatus TEscritor_Xls::Fechar_SST() {
  // The SST's counts are in the data of its first record: in memory still, or first in its file.
  if (wSST_Primeiro_) {
    qToLittleEndian(wSST_Total_, wSST_Registro_.data());
    qToLittleEndian(wSST_Total_, wSST_Registro_.data() + 4);
  }
  Fechar_Registro_SST();
  if (!wErro_) return wErro_;
  if (!wSST_Arquivo_.seek(4)) return TStatus::Falha(Causa_Da_Falha(wSST_Arquivo_), TTipo_Erro::Arquivo);
  QByteArray c;
  U32(c, wSST_Total_);
  U32(c, wSST_Total_);
  if (wSST_Arquivo_.write(c) != 8) return TStatus::Falha(Causa_Da_Falha(wSST_Arquivo_), TTipo_Erro::Arquivo);
  wSST_Arquivo_.flush();
  wFolhas_Arquivo_.flush();
  return {};
}

QByteArray TEscritor_Xls::Lista_Folhas(qint64 wGlobais) const {
  QByteArray wLista;
  for (int i = 0; i < wFolhas_.size(); ++i) {
    QByteArray b;
    U32(b, quint32(wGlobais + wFolhas_[i].wInicio));
    U16(b, 0);
    b += Nome_Folha(i);
    wLista += Registro_Bytes(0x0085, b);  // BOUNDSHEET
  }
  return wLista;
}

TStatus TEscritor_Xls::Gravar(const QString &wArquivo) {
  if (wFolhas_.isEmpty()) Abrir_Folha();
  Fechar_Folha();
  if (const TStatus wSST = Fechar_SST(); !wSST) return wSST;

  // Workbook stream: globals, sheet list, SST, EOF, then the sheets.
  const QByteArray wInicio = Globais_Iniciais();
  qint64 wTamanho_Lista = 0;
  for (int i = 0; i < wFolhas_.size(); ++i) wTamanho_Lista += 4 + 6 + Nome_Folha(i).size();
  const qint64 wGlobais = wInicio.size() + wTamanho_Lista + wSST_Arquivo_.size() + 4;
  const QByteArray wLista = Lista_Folhas(wGlobais);
  const qint64 wFluxo_Real = wGlobais + wFolhas_Arquivo_.size();
  if (wFluxo_Real > qint64(0xFFFFFFFF))
    return TStatus::Falha(QStringLiteral("O resultado excede o tamanho de um arquivo XLS"), TTipo_Erro::Arquivo);
  // A stream under 4,096 bytes would belong in the mini stream: pad it past that with zeros.
  const qint64 wFluxo = qMax<qint64>(wFluxo_Real, 4096);
  const TSetores t = Contar_Setores(wFluxo);

  QSaveFile wSaida(wArquivo);
  if (!wSaida.open(QIODevice::WriteOnly)) return TStatus::Falha(wSaida.errorString(), TTipo_Erro::Arquivo);
  auto Falha = [&](const QString &e) {
    wSaida.cancelWriting();
    return TStatus::Falha(e.isEmpty() ? QStringLiteral("Falha ao gravar %1").arg(wArquivo) : e, TTipo_Erro::Arquivo);
  };
  const QByteArray h = Cabecalho_Arquivo(t);
  if (wSaida.write(h) != h.size()) return Falha(Causa_Da_Falha(wSaida));
  if (wSaida.write(wInicio) != wInicio.size() || wSaida.write(wLista) != wLista.size() ||
      !Copiar(wSST_Arquivo_, wSaida) || wSaida.write(Registro_Bytes(0x000A, {})) != 4 ||
      !Copiar(wFolhas_Arquivo_, wSaida))
    return Falha(Causa_Da_Falha(wSaida));
  const qint64 wPreenchimento = qint64(t.S) * cSetor - wFluxo_Real;
  if (wSaida.write(QByteArray(wPreenchimento, '\0')) != wPreenchimento) return Falha(Causa_Da_Falha(wSaida));
  if (wSaida.write(Diretorio(quint32(wFluxo))) != cSetor) return Falha(Causa_Da_Falha(wSaida));
  Gravar_Fat(wSaida, t);
  Gravar_Difat(wSaida, t);
  if (!wSaida.commit())
    return TStatus::Falha(
        wSaida.errorString().isEmpty() ? QStringLiteral("Falha ao gravar %1").arg(wArquivo) : wSaida.errorString(),
        TTipo_Erro::Arquivo);
  return {};
}
