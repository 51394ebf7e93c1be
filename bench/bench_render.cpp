// Renderer against LibreOffice headless, the same work on both sides: a filled workbook file of about
// 1,000 printed pages (written by tests/fixtures/render/gerar_fixtures.py) read from the file, opened and
// turned into a PDF file, the sides taking turns round by round so that both meet the same load. LibreOffice's
// start-up is measured apart, by converting a one-row workbook, and taken off its time (wall and CPU alike).
// Both sides' page counts and PDF sizes are printed, and the ratio in CPU time beside the ratio in wall time.
// Then the previewer: the workbook opened, laid out and its first page drawn (CPU time).
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

#include "base/kv_Numeros_C.h"
#include "bench/bench_apoio.h"
#include "formatos/kv_Regional.h"
#include "reports/kv_Previsualizador.h"
#include "workbook/model/wb_Pasta.h"
#include "workbook/render/wb_Documento_Render.h"
#include "workbook/render/wb_Exportar_Pdf.h"

namespace {

// CPU seconds of this process (all its threads), or of its children that have ended.
double Cpu(int wQuem = RUSAGE_SELF) {
  rusage u{};
  getrusage(wQuem, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool Executar(const QString &p, const QStringList &a, int wLimite_ms, QByteArray *wSaida = nullptr) {
  QProcess x;
  x.setProcessChannelMode(wSaida ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
  x.start(p, a);
  const bool ok = x.waitForFinished(wLimite_ms) && x.exitStatus() == QProcess::NormalExit && x.exitCode() == 0;
  if (wSaida) *wSaida = x.readAllStandardOutput();
  return ok;
}

// Pages of a PDF file as pdfinfo counts them; -1 when it cannot tell.
int Paginas_Pdf(const QString &wArquivo) {
  QByteArray s;
  if (!Executar(QStringLiteral("pdfinfo"), {wArquivo}, 60000, &s)) return -1;
  const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(s));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// One LibreOffice conversion with a profile of its own (made by an earlier run), in seconds, and the CPU
// seconds its processes used in *wCpu; -1 on failure.
double Converter_Libre(const QTemporaryDir &t, const QString &wXlsx, const QString &wSaida, double *wCpu = nullptr) {
  const QString wPerfil = QStringLiteral("-env:UserInstallation=file://") + t.filePath(QStringLiteral("perfil"));
  QDir(wSaida).removeRecursively();
  const double c0 = Cpu(RUSAGE_CHILDREN);
  const double t0 = bench::Agora();
  if (!Executar(QStringLiteral("libreoffice"),
                {wPerfil, "--headless", "--convert-to", "pdf", "--outdir", wSaida, wXlsx}, 1800000))
    return -1;
  const double wTempo = bench::Agora() - t0;
  if (wCpu) *wCpu = Cpu(RUSAGE_CHILDREN) - c0;
  return wTempo;
}

}  // namespace

int main(int argc, char **argv) {
  Fixar_Fuso_Horario();  // as the program does at its start
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Numeros_Em_C();
  const int wPaginas = argc > 1 ? atoi(argv[1]) : (bench::Curto() ? 20 : 1000);
  QTemporaryDir t;
  const QString wXlsx = t.filePath(QStringLiteral("relatorio.xlsx"));
  const QString wUma = t.filePath(QStringLiteral("uma.xlsx"));
  const QString wGerador = QStringLiteral(QUADRIVO_SOURCE_DIR "/tests/fixtures/render/gerar_fixtures.py");
  if (!Executar(QStringLiteral("/usr/bin/python3"), {wGerador, "--bench", wXlsx, QString::number(wPaginas)}, 600000) ||
      !Executar(QStringLiteral("/usr/bin/python3"), {wGerador, "--bench-one-row", wUma}, 60000)) {
    std::fprintf(stderr, "could not write the workbooks\n");
    return 1;
  }
  const QString wPdf = t.filePath(QStringLiteral("quadrivo.pdf"));

  // The two sides in turns, a run of each in every round, so that both meet the same load of the machine.
  // LibreOffice's first conversion makes its profile and is not counted.
  const bool wLibre_Pronto = Converter_Libre(t, wUma, t.filePath(QStringLiteral("lo1"))) >= 0;
  if (!wLibre_Pronto) std::printf("libreoffice-pdf: failed\n");
  bench::TAmostras wAbrir, wNosso, wNosso_Cpu, wPartida, wLibre, wPartida_Cpu, wLibre_Cpu;
  int wNossas = 0;
  for (int i = 0; i < bench::Rodadas(); ++i) {
    // Renderer: read the file, open it, lay out, draw every page into a PDF, write it.
    const double c0 = Cpu();
    const double t0 = bench::Agora();
    QFile f(wXlsx);
    if (!f.open(QIODevice::ReadOnly)) return 1;
    auto p = wb::TPasta_Trabalho::Abrir(f.readAll());
    f.close();
    if (!p.Ok()) {
      std::fprintf(stderr, "%s\n", qPrintable(p.wErro));
      return 1;
    }
    wAbrir.wValores.push_back(bench::Agora() - t0);
    const wb::render::TDocumento_Render d(**p.wValor);
    wNossas = d.Quantidade_Paginas();
    const TStatus s = wb::render::Salvar_Pdf(d, {}, wPdf);
    if (!s.Ok()) {
      std::fprintf(stderr, "%s\n", qPrintable(s.wErro));
      return 1;
    }
    wNosso.wValores.push_back(bench::Agora() - t0);
    wNosso_Cpu.wValores.push_back(Cpu() - c0);
    // LibreOffice: its start-up alone (the one-row workbook), then the same workbook.
    if (!wLibre_Pronto) continue;
    double c = 0;
    wPartida.wValores.push_back(Converter_Libre(t, wUma, t.filePath(QStringLiteral("lo1")), &c));
    wPartida_Cpu.wValores.push_back(c);
    wLibre.wValores.push_back(Converter_Libre(t, wXlsx, t.filePath(QStringLiteral("lo")), &c));
    wLibre_Cpu.wValores.push_back(c);
  }
  std::printf("render-input-bytes: %lld\n", static_cast<long long>(QFileInfo(wXlsx).size()));
  std::printf("render-pages: %d pages (pdfinfo: %d)\n", wNossas, Paginas_Pdf(wPdf));
  std::printf("render-pdf-bytes: %lld\n", static_cast<long long>(QFile(wPdf).size()));
  bench::Imprimir("render-open-xlsx", wAbrir, "s");
  bench::Imprimir("render-pdf", wNosso, "s");
  bench::Imprimir("render-pdf-cpu", wNosso_Cpu, "s");
  if (wLibre_Pronto) {
    const QString wPdf_Libre = t.filePath(QStringLiteral("lo/relatorio.pdf"));
    bench::Imprimir("libreoffice-start-up", wPartida, "s");
    bench::Imprimir("libreoffice-start-up-cpu", wPartida_Cpu, "s");
    bench::Imprimir("libreoffice-pdf", wLibre, "s");
    bench::Imprimir("libreoffice-pdf-cpu", wLibre_Cpu, "s");
    const double wLiquido = wLibre.Mediana() - wPartida.Mediana();
    const double wLiquido_Cpu = wLibre_Cpu.Mediana() - wPartida_Cpu.Mediana();
    std::printf("libreoffice-pdf-without-start-up: %.3f s (CPU %.3f s)\n", wLiquido, wLiquido_Cpu);
    std::printf("libreoffice-pages: %d pages\n", Paginas_Pdf(wPdf_Libre));
    std::printf("libreoffice-pdf-bytes: %lld\n", static_cast<long long>(QFile(wPdf_Libre).size()));
    bench::Imprimir_Razao("pdf", wLiquido / wNosso.Mediana());
    bench::Imprimir_Razao("pdf-cpu", wLiquido_Cpu / wNosso_Cpu.Mediana());
  }

  // Previewer: open the workbook, build the document, show the widget and draw the first page.
  QFile f(wXlsx);
  if (!f.open(QIODevice::ReadOnly)) return 1;
  const QByteArray wBytes = f.readAll();
  bench::TAmostras wPrevia;
  for (int i = 0; i < bench::Rodadas(); ++i) {
    const double c0 = Cpu();
    auto p = wb::TPasta_Trabalho::Abrir(wBytes);
    if (!p.Ok()) return 1;
    TPrevisualizador v;
    v.resize(900, 700);
    v.Definir_Documento(std::make_unique<wb::render::TDocumento_Render>(**p.wValor));
    v.show();
    QApplication::processEvents();
    v.viewport()->repaint();
    wPrevia.wValores.push_back(Cpu() - c0);
    if (i == 0) std::printf("previewer-pages-drawn: %d pages\n", v.Paginas_Desenhadas());
  }
  bench::Imprimir("previewer-first-page-cpu", wPrevia, "s");
  return 0;
}
