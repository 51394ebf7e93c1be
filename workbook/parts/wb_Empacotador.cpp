// The packager: the only code that knows where each part lives. Opens an .xlsx into the model (content
// types, relationships, workbook, texts, styles, theme, sheets, properties) and saves the model back,
// regenerating the modelled parts and keeping every other part as read.
#include <QBuffer>
#include <QSaveFile>
#include <map>

#include "workbook/parts/wb_Partes.h"

namespace wb {

namespace {

// Prefix of the officeDocument relationship types; Garantir_Parte appends a type's ending to it.
const QString cTipo_Rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
// Shared prefix of the content types built in Salvar_Em.
const QString cTipo_Conteudo = QStringLiteral("application/vnd.openxmlformats-officedocument.");

QString Nao_Xlsx() { return QStringLiteral("O arquivo não é uma pasta de trabalho .xlsx."); }

bool Tipo_Principal_Aceito(const QString &t) {
  // Substring tests accept the main part of a workbook, a template and their macro-enabled forms;
  // anything else is refused as not .xlsx.
  return t.contains(u"spreadsheetml.sheet.main") || t.contains(u"spreadsheetml.template.main") ||
         t.contains(u"ms-excel.sheet.macroEnabled.main") || t.contains(u"ms-excel.template.macroEnabled.main");
}

// Path of the part that wOrigem's relationship of that type points at, empty when none.
QString Alvo_Por_Tipo(const TRelacoes &r, const QString &wOrigem, const QString &wFim_Tipo) {
  const TRelacao *k = r.Por_Tipo(wFim_Tipo);
  // A matching external relationship yields an empty path, as if there were none.
  return k && !k->wExterna ? Resolver_Alvo(wOrigem, k->wAlvo) : QString();
}

TRelacoes Relacoes_De(const TPacote &p, const QString &wParte) {
  const QByteArray *d = p.Dados(Caminho_Relacoes(wParte));
  // A missing or unreadable relationship part gives an empty set, so the part is treated as having
  // no relationships.
  if (!d) return {};
  auto r = Ler_Relacoes(*d);
  return r.Ok() ? *r.wValor : TRelacoes{};
}

// Relative target from the folder of wOrigem (both in the same tree under xl/ or at the root).
QString Alvo_Relativo(const QString &wOrigem, const QString &wParte) {
  // "xl/workbook.xml" with "xl/styles.xml" gives "styles.xml". A root origin (empty folder), or a
  // part outside the folder, gives an absolute target such as "/docProps/core.xml".
  const QString wPasta = wOrigem.left(wOrigem.lastIndexOf(u'/') + 1);
  if (!wPasta.isEmpty() && wParte.startsWith(wPasta)) return wParte.mid(wPasta.size());
  return u'/' + wParte;
}

// Writes a part that the model may have created: relationship and content type added when new.
// Returns the part's path.
QString Garantir_Parte(TPacote &wPac, TTipos_Conteudo &wTipos, TRelacoes &wRels, const QString &wOrigem,
                       const QString &wFim_Tipo, const QString &wPadrao, const QString &wTipo, QByteArray wDados) {
  // An existing relationship decides the path, even when it differs from wPadrao; wPadrao is used,
  // and a relationship added, only when none exists.
  QString c = Alvo_Por_Tipo(wRels, wOrigem, wFim_Tipo);
  if (c.isEmpty()) {
    c = wPadrao;
    // Package-level types such as core properties go under the package relationships namespace.
    // The rest drop the leading slash of wFim_Tipo and join cTipo_Rel, so "/styles" becomes
    // ".../relationships/styles".
    const QString wTipo_Rel =
        wFim_Tipo.startsWith(u"/metadata/")
            ? QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships") + wFim_Tipo
            : cTipo_Rel + wFim_Tipo.mid(1);
    wRels.wItens.push_back(TRelacao{wRels.Novo_Id(), wTipo_Rel, Alvo_Relativo(wOrigem, c), false});
  }
  // An Override is added only when the type the part would get differs, so a part already typed
  // correctly adds nothing.
  if (wTipos.Tipo(c) != wTipo) wTipos.Definir(c, wTipo);
  wPac.Definir(c, std::move(wDados));
  return c;
}

void Remover_Parte(TPacote &wPac, TTipos_Conteudo &wTipos, TRelacoes &wRels, const QString &wOrigem,
                   const QString &wFim_Tipo) {
  // Only the first relationship of that type is followed; when there is none, nothing changes.
  const TRelacao *k = wRels.Por_Tipo(wFim_Tipo);
  if (!k) return;
  // The part, its Override and its relationship are removed together.
  const QString c = Resolver_Alvo(wOrigem, k->wAlvo);
  wPac.Remover(c);
  wTipos.Remover(c);
  wRels.Remover_Id(k->wId);
}

}  // namespace

TResultado<std::unique_ptr<TPasta_Trabalho>> TPasta_Trabalho::Abrir(const QByteArray &wBytes) {
  using R = TResultado<std::unique_ptr<TPasta_Trabalho>>;
  auto wPac = TPacote::Ler(wBytes);
  if (!wPac.Ok()) return R::Falha(wPac.wErro);
  auto p = std::make_unique<TPasta_Trabalho>();
  // The whole package is kept in the model, so saving can write back every part the model does not
  // cover.
  p->wPacote = std::move(*wPac.wValor);
  const TPacote &k = p->wPacote;
  const QByteArray *ct = k.Dados(QStringLiteral("[Content_Types].xml"));
  const QByteArray *raiz = k.Dados(QStringLiteral("_rels/.rels"));
  // Both the content types and the root relationships are required.
  if (!ct || !raiz) return R::Falha(Nao_Xlsx());
  auto wTipos = Ler_Tipos_Conteudo(*ct);
  auto wRaiz = Ler_Relacoes(*raiz);
  if (!wTipos.Ok() || !wRaiz.Ok()) return R::Falha(Nao_Xlsx());
  p->wTipos = std::move(*wTipos.wValor);
  p->wCaminho_Pasta = Alvo_Por_Tipo(*wRaiz.wValor, {}, QStringLiteral("/officeDocument"));
  // The main part must be reachable from the root relationships, exist, and carry an accepted main
  // content type.
  if (p->wCaminho_Pasta.isEmpty() || !k.Dados(p->wCaminho_Pasta) || !Tipo_Principal_Aceito(p->wTipos.Tipo(p->wCaminho_Pasta)))
    return R::Falha(Nao_Xlsx());
  p->wRelacoes_Pasta = Relacoes_De(k, p->wCaminho_Pasta);
  std::vector<TFolha_Lida> wFolhas;
  // The workbook part is read first, because it fills wFolhas, the sheet list that drives the loop
  // below.
  if (TStatus s = Ler_Parte_Pasta(*k.Dados(p->wCaminho_Pasta), *p, wFolhas); !s.Ok()) return R::Falha(s.wErro);

  std::vector<uint32_t> wMapa;
  // wMapa is filled here and passed to every sheet reader below, so the texts must be read before
  // the sheets.
  const QString wTextos = Alvo_Por_Tipo(p->wRelacoes_Pasta, p->wCaminho_Pasta, QStringLiteral("/sharedStrings"));
  if (const QByteArray *d = wTextos.isEmpty() ? nullptr : k.Dados(wTextos))
    if (TStatus s = Ler_Parte_Textos(*d, p->wTextos, wMapa); !s.Ok()) return R::Falha(s.wErro);
  const QString wEstilos = Alvo_Por_Tipo(p->wRelacoes_Pasta, p->wCaminho_Pasta, QStringLiteral("/styles"));
  if (const QByteArray *d = wEstilos.isEmpty() ? nullptr : k.Dados(wEstilos))
    if (TStatus s = Ler_Parte_Estilos(*d, p->wEstilos); !s.Ok()) return R::Falha(s.wErro);
  const QString wTema = Alvo_Por_Tipo(p->wRelacoes_Pasta, p->wCaminho_Pasta, QStringLiteral("/theme"));
  // Theme colors go into the styles read just above. A missing text, style or theme part is simply
  // skipped.
  if (const QByteArray *d = wTema.isEmpty() ? nullptr : k.Dados(wTema)) Ler_Cores_Tema(*d, p->wEstilos);

  // Sheets are found by the relationship id the workbook gives, not by type, and any sheet without
  // a part in the package fails the whole open.
  for (const TFolha_Lida &f : wFolhas) {
    const TRelacao *r = p->wRelacoes_Pasta.Por_Id(f.wId_Relacao);
    const QString c = r ? Resolver_Alvo(p->wCaminho_Pasta, r->wAlvo) : QString();
    const QByteArray *d = c.isEmpty() ? nullptr : k.Dados(c);
    if (!d) return R::Falha(QStringLiteral("A planilha \"%1\" não foi encontrada na pasta de trabalho.").arg(f.wNome));
    // Each sheet is built with the workbook's shared text table.
    auto s = std::make_unique<TPlanilha>(p->wTextos);
    s->wNome = f.wNome;
    s->wId_Planilha = f.wId;
    s->wVisibilidade = f.wVisibilidade;
    s->wId_Relacao = f.wId_Relacao;
    s->wCaminho_Parte = c;
    if (TStatus e = Ler_Parte_Planilha(*d, *s, wMapa, p->wDatas_1904); !e.Ok()) return R::Falha(e.wErro);
    p->wPlanilhas.push_back(std::move(s));
  }
  if (p->wPlanilhas.empty()) return R::Falha(QStringLiteral("A pasta de trabalho não tem planilhas."));
  // Defined names tied to a sheet index past the last sheet are dropped, and an out-of-range
  // active tab falls back to the first sheet.
  std::erase_if(p->wNomes, [&](const TNome_Definido &n) { return n.wPlanilha >= p->Quantidade_Planilhas(); });
  if (p->wAba_Ativa >= p->Quantidade_Planilhas()) p->wAba_Ativa = 0;

  const TRelacoes &rr = *wRaiz.wValor;
  // Property parts are optional: each one is read only when the root relationships point at a part
  // that exists.
  auto Ler_Prop = [&](const char *wTipo, auto wLeitor) {
    const QString c = Alvo_Por_Tipo(rr, {}, QString::fromLatin1(wTipo));
    if (const QByteArray *d = c.isEmpty() ? nullptr : k.Dados(c)) wLeitor(*d, p->wPropriedades);
  };
  Ler_Prop("/core-properties", Ler_Propriedades_Core);
  Ler_Prop("/extended-properties", Ler_Propriedades_App);
  Ler_Prop("/custom-properties", Ler_Propriedades_Custom);
  p->wPropriedades_Lidas = true;
  return R::Sucesso(std::move(p));
}

TResultado<QByteArray> TPasta_Trabalho::Salvar(const TOpcoes_Salvar &wOpcoes) const {
  using R = TResultado<QByteArray>;
  QByteArray wSaida;
  QBuffer b(&wSaida);
  b.open(QIODevice::WriteOnly);
  if (TStatus s = Salvar_Em(b, wOpcoes); !s.Ok()) return R::Falha(s.wErro);
  b.close();
  return R::Sucesso(std::move(wSaida));
}

TStatus TPasta_Trabalho::Salvar_Arquivo(const QString &wArquivo, const TOpcoes_Salvar &wOpcoes) const {
  // QSaveFile writes to a temporary file. commit replaces the target only once the whole archive
  // is written, and cancelWriting leaves any existing file as it was.
  QSaveFile f(wArquivo);
  if (!f.open(QIODevice::WriteOnly)) return TStatus::Falha(f.errorString());
  if (TStatus s = Salvar_Em(f, wOpcoes); !s.Ok()) {
    f.cancelWriting();
    return s;
  }
  if (!f.commit()) return TStatus::Falha(f.errorString());
  return TStatus::Sucesso();
}

// The sheets and the text table are written by the packer as it writes the archive, straight from the
// model: their XML is never held whole.
TStatus TPasta_Trabalho::Salvar_Em(QIODevice &wSaida, const TOpcoes_Salvar &wOpcoes) const {
  // The package, content types and workbook relationships are copied, so a save leaves the model
  // unchanged; everything below edits the copies.
  TPacote wPac = wPacote;
  std::map<QString, size_t> wGeradas;  // sheet part path -> sheet index
  QString wParte_Textos;
  TTipos_Conteudo wTp = wTipos;
  TRelacoes wRels = wRelacoes_Pasta;
  const QString &wRaiz_Pasta = wCaminho_Pasta;
  // The calculation chain lists formula cells as read: stale after any change, and rebuilt by the reader.
  Remover_Parte(wPac, wTp, wRels, wRaiz_Pasta, QStringLiteral("/calcChain"));

  std::vector<QString> wNomes_Planilhas;
  for (size_t i = 0; i < wPlanilhas.size(); ++i) {
    const TPlanilha &p = *wPlanilhas[i];
    wNomes_Planilhas.push_back(p.wNome);
    // A sheet kept as read keeps its stored bytes. Every other sheet gets an empty placeholder
    // entry for the generator to fill, and is mapped by its lowercased path so the match below
    // ignores case.
    if (p.wParte_Mantida) continue;
    wPac.Definir(p.wCaminho_Parte, QByteArray());
    wGeradas[p.wCaminho_Parte.toLower()] = i;
    // When a sheet has shifts, the drawings, comments and VML parts it points at are rewritten
    // with the same shifts; other related parts stay as they are.
    if (p.wDeslocamentos.empty()) continue;
    for (const TRelacao &r : Relacoes_De(wPac, p.wCaminho_Parte).wItens) {
      if (r.wExterna) continue;
      const QString c = Resolver_Alvo(p.wCaminho_Parte, r.wAlvo);
      const QByteArray *d = wPac.Dados(c);
      if (!d) continue;
      if (r.wTipo.endsWith(u"/drawing")) wPac.Definir(c, Deslocar_Ancoras_Desenho(*d, p.wDeslocamentos));
      else if (r.wTipo.endsWith(u"/comments")) wPac.Definir(c, Deslocar_Comentarios(*d, p.wDeslocamentos));
      else if (r.wTipo.endsWith(u"/vmlDrawing")) wPac.Definir(c, Deslocar_Vml(*d, p.wDeslocamentos));
    }
  }
  const QString wXl = wRaiz_Pasta.left(wRaiz_Pasta.lastIndexOf(u'/') + 1);
  // The shared text part is set up with empty bytes, because the generator below streams its
  // content.
  wParte_Textos = Garantir_Parte(wPac, wTp, wRels, wRaiz_Pasta, QStringLiteral("/sharedStrings"),
                                 wXl + QStringLiteral("sharedStrings.xml"),
                                 cTipo_Conteudo + QStringLiteral("spreadsheetml.sharedStrings+xml"), QByteArray());
  // Styles are regenerated from the model.
  Garantir_Parte(wPac, wTp, wRels, wRaiz_Pasta, QStringLiteral("/styles"), wXl + QStringLiteral("styles.xml"),
                 cTipo_Conteudo + QStringLiteral("spreadsheetml.styles+xml"), Escrever_Parte_Estilos(wEstilos));
  wPac.Definir(wRaiz_Pasta, Escrever_Parte_Pasta(*this));
  // The workbook relationships are written after the Garantir_Parte calls above, which may have
  // added to wRels.
  wPac.Definir(Caminho_Relacoes(wRaiz_Pasta), Escrever_Relacoes(wRels));

  // The root relationships come from the package copy; when absent or unreadable they start empty,
  // and the property parts then get new relationships.
  TRelacoes wRaiz;
  if (const QByteArray *d = wPac.Dados(QStringLiteral("_rels/.rels")))
    if (auto r = Ler_Relacoes(*d); r.Ok()) wRaiz = *r.wValor;
  // Core properties use the package relationship namespace, hence the "/metadata/" type ending.
  Garantir_Parte(wPac, wTp, wRaiz, {}, QStringLiteral("/metadata/core-properties"), QStringLiteral("docProps/core.xml"),
                 QStringLiteral("application/vnd.openxmlformats-package.core-properties+xml"),
                 Escrever_Propriedades_Core(wPropriedades));
  Garantir_Parte(wPac, wTp, wRaiz, {}, QStringLiteral("/extended-properties"), QStringLiteral("docProps/app.xml"),
                 cTipo_Conteudo + QStringLiteral("extended-properties+xml"),
                 Escrever_Propriedades_App(wPropriedades, wNomes_Planilhas));
  // When the model has no custom properties, the part is dropped together with its relationship
  // and Override.
  if (wPropriedades.wPersonalizadas.empty())
    Remover_Parte(wPac, wTp, wRaiz, {}, QStringLiteral("/custom-properties"));
  else
    Garantir_Parte(wPac, wTp, wRaiz, {}, QStringLiteral("/custom-properties"), QStringLiteral("docProps/custom.xml"),
                   cTipo_Conteudo + QStringLiteral("custom-properties+xml"), Escrever_Propriedades_Custom(wPropriedades));
  // The root relationships and content types are written last, after every call above that could
  // change them.
  wPac.Definir(QStringLiteral("_rels/.rels"), Escrever_Relacoes(wRaiz));
  wPac.Definir(QStringLiteral("[Content_Types].xml"), Escrever_Tipos_Conteudo(wTp));
  // Entries come out in package order. The generator streams the text table and the generated
  // sheets, and returns false for every other entry, whose stored bytes are then written.
  return wPac.Gravar_Em(wSaida, wOpcoes.wNivel_Compressao, [&](const QString &c, const TPacote::TDestino &d) {
    if (c.compare(wParte_Textos, Qt::CaseInsensitive) == 0) {
      Escrever_Parte_Textos(wTextos, d);
      return true;
    }
    const auto it = wGeradas.find(c.toLower());
    if (it == wGeradas.end()) return false;
    // Only the sheet whose index equals wAba_Ativa is told it is the active one.
    Escrever_Parte_Planilha(*wPlanilhas[it->second], int(it->second) == wAba_Ativa, d);
    return true;
  });
}

}  // namespace wb
