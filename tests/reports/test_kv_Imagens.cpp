// The icon gallery: its 45 pictures, the three ways out, the selection kept between visits, and
// how it looks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

#include "reports/kv_Imagens.h"
#include "test_servicos.h"

namespace {

// The gallery with its callers recorded: the icons it hands over and how often it left.
struct TGaleria {
  TGaleria() {
    // Docked in a window of its own, as the main window docks it in its container.
    (new QVBoxLayout(&wJanela))->addWidget(wTela.Layout_Tela());
    wJanela.resize(1000, 640);
    wTela.wAo_Selecionar = [this](const QByteArray &i) { wIcones << i; };
    wTela.wAo_Sair = [this] { ++wSaidas; };
  }
  void Clicar(const char *wBotao) {
    QPushButton *b = wTela.Layout_Tela()->findChild<QPushButton *>(QString::fromLatin1(wBotao));
    ASSERT_NE(b, nullptr) << wBotao;
    b->click();
  }
  TServicos_Teste wServicos;
  TkvImagens wTela{wServicos};
  QWidget wJanela;
  QList<QByteArray> wIcones;
  int wSaidas = 0;
};

TEST(Galeria, QuarentaECincoImagensQuadradasDistintas) {
  TGaleria g;
  QListWidget *l = g.wTela.Galeria();
  ASSERT_EQ(l->count(), TkvImagens::cQtde_Imagens);
  EXPECT_EQ(l->objectName(), "Galeria");
  QSet<QByteArray> wDistintas;
  for (int n = 0; n < l->count(); ++n) {
    const QImage i = QImage::fromData(TkvImagens::Imagem(n), "PNG");
    ASSERT_EQ(i.size(), QSize(256, 256)) << n;
    wDistintas.insert(QByteArray(reinterpret_cast<const char *>(i.constBits()), i.sizeInBytes()));
    EXPECT_FALSE(l->item(n)->icon().isNull()) << n;
    EXPECT_EQ(l->item(n)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("Imagem %1").arg(n + 1));
  }
  EXPECT_EQ(wDistintas.size(), TkvImagens::cQtde_Imagens);
  EXPECT_TRUE(TkvImagens::Imagem(-1).isEmpty());
  EXPECT_TRUE(TkvImagens::Imagem(TkvImagens::cQtde_Imagens).isEmpty());
  EXPECT_EQ(g.wTela.Indice_Selecionado(), -1);  // nothing selected at the start
}

// Each way out, with or without a selected cell: always back to the editor, and only btSelecionar
// with a selection hands over a picture.
struct TCaso_Saida {
  const char *wNome;
  int wSelecao;  // -1 no cell selected
  const char *wBotao;
  bool wEntrega;  // the selected picture goes to the editor
};
void PrintTo(const TCaso_Saida &c, std::ostream *os) { *os << c.wNome; }

class Saida : public ::testing::TestWithParam<TCaso_Saida> {};

TEST_P(Saida, VoltaAoEditorETrocaOIconeSoAoSelecionar) {
  const TCaso_Saida &c = GetParam();
  TGaleria g;
  g.wTela.Selecionar(c.wSelecao);
  g.Clicar(c.wBotao);
  EXPECT_EQ(g.wSaidas, 1);
  if (c.wEntrega) {
    ASSERT_EQ(g.wIcones.size(), 1);
    EXPECT_EQ(g.wIcones[0], TkvImagens::Imagem(c.wSelecao));
  } else {
    EXPECT_TRUE(g.wIcones.isEmpty());
  }
  EXPECT_EQ(g.wTela.Indice_Selecionado(), c.wSelecao);  // no way out clears the selection
}

INSTANTIATE_TEST_SUITE_P(Galeria, Saida,
                         ::testing::Values(TCaso_Saida{"SelecionarSemCelula", -1, "btSelecionar", false},
                                           TCaso_Saida{"SelecionarPrimeira", 0, "btSelecionar", true},
                                           TCaso_Saida{"SelecionarUltima", 44, "btSelecionar", true},
                                           TCaso_Saida{"CancelarComCelula", 12, "btCancelar", false},
                                           TCaso_Saida{"VoltarComCelula", 12, "bt_Voltar", false},
                                           TCaso_Saida{"CancelarSemCelula", -1, "btCancelar", false}),
                         [](const auto &i) { return std::string(i.param.wNome); });

TEST(Galeria, SelecaoFicaParaAProximaVisita) {
  TGaleria g;
  QWidget *t = g.wTela.Layout_Tela();
  g.wJanela.show();
  QListWidget *l = g.wTela.Galeria();
  // A click on the eighth cell, then out; the next visit takes that picture at once.
  QApplication::processEvents();
  const QRect r = l->visualItemRect(l->item(7));
  QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(g.wTela.Indice_Selecionado(), 7);
  g.Clicar("btCancelar");
  t->hide();
  t->show();
  g.Clicar("btSelecionar");
  ASSERT_EQ(g.wIcones.size(), 1);
  EXPECT_EQ(g.wIcones[0], TkvImagens::Imagem(7));
  EXPECT_EQ(g.wSaidas, 2);
}

TEST(Galeria, FocoSemCliqueNaoEscolheImagem) {
  // The view makes its first cell current when it takes focus; that is no choice.
  TGaleria g;
  g.wJanela.show();
  g.wTela.Galeria()->setFocus();
  QApplication::processEvents();
  g.Clicar("btSelecionar");
  EXPECT_TRUE(g.wIcones.isEmpty());
  EXPECT_EQ(g.wSaidas, 1);
}

TEST(Galeria, DezColunasDeCelulasQuadradas) {
  TGaleria g;
  g.wJanela.show();
  QApplication::processEvents();
  QListWidget *l = g.wTela.Galeria();
  const QRect a = l->visualItemRect(l->item(0)), b = l->visualItemRect(l->item(9)), c = l->visualItemRect(l->item(10));
  EXPECT_EQ(a.top(), b.top());  // the tenth cell on the first row
  EXPECT_GT(c.top(), a.top());  // the eleventh on the second
  EXPECT_EQ(a.width(), a.height());
  EXPECT_LE(b.right(), l->viewport()->width());
  const QImage wImagem = g.wJanela.grab().toImage();
  const QString wPasta =
      qEnvironmentVariableIsEmpty("QUADRIVO_CAPTURAS") ? QDir::tempPath() : qEnvironmentVariable("QUADRIVO_CAPTURAS");
  ASSERT_TRUE(wImagem.save(wPasta + "/galeria.png"));
}

}  // namespace
