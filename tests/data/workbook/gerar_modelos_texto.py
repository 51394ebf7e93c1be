#!/usr/bin/python3
"""Writes the templates of how authors dress text: runs of different fonts inside one cell, single and double
underlines (and the accounting ones), strike-through, superscript and subscript, and headers and footers that
scale with the page (run with Debian's /usr/bin/python3 and openpyxl).

openpyxl 3.0 writes the workbooks; it has no rich text of its own, so the runs are then written into a
shared strings part (cells holding "@runs:NAME") and into inline strings (cells holding "@inline:NAME").
A header picture (&G) is written as the spreadsheet programs store it, a legacy VML drawing of the sheet
(openpyxl 3.0 drops them). Each file is written beside this script for the tests and into docs/modelos/ as
the authors' sample. Arguments name the templates to write (default: all).
"""
import io
import os
import re
import shutil
import sys
import zipfile

from openpyxl import Workbook
from openpyxl.styles import Alignment, Font
from openpyxl.workbook.defined_name import DefinedName

PASTA = os.path.dirname(os.path.abspath(__file__))
DOCS = os.path.join(PASTA, "..", "..", "..", "docs", "modelos")


def run(texto, **p):
    """One <r>: rFont, sz, b, i, u, strike, vertAlign, color (RRGGBB); Calibri 11 unless told, as the
    spreadsheet programs write every run's font."""
    p.setdefault("font", "Calibri")
    p.setdefault("sz", 11)
    r = ["<r>"]
    if p:
        r.append("<rPr>")
        if p.get("b"):
            r.append("<b/>")
        if p.get("i"):
            r.append("<i/>")
        if p.get("strike"):
            r.append("<strike/>")
        if "u" in p:
            r.append('<u/>' if p["u"] == "single" else '<u val="%s"/>' % p["u"])
        if "vert" in p:
            r.append('<vertAlign val="%s"/>' % p["vert"])
        if "sz" in p:
            r.append('<sz val="%s"/>' % p["sz"])
        if "color" in p:
            r.append('<color rgb="FF%s"/>' % p["color"])
        if "font" in p:
            r.append('<rFont val="%s"/>' % p["font"])
        r.append("</rPr>")
    esp = ' xml:space="preserve"' if texto != texto.strip() else ""
    r.append("<t%s>%s</t></r>" % (esp, texto.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")))
    return "".join(r)


RUNS = {
    "titulo": run("Relatório ", b=True, sz=14, color="1F4E79") + run("de vendas", i=True, sz=14, color="C00000", u="double"),
    "formula": run("Área em m") + run("2", vert="superscript") + run(", água H") + run("2", vert="subscript") + run("O"),
    "total": run("Total: ", b=True) + run("<#Total>", color="C00000") + run(" itens", i=True),
    "area": run("m") + run("2", vert="superscript"),
    "nota": run("Preços ", b=True) + run("antigos", strike=True, color="808080") + run(" e novos sublinhados", u="single")
    + run(" em duas linhas de texto que quebram na célula", font="Liberation Serif", color="2E7D32"),
}
INLINE = {
    "banda": run("Item ", b=True) + run("<#Itens.Produto>", i=True, color="1F4E79"),
}


def com_trechos(caminho):
    """Cells holding "@runs:NAME" get RUNS[NAME] as a shared string (a sharedStrings part is added: openpyxl
    writes inline strings); cells holding "@inline:NAME" get INLINE[NAME] as an inline string."""
    with zipfile.ZipFile(caminho) as z:
        partes = {n: z.read(n) for n in z.namelist()}
    nomes = list(RUNS)
    for n in [n for n in partes if n.startswith("xl/worksheets/sheet")]:
        folha = partes[n].decode()
        folha = re.sub(r'(<c r="[A-Z]+\d+"(?: s="\d+")?) t="inlineStr"><is><t>@runs:(\w+)</t></is>',
                       lambda m: '%s t="s"><v>%d</v>' % (m.group(1), nomes.index(m.group(2))), folha)
        folha = re.sub(r'<is><t>@inline:(\w+)</t></is>', lambda m: "<is>%s</is>" % INLINE[m.group(1)], folha)
        partes[n] = folha.encode()
    partes["xl/sharedStrings.xml"] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="%d" uniqueCount="%d">%s</sst>'
        % (len(nomes), len(nomes), "".join("<si>%s</si>" % RUNS[n] for n in nomes))).encode()
    tipos = partes["[Content_Types].xml"].decode()
    tipos = tipos.replace("</Types>", '<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
                          'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
    partes["[Content_Types].xml"] = tipos.encode()
    rels = partes["xl/_rels/workbook.xml.rels"].decode()
    rels = rels.replace("</Relationships>", '<Relationship Id="rIdTextos" Type="http://schemas.openxmlformats.org/'
                        'officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
    partes["xl/_rels/workbook.xml.rels"] = rels.encode()
    with zipfile.ZipFile(caminho, "w", zipfile.ZIP_DEFLATED) as z:
        for n, d in partes.items():
            z.writestr(n, d)


def salvar(wb, arquivo, trechos=False):
    caminho = os.path.join(PASTA, arquivo)
    wb.save(caminho)
    if trechos:
        com_trechos(caminho)
    os.makedirs(DOCS, exist_ok=True)
    shutil.copyfile(caminho, os.path.join(DOCS, arquivo))


def pagina(ws):
    ws.page_setup.paperSize = 9
    ws.page_margins.left = ws.page_margins.right = 0.7
    ws.page_margins.top = ws.page_margins.bottom = 0.75
    ws.page_margins.header = ws.page_margins.footer = 0.3


def texto_rico():
    """A title of two runs, runs with superscript and subscript, cell fonts with every underline, strike,
    superscript and subscript; row 6 is the band, with an inline rich text holding a tag and a shared one
    copied for each record; a rich text with a value's tag below it; a wrapped rich note in a merged cell."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Texto"
    pagina(ws)
    for c, w in zip("ABCDEF", [20, 10, 10, 10, 22, 6]):
        ws.column_dimensions[c].width = w
    ws["A1"] = "@runs:titulo"
    ws["A2"] = "@runs:formula"
    cabecalhos = [("Produto", "single"), ("Qtde", "double"), ("Preço", "singleAccounting"),
                  ("Antes", "doubleAccounting"), ("Unidade", None)]
    for c, (t, u) in zip("ABCDE", cabecalhos):
        ws[c + "4"] = t
        ws[c + "4"].font = Font(name="Calibri", bold=True, underline=u, strike=u is None)
    ws["A5"] = "Índice"
    ws["B5"] = "x"
    ws["C5"] = "2"
    ws["C5"].font = Font(name="Calibri", vertAlign="superscript", color="C00000")
    ws["D5"] = "i"
    ws["D5"].font = Font(name="Calibri", vertAlign="subscript", color="1F4E79")
    ws["A6"] = "<#Itens.Produto>"
    ws["B6"] = "<#Itens.Qtde>"
    ws["C6"] = "<#Itens.Preco>"
    ws["C6"].font = Font(name="Calibri", underline="double")
    ws["D6"] = "<#Itens.Preco>"
    ws["D6"].font = Font(name="Calibri", strike=True, color="808080")
    ws["E6"] = "@inline:banda"
    ws["F6"] = "@runs:area"
    ws["A8"] = "@runs:total"
    ws["A10"] = "@runs:nota"
    ws["A10"].alignment = Alignment(wrap_text=True, vertical="top")
    ws.merge_cells("A10:C11")
    ws.row_dimensions[10].height = 24
    ws.row_dimensions[11].height = 24
    wb.defined_names.append(DefinedName("__Itens__", attr_text="Texto!$6:$6"))
    salvar(wb, "autor_texto_rico.xlsx", trechos=True)


def cabecalho_rodape():
    """Two sheets fitted to one page wide (so drawn smaller), with headers and footers of fonts, sizes, colour,
    page numbers and underlines: the first scales them with the page and aligns them with the margins, the
    second keeps their size and the header margins of the paper. Row 2 is the band of each."""
    wb = Workbook()
    for n, nome in enumerate(["Escala", "Fixo"]):
        ws = wb.active if n == 0 else wb.create_sheet()
        ws.title = nome
        pagina(ws)
        ws.sheet_properties.pageSetUpPr.fitToPage = True
        ws.page_setup.fitToWidth = 1
        ws.page_setup.fitToHeight = 0
        for c in range(1, 15):
            ws.cell(1, c, "Coluna %d" % c).font = Font(name="Calibri", bold=True)
            ws.column_dimensions[ws.cell(1, c).column_letter].width = 14
        ws["A2"] = "<#Itens.Produto>"
        ws["B2"] = "<#Itens.Qtde>"
        ws["N2"] = "<#Itens.Preco>"
        hf = ws.oddHeader
        hf.left.text = "&\"Liberation Serif,Bold\"Vendas &UdoMês"
        hf.left.size = 16
        hf.center.text = "Página &P de &N"
        hf.right.text = "&EDuplo&E &SRiscado&S"
        hf.right.color = "C00000"
        ws.oddFooter.center.text = "&A — rodapé em 9 pontos"
        ws.oddFooter.center.size = 9
        ws.HeaderFooter.scaleWithDoc = n == 0
        ws.HeaderFooter.alignWithMargins = n == 0
        wb.defined_names.append(DefinedName("__Itens%d__" % n, attr_text="%s!$2:$2" % nome))
    salvar(wb, "autor_cabecalho_rodape.xlsx")


VML_HF = """<xml xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office"
 xmlns:x="urn:schemas-microsoft-com:office:excel">
 <o:shapelayout v:ext="edit"><o:idmap v:ext="edit" data="1"/></o:shapelayout>
 <v:shapetype id="_x0000_t75" coordsize="21600,21600" o:spt="75" o:preferrelative="t"
  path="m@4@5l@4@11@9@11@9@5xe" filled="f" stroked="f"><v:stroke joinstyle="miter"/>
  <v:path o:extrusionok="f" gradientshapeok="t" o:connecttype="rect"/><o:lock v:ext="edit" aspectratio="t"/>
 </v:shapetype>
%s</xml>"""
FORMA_HF = """ <v:shape id="%s" o:spid="_x0000_s%d" type="#_x0000_t75"
  style='position:absolute;margin-left:0;margin-top:0;width:%dpt;height:%dpt;z-index:%d'>
  <v:imagedata o:relid="rId%d" o:title="%s"/><o:lock v:ext="edit" rotation="t"/>
 </v:shape>
"""


def png(cor, largura, altura):
    """A PNG of one colour with a white diagonal, written by zlib alone (no imaging library needed)."""
    import struct
    import zlib
    linhas = b""
    for y in range(altura):
        linha = bytearray(b"\0")
        for x in range(largura):
            branco = abs(x * altura - y * largura) < largura * 2
            linha += bytes((255, 255, 255) if branco else cor)
        linhas += bytes(linha)

    def bloco(tipo, dados):
        return struct.pack(">I", len(dados)) + tipo + dados + struct.pack(">I", zlib.crc32(tipo + dados) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + bloco(b"IHDR", struct.pack(">IIBBBBB", largura, altura, 8, 2, 0, 0, 0))
            + bloco(b"IDAT", zlib.compress(linhas)) + bloco(b"IEND", b""))


def com_imagens_cabecalho(caminho, imagens):
    """Gives the first sheet the pictures of its header and footer (&G): a VML part with one shape a picture,
    named by where it goes (LH, CH, RH, LF, CF, RF), as the spreadsheet programs write them."""
    with zipfile.ZipFile(caminho) as z:
        partes = {n: z.read(n) for n in z.namelist()}
    formas, rels = "", ""
    for i, (onde, cor, w, h) in enumerate(imagens, 1):
        formas += FORMA_HF % (onde, 1024 + i, w, h, i, i, "imagem%d" % i)
        partes["xl/media/cabecalho%d.png" % i] = png(cor, w * 2, h * 2)
        rels += ('<Relationship Id="rId%d" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                 'relationships/image" Target="../media/cabecalho%d.png"/>' % (i, i))
    partes["xl/drawings/vmlDrawingHF1.vml"] = (VML_HF % formas).encode()
    partes["xl/drawings/_rels/vmlDrawingHF1.vml.rels"] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.'
        'openxmlformats.org/package/2006/relationships">%s</Relationships>' % rels).encode()
    folha = partes["xl/worksheets/sheet1.xml"].decode()
    folha = folha.replace("</headerFooter>", '</headerFooter><legacyDrawingHF r:id="rIdHF"/>')
    if 'xmlns:r=' not in folha:
        folha = folha.replace("<worksheet ", '<worksheet xmlns:r="http://schemas.openxmlformats.org/'
                              'officeDocument/2006/relationships" ', 1)
    partes["xl/worksheets/sheet1.xml"] = folha.encode()
    rel_folha = ('<Relationship Id="rIdHF" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                 'relationships/vmlDrawing" Target="../drawings/vmlDrawingHF1.vml"/>')
    nome_rels = "xl/worksheets/_rels/sheet1.xml.rels"
    if nome_rels in partes:
        partes[nome_rels] = partes[nome_rels].decode().replace("</Relationships>", rel_folha + "</Relationships>").encode()
    else:
        partes[nome_rels] = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://'
                             'schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>'
                             % rel_folha).encode()
    tipos = partes["[Content_Types].xml"].decode()
    for ext, tipo in (("vml", "application/vnd.openxmlformats-officedocument.vmlDrawing"), ("png", "image/png")):
        if 'Extension="%s"' % ext not in tipos:
            tipos = tipos.replace("<Default ", '<Default Extension="%s" ContentType="%s"/><Default ' % (ext, tipo), 1)
    partes["[Content_Types].xml"] = tipos.encode()
    with zipfile.ZipFile(caminho, "w", zipfile.ZIP_DEFLATED) as z:
        for n, d in partes.items():
            z.writestr(n, d)


def cabecalho_imagem():
    """A logo left in the header and a seal right in the footer (&G), beside texts; row 2 is the band."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Logo"
    pagina(ws)
    for c, t in zip("ABC", ["Produto", "Qtde", "Preço"]):
        ws[c + "1"] = t
        ws[c + "1"].font = Font(name="Calibri", bold=True)
    ws["A2"] = "<#Itens.Produto>"
    ws["B2"] = "<#Itens.Qtde>"
    ws["C2"] = "<#Itens.Preco>"
    ws.oddHeader.left.text = "&G"
    ws.oddHeader.center.text = "Catálogo"
    ws.oddHeader.center.size = 14
    ws.oddFooter.center.text = "Página &P"
    ws.oddFooter.right.text = "Conferido &G"
    ws.page_margins.top = 1.2
    wb.defined_names.append(DefinedName("__Itens__", attr_text="Logo!$2:$2"))
    caminho = os.path.join(PASTA, "autor_cabecalho_imagem.xlsx")
    wb.save(caminho)
    com_imagens_cabecalho(caminho, [("LH", (31, 78, 121), 72, 36), ("RF", (192, 0, 0), 24, 24)])
    shutil.copyfile(caminho, os.path.join(DOCS, "autor_cabecalho_imagem.xlsx"))


def main():
    feitos = {"texto_rico": texto_rico, "cabecalho_rodape": cabecalho_rodape, "cabecalho_imagem": cabecalho_imagem}
    for nome in sys.argv[1:] or feitos:
        feitos[nome]()
    return 0


if __name__ == "__main__":
    sys.exit(main())
