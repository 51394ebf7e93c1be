// PDF through our own paint device (wb_Escritor_Pdf): one unit is one point, as the renderer draws, and
// the document information holds every property.
#include "workbook/render/wb_Exportar_Pdf.h"

#include <QPainter>
#include <QSaveFile>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "workbook/render/wb_Escritor_Pdf.h"
#include "workbook/render/wb_Folha_Render.h"

namespace wb::render {

namespace {

// Pictures and charts keep a document on one thread.
bool Tem_Imagens(const TDocumento_Render &d) {
  for (const auto &f : d.Folhas())
    if (!f.Folha->Imagens().empty() || !f.Folha->Graficos().empty() || !f.Folha->Imagens_Cabecalho().empty())
      return true;
  return false;
}

}  // namespace

TResultado<QByteArray> Gerar_Pdf(const TDocumento_Render &d, const TPropriedades_Pdf &p) {
  const int n = d.Quantidade_Paginas();
  TEscritor_Pdf w;
  // Long documents without pictures are drawn in runs of pages on several threads, each with its own
  // layout and fonts over the same workbook (which nobody changes meanwhile); the runs are joined in order.
  // There are four runs a thread, taken in turn as threads come free, so that a thread the system holds
  // back does not keep the others waiting.
  const int wFios = std::min(int(std::thread::hardware_concurrency()), n / 64);
  if (wFios >= 2 && !Tem_Imagens(d)) {
    const int wLotes = std::min(4 * wFios, n / 16);
    std::vector<std::unique_ptr<TEscritor_Pdf>> wPartes;
    for (int k = 0; k < wLotes; ++k) wPartes.push_back(std::make_unique<TEscritor_Pdf>(TEscritor_Pdf::TParte{&w}));
    std::vector<std::thread> wTrabalhos;
    std::atomic<bool> wFalhou = false;
    std::atomic<int> wProximo = 0;
    for (int t = 0; t < wFios; ++t) {
      wTrabalhos.emplace_back([&] {
        const TDocumento_Render r(d, TDocumento_Render::TOutro_Fio{});
        for (int k = wProximo++; k < wLotes && !wFalhou; k = wProximo++) {
          TEscritor_Pdf *e = wPartes[size_t(k)].get();
          const int wInicio = int(qint64(n) * k / wLotes), wFim = int(qint64(n) * (k + 1) / wLotes);
          e->Nova_Pagina(r.Tamanho_Pagina(wInicio));
          QPainter wPintor;
          if (!wPintor.begin(e)) {
            wFalhou = true;
            return;
          }
          for (int i = wInicio; i < wFim; ++i) {
            if (i > wInicio) e->Nova_Pagina(r.Tamanho_Pagina(i));
            r.Desenhar(wPintor, i);
          }
          wPintor.end();
          e->Terminar_Parte();
        }
      });
    }
    for (std::thread &t : wTrabalhos) t.join();
    bool ok = !wFalhou;
    for (auto &e : wPartes) ok = ok && w.Absorver(*e);
    if (!ok) return TResultado<QByteArray>::Falha(QStringLiteral("Não foi possível iniciar o PDF."));
  } else {
    w.Nova_Pagina(n ? d.Tamanho_Pagina(0) : QSizeF(595.28, 841.89));
    QPainter wPintor;
    if (!wPintor.begin(&w)) return TResultado<QByteArray>::Falha(QStringLiteral("Não foi possível iniciar o PDF."));
    for (int i = 0; i < n; ++i) {
      if (i > 0) w.Nova_Pagina(d.Tamanho_Pagina(i));
      d.Desenhar(wPintor, i);
    }
    wPintor.end();
  }
  return TResultado<QByteArray>::Sucesso(
      w.Terminar({p.Titulo, p.Autor, p.Assunto, p.Palavras_Chave, p.Criador, QStringLiteral("Quadrivo")}));
}

TStatus Salvar_Pdf(const TDocumento_Render &d, const TPropriedades_Pdf &p, const QString &wArquivo) {
  const TResultado<QByteArray> r = Gerar_Pdf(d, p);
  if (!r.Ok()) return TStatus::Falha(r.wErro);
  QSaveFile f(wArquivo);
  if (!f.open(QIODevice::WriteOnly) || f.write(*r.wValor) != r.wValor->size() || !f.commit()) {
    // After a short write Qt says "Unknown error": the system's cause (a full disk) is in errno.
    const QString wCausa = errno ? QString::fromLocal8Bit(std::strerror(errno)) : f.errorString();
    return TStatus::Falha(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(wArquivo, wCausa));
  }
  return TStatus::Sucesso();
}

}  // namespace wb::render
