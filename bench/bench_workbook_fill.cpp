// Template fill against libxlsxwriter. What is timed on the engine's side: the template opened from its
// bytes in memory (a sheet with a title, a styled header row, a band of 8 typed columns with number
// formats and a SUM below it), the band filled with the records (the rows inserted, the SUM's range
// grown and its value computed) and the workbook saved into a file (texts in the shared-text part,
// every part deflated). On libxlsxwriter's side (constant-memory mode): a new workbook with the same
// styles, the same cells and the SUM with its value given, written into a file (its texts inline in
// the sheet, as that mode writes them). The records are made before the clock starts on both sides,
// and both output sizes are printed, the CPU time of each side (all its threads) beside its wall time.
// Each side runs in a child process of its own; the peak memory printed is what that side added above
// the records it inherits.
#include <xlsxwriter.h>

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_apoio.h"
#include "formatos/kv_Regional.h"
#include "workbook/model/wb_Pasta.h"
#include "workbook/report/wb_Relatorio.h"

namespace {

constexpr int cCampos = 8;
const char *const cCidades[] = {"Recife", "Natal", "Fortaleza", "Salvador", "Belém", "Manaus", "Curitiba", "Goiânia"};
// Number format of each band column (text columns use the general format).
const char *const cFormatos[cCampos] = {"#,##0", "@", "dd/mm/yyyy", "#,##0.00", "@", "General", "0", "@"};

// The values of one record: a number, a unique text, a date, a number, a repeated text, a Boolean,
// a number and a unique text.
struct TEntrada {
  std::vector<wb::TValor_Relatorio> wValores;  // the engine's side, record-major
  std::vector<std::string> wTextos_Utf8;  // libxlsxwriter's side: the texts in UTF-8, same order
  std::vector<lxw_datetime> wDatas;
  double wSoma = 0;  // of column D, the SUM's cached value
};

TEntrada Gerar(int wRegistros) {
  TEntrada e;
  e.wValores.reserve(size_t(wRegistros) * cCampos);
  for (int r = 0; r < wRegistros; ++r) {
    const QDate d = QDate(2020, 1, 1).addDays(r % 1500);
    const double wD = double(r % 1000) * 1.25 + 0.5;
    e.wSoma += wD;
    e.wValores.push_back(wb::TValor_Relatorio::Numero(double(r + 1)));
    e.wValores.push_back(wb::TValor_Relatorio::Texto(QStringLiteral("Cliente número %1").arg(r + 1)));
    e.wValores.push_back(wb::TValor_Relatorio::Data_Hora(QDateTime(d, QTime(0, 0))));
    e.wValores.push_back(wb::TValor_Relatorio::Numero(wD));
    e.wValores.push_back(wb::TValor_Relatorio::Texto(QString::fromUtf8(cCidades[r % 8])));
    e.wValores.push_back(wb::TValor_Relatorio::Booleano(r % 3 == 0));
    e.wValores.push_back(wb::TValor_Relatorio::Numero(double(r % 97)));
    e.wValores.push_back(wb::TValor_Relatorio::Texto(QStringLiteral("COD-%1-X").arg(r * 7919 % 1000003)));
    e.wTextos_Utf8.push_back(QStringLiteral("Cliente número %1").arg(r + 1).toStdString());
    e.wTextos_Utf8.push_back(cCidades[r % 8]);
    e.wTextos_Utf8.push_back(QStringLiteral("COD-%1-X").arg(r * 7919 % 1000003).toStdString());
    e.wDatas.push_back(lxw_datetime{d.year(), d.month(), d.day(), 0, 0, 0});
  }
  return e;
}

class TFonte_Gerada : public wb::TFonte_Registros {
 public:
  TFonte_Gerada(const TEntrada &e, int n) : e(e), n(n) {}
  int Quantidade_Campos() const override { return cCampos; }
  QString Nome_Campo(int c) const override { return QStringLiteral("C%1").arg(c + 1); }
  qsizetype Quantidade_Registros() const override { return n; }
  wb::TValor_Relatorio Valor(qsizetype r, int c) const override { return e.wValores[size_t(r) * cCampos + size_t(c)]; }

 private:
  const TEntrada &e;
  int n;
};

struct TFormatos_Lxw {
  lxw_format *wTitulo, *wCabecalho, *wTotal;
  lxw_format *wColuna[cCampos];
};

TFormatos_Lxw Criar_Formatos(lxw_workbook *wb) {
  TFormatos_Lxw f{};
  f.wTitulo = workbook_add_format(wb);
  format_set_bold(f.wTitulo);
  format_set_font_size(f.wTitulo, 16);
  format_set_font_color(f.wTitulo, 0x003399);
  f.wCabecalho = workbook_add_format(wb);
  format_set_bold(f.wCabecalho);
  format_set_bg_color(f.wCabecalho, 0xDCE6F1);
  format_set_border(f.wCabecalho, LXW_BORDER_THIN);
  f.wTotal = workbook_add_format(wb);
  format_set_bold(f.wTotal);
  format_set_num_format(f.wTotal, "#,##0.00");
  for (int c = 0; c < cCampos; ++c) {
    f.wColuna[c] = workbook_add_format(wb);
    format_set_num_format(f.wColuna[c], cFormatos[c]);
  }
  return f;
}

void Cabecalhos(lxw_worksheet *ws, const TFormatos_Lxw &f) {
  worksheet_write_string(ws, 0, 0, "Relatório de vendas por cliente", f.wTitulo);
  for (int c = 0; c < cCampos; ++c)
    worksheet_write_string(ws, 2, lxw_col_t(c), QStringLiteral("Campo %1").arg(c + 1).toUtf8().constData(),
                           f.wCabecalho);
}

// The template: the title, the header row, the band row of tags with the columns' formats, the total
// below the band. The band is row 4 (the name __Dados__), the total in D5 grows with it.
bool Escrever_Modelo(const QString &wArquivo) {
  lxw_workbook *wb = workbook_new(wArquivo.toUtf8().constData());
  lxw_worksheet *ws = workbook_add_worksheet(wb, "Dados");
  const TFormatos_Lxw f = Criar_Formatos(wb);
  Cabecalhos(ws, f);
  for (int c = 0; c < cCampos; ++c)
    worksheet_write_string(ws, 3, lxw_col_t(c), QStringLiteral("<#Dados.C%1>").arg(c + 1).toUtf8().constData(),
                           f.wColuna[c]);
  worksheet_write_formula(ws, 4, 3, "=SUM(D4:D4)", f.wTotal);
  workbook_define_name(wb, "__Dados__", "=Dados!$4:$4");
  return workbook_close(wb) == LXW_NO_ERROR;
}

double Lado_Motor(const QByteArray &wModelo, const TEntrada &e, int n, const QString &wSaida) {
  TFonte_Gerada wFonte(e, n);
  const double t0 = bench::Agora();
  auto p = wb::TPasta_Trabalho::Abrir(wModelo);
  if (!p.Ok()) return -1;
  wb::TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("Dados"), wFonte);
  if (!m.Executar(**p.wValor).Ok()) return -1;
  if (!(*p.wValor)->Salvar_Arquivo(wSaida).Ok()) return -1;
  return bench::Agora() - t0;
}

double Lado_Libxlsxwriter(const QString &wDir, const TEntrada &e, int n, const QString &wSaida) {
  const double t0 = bench::Agora();
  const QByteArray wTmp = wDir.toUtf8();
  lxw_workbook_options o = {};
  o.constant_memory = LXW_TRUE;
  o.tmpdir = const_cast<char *>(wTmp.constData());
  lxw_workbook *wb = workbook_new_opt(wSaida.toUtf8().constData(), &o);
  lxw_worksheet *ws = workbook_add_worksheet(wb, "Dados");
  const TFormatos_Lxw f = Criar_Formatos(wb);
  Cabecalhos(ws, f);
  size_t t = 0;
  for (int r = 0; r < n; ++r) {
    const lxw_row_t l = lxw_row_t(r + 3);
    const wb::TValor_Relatorio *v = &e.wValores[size_t(r) * cCampos];
    worksheet_write_number(ws, l, 0, v[0].wNumero, f.wColuna[0]);
    worksheet_write_string(ws, l, 1, e.wTextos_Utf8[t++].c_str(), f.wColuna[1]);
    worksheet_write_datetime(ws, l, 2, const_cast<lxw_datetime *>(&e.wDatas[size_t(r)]), f.wColuna[2]);
    worksheet_write_number(ws, l, 3, v[3].wNumero, f.wColuna[3]);
    worksheet_write_string(ws, l, 4, e.wTextos_Utf8[t++].c_str(), f.wColuna[4]);
    worksheet_write_boolean(ws, l, 5, v[5].wNumero != 0, f.wColuna[5]);
    worksheet_write_number(ws, l, 6, v[6].wNumero, f.wColuna[6]);
    worksheet_write_string(ws, l, 7, e.wTextos_Utf8[t++].c_str(), f.wColuna[7]);
  }
  const QByteArray wSoma = QStringLiteral("=SUM(D4:D%1)").arg(n + 3).toUtf8();
  worksheet_write_formula_num(ws, lxw_row_t(n + 3), 3, wSoma.constData(), f.wTotal, e.wSoma);
  if (workbook_close(wb) != LXW_NO_ERROR) return -1;
  return bench::Agora() - t0;
}

double Tamanho_MB(const QString &f) { return double(QFile(f).size()) / 1048576.0; }

}  // namespace

int main() {
  Fixar_Fuso_Horario();  // as the program does at its start
  const bool wCurto = bench::Curto();
  const int wRegistros = wCurto ? 2000 : 100000;
  const int wGrande = wCurto ? 20000 : 1000000;
  QTemporaryDir d;
  const QString wArquivo_Modelo = d.filePath(QStringLiteral("modelo.xlsx"));
  if (!Escrever_Modelo(wArquivo_Modelo)) {
    std::fprintf(stderr, "cannot write the template\n");
    return 1;
  }
  QFile f(wArquivo_Modelo);
  if (!f.open(QIODevice::ReadOnly)) return 1;
  const QByteArray wModelo = f.readAll();
  const QString wMotor = d.filePath(QStringLiteral("motor.xlsx")), wLxw = d.filePath(QStringLiteral("lxw.xlsx"));

  // Time: interleaved runs of both sides on the same input.
  bench::TAmostras t1, t2, m1, m2, c1, c2;
  {
    const TEntrada e = Gerar(wRegistros);
    for (int i = 0; i < bench::Rodadas(); ++i) {
      double t, m, c;
      if (!bench::Medir_Processo([&] { return Lado_Motor(wModelo, e, wRegistros, wMotor); }, t, m, nullptr, &c)) {
        std::fprintf(stderr, "the engine's side failed\n");
        return 1;
      }
      t1.wValores.push_back(t), m1.wValores.push_back(m), c1.wValores.push_back(c);
      if (!bench::Medir_Processo([&] { return Lado_Libxlsxwriter(d.path(), e, wRegistros, wLxw); }, t, m, nullptr,
                                 &c)) {
        std::fprintf(stderr, "libxlsxwriter's side failed\n");
        return 1;
      }
      t2.wValores.push_back(t), m2.wValores.push_back(m), c2.wValores.push_back(c);
    }
  }
  std::printf("fill-cells: %d cells (%d records x %d fields)\n", wRegistros * cCampos, wRegistros, cCampos);
  bench::Imprimir("fill-time", t1, "s");
  bench::Imprimir("libxlsxwriter-time", t2, "s");
  bench::Imprimir_Razao("fill", t1.Mediana() / t2.Mediana());
  // CPU time of all threads (the engine deflates on several), less swayed by a busy machine
  bench::Imprimir("fill-cpu", c1, "s");
  bench::Imprimir("libxlsxwriter-cpu", c2, "s");
  bench::Imprimir_Razao("fill-cpu", c1.Mediana() / c2.Mediana());
  std::printf("fill-output-size: %.2f MB\n", Tamanho_MB(wMotor));
  std::printf("libxlsxwriter-output-size: %.2f MB\n", Tamanho_MB(wLxw));
  std::printf("fill-peak-rss-%d: %.1f MB above the input\n", wRegistros, m1.Mediana());
  std::printf("libxlsxwriter-peak-rss-%d: %.1f MB above the input\n", wRegistros, m2.Mediana());

  // Memory at the large size, one run each (the input itself is counted on both sides).
  {
    const TEntrada e = Gerar(wGrande);
    double t, m;
    if (bench::Medir_Processo([&] { return Lado_Motor(wModelo, e, wGrande, wMotor); }, t, m))
      std::printf("fill-peak-rss-%d: %.1f MB above the input (%.2f s)\n", wGrande, m, t);
    else
      std::printf("fill-peak-rss-%d: failed\n", wGrande);
    if (bench::Medir_Processo([&] { return Lado_Libxlsxwriter(d.path(), e, wGrande, wLxw); }, t, m))
      std::printf("libxlsxwriter-peak-rss-%d: %.1f MB above the input (%.2f s)\n", wGrande, m, t);
  }
  return 0;
}
