// Stored formats: table stream save and load of 100,000 records with the field kinds of the report
// definitions, and string cipher encrypt/decrypt of 1 MiB, each beside a plain copy of the same bytes;
// then the local test database as the program loads it at login and saves it at "Sair" (its four .DAT
// files, 100,000 log rows; each load into a database made fresh, as at a login), beside a plain read
// into fresh buffers and a plain write (temporary file and rename) of the
// same files, the runs of the two sides alternating. Prints "name: value unit" (the .DAT lines with the
// spread of the runs) and "name-ratio: value" (the median time against the plain side's median).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

#include "banco_teste/kv_Banco_Teste.h"
#include "banco_teste/kv_Teste.h"
#include "base/kv_Numeros_C.h"
#include "bench/bench_apoio.h"
#include "data/kv_Consulta.h"
#include "formatos/kv_Cifra.h"
#include "formatos/kv_Regional.h"
#include "formatos/kv_Tabela_Stream.h"

namespace {

// wVezes runs (at least 5; one in the short mode), in milliseconds.
bench::TAmostras Amostrar(int wVezes, const std::function<void()> &wAcao) {
  bench::TAmostras a;
  if (bench::Curto()) wVezes = 1;
  for (int i = 0; i < std::max(wVezes, 5); ++i) {
    if (bench::Curto() && i > 0) break;
    const double t0 = bench::Agora();
    wAcao();
    a.wValores.push_back((bench::Agora() - t0) * 1000);
  }
  return a;
}

// The median of those runs.
double Medir(int wVezes, const std::function<void()> &wAcao) { return Amostrar(wVezes, wAcao).Mediana(); }

// Reads every file of the folder whole, as a plain copy would.
qint64 Ler_Pasta(const QString &wPasta, QList<QByteArray> &wConteudos) {
  qint64 n = 0;
  wConteudos.clear();
  for (const QString &a : Arquivos_Tabelas_Teste()) {
    QFile f(QDir(wPasta).filePath(a));
    if (!f.open(QIODevice::ReadOnly)) continue;
    wConteudos << f.readAll();
    n += wConteudos.last().size();
  }
  return n;
}

bool Gravar_Pasta(const QString &wPasta, const QList<QByteArray> &wConteudos) {
  for (qsizetype i = 0; i < wConteudos.size(); ++i) {
    QSaveFile f(QDir(wPasta).filePath(QStringLiteral("copia_%1.DAT").arg(i)));
    if (!f.open(QIODevice::WriteOnly) || f.write(wConteudos[i]) != wConteudos[i].size() || !f.commit()) return false;
  }
  return true;
}

// The test database's tables at their design, with wLogs rows in the log table.
bool Banco_Com_Logs(TBanco_Teste &b, int wLogs) {
  if (!Garantir_Tabelas_Teste(b, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF"))) return false;
  b.Executar_Script(
      QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                     "INSERT INTO KZ4.KZ4_LOGS (lgDATA_OPERACAO, usID_USUARIO, lgOPERACAO, lgDESCRICAO, "
                     "lgHISTORICO, lgID) SELECT datetime('2026-01-01', '+' || i || ' minutes'), i % 7, 'R', "
                     "'Relatório gerado em PDF', 'Custo de produtos - Teste: ' || i, i FROM n;")
          .arg(wLogs));
  return true;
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
  Fixar_Fuso_Horario();  // as the program does at its start
  QCoreApplication wApp(argc, argv);
  Numeros_Em_C();

  const TTabela_Memoria wTabela = Tabela_Relatorios(100000);
  QByteArray wStream;
  const double wSalvar = Medir(5, [&] { wStream = Salvar_Tabela(wTabela, false); });
  TTabela_Memoria wLida;
  QString wErro;
  const double wCarregar = Medir(5, [&] { wErro = Carregar_Tabela(wLida, wStream, true).wErro; });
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

  // The test database's files: "Sair" writes them, the login reads them.
  const int wLogs = bench::Curto() ? 2000 : 100000;
  QTemporaryDir wPasta;
  TBanco_Teste wBanco;
  if (!Banco_Com_Logs(wBanco, wLogs)) {
    std::fprintf(stderr, "cannot build the test database\n");
    return 1;
  }
  // The files once, so that both sides have them; then each side's runs alternate with the other's,
  // so that a busy moment of the machine falls on both.
  QString wFalha = Salvar_Tabelas_Teste(wBanco, wPasta.path()).wErro;
  TBanco_Teste wOutro;
  if (!Banco_Com_Logs(wOutro, 0) || !wFalha.isEmpty()) {
    std::fprintf(stderr, "test database save failed: %s\n", qPrintable(wFalha));
    return 1;
  }
  QList<QByteArray> wConteudos;
  qint64 wBytes_Dat = Ler_Pasta(wPasta.path(), wConteudos);
  QTemporaryDir wCopia;
  bool wGravou = true;
  bench::TAmostras wSalvar_Dat, wGravar_Simples, wCarregar_Dat, wLer_Simples;
  auto Vez = [](bench::TAmostras &a, const std::function<void()> &wAcao) {
    const double t0 = bench::Agora();
    wAcao();
    a.wValores.push_back((bench::Agora() - t0) * 1000);
  };
  for (int i = 0; i < bench::Rodadas() && wFalha.isEmpty() && wGravou; ++i) {
    Vez(wSalvar_Dat, [&] { wFalha = Salvar_Tabelas_Teste(wBanco, wPasta.path()).wErro; });
    Vez(wGravar_Simples, [&] { wGravou = Gravar_Pasta(wCopia.path(), wConteudos); });
    // Each load into a database of its own, made as a login makes it (the tables at their design,
    // outside the clock): the tables the load fills start empty, not held by the previous run.
    if (wFalha.isEmpty()) {
      TBanco_Teste wNovo;
      if (!Banco_Com_Logs(wNovo, 0)) wFalha = QStringLiteral("cannot build the test database");
      if (wFalha.isEmpty()) Vez(wCarregar_Dat, [&] { wFalha = Carregar_Tabelas_Teste(wNovo, wPasta.path()).wErro; });
    }
    // And the plain read into buffers of its own.
    wConteudos = QList<QByteArray>();
    Vez(wLer_Simples, [&] { wBytes_Dat = Ler_Pasta(wPasta.path(), wConteudos); });
  }
  if (!wFalha.isEmpty() || !wGravou) {
    std::fprintf(stderr, "test database files failed: %s\n", qPrintable(wFalha));
    return 1;
  }
  std::printf("dat-files: %d log rows, %.2f MiB in 4 files\n", wLogs, double(wBytes_Dat) / 1048576.0);
  bench::Imprimir("dat-load", wCarregar_Dat, "ms");
  bench::Imprimir("dat-plain-read", wLer_Simples, "ms");
  bench::Imprimir("dat-save", wSalvar_Dat, "ms");
  bench::Imprimir("dat-plain-write", wGravar_Simples, "ms");
  Razao("dat-load", wCarregar_Dat.Mediana() / wLer_Simples.Mediana());
  Razao("dat-save", wSalvar_Dat.Mediana() / wGravar_Simples.Mediana());

  if (const QString e = Carregar_Tabelas_Teste(wOutro, wPasta.path()).wErro; !e.isEmpty()) {
    std::fprintf(stderr, "test database load failed: %s\n", qPrintable(e));
    return 1;
  }
  // A query over the loaded log table, which keeps its records in the file's form, beside the same
  // query over an ordinary SQLite table of the same rows (no goal: what the form costs SQL).
  const QString wFiltro =
      QStringLiteral(" WHERE lgDESCRICAO LIKE '%PDF%' AND usID_USUARIO = 3 AND lgDATA_OPERACAO >= '2026-01-15'");
  wOutro.Executar_Script(QStringLiteral("CREATE TABLE main.LOGS_COMUM AS SELECT * FROM KZ4.KZ4_LOGS"));
  qint64 wContagem[2] = {};
  bench::TAmostras wConsulta_Dat, wConsulta_Comum;
  for (int i = 0; i < bench::Rodadas(); ++i)
    for (int k = 0; k < 2; ++k)
      Vez(k ? wConsulta_Comum : wConsulta_Dat, [&] {
        std::unique_ptr<TConsulta> c = wOutro.Nova_Consulta();
        c->Definir_SQL({QStringLiteral("SELECT COUNT(*) QTDE FROM ") +
                        (k ? QStringLiteral("main.LOGS_COMUM") : QStringLiteral("KZ4.KZ4_LOGS")) + wFiltro});
        c->Abrir();
        wContagem[k] = c->Como_Inteiro64(QStringLiteral("QTDE"));
      });
  if (wContagem[0] != wContagem[1]) {
    std::fprintf(stderr, "the two tables answer differently: %lld, %lld\n", wContagem[0], wContagem[1]);
    return 1;
  }
  bench::Imprimir("dat-query-scan", wConsulta_Dat, "ms");
  bench::Imprimir("dat-query-scan-sqlite-table", wConsulta_Comum, "ms");
  Razao("dat-query-scan", wConsulta_Dat.Mediana() / wConsulta_Comum.Mediana());
  return 0;
}
