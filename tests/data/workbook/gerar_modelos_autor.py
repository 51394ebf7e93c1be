#!/usr/bin/python3
"""Writes the templates of what report authors put beside the tags: conditional formats, data validations,
hyperlinks, comments, pictures and charts around a band (run with Debian's /usr/bin/python3, openpyxl and PIL).

Each file is written beside this script for the tests and into docs/modelos/ as the authors' sample.
"""
import io
import os
import re
import shutil
import sys
import zipfile

from openpyxl import Workbook
from openpyxl.chart import AreaChart, BarChart, DoughnutChart, LineChart, PieChart, Reference
from openpyxl.chart.label import DataLabelList
from openpyxl.comments import Comment
from openpyxl.drawing.image import Image
from openpyxl.drawing.spreadsheet_drawing import AnchorMarker, TwoCellAnchor
from openpyxl.formatting.rule import FormulaRule
from openpyxl.styles import Font, PatternFill
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.datavalidation import DataValidation
from PIL import Image as PilImage

PASTA = os.path.dirname(os.path.abspath(__file__))
DOCS = os.path.join(PASTA, "..", "..", "..", "docs", "modelos")


def salvar(wb, arquivo):
    wb.save(os.path.join(PASTA, arquivo))
    os.makedirs(DOCS, exist_ok=True)
    shutil.copyfile(os.path.join(PASTA, arquivo), os.path.join(DOCS, arquivo))


def cabecalho(ws):
    for c, t in zip("ABC", ["Produto", "Qtde", "Preço"]):
        ws[c + "4"] = t
        ws[c + "4"].font = Font(bold=True)
    ws["A5"] = "<#Itens.Produto>"
    ws["B5"] = "<#Itens.Qtde>"
    ws["C5"] = "<#Itens.Preco>"


def figura(cor, largura=40, altura=20):
    b = io.BytesIO()
    PilImage.new("RGB", (largura, altura), cor).save(b, format="PNG")
    b.seek(0)
    return Image(b)


def condicionais():
    """Row 5 is the band. C5 turns red above the limit in C8; A5 offers the list of E10:E12; A5 links out."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Vendas"
    cabecalho(ws)
    ws["A7"] = "Total"
    ws["B7"] = "=SUM(B5:B5)"
    ws["A8"] = "Limite"
    ws["C8"] = 250
    for i, p in enumerate(["P1", "P2", "P3"]):
        ws["E%d" % (10 + i)] = p
    vermelho = PatternFill("solid", fgColor="FFC7CE")
    ws.conditional_formatting.add("C5", FormulaRule(formula=["$C5>$C$8"], fill=vermelho))
    ws.conditional_formatting.add("B7", FormulaRule(formula=["$B7>SUM($B$5:$B$5)/2"], font=Font(bold=True)))
    lista = DataValidation(type="list", formula1="$E$10:$E$12")
    ws.add_data_validation(lista)
    lista.add("A5")
    limite = DataValidation(type="decimal", operator="greaterThan", formula1="$B$7")
    ws.add_data_validation(limite)
    limite.add("C8")
    ws["A5"].hyperlink = "https://example.org/produto"
    ws["A10"] = "Catálogo"
    ws["A10"].hyperlink = "https://example.org/catalogo"
    wb.defined_names.append(DefinedName("__Itens__", attr_text="Vendas!$5:$5"))
    salvar(wb, "autor_condicionais.xlsx")


def comentarios():
    """Row 5 is the band with a comment on B5; a comment on A8 and a picture at A10 lie below it."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Vendas"
    cabecalho(ws)
    ws["B5"].comment = Comment("Conferir a quantidade", "Autor")
    ws["A8"] = "Fim"
    ws["A8"].comment = Comment("Abaixo da banda", "Autor")
    ws.add_image(figura("blue"), "A10")
    wb.defined_names.append(DefinedName("__Itens__", attr_text="Vendas!$5:$5"))
    salvar(wb, "autor_comentarios.xlsx")


def imagens():
    """Rows 5 and 6 are the band, with a picture from D5 to E6 in every copy; another picture at A9 below."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Fichas"
    cabecalho(ws)
    ws["A6"] = "---"
    selo = figura("green")
    selo.anchor = TwoCellAnchor(_from=AnchorMarker(col=3, row=4), to=AnchorMarker(col=5, row=6))
    ws.add_image(selo)
    ws["A9"] = "Assinatura"
    ws.add_image(figura("red"), "A10")
    wb.defined_names.append(DefinedName("__Itens__", attr_text="Fichas!$5:$6"))
    salvar(wb, "autor_imagens.xlsx")


def grafico():
    """Row 5 is the band; the chart below it shows Qtde and Preço by product, over the band's one row."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Vendas"
    cabecalho(ws)
    ws["A7"] = "Gráfico"
    ws["B5"] = "<#Itens.Qtde>"
    c = BarChart()
    c.title = "Vendas"
    c.add_data(Reference(ws, min_col=2, max_col=3, min_row=4, max_row=5), titles_from_data=True)
    c.set_categories(Reference(ws, min_col=1, min_row=5, max_row=5))
    ws.add_chart(c, "A8")
    wb.defined_names.append(DefinedName("__Itens__", attr_text="Vendas!$5:$5"))
    salvar(wb, "autor_grafico.xlsx")


def colunas_na_banda():
    """Row 3 is the customers' band; column B, a column band of their orders, crossing it: each customer lists
    its own orders across (the field Codigo is shared). Column C counts them per customer."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Quadro"
    ws["A1"] = "Pedidos por cliente"
    ws["A2"] = "Cliente"
    ws["B2"] = "Pedido"
    ws["C2"] = "Qtde"
    ws["A3"] = "<#Clientes.Nome>"
    ws["B3"] = "<#Pedidos.Produto>"
    ws["C3"] = "=COUNTA(B3:B3)"
    ws["A5"] = "Fim"
    ws.column_dimensions["B"].width = 14
    wb.defined_names.append(DefinedName("__Clientes__", attr_text="Quadro!$3:$3"))
    wb.defined_names.append(DefinedName("II_Pedidos_II", attr_text="Quadro!$B:$B"))
    # A grid: the cell at the crossing names both tables and sees the record of each band.
    g = wb.create_sheet("Grade")
    g["B1"] = "<#Pedidos.Produto>"
    g["A2"] = "<#Clientes.Nome>"
    g["B2"] = "<#Clientes.Nome>/<#Pedidos.Produto>"
    wb.defined_names.append(DefinedName("__Clientes__", attr_text="Grade!$2:$2", localSheetId=1))
    wb.defined_names.append(DefinedName("II_Pedidos_II", attr_text="Grade!$B:$B", localSheetId=1))
    salvar(wb, "autor_colunas_na_banda.xlsx")


def linhas_na_banda():
    """Column B is the customers' column band; row 2, a row band of their orders, crossing it: each customer
    lists its own orders down its column. Row 4 counts them per customer."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Quadro"
    ws["A1"] = "Cliente"
    ws["B1"] = "<#Clientes.Nome>"
    ws["A2"] = "Pedido"
    ws["B2"] = "<#Pedidos.Produto>"
    ws["A4"] = "Qtde"
    ws["B4"] = "=COUNTA(B2:B2)"
    wb.defined_names.append(DefinedName("II_Clientes_II", attr_text="Quadro!$B:$B"))
    wb.defined_names.append(DefinedName("__Pedidos__", attr_text="Quadro!$2:$2"))
    salvar(wb, "autor_linhas_na_banda.xlsx")


def graficos():
    """Row 5 is the band of products (Qtde and Meta); below it six charts over the band, two rows of three:
    clustered columns, stacked horizontal bars, lines with markers, areas, a pie with percent labels and a
    doughnut. The columns' second series and the lines' first have colours of their own; the rest take the
    theme's."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Vendas"
    for c, t in zip("ABC", ["Produto", "Qtde", "Meta"]):
        ws[c + "4"] = t
        ws[c + "4"].font = Font(name="Calibri", bold=True)
    ws["A1"] = "Vendas por produto"
    ws["A1"].font = Font(name="Calibri", bold=True, size=14)
    ws["A5"] = "<#Itens.Produto>"
    ws["B5"] = "<#Itens.Qtde>"
    ws["C5"] = "<#Itens.Meta>"
    ws.page_setup.orientation = "landscape"
    ws.page_setup.paperSize = ws.PAPERSIZE_A4
    for k in ("left", "right", "top", "bottom"):
        setattr(ws.page_margins, k, 0.5)
    dados = Reference(ws, min_col=2, max_col=3, min_row=4, max_row=5)
    qtde = Reference(ws, min_col=2, max_col=2, min_row=4, max_row=5)
    categorias = Reference(ws, min_col=1, min_row=5, max_row=5)

    def pronto(c, titulo, celula):
        c.title = titulo
        c.width, c.height = 8.2, 5.2
        ws.add_chart(c, celula)

    c = BarChart()
    c.type, c.grouping = "col", "clustered"
    c.add_data(dados, titles_from_data=True)
    c.set_categories(categorias)
    c.series[1].graphicalProperties.solidFill = "2E7D32"
    c.y_axis.title = "Unidades"
    pronto(c, "Colunas", "A8")
    c = BarChart()
    c.type, c.grouping, c.overlap = "bar", "stacked", 100
    c.add_data(dados, titles_from_data=True)
    c.set_categories(categorias)
    c.legend.position = "b"
    pronto(c, "Barras empilhadas", "F8")
    c = LineChart()
    c.add_data(dados, titles_from_data=True)
    c.set_categories(categorias)
    c.series[0].marker.symbol = "circle"
    c.series[0].graphicalProperties.line.solidFill = "C62828"
    c.series[1].marker.symbol = "triangle"
    pronto(c, "Linhas", "K8")
    c = AreaChart()
    c.grouping = "standard"
    c.add_data(dados, titles_from_data=True)
    c.set_categories(categorias)
    pronto(c, "Áreas", "A20")
    c = PieChart()
    c.add_data(qtde, titles_from_data=True)
    c.set_categories(categorias)
    # every flag written: a reader may take one left out as shown
    c.dataLabels = DataLabelList(showPercent=True, showVal=False, showCatName=False, showSerName=False,
                                 showLegendKey=False)
    pronto(c, "Pizza", "F20")
    c = DoughnutChart()
    c.add_data(qtde, titles_from_data=True)
    c.set_categories(categorias)
    c.holeSize = 50
    pronto(c, "Rosca", "K20")
    wb.defined_names.append(DefinedName("__Itens__", attr_text="Vendas!$5:$5"))
    salvar(wb, "autor_graficos.xlsx")


def grafico_na_banda():
    """Rows 4 to 12 are the band of stores, a card per store: its name and its four months in row 4, and a
    column chart of those months beside them (F4:K11), named after the store."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Lojas"
    ws.page_setup.paperSize = ws.PAPERSIZE_A4
    ws["A1"] = "Vendas por loja"
    ws["A1"].font = Font(name="Calibri", bold=True, size=14)
    meses = ["Jan", "Fev", "Mar", "Abr"]
    for c, m in zip("BCDE", meses):
        ws[c + "3"] = m
        ws[c + "3"].font = Font(name="Calibri", bold=True)
        ws[c + "4"] = "<#Lojas.%s>" % m
    ws["A4"] = "<#Lojas.Loja>"
    ws["A12"] = "---"
    c = BarChart()
    c.add_data(Reference(ws, min_col=2, max_col=5, min_row=4), from_rows=True, titles_from_data=False)
    c.series[0].tx = None
    from openpyxl.chart.series import SeriesLabel
    from openpyxl.chart.data_source import StrRef
    c.series[0].tx = SeriesLabel(strRef=StrRef("'Lojas'!$A$4"))
    c.set_categories(Reference(ws, min_col=2, max_col=5, min_row=3))
    c.legend = None
    c.anchor = TwoCellAnchor(_from=AnchorMarker(col=5, row=3), to=AnchorMarker(col=10, row=11))
    ws.add_chart(c)
    wb.defined_names.append(DefinedName("__Lojas__", attr_text="Lojas!$4:$12"))
    salvar(wb, "autor_grafico_banda.xlsx")


def graficos_variados():
    """Row 5 is the band of months (A, B and C, and a balance that goes below zero); below it four charts:
    columns stacked to 100%, horizontal bars of the balance with their values, stacked areas and lines without
    markers (a month without B leaves a gap)."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Meses"
    for c, t in zip("ABCDE", ["Mês", "A", "B", "C", "Saldo"]):
        ws[c + "4"] = t
        ws[c + "4"].font = Font(name="Calibri", bold=True)
        ws[c + "5"] = "<#Meses.%s>" % ("Mes" if t == "Mês" else t)
    ws["A1"] = "Meses"
    ws["A1"].font = Font(name="Calibri", bold=True, size=14)
    ws.page_setup.paperSize = ws.PAPERSIZE_A4
    tres = Reference(ws, min_col=2, max_col=4, min_row=4, max_row=5)
    meses = Reference(ws, min_col=1, min_row=5, max_row=5)

    def pronto(c, titulo, celula):
        c.title = titulo
        c.width, c.height = 8.2, 5.5
        ws.add_chart(c, celula)

    c = BarChart()
    c.type, c.grouping, c.overlap = "col", "percentStacked", 100
    c.add_data(tres, titles_from_data=True)
    c.set_categories(meses)
    pronto(c, "Colunas 100%", "A8")
    c = BarChart()
    c.type = "bar"
    c.add_data(Reference(ws, min_col=5, min_row=4, max_row=5), titles_from_data=True)
    c.set_categories(meses)
    c.dataLabels = DataLabelList(showVal=True, showPercent=False, showCatName=False, showSerName=False,
                                 showLegendKey=False)
    c.legend = None
    pronto(c, "Saldo", "F8")
    c = AreaChart()
    c.grouping = "stacked"
    c.add_data(tres, titles_from_data=True)
    c.set_categories(meses)
    c.legend.position = "t"
    pronto(c, "Áreas empilhadas", "A21")
    c = LineChart()
    c.add_data(tres, titles_from_data=True)
    c.set_categories(meses)
    for s in c.series:
        s.marker.symbol = "none"
    pronto(c, "Linhas sem marcadores", "F21")
    wb.defined_names.append(DefinedName("__Meses__", attr_text="Meses!$5:$5"))
    salvar(wb, "autor_graficos_variados.xlsx")


def grafico_na_banda_colunas():
    """Column B is a column band of stores (name in row 1, two months below); a column chart of the store's
    months sits under it, in B5:B12, repeated in every store's column."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Quadro"
    ws["A2"] = "Jan"
    ws["A3"] = "Fev"
    ws["B1"] = "<#Lojas.Loja>"
    ws["B2"] = "<#Lojas.Jan>"
    ws["B3"] = "<#Lojas.Fev>"
    c = BarChart()
    c.add_data(Reference(ws, min_col=2, min_row=1, max_row=3), titles_from_data=True)
    c.set_categories(Reference(ws, min_col=1, min_row=2, max_row=3))
    c.anchor = TwoCellAnchor(_from=AnchorMarker(col=1, row=4), to=AnchorMarker(col=2, row=12))
    ws.add_chart(c)
    wb.defined_names.append(DefinedName("II_Lojas_II", attr_text="Quadro!$B:$B"))
    salvar(wb, "autor_grafico_banda_colunas.xlsx")


def quadrantes():
    """A 80 x 80 picture in four colours: red top left, green top right, blue bottom left, yellow bottom right."""
    i = PilImage.new("RGB", (80, 80), "red")
    for caixa, cor in (((40, 0, 80, 40), "green"), ((0, 40, 40, 80), "blue"), ((40, 40, 80, 80), "yellow")):
        i.paste(cor, caixa)
    b = io.BytesIO()
    i.save(b, format="PNG")
    b.seek(0)
    return Image(b)


def imagem_recortada():
    """Two copies of a four-colour picture: at B2 one cell anchored, cropped to its top-right quarter
    (a:srcRect l=50% b=50%) and 90 x 45 points; from E2 to H10 whole, stretched over its cells.
    openpyxl writes no crop: the drawing part is edited after it saves."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Figuras"
    ws.page_setup.paperSize = ws.PAPERSIZE_A4
    ws["A1"] = "Recorte"
    a = quadrantes()
    a.width, a.height = 120, 60  # pixels: 90 x 45 points
    ws.add_image(a, "B2")
    b = quadrantes()
    b.anchor = TwoCellAnchor(_from=AnchorMarker(col=4, row=1), to=AnchorMarker(col=8, row=10))
    ws.add_image(b)
    caminho = os.path.join(PASTA, "autor_imagem_recortada.xlsx")
    wb.save(caminho)
    with zipfile.ZipFile(caminho) as z:
        partes = {n: z.read(n) for n in z.namelist()}
    d = partes["xl/drawings/drawing1.xml"].decode()
    # the one-cell picture's blip gets the crop
    k = d.index("<oneCellAnchor>")
    d = d[:k] + re.sub(r"(<a:blip [^>]*/>)", r'\1<a:srcRect l="50000" b="50000"/>', d[k:], count=1)
    partes["xl/drawings/drawing1.xml"] = d.encode()
    with zipfile.ZipFile(caminho, "w", zipfile.ZIP_DEFLATED) as z:
        for n, v in partes.items():
            z.writestr(n, v)
    os.makedirs(DOCS, exist_ok=True)
    shutil.copyfile(caminho, os.path.join(DOCS, "autor_imagem_recortada.xlsx"))


def main():
    for f in (condicionais, comentarios, imagens, grafico, colunas_na_banda, linhas_na_banda, graficos,
              grafico_na_banda, imagem_recortada, graficos_variados, grafico_na_banda_colunas):
        f()
    return 0


if __name__ == "__main__":
    sys.exit(main())
