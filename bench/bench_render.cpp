// Renderer benchmark: a filled workbook of about 1,000 printed pages (written by
// tests/data/render/gerar_fixtures.py) turned into a PDF by the renderer and, in the same run, by
// LibreOffice headless; then the previewer opened on it and its first page drawn (CPU time).
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "workbook/model/wb_Pasta.h"
#include "workbook/render/wb_Documento_Render.h"
#include "workbook/render/wb_Exportar_Pdf.h"
#include "workbook/render/wb_Previsualizador.h"

namespace {

double Cpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool Executar(const QString &p, const QStringList &a, int wLimite_ms) {
  QProcess x;
  x.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  x.start(p, a);
  return x.waitForFinished(wLimite_ms) && x.exitStatus() == QProcess::NormalExit && x.exitCode() == 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int wPaginas = argc > 1 ? atoi(argv[1]) : 1000;
  QTemporaryDir t;
  const QString wXlsx = t.filePath(QStringLiteral("relatorio.xlsx"));
  const QString wGerador = QStringLiteral(QUADRIVO_SOURCE_DIR "/tests/data/render/gerar_fixtures.py");
  if (!Executar(QStringLiteral("/usr/bin/python3"), {wGerador, "--bench", wXlsx, QString::number(wPaginas)}, 600000)) {
    std::fprintf(stderr, "could not write the workbook\n");
    return 1;
  }
  QFile f(wXlsx);
  f.open(QIODevice::ReadOnly);
  const QByteArray wBytes = f.readAll();

  // Renderer: open, lay out, draw every page into a PDF, write it.
  QElapsedTimer wRelogio;
  wRelogio.start();
  auto p = wb::TPasta_Trabalho::Abrir(wBytes);
  if (!p.Ok()) {
    std::fprintf(stderr, "%s\n", qPrintable(p.wErro));
    return 1;
  }
  const double wAbrir = wRelogio.nsecsElapsed() / 1e9;
  int wTotal = 0;
  {
    const wb::render::TDocumento_Render d(**p.wValor);
    wTotal = d.Quantidade_Paginas();
    const wb::TStatus s = wb::render::Salvar_Pdf(d, {}, t.filePath(QStringLiteral("quadrivo.pdf")));
    if (!s.Ok()) {
      std::fprintf(stderr, "%s\n", qPrintable(s.wErro));
      return 1;
    }
  }
  const double wNosso = wRelogio.nsecsElapsed() / 1e9;
  std::printf("render-pages: %d pages\n", wTotal);
  std::printf("render-open-xlsx: %.3f s\n", wAbrir);
  std::printf("render-pdf: %.3f s\n", wNosso);

  // LibreOffice, same workbook, own profile so that a running instance does not interfere.
  wRelogio.restart();
  const QString wPerfil = QStringLiteral("-env:UserInstallation=file://") + t.filePath(QStringLiteral("perfil"));
  const bool wLo =
      Executar(QStringLiteral("libreoffice"),
               {wPerfil, "--headless", "--convert-to", "pdf", "--outdir", t.filePath("lo"), wXlsx}, 1800000);
  const double wLibre = wRelogio.nsecsElapsed() / 1e9;
  if (wLo && QFile::exists(t.filePath(QStringLiteral("lo/relatorio.pdf")))) {
    std::printf("libreoffice-pdf: %.3f s\n", wLibre);
    std::printf("render-pdf-ratio: %.1f\n", wLibre / wNosso);
  } else {
    std::printf("libreoffice-pdf: failed\n");
  }

  // Previewer: build the document, open the widget and draw the first page.
  const double c0 = Cpu();
  {
    wb::render::TPrevisualizador v;
    v.resize(900, 700);
    v.Definir_Documento(std::make_unique<wb::render::TDocumento_Render>(**p.wValor));
    v.show();
    QApplication::processEvents();
    v.viewport()->repaint();
    const double c1 = Cpu();
    std::printf("previewer-first-page-cpu: %.3f s\n", c1 - c0);
    std::printf("previewer-pages-drawn: %d pages\n", v.Paginas_Desenhadas());
  }
  return 0;
}
