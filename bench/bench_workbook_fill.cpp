// Fills a template's one-row band of 8 columns with 100,000 records and saves it, beside libxlsxwriter
// (constant-memory mode) writing the same 800,000 cells from scratch. Each side runs in a child process
// of its own, so that each one's peak memory is its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <cstdio>

#include "workbook/model/wb_Pasta.h"
#include "workbook/report/wb_Relatorio.h"

namespace {

constexpr int cRegistros = 100000;
constexpr int cCampos = 8;
const char *const cCidades[] = {"Recife", "Natal", "Fortaleza", "Salvador", "Belém", "Manaus", "Curitiba", "Goiânia"};

// The same values on both sides: a number, a unique text, a date, a number, a repeated text, a Boolean,
// a number and a unique text.
wb::TValor Valor(qsizetype r, int c) {
  switch (c) {
    case 0: return wb::TValor::Numero(double(r + 1));
    case 1: return wb::TValor::Texto(QStringLiteral("Cliente número %1").arg(r + 1));
    case 2: return wb::TValor::Data_Hora(QDateTime(QDate(2020, 1, 1).addDays(r % 1500), QTime(0, 0)));
    case 3: return wb::TValor::Numero(double(r % 1000) * 1.25 + 0.5);
    case 4: return wb::TValor::Texto(QString::fromUtf8(cCidades[r % 8]));
    case 5: return wb::TValor::Booleano(r % 3 == 0);
    case 6: return wb::TValor::Numero(double(r % 97));
    default: return wb::TValor::Texto(QStringLiteral("COD-%1-X").arg(r * 7919 % 1000003));
  }
}

class TFonte_Gerada : public wb::TFonte_Registros {
 public:
  int Quantidade_Campos() const override { return cCampos; }
  QString Nome_Campo(int c) const override { return QStringLiteral("C%1").arg(c + 1); }
  qsizetype Quantidade_Registros() const override { return cRegistros; }
  wb::TValor Valor(qsizetype r, int c) const override { return ::Valor(r, c); }
};

double Agora() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The template: headers, the band row of tags, a total that grows with the band.
bool Escrever_Modelo(const QString &wArquivo) {
  lxw_workbook *wb = workbook_new(wArquivo.toUtf8().constData());
  lxw_worksheet *ws = workbook_add_worksheet(wb, "Dados");
  for (int c = 0; c < cCampos; ++c) {
    worksheet_write_string(ws, 0, lxw_col_t(c), QStringLiteral("Campo %1").arg(c + 1).toUtf8().constData(), nullptr);
    worksheet_write_string(ws, 1, lxw_col_t(c), QStringLiteral("<#Dados.C%1>").arg(c + 1).toUtf8().constData(), nullptr);
  }
  worksheet_write_formula(ws, 2, 3, "=SUM(D2:D2)", nullptr);
  workbook_define_name(wb, "__Dados__", "=Dados!$2:$2");
  return workbook_close(wb) == LXW_NO_ERROR;
}

double Lado_Motor(const QString &wModelo, const QString &wSaida) {
  QFile f(wModelo);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray wBytes = f.readAll();
  TFonte_Gerada wFonte;
  const double t0 = Agora();
  auto p = wb::TPasta_Trabalho::Abrir(wBytes);
  if (!p.Ok()) return -1;
  wb::TMotor_Relatorio m;
  m.Adicionar_Tabela(QStringLiteral("Dados"), wFonte);
  if (!m.Executar(**p.wValor).Ok()) return -1;
  auto s = (*p.wValor)->Salvar();
  if (!s.Ok()) return -1;
  QSaveFile g(wSaida);
  if (!g.open(QIODevice::WriteOnly) || g.write(*s.wValor) != s.wValor->size() || !g.commit()) return -1;
  return Agora() - t0;
}

double Lado_Libxlsxwriter(const QString &wDir, const QString &wSaida) {
  const double t0 = Agora();
  const QByteArray wTmp = wDir.toUtf8();
  lxw_workbook_options o = {};
  o.constant_memory = LXW_TRUE;
  o.tmpdir = const_cast<char *>(wTmp.constData());
  lxw_workbook *wb = workbook_new_opt(wSaida.toUtf8().constData(), &o);
  lxw_worksheet *ws = workbook_add_worksheet(wb, "Dados");
  lxw_format *wData = workbook_add_format(wb);
  format_set_num_format_index(wData, 14);
  for (int c = 0; c < cCampos; ++c)
    worksheet_write_string(ws, 0, lxw_col_t(c), QStringLiteral("Campo %1").arg(c + 1).toUtf8().constData(), nullptr);
  for (int r = 0; r < cRegistros; ++r) {
    for (int c = 0; c < cCampos; ++c) {
      const wb::TValor v = Valor(r, c);
      const lxw_row_t l = lxw_row_t(r + 1);
      switch (v.wTipo) {
        case wb::TValor::TTipo::Numero: worksheet_write_number(ws, l, lxw_col_t(c), v.wNumero, nullptr); break;
        case wb::TValor::TTipo::Booleano: worksheet_write_boolean(ws, l, lxw_col_t(c), v.wNumero != 0, nullptr); break;
        case wb::TValor::TTipo::Data_Hora: {
          lxw_datetime d = {v.wData_Hora.date().year(), v.wData_Hora.date().month(), v.wData_Hora.date().day(), 0, 0, 0};
          worksheet_write_datetime(ws, l, lxw_col_t(c), &d, wData);
          break;
        }
        default: worksheet_write_string(ws, l, lxw_col_t(c), v.wTexto.toUtf8().constData(), nullptr);
      }
    }
  }
  worksheet_write_formula(ws, cRegistros + 1, 3, "=SUM(D2:D100001)", nullptr);
  if (workbook_close(wb) != LXW_NO_ERROR) return -1;
  return Agora() - t0;
}

// Runs one side in a child; its time comes back through a pipe, its peak memory from wait4.
bool Medir(const std::function<double()> &wLado, double &wTempo, double &wPico_MB) {
  int p[2];
  if (pipe(p) != 0) return false;
  pid_t k = fork();
  if (k == 0) {
    close(p[0]);
    double t = wLado();
    if (write(p[1], &t, sizeof t) != sizeof t) _exit(2);
    _exit(t < 0 ? 1 : 0);
  }
  close(p[1]);
  double t = -1;
  if (read(p[0], &t, sizeof t) != sizeof t) t = -1;
  close(p[0]);
  int st = 0;
  rusage ru{};
  wait4(k, &st, 0, &ru);
  wTempo = t;
  wPico_MB = double(ru.ru_maxrss) / 1024.0;
  return t >= 0 && WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

}  // namespace

int main() {
  QTemporaryDir d;
  const QString wModelo = d.filePath(QStringLiteral("modelo.xlsx"));
  if (!Escrever_Modelo(wModelo)) {
    std::fprintf(stderr, "cannot write the template\n");
    return 1;
  }
  double t1, m1, t2, m2;
  if (!Medir([&] { return Lado_Motor(wModelo, d.filePath(QStringLiteral("motor.xlsx"))); }, t1, m1) ||
      !Medir([&] { return Lado_Libxlsxwriter(d.path(), d.filePath(QStringLiteral("lxw.xlsx"))); }, t2, m2)) {
    std::fprintf(stderr, "a side failed\n");
    return 1;
  }
  std::printf("fill-cells: %d cells\n", cRegistros * cCampos);
  std::printf("fill-time: %.3f s\n", t1);
  std::printf("libxlsxwriter-time: %.3f s\n", t2);
  std::printf("fill-vs-libxlsxwriter-ratio: %.2f\n", t1 / t2);
  std::printf("fill-peak-memory: %.1f MB\n", m1);
  std::printf("libxlsxwriter-peak-memory: %.1f MB\n", m2);
  std::printf("fill-output-size: %.1f MB\n", double(QFile(d.filePath(QStringLiteral("motor.xlsx"))).size()) / 1048576.0);
  std::printf("libxlsxwriter-output-size: %.1f MB\n", double(QFile(d.filePath(QStringLiteral("lxw.xlsx"))).size()) / 1048576.0);
  return 0;
}
