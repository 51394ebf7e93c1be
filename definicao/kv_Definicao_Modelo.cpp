#include "definicao/kv_Definicao_Modelo.h"

#include <algorithm>

#include "definicao/kv_Parametros_Valores.h"
#include "formatos/kv_Ansi.h"
#include "formatos/kv_Tabela.h"
#include "formatos/kv_Tabela_Stream.h"
#include "formatos/kv_Zip.h"

namespace {

const QString wEntrada_Contagem = QStringLiteral("Consultas");
const QString wEntrada_Parametros = QStringLiteral("PARAMS");

// The text of an entry's bytes; a NUL byte ends it.
QString Texto_De_Entrada(const QByteArray &wBytes) {
  const qsizetype wFim = wBytes.indexOf('\0');
  return De_Ansi(wBytes.constData(), wFim < 0 ? wBytes.size() : wFim);
}

TLeitura_Consultas Falha(TFalha_Consultas wFalha, const QString &wErro) {
  TLeitura_Consultas wLeitura;
  wLeitura.wFalha = wFalha;
  wLeitura.wErro = wErro;
  return wLeitura;
}

}  // namespace

QString Nome_Tipo_Parametro(int wTipo) {
  static const char *const wNomes[] = {
      "Texto", "Data", "Inteiro", "Numérico", "Caixa de seleção", "Opção de seleção", "De uma tabela"};
  if (wTipo < 0 || wTipo > 6) return {};
  return QString::fromUtf8(wNomes[wTipo]);
}

QByteArray Texto_Gravado(const QString &wTexto) {
  QString wLinhas = wTexto;
  wLinhas.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
  wLinhas.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  return Para_Ansi(wLinhas);
}

QString Sufixo_Consulta(int wIndice) { return QString::number(wIndice).rightJustified(3, u'0'); }

TResultado<QByteArray> Gravar_Arquivo_Consultas(const QList<TConsultas> &wConsultas) {
  QList<TEntrada_Zip> wEntradas;
  wEntradas.reserve(1 + 6 * wConsultas.size());
  wEntradas.append({wEntrada_Contagem, QByteArray::number(wConsultas.size())});
  for (int i = 0; i < wConsultas.size(); ++i) {
    const TConsultas &c = wConsultas[i];
    const QString s = Sufixo_Consulta(i);
    wEntradas.append({"C_" + s, Texto_Gravado(c.Nome)});
    wEntradas.append({"D_" + s, Texto_Gravado(c.Descricao)});
    wEntradas.append({"Q_" + s, Texto_Gravado(c.Comandos)});
    wEntradas.append({"M_" + s, c.Modo_Linha ? QByteArray("L") : QByteArray("C")});
    wEntradas.append({"L_" + s, c.Apagar ? QByteArray("A") : QByteArray("N")});
    wEntradas.append({"R_" + s, Texto_Gravado(c.Referencia)});
  }
  return Gravar_Zip(wEntradas);
}

TLeitura_Consultas Ler_Arquivo_Consultas(const QByteArray &wArquivo, TLeitor_Consultas wLeitor) {
  const auto wZip = TLeitor_Zip::Abrir(wArquivo);
  if (!wZip) return Falha(TFalha_Consultas::Arquivo_Invalido, wZip.wErro);
  const TLeitor_Zip &z = **wZip;
  if (!z.Possui(wEntrada_Contagem))
    return Falha(TFalha_Consultas::Sem_Contagem, QStringLiteral("O arquivo não possui a entrada \"Consultas\""));
  const auto wContagem = z.Ler(wEntrada_Contagem, cLimite_Texto_Curto);
  if (!wContagem) return Falha(TFalha_Consultas::Entrada_Invalida, wContagem.wErro);
  const qint32 n = Ler_Inteiro(Texto_De_Entrada(*wContagem)).value_or(-1);
  // Each query takes at least one entry besides the count: a larger count is not this archive's.
  if (n > z.Nomes().size() - 1)
    return Falha(TFalha_Consultas::Contagem_Invalida,
                 QStringLiteral("O número de consultas (%1) excede as entradas do arquivo").arg(n));

  TLeitura_Consultas wLeitura;
  const bool wEditor = wLeitor == TLeitor_Consultas::Editor;
  for (int i = 0; i < n; ++i) {
    const QString s = Sufixo_Consulta(i);
    if (!wEditor && !(z.Possui("C_" + s) && z.Possui("D_" + s) && z.Possui("Q_" + s))) continue;
    TConsultas c;
    // An absent entry leaves the field as a new query has it (so does an empty one in the editor).
    auto Ler = [&](const QString &wPrefixo, auto &&Aplicar) -> bool {
      const QString wNome = wPrefixo + s;
      if (!z.Possui(wNome)) return true;
      const auto wBytes = z.Ler(wNome, wPrefixo == QLatin1String("Q_") ? cLimite_SQL : cLimite_Texto_Curto);
      if (!wBytes) {
        wLeitura.wErro = wBytes.wErro;
        return false;
      }
      if (wEditor && wBytes->isEmpty()) return true;
      Aplicar(Texto_De_Entrada(*wBytes));
      return true;
    };
    const bool wOk = Ler("C_", [&](const QString &t) { c.Nome = t; }) &&
                     Ler("D_", [&](const QString &t) { c.Descricao = t; }) &&
                     Ler("Q_", [&](const QString &t) { c.Comandos = t; }) &&
                     Ler("M_", [&](const QString &t) { c.Modo_Linha = t != QLatin1String("C"); }) &&
                     Ler("L_", [&](const QString &t) { c.Apagar = t == QLatin1String("A"); }) &&
                     Ler("R_", [&](const QString &t) { c.Referencia = t; });
    if (!wOk) return Falha(TFalha_Consultas::Entrada_Invalida, wLeitura.wErro);
    wLeitura.wConsultas.append(c);
  }
  return wLeitura;
}

QString Texto_Excede_Instrucoes(qint64 wTamanho) {
  return QStringLiteral("As instruções do relatório têm %1 bytes e excedem o limite de %2 bytes (1 MiB)")
      .arg(wTamanho)
      .arg(cLimite_Instrucoes);
}

TTabela_Memoria Nova_Tabela_Parametros() {
  TTabela_Memoria wTabela;
  Definir_Tabela_Parametros(wTabela);
  return wTabela;
}

QList<TParametro_Relatorio> Parametros_Da_Tabela(const TTabela_Memoria &t) {
  QList<TParametro_Relatorio> wParametros;
  wParametros.reserve(t.Quantidade_Registros());
  auto Texto = [&](int r, const char *wCampo) { return t.Valor(r, QString::fromLatin1(wCampo)).toString(); };
  auto Inteiro = [&](int r, const char *wCampo) { return t.Valor(r, QString::fromLatin1(wCampo)).toInt(); };
  auto Logico = [&](int r, const char *wCampo) { return t.Valor(r, QString::fromLatin1(wCampo)).toBool(); };
  for (int r = 0; r < t.Quantidade_Registros(); ++r) {
    wParametros.append({Inteiro(r, "Sequencia"), Texto(r, "Nome"), Texto(r, "Descricao"), Inteiro(r, "Tipo"),
                        Inteiro(r, "Tamanho"), Texto(r, "Minimo"), Texto(r, "Maximo"), Logico(r, "Obrig"),
                        Logico(r, "Maiusculas"), Texto(r, "Consulta"), Texto(r, "Valores_Lista"),
                        Texto(r, "Resultado_Lista"), Texto(r, "Valor_Inicial")});
  }
  std::stable_sort(
      wParametros.begin(), wParametros.end(),
      [](const TParametro_Relatorio &a, const TParametro_Relatorio &b) { return a.Sequencia < b.Sequencia; });
  return wParametros;
}

void Preencher_Tabela_Parametros(TTabela_Memoria &t, const QList<TParametro_Relatorio> &wParametros) {
  t.Esvaziar();
  for (const TParametro_Relatorio &p : wParametros) {
    const int r = t.Adicionar_Registro();
    // Empty memos are null, as the stream writes them.
    auto Memo = [](const QString &wTexto) { return wTexto.isEmpty() ? QVariant() : QVariant(wTexto); };
    t.Definir_Valor(r, QStringLiteral("Sequencia"), p.Sequencia);
    t.Definir_Valor(r, QStringLiteral("Nome"), p.Nome);
    t.Definir_Valor(r, QStringLiteral("Descricao"), p.Descricao);
    t.Definir_Valor(r, QStringLiteral("Tipo"), p.Tipo);
    t.Definir_Valor(r, QStringLiteral("Tamanho"), p.Tamanho);
    t.Definir_Valor(r, QStringLiteral("Minimo"), p.Minimo);
    t.Definir_Valor(r, QStringLiteral("Maximo"), p.Maximo);
    t.Definir_Valor(r, QStringLiteral("Obrig"), p.Obrig);
    t.Definir_Valor(r, QStringLiteral("Maiusculas"), p.Maiusculas);
    t.Definir_Valor(r, QStringLiteral("Consulta"), p.Consulta);
    t.Definir_Valor(r, QStringLiteral("Valores_Lista"), Memo(p.Valores_Lista));
    t.Definir_Valor(r, QStringLiteral("Resultado_Lista"), Memo(p.Resultado_Lista));
    t.Definir_Valor(r, QStringLiteral("Valor_Inicial"), p.Valor_Inicial);
  }
}

TResultado<QByteArray> Gravar_Arquivo_Parametros(const TTabela_Memoria &wTabela) {
  return Gravar_Zip({{wEntrada_Parametros, Salvar_Tabela(wTabela, true)}});
}

TResultado<QByteArray> Gravar_Arquivo_Parametros(const QList<TParametro_Relatorio> &wParametros) {
  TTabela_Memoria wTabela = Nova_Tabela_Parametros();
  Preencher_Tabela_Parametros(wTabela, wParametros);
  return Gravar_Arquivo_Parametros(wTabela);
}

TStatus Carregar_Arquivo_Parametros(const QByteArray &wArquivo, TTabela_Memoria &wTabela) {
  wTabela.Esvaziar();
  const auto wZip = TLeitor_Zip::Abrir(wArquivo);
  if (!wZip) return TStatus::Falha_De(wZip);
  if (!(*wZip)->Possui(wEntrada_Parametros)) return {};
  const auto wStream = (*wZip)->Ler(wEntrada_Parametros);
  if (!wStream) return TStatus::Falha_De(wStream);
  return Carregar_Tabela(wTabela, *wStream, false);
}

TResultado<QList<TParametro_Relatorio>> Ler_Arquivo_Parametros(const QByteArray &wArquivo) {
  TTabela_Memoria wTabela = Nova_Tabela_Parametros();
  const TStatus wErro = Carregar_Arquivo_Parametros(wArquivo, wTabela);
  if (!wErro) return TResultado<QList<TParametro_Relatorio>>::Falha_De(wErro);
  return TResultado<QList<TParametro_Relatorio>>::Sucesso(Parametros_Da_Tabela(wTabela));
}

TResultado<TArquivos_Relatorio> Ler_Arquivos_Relatorio(const QByteArray &wQuerys, const QByteArray &wParametros) {
  using R = TResultado<TArquivos_Relatorio>;
  TArquivos_Relatorio wArquivos;
  if (!wParametros.isEmpty()) {
    auto wLidos = Ler_Arquivo_Parametros(wParametros);
    if (!wLidos) return R::Falha(QStringLiteral("As definições dos parâmetros estão danificadas: ") + wLidos.wErro);
    wArquivos.wParametros = std::move(*wLidos);
  }
  if (!wQuerys.isEmpty()) {
    TLeitura_Consultas wLidas = Ler_Arquivo_Consultas(wQuerys, TLeitor_Consultas::Relatorio);
    if (!wLidas.Ok()) return R::Falha(QStringLiteral("As definições das consultas estão danificadas: ") + wLidas.wErro);
    wArquivos.wConsultas = std::move(wLidas.wConsultas);
  }
  return R::Sucesso(std::move(wArquivos));
}
