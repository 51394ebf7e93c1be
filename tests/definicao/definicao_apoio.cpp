/*
 * Builds one sample report definition whose template, query and parameter columns hold archives
 * made by the program's own writers, and checks that a definition read back still carries archives
 * that match it. Consultas and Parametros feed both Montar_Definicao_Exemplo and
 * Conferir_Arquivos, so the comparison depends on each call returning the same values.
 * Definicao_Exemplo keeps the built definition in a function-local static, so every caller gets
 * the same template bytes.
 */
#include "definicao_apoio.h"

#include <gtest/gtest.h>

#include "definicao/kv_Definicao_Modelo.h"
#include "formatos/kv_Template.h"

namespace teste_definicao {

namespace {

// Stands for a workbook: the archives carry its bytes without reading them.
const QByteArray wPlanilha = QByteArray("PK\x03\x04 planilha de teste ", 24) + QByteArray(300, '\x7f');

// Example: Consultas(2) gives "Consulta0" with a null description, first flag true, second false
// and range "=$A$2:$F$2", then "Consulta1" with "Descrição 1", flags false and true and
// "=$A$3:$F$3". Each SQL text carries CR LF.
QList<TConsultas> Consultas(int n) {
  QList<TConsultas> c;
  for (int i = 0; i < n; ++i)
    c.append({QStringLiteral("Consulta%1").arg(i), i == 0 ? QString() : QStringLiteral("Descrição %1").arg(i),
              QStringLiteral("SELECT * FROM KZ4_NOTAS\r\nWHERE nNF > %1").arg(i), i % 2 == 0, i == 1,
              QStringLiteral("=$A$%1:$F$%1").arg(i + 2)});
  return c;
}

// Sequences 1, 2, 3 are already in order, so a reader that sorts by Sequencia returns this same
// list.
QList<TParametro_Relatorio> Parametros() {
  return {{1, "Inicio", "Data inicial", wTipo_Data, 0, "2000/01/01", "", true, false, "", "", "", "P.DIA"},
          {2, "Cliente", "Cliente ☺", wTipo_Tabela, 0, "", "", false, false, "Consulta1",
           "SELECT NOME FROM KZ4_CLIENTES", "", "<"},
          {3, "Situacao", "Situação", wTipo_Lista, 0, "", "", false, true, "", "Aberta\r\nFechada", "A\r\nF", "A"}};
}

}  // namespace

// A failed write yields an empty array, and the failure shows up later when the archive is read
// back.
QByteArray Arquivo_Consultas(int n) { return Gravar_Arquivo_Consultas(Consultas(n)).wValor.value_or(QByteArray()); }

// Built once: the template archive carries the time it was made, so two samples made a second apart
// would differ in their bytes.
static TDefinicao Montar_Definicao_Exemplo() {
  TDefinicao d;
  d.csDESCRICAO = QStringLiteral("Vendas do período");
  d.csRESUMO = QStringLiteral("Totaliza as notas por cliente");
  d.csCOMENTARIOS = QStringLiteral("Informe o período.\nDepois execute.");
  d.csDIREITO_USO = 7;
  d.csTEMPLATE = Comprimir_Template(wPlanilha).wValor.value_or(QByteArray());
  d.csNOME = QStringLiteral("C:\\Modelos\\Vendas.xlsx");
  d.csPARAMETROS = Gravar_Arquivo_Parametros(Parametros()).wValor.value_or(QByteArray());
  d.csQUERYS = Arquivo_Consultas(2);
  d.csSTATUS = true;
  d.csSENHA = QStringLiteral("c2VuaGEgY2lmcmFkYQ==");
  // Embedded zero bytes followed by a tail check that the blob is stored and read whole rather
  // than cut at the first NUL.
  d.csIMAGEM = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(2000, '\0') + QByteArray("fim");
  d.csTESTE_OK = true;
  d.csDATA_INICIAL = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
  d.csDATA_FINAL = QDateTime(QDate(2024, 12, 31), QTime(0, 0));
  return d;
}

TDefinicao Definicao_Exemplo() {
  // Initialised on the first call only; each call returns a copy of the same value.
  static const TDefinicao d = Montar_Definicao_Exemplo();
  return d;
}

void Conferir_Arquivos(const TDefinicao &d) {
  ASSERT_TRUE(Arquivo_Presente(d.csTEMPLATE));
  const TTemplate_Expandido t = Expandir_Template(d.csTEMPLATE);
  EXPECT_EQ(t.wPlanilha, wPlanilha) << t.wErro.toStdString();
  // Both readers must return the same two queries from the one archive.
  for (TLeitor_Consultas wLeitor : {TLeitor_Consultas::Editor, TLeitor_Consultas::Relatorio}) {
    const TLeitura_Consultas q = Ler_Arquivo_Consultas(d.csQUERYS, wLeitor);
    ASSERT_TRUE(q.Ok()) << q.wErro.toStdString();
    EXPECT_EQ(q.wConsultas, Consultas(2));
  }
  const auto p = Ler_Arquivo_Parametros(d.csPARAMETROS);
  ASSERT_TRUE(p.Ok()) << p.wErro.toStdString();
  EXPECT_EQ(*p, Parametros());
}

}  // namespace teste_definicao
