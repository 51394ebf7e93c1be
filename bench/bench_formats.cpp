// Stored formats: table stream save and load of 100,000 records with the field kinds of the report
// definitions, and string cipher encrypt/decrypt of 1 MiB, each beside a plain copy of the same bytes.
// Prints "name: value unit" and "name-ratio: value" (time against the copy's time).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

#include "data/kv_Cifra.h"
#include "data/kv_Tabela_Stream.h"

namespace {

// Best of wVezes runs, in milliseconds.
double Medir(int wVezes, const std::function<void()> &wAcao) {
  double wMelhor = 1e300;
  for (int i = 0; i < wVezes; ++i) {
    const auto wInicio = std::chrono::steady_clock::now();
    wAcao();
    const std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - wInicio;
    wMelhor = std::min(wMelhor, d.count());
  }
  return wMelhor;
}

double Copiar(const QByteArray &wOrigem, int wVezes) {
  QByteArray wDestino(wOrigem.size(), Qt::Uninitialized);
  return Medir(wVezes, [&] {
    std::memcpy(wDestino.data(), wOrigem.constData(), size_t(wOrigem.size()));
    asm volatile("" : : "r"(wDestino.data()) : "memory");
  });
}

void Linha(const char *wNome, double wValor, const char *wUnidade) {
  std::printf("%s: %.3f %s\n", wNome, wValor, wUnidade);
}
void Razao(const char *wNome, double wValor) { std::printf("%s-ratio: %.1f\n", wNome, wValor); }

TTabela_Memoria Tabela_Relatorios(int wRegistros) {
  TTabela_Memoria t;
  t.Definir_Campo(QStringLiteral("csID"), ftInteger);
  t.Definir_Campo(QStringLiteral("csDESCRICAO"), ftString, 60);
  t.Definir_Campo(QStringLiteral("csRESUMO"), ftWideString, 128);
  t.Definir_Campo(QStringLiteral("csCOMENTARIOS"), ftMemo);
  t.Definir_Campo(QStringLiteral("csPARAMETROS"), ftBlob);
  t.Definir_Campo(QStringLiteral("csTESTE_OK"), ftBoolean);
  t.Definir_Campo(QStringLiteral("csDIREITO_USO"), ftByte);
  t.Definir_Campo(QStringLiteral("csVALOR"), ftFloat);
  t.Definir_Campo(QStringLiteral("csDATA_INICIAL"), ftDateTime);
  const QByteArray wBlob(96, '\x5a');
  const QDateTime wData(QDate(2024, 1, 1), QTime(8, 0));
  for (int i = 0; i < wRegistros; ++i) {
    const int r = t.Adicionar_Registro();
    t.Definir_Valor(r, 0, i);
    t.Definir_Valor(r, 1, QStringLiteral("Relatório de vendas %1").arg(i));
    t.Definir_Valor(r, 2, QStringLiteral("Resumo do relatório número %1 — mensal").arg(i));
    t.Definir_Valor(r, 3, i % 3 ? QStringLiteral("Comentário\r\nem duas linhas") : QString());
    t.Definir_Valor(r, 4, wBlob);
    t.Definir_Valor(r, 5, i % 2 == 0);
    t.Definir_Valor(r, 6, i % 50);
    t.Definir_Valor(r, 7, i * 1.25);
    t.Definir_Valor(r, 8, wData.addSecs(i));
  }
  return t;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication wApp(argc, argv);

  const TTabela_Memoria wTabela = Tabela_Relatorios(100000);
  QByteArray wStream;
  const double wSalvar = Medir(5, [&] { wStream = Salvar_Tabela(wTabela, false); });
  TTabela_Memoria wLida;
  QString wErro;
  const double wCarregar = Medir(5, [&] { wErro = Carregar_Tabela(wLida, wStream, true); });
  if (!wErro.isEmpty() || wLida.Quantidade_Registros() != 100000) {
    std::fprintf(stderr, "table stream load failed: %s\n", qPrintable(wErro));
    return 1;
  }
  const double wCopia_Tabela = Copiar(wStream, 20);
  Linha("table-stream-bytes", wStream.size() / 1048576.0, "MiB");
  Linha("table-stream-save-100k", wSalvar, "ms");
  Linha("table-stream-load-100k", wCarregar, "ms");
  Linha("table-stream-memcpy", wCopia_Tabela, "ms");
  Razao("table-stream-save-100k", wSalvar / wCopia_Tabela);
  Razao("table-stream-load-100k", wCarregar / wCopia_Tabela);

  const TCifra wCifra(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"));
  QString wTexto(1024 * 1024, u'x');
  for (int i = 0; i < wTexto.size(); i += 97) wTexto[i] = QChar(u'a' + i % 26);
  QString wCifrado, wClaro;
  const double wCifrar = Medir(10, [&] { wCifrado = *wCifra.Encrypt(wTexto); });
  const double wDecifrar = Medir(10, [&] { wClaro = *wCifra.Decrypt(wCifrado); });
  if (wClaro != wTexto) {
    std::fprintf(stderr, "cipher round trip failed\n");
    return 1;
  }
  const double wCopia_Cifra = Copiar(wTexto.toUtf8(), 50);
  Linha("cipher-encrypt-1MiB", wCifrar, "ms");
  Linha("cipher-decrypt-1MiB", wDecifrar, "ms");
  Linha("cipher-memcpy-1MiB", wCopia_Cifra, "ms");
  Razao("cipher-encrypt-1MiB", wCifrar / wCopia_Cifra);
  Razao("cipher-decrypt-1MiB", wDecifrar / wCopia_Cifra);
  return 0;
}
