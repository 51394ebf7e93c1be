// Renderer against LibreOffice headless, the same work on both sides: a filled workbook of about
// 1,000 printed pages (written by tests/fixtures/render/gerar_fixtures.py) opened and turned into a PDF.
// LibreOffice's start-up is measured apart, by converting a one-row workbook, and taken off its time.
// Both sides' page counts are printed. Then the previewer: the workbook opened, laid out and its
// first page drawn (CPU time).
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/bench_apoio.h"
#include "data/kv_Regional.h"
#include "reports/kv_Previsualizador.h"
#include "workbook/model/wb_Pasta.h"
#include "workbook/render/wb_Documento_Render.h"
#include "workbook/render/wb_Exportar_Pdf.h"

namespace {

double Cpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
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

// One LibreOffice conversion with a profile of its own (made by an earlier run), in seconds; -1 on failure.
double Converter_Libre(const QTemporaryDir &t, const QString &wXlsx, const QString &wSaida) {
  const QString wPerfil = QStringLiteral("-env:UserInstallation=file://") + t.filePath(QStringLiteral("perfil"));
  QDir(wSaida).removeRecursively();
  const double t0 = bench::Agora();
  if (!Executar(QStringLiteral("libreoffice"), {wPerfil, "--headless", "--convert-to", "pdf", "--outdir", wSaida, wXlsx},
                1800000))
    return -1;
  return bench::Agora() - t0;
}

}  // namespace

int main(int argc, char **argv) {
  Fixar_Fuso_Horario();  // as the program does at its start
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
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
  QFile f(wXlsx);
  if (!f.open(QIODevice::ReadOnly)) return 1;
  const QByteArray wBytes = f.readAll();
  const QString wPdf = t.filePath(QStringLiteral("quadrivo.pdf"));

  // Renderer: open, lay out, draw every page into a PDF, write it.
  bench::TAmostras wAbrir, wNosso;
  int wNossas = 0;
  for (int i = 0; i < bench::Rodadas(); ++i) {
    const double t0 = bench::Agora();
    auto p = wb::TPasta_Trabalho::Abrir(wBytes);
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
  }
  std::printf("render-pages: %d pages (pdfinfo: %d)\n", wNossas, Paginas_Pdf(wPdf));
  std::printf("render-pdf-bytes: %lld\n", static_cast<long long>(QFile(wPdf).size()));
  bench::Imprimir("render-open-xlsx", wAbrir, "s");
  bench::Imprimir("render-pdf", wNosso, "s");

  // LibreOffice, same workbook; a first conversion makes its profile and is not counted.
  if (Converter_Libre(t, wUma, t.filePath(QStringLiteral("lo1"))) < 0) {
    std::printf("libreoffice-pdf: failed\n");
  } else {
    bench::TAmostras wPartida, wLibre;
    for (int i = 0; i < bench::Rodadas(); ++i) {
      wPartida.wValores.push_back(Converter_Libre(t, wUma, t.filePath(QStringLiteral("lo1"))));
      wLibre.wValores.push_back(Converter_Libre(t, wXlsx, t.filePath(QStringLiteral("lo"))));
    }
    const QString wPdf_Libre = t.filePath(QStringLiteral("lo/relatorio.pdf"));
    bench::Imprimir("libreoffice-start-up", wPartida, "s");
    bench::Imprimir("libreoffice-pdf", wLibre, "s");
    const double wLiquido = wLibre.Mediana() - wPartida.Mediana();
    std::printf("libreoffice-pdf-without-start-up: %.3f s\n", wLiquido);
    std::printf("libreoffice-pages: %d pages\n", Paginas_Pdf(wPdf_Libre));
    std::printf("libreoffice-pdf-bytes: %lld\n", static_cast<long long>(QFile(wPdf_Libre).size()));
    bench::Imprimir_Razao("pdf", wLiquido / wNosso.Mediana());
  }

  // Previewer: open the workbook, build the document, show the widget and draw the first page.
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
