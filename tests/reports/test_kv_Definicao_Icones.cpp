// The icon commands of the definition editor: PNG file, gallery, paste, clear and copy, each with
// what it does to the icon, the unsaved-changes flag and the dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QTemporaryDir>
#include <functional>
#include <iostream>

#include "editor_apoio.h"
#include "reports/kv_Imagens.h"
#include "test_support.h"

namespace {

using teste_editor::TEditor;

QByteArray Png(const QImage &i) {
  QByteArray b;
  QBuffer f(&b);
  f.open(QIODevice::WriteOnly);
  i.save(&f, "PNG");
  return b;
}

QImage Quadrado(QRgb wCor, int wLado = 32) {
  QImage i(wLado, wLado, QImage::Format_ARGB32);
  i.fill(wCor);
  return i;
}

// What a command leaves: the icon (null: unchanged), the flag, the error shown.
struct TCaso_Icone {
  const char *wNome;
  const char *wBotao;
  // Sets the stage in the folder: files, dialog answers, the clipboard. Returns the icon expected.
  std::function<QByteArray(TEditor &, const QTemporaryDir &)> wPreparar;
  int wTag;
  QString wErro;  // the whole message, or its start when it ends in "\r\n\r\n"
};
void PrintTo(const TCaso_Icone &c, std::ostream *os) { *os << c.wNome; }

QByteArray Gravar(const QTemporaryDir &t, const char *wNome, const QByteArray &b) {
  QFile f(t.filePath(QString::fromLatin1(wNome)));
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(b);
  return b;
}

class Icone : public ::testing::TestWithParam<TCaso_Icone> {};

TEST_P(Icone, IconeFlagEMensagem) {
  const TCaso_Icone &c = GetParam();
  TEditor e(false);
  e.Inserir_Amostras();
  ASSERT_TRUE(e.Abrir_Lista());
  ASSERT_TRUE(e.Alterar(1));
  const QByteArray wAntes = e.wTela->Icone();
  ASSERT_FALSE(wAntes.isEmpty());
  QGuiApplication::clipboard()->clear();
  QTemporaryDir t;
  const QByteArray wEsperado = c.wPreparar(e, t);
  QPushButton *b = e.W<QPushButton>(QString::fromLatin1(c.wBotao));
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->accessibleName().isEmpty());
  b->click();
  EXPECT_EQ(e.wTela->Icone(), wEsperado.isNull() ? wAntes : wEsperado);
  EXPECT_EQ(e.wTela->Tag_Gravar(), c.wTag);
  const QStringList wErros = e.Textos(TTipo_Dialogo::Erro);
  if (c.wErro.isEmpty()) {
    EXPECT_TRUE(e.Servicos().wDialogos.wVistos.isEmpty()) << wErros.join("|").toStdString();
  } else {
    ASSERT_EQ(wErros.size(), 1);
    if (c.wErro.endsWith(QLatin1String("\r\n\r\n")))
      EXPECT_TRUE(wErros[0].startsWith(c.wErro)) << wErros[0].toStdString();
    else
      EXPECT_EQ(wErros[0], c.wErro);
  }
  EXPECT_TRUE(e.wTela->Editor_Visivel());
}

INSTANTIATE_TEST_SUITE_P(
    Editor, Icone,
    ::testing::Values(
        TCaso_Icone{"ArquivoPNG",
                    "btAbrir",
                    [](TEditor &e, const QTemporaryDir &t) {
                      e.wAbrir.push_back(t.filePath("icone.PNG"));
                      return Gravar(t, "icone.PNG", TkvImagens::Imagem(3));
                    },
                    1,
                    {}},
        TCaso_Icone{"ArquivoPngMinusculo",
                    "btAbrir",
                    [](TEditor &e, const QTemporaryDir &t) {
                      e.wAbrir.push_back(t.filePath("icone.png"));
                      return Gravar(t, "icone.png", Png(Quadrado(0xFF00AA00)));
                    },
                    1,
                    {}},
        TCaso_Icone{
            "ArquivoCancelado", "btAbrir", [](TEditor &, const QTemporaryDir &) { return QByteArray(); }, 0, {}},
        TCaso_Icone{"ExtensaoJPG", "btAbrir",
                    [](TEditor &e, const QTemporaryDir &t) {
                      e.wAbrir.push_back(t.filePath("icone.jpg"));
                      Gravar(t, "icone.jpg", Png(Quadrado(0xFF00AA00)));
                      return QByteArray();
                    },
                    0,
                    QStringLiteral("A imagem deve estar no formato PNG (a extensão do arquivo também deve ser .PNG)")},
        TCaso_Icone{"ArquivoInexistente", "btAbrir",
                    [](TEditor &e, const QTemporaryDir &t) {
                      e.wAbrir.push_back(t.filePath("nenhum.PNG"));
                      return QByteArray();
                    },
                    0, QStringLiteral("Não foi possível localizar o arquivo de imagem selecionado")},
        TCaso_Icone{"ArquivoSemImagem", "btAbrir",
                    [](TEditor &e, const QTemporaryDir &t) {
                      e.wAbrir.push_back(t.filePath("texto.PNG"));
                      Gravar(t, "texto.PNG", "isto é texto");
                      return QByteArray();
                    },
                    0, QStringLiteral("Ocorreu o erro abaixo durante a leitura do arquivo de imagem (d01):\r\n\r\n")},
        TCaso_Icone{"ColarImagem",
                    "btLer_Clip",
                    [](TEditor &, const QTemporaryDir &) {
                      QGuiApplication::clipboard()->setImage(Quadrado(0xFFCC0000, 48));
                      return Png(Quadrado(0xFFCC0000, 48));
                    },
                    1,
                    {}},
        // Only text on the clipboard: nothing changes and nothing is shown.
        TCaso_Icone{"ColarTexto",
                    "btLer_Clip",
                    [](TEditor &, const QTemporaryDir &) {
                      QGuiApplication::clipboard()->setText(QStringLiteral("só texto"));
                      return QByteArray();
                    },
                    0,
                    {}},
        TCaso_Icone{"ColarVazio", "btLer_Clip", [](TEditor &, const QTemporaryDir &) { return QByteArray(); }, 0, {}},
        TCaso_Icone{"Limpar", "btLixo", [](TEditor &, const QTemporaryDir &) { return Icone_Vazio(); }, 1, {}},
        TCaso_Icone{"Copiar", "btSalvar_Clip", [](TEditor &, const QTemporaryDir &) { return QByteArray(); }, 0, {}}),
    [](const auto &i) { return std::string(i.param.wNome); });

// The copy puts the icon itself on the clipboard, and a paste brings it back.
TEST(Editor_Icone, CopiarEColar) {
  TEditor e(false);
  e.Inserir_Amostras();
  ASSERT_TRUE(e.Abrir_Lista());
  ASSERT_TRUE(e.Alterar(2));
  const QImage wIcone = QImage::fromData(e.wTela->Icone(), "PNG");
  ASSERT_FALSE(wIcone.isNull());
  e.W<QPushButton>("btSalvar_Clip")->click();
  const QImage c = QGuiApplication::clipboard()->image();
  EXPECT_EQ(c.convertToFormat(QImage::Format_ARGB32), wIcone.convertToFormat(QImage::Format_ARGB32));
  e.W<QPushButton>("btLixo")->click();
  e.W<QPushButton>("btLer_Clip")->click();
  EXPECT_EQ(QImage::fromData(e.wTela->Icone(), "PNG").convertToFormat(QImage::Format_ARGB32),
            wIcone.convertToFormat(QImage::Format_ARGB32));
  EXPECT_EQ(e.wTela->Tag_Gravar(), 1);
}

// The gallery button counts as a change at once and asks for the gallery; a picture it hands back
// replaces an icon loaded from a file.
TEST(Editor_Icone, GaleriaMarcaAlteracaoETrocaOIcone) {
  TEditor e(false);
  int wGalerias = 0;
  e.wTela->wAbrir_Galeria = [&] { ++wGalerias; };
  e.Inserir_Amostras();
  ASSERT_TRUE(e.Abrir_Lista());
  ASSERT_TRUE(e.Alterar(1));
  e.W<QPushButton>("btBiblioteca")->click();
  EXPECT_EQ(wGalerias, 1);
  EXPECT_EQ(e.wTela->Tag_Gravar(), 1);
  // Left without a choice, the change still counts: leaving the editor asks.
  e.wTela->btCancelarClick();
  EXPECT_EQ(e.Textos(TTipo_Dialogo::Confirmacao).size(), 1);
  EXPECT_TRUE(e.wTela->Editor_Visivel());

  QTemporaryDir t;
  e.wAbrir.push_back(t.filePath("a.PNG"));
  Gravar(t, "a.PNG", Png(Quadrado(0xFF0000CC)));
  e.W<QPushButton>("btAbrir")->click();
  e.wTela->Definir_Icone(TkvImagens::Imagem(5));
  EXPECT_EQ(e.wTela->Icone(), TkvImagens::Imagem(5));
}

// The buttons sit beside the picture, in the order of their commands.
TEST(Editor_Icone, BotoesAoLadoDaImagemEmOrdem) {
  TEditor e(false);
  e.wTela->btIncluirClick();
  e.wTela->show();
  QApplication::processEvents();
  int x = e.W<QWidget>("edIMAGEM")->geometry().right();
  for (const char *n : {"btAbrir", "btBiblioteca", "btLer_Clip", "btLixo", "btSalvar_Clip"}) {
    QPushButton *b = e.W<QPushButton>(QString::fromLatin1(n));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isVisible()) << n;
    EXPECT_GT(b->geometry().left(), x) << n;
    x = b->geometry().left();
  }
}

}  // namespace

namespace {

// A one-colour PNG of any size that costs little to make: 1-bit grey rows, deflated by zlib.
QByteArray Png_Grande(int wLargura, int wAltura) {
  const auto Be32 = [](QByteArray &b, quint32 v) {
    for (int i = 3; i >= 0; --i) b.append(char((v >> (8 * i)) & 0xFF));
  };
  const auto Crc = [](const QByteArray &b) {
    quint32 c = 0xFFFFFFFFu;
    for (const char x : b) {
      c ^= uchar(x);
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
  };
  const auto Bloco = [&](QByteArray &png, const char *wTipo, const QByteArray &wDados) {
    Be32(png, quint32(wDados.size()));
    const QByteArray t = QByteArray(wTipo) + wDados;
    png += t;
    Be32(png, Crc(t));
  };
  QByteArray wCabecalho;
  Be32(wCabecalho, quint32(wLargura));
  Be32(wCabecalho, quint32(wAltura));
  wCabecalho += QByteArray("\x01\x00\x00\x00\x00", 5);  // 1 bit, grey, deflate, no filter, no interlace
  const QByteArray wLinhas(qsizetype(wAltura) * (1 + (wLargura + 7) / 8), '\0');
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  Bloco(png, "IHDR", wCabecalho);
  Bloco(png, "IDAT", qCompress(wLinhas, 9).mid(4));  // qCompress: a zlib stream after its own length
  Bloco(png, "IEND", {});
  return png;
}

}  // namespace

// Rows keep an icon at the size it is drawn: a 2000 x 1000 picture is held as 60 x 30, and a
// 5600 x 5600 one of a few KiB (past what an icon may be) is not decoded at all: its row shows the
// missing-picture icon, and the list costs no more memory than without it.
TEST(Editor_Icone, LinhasGuardamOIconeNoTamanhoDesenhado) {
  const QByteArray wEnorme = Png_Grande(5600, 5600);
  QBuffer wLeitura;
  wLeitura.setData(wEnorme);
  ASSERT_EQ(QImageReader(&wLeitura, "PNG").size(), QSize(5600, 5600));
  ASSERT_LT(wEnorme.size(), 16 * 1024);
  TEditor e(false);
  const auto c = [](const char *n, const QVariant &v) { return TColuna_Valor{QString::fromLatin1(n), v}; };
  QImage wLargo_Imagem(2000, 1000, QImage::Format_RGB32);
  wLargo_Imagem.fill(0xFF2E7D32);
  e.wBase.Inserir(teste_base::Linha(1, QStringLiteral("Largo"), {c("csIMAGEM", Png(wLargo_Imagem))}));
  e.wBase.Inserir(teste_base::Linha(2, QStringLiteral("Enorme"), {c("csIMAGEM", wEnorme)}));
  ASSERT_TRUE(teste::Zerar_Pico_Memoria());
  const qint64 wAntes = teste::Pico_Memoria_KiB();
  ASSERT_TRUE(e.Abrir_Lista());
  const qint64 wPico = teste::Pico_Memoria_KiB() - wAntes;
  std::cout << "[ icone 5600x5600 ] PNG de " << wEnorme.size() << " bytes: pico de memoria da lista +" << wPico
            << " KiB" << std::endl;
  EXPECT_LT(wPico, 20 * 1024);
  ASSERT_EQ(e.wTela->Lista()->count(), 2);
  const auto Icone_Da_Linha = [&](int csID) {
    const int n = int(e.wTela->Ids_Listados().indexOf(csID));
    EXPECT_GE(n, 0);
    return n < 0 ? QPixmap() : e.wTela->Lista()->item(n)->data(Qt::DecorationRole).value<QPixmap>();
  };
  EXPECT_EQ(Icone_Da_Linha(1).size(), QSize(60, 30));
  const QPixmap wFalta = Icone_Da_Linha(2);
  EXPECT_FALSE(wFalta.isNull());
  EXPECT_LE(wFalta.width(), 60);
  EXPECT_LE(wFalta.height(), 82);
  // The editor says why the picture does not show.
  ASSERT_TRUE(e.Alterar(2));
  EXPECT_EQ(e.W<QLabel>("edIMAGEM")->text(), "(ícone grande demais ou danificado)");
}

// The PNG button keeps a large picture at the icon's size and says so; one past what an icon may be
// is refused with its size, before it is decoded.
TEST(Editor_Icone, PngGrandeReduzidoOuRecusado) {
  TEditor e(false);
  e.wTela->btIncluirClick();
  QTemporaryDir t;
  e.wAbrir = {t.filePath("grande.PNG"), t.filePath("enorme.PNG")};
  QImage g(1024, 512, QImage::Format_ARGB32);
  g.fill(0xFF3366CC);
  Gravar(t, "grande.PNG", Png(g));
  Gravar(t, "enorme.PNG", Png_Grande(5600, 5600));
  e.W<QPushButton>("btAbrir")->click();
  EXPECT_EQ(QImage::fromData(e.wTela->Icone(), "PNG").size(), QSize(256, 128));
  EXPECT_EQ(e.Textos(TTipo_Dialogo::Informacao),
            QStringList{"A imagem de 1024 x 512 pixels foi reduzida para 256 x 128 pixels, o tamanho de um ícone."});
  const QByteArray wAntes = e.wTela->Icone();
  ASSERT_TRUE(teste::Zerar_Pico_Memoria());
  const qint64 wInicio = teste::Pico_Memoria_KiB();
  e.W<QPushButton>("btAbrir")->click();
  EXPECT_LT(teste::Pico_Memoria_KiB() - wInicio, 20 * 1024);
  EXPECT_EQ(e.wTela->Icone(), wAntes);
  EXPECT_EQ(e.Textos(TTipo_Dialogo::Erro),
            QStringList{"Ocorreu o erro abaixo durante a leitura do arquivo de imagem (d01):\r\n\r\nA imagem tem 5600 x "
                        "5600 pixels; um ícone pode ter no máximo 4096 x 4096 pixels (o ícone é mostrado com 256 x 256 "
                        "pixels ou menos)"});
}
