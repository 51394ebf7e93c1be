// Workbook exports: .xlsx through TEscritor_Xlsx and .xls through TEscritor_Xls, both row by row as
// the cursor reads them, each value in the cell of its column's class (a PostgreSQL query's .xlsx
// from the server's text of the values, TXlsx_PG). What a cell cannot hold as it
// stands goes in the nearest exact form and is noted: numbers a double would change as text, NaN and
// the infinities as text, texts past a cell's 32,767 characters cut before a character.
#include <cmath>
#include <optional>

#include "sql/nucleo/kv_Cursor.h"
#include "sql/nucleo/kv_Exportacao.h"
#include "sql/nucleo/kv_Xls.h"
#include "sql/nucleo/kv_Xlsx.h"
#include "sql/nucleo/kv_Xlsx_PG.h"

namespace {

constexpr qint64 cMaior_Inteiro_Exato = qint64(1) << 53;  // a double holds every whole number up to here
constexpr qsizetype cMaximo_Celula = 32767;

// A number of the number class that goes out as text: a decimal's digits that a double would change
// (they come as text), NaN and the infinities, which the formats have no number for.
std::optional<QString> Numero_Como_Texto(const QVariant &v) {
  if (v.metaType().id() == QMetaType::QString) return v.toString();
  const double d = v.toDouble();
  if (std::isnan(d)) return QStringLiteral("NaN");
  if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  return std::nullopt;
}

// What the two writers do differently.
void Inteiro(TEscritor_Xls &x, int j, qint64 i) { x.Numero(j, double(i)); }
void Inteiro(TEscritor_Xlsx &x, int j, qint64 i) { x.Inteiro(j, i); }
bool Nova_Linha(TEscritor_Xls &x) {
  x.Nova_Linha();
  return true;
}
bool Nova_Linha(TEscritor_Xlsx &x) { return x.Nova_Linha(); }

// The cells of one workbook, value by value; notes what went out in another form.
template <class TEscritor>
class TCelulas {
 public:
  TCelulas(TEscritor &x, const QList<TCampo> &wCampos, TAvisos_Exportacao *wAvisos)
      : x(x), wCampos_(wCampos), wAvisos_(wAvisos) {}

  void Valor(int j, TClasse_Campo k, const QVariant &v) {
    if (!v.isValid()) return;  // NULL: an empty cell
    switch (k) {
      case TClasse_Campo::Inteiro:
        return Valor_Inteiro(j, v);
      case TClasse_Campo::Numero:
        return Valor_Numero(j, v);
      case TClasse_Campo::Booleano:
        return x.Booleano(j, v.toBool());
      case TClasse_Campo::Data:
      case TClasse_Campo::Hora:
      case TClasse_Campo::Data_Hora:
        if (Valor_Data(j, k, v)) return;
        [[fallthrough]];  // a text no date holds (infinity, a BC date) as it stands
      case TClasse_Campo::Texto:
      case TClasse_Campo::Nenhuma:
        return Valor_Texto(j, v);
    }
  }

 private:
  void Anotar(TAvisos_Exportacao::TTipo t, int j) {
    if (wAvisos_) wAvisos_->Anotar(t, wCampos_[j].wNome);
  }
  void Numero_Texto(int j, const QString &s) {
    x.Texto(j, s);
    Anotar(TAvisos_Exportacao::Numero_Como_Texto, j);
  }
  // A whole number past 2^53 is kept whole as text rather than rounded to a double; an unsigned past
  // 2^63 - 1 comes as its digits.
  void Valor_Inteiro(int j, const QVariant &v) {
    if (v.metaType().id() == QMetaType::QString) return Numero_Texto(j, v.toString());
    if (!Inteiro_Cabe(v)) return Valor_Numero(j, v);
    const qint64 i = v.toLongLong();
    if (i > -cMaior_Inteiro_Exato && i < cMaior_Inteiro_Exato) return Inteiro(x, j, i);
    Numero_Texto(j, QString::number(i));
  }
  void Valor_Numero(int j, const QVariant &v) {
    if (const std::optional<QString> t = Numero_Como_Texto(v)) return Numero_Texto(j, *t);
    x.Numero(j, v.toDouble());
  }
  bool Valor_Data(int j, TClasse_Campo k, const QVariant &v) {
    const QDateTime d = Valor_Data_Hora(v);
    if (!d.isValid()) return false;
    const double wSerial = Serial_Planilha(d);
    if (k == TClasse_Campo::Data)
      x.Data(j, wSerial, TEscritor::fdData);
    else if (k == TClasse_Campo::Hora)
      x.Data(j, wSerial - std::floor(wSerial), TEscritor::fdHora);
    else
      x.Data(j, wSerial, TEscritor::fdData_Hora);
    return true;
  }
  void Valor_Texto(int j, const QVariant &v) {
    if (v.metaType().id() == QMetaType::QByteArray) return;  // blobs have no cell form
    const QString s = v.toString();
    if (s.size() > cMaximo_Celula) Anotar(TAvisos_Exportacao::Texto_Cortado, j);
    x.Texto(j, Texto_Celula_Cortado(s));
  }

  TEscritor &x;
  const QList<TCampo> &wCampos_;
  TAvisos_Exportacao *wAvisos_;
};

QList<TClasse_Campo> Classes(const TCursor_Linhas &wCursor) {
  QList<TClasse_Campo> k;
  for (const TCampo &c : wCursor.Campos()) k << Classe_Campo(c);
  return k;
}

// Every row from where the cursor stands; a row of the source that fails raises TErro_Dados.
template <class TEscritor>
void Escrever_Linhas(TCursor_Linhas &wCursor, const QList<TClasse_Campo> &wClasses, TEscritor &x,
                     TAvisos_Exportacao *wAvisos) {
  TCelulas<TEscritor> c(x, wCursor.Campos(), wAvisos);
  QList<QVariant> wLinha;
  while (wCursor.Proxima(wLinha) && Nova_Linha(x))
    for (int j = 0; j < wClasses.size(); ++j) c.Valor(j, wClasses[j], wLinha[j]);
}

// A cursor that gives its rows as text (a PostgreSQL query read through a server-side cursor, the
// test database's rows) goes out from that text, without typed values; a row the cursor gives as its
// values goes through the general cells. False (nothing read) where that cannot be done. After a
// failed write the rows are still read to their end, so the session's cursor is left as after an export.
bool Linhas_Do_Servidor(TCursor_Linhas &c, const QList<TClasse_Campo> &wClasses, TEscritor_Xlsx &x,
                        TAvisos_Exportacao *wAvisos) {
  QList<unsigned> wTipos;
  if (!c.Texto_Servidor(wTipos)) return false;
  TCelulas<TEscritor_Xlsx> wCelulas(x, c.Campos(), wAvisos);
  const auto f = TXlsx_PG::Criar(c.Campos(), wTipos, x, wAvisos,
                                 [&](int j, const QVariant &v) { wCelulas.Valor(j, wClasses[j], v); });
  if (!f || !c.Abrir_Texto()) return false;
  const auto wErro = [] { throw TErro_Dados(QStringLiteral("Linha do resultado com campos a mais ou a menos")); };
  try {
    if (c.Campos_Diretos()) {
      QList<std::pair<const char *, int>> wValores;
      QList<QVariant> wLinha;
      while (c.Campos_Texto(wValores)) {
        const bool wGeral = c.Linha_Geral(wLinha);
        if (!x.Nova_Linha()) continue;
        if (wGeral) {
          for (int j = 0; j < wClasses.size(); ++j) wCelulas.Valor(j, wClasses[j], wLinha[j]);
        } else if (!f->Campos(wValores)) {
          wErro();
        }
      }
      return true;
    }
    const char *t;
    int n;
    while (c.Linha_Texto(t, n))
      if (x.Nova_Linha() && !f->Linha(t, n)) wErro();
  } catch (...) {
    c.Soltar_Sessao();  // the FETCH sent ahead is answered before the session serves anything else
    throw;
  }
  return true;
}

}  // namespace

TStatus Exportar_Xlsx(TCursor_Linhas &wCursor, const QString &wArquivo, TAvisos_Exportacao *wAvisos,
                      int wLinhas_Por_Folha) {
  const QList<TClasse_Campo> wClasses = Classes(wCursor);
  if (wClasses.size() > TEscritor_Xlsx::cMaximo_Colunas)
    return TStatus::Falha(QStringLiteral("A consulta tem %1 colunas; uma planilha XLSX comporta %2")
                              .arg(wClasses.size())
                              .arg(TEscritor_Xlsx::cMaximo_Colunas),
                          TTipo_Erro::Arquivo);
  TEscritor_Xlsx x(wArquivo, wLinhas_Por_Folha);
  if (TStatus e = x.Iniciar(); !e) return e;
  try {
    if (!Linhas_Do_Servidor(wCursor, wClasses, x, wAvisos)) Escrever_Linhas(wCursor, wClasses, x, wAvisos);
  } catch (const TErro_Dados &e) {
    return TStatus::Falha(e.Mensagem(), TTipo_Erro::Arquivo);  // the writer drops its temporary file
  }
  return x.Gravar();
}

TStatus Exportar_Xls(TCursor_Linhas &wCursor, const QString &wArquivo, int wLinhas_Por_Folha,
                     TAvisos_Exportacao *wAvisos) {
  const QList<TClasse_Campo> wClasses = Classes(wCursor);
  if (wClasses.size() > TEscritor_Xls::cMaximo_Colunas)
    return TStatus::Falha(QStringLiteral("A consulta tem %1 colunas; uma planilha XLS comporta %2")
                              .arg(wClasses.size())
                              .arg(TEscritor_Xls::cMaximo_Colunas),
                          TTipo_Erro::Arquivo);
  TEscritor_Xls x(wLinhas_Por_Folha);
  if (TStatus e = x.Iniciar(); !e) return e;
  try {
    Escrever_Linhas(wCursor, wClasses, x, wAvisos);
  } catch (const TErro_Dados &e) {
    return TStatus::Falha(e.Mensagem(), TTipo_Erro::Arquivo);
  }
  return x.Gravar(wArquivo);
}
