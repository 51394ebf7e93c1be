#!/usr/bin/python3
"""Writes the template workbooks of the three sample reports of the local test database.

Run with Debian's Python (it has openpyxl):  /usr/bin/python3 resources/samples/gerar_templates.py
The .xlsx files are written beside this script and kept in the repository; the program embeds them.

The templates use the program's tag language (docs/templates.md): <#Name> for a parameter value,
<#Table.Field> for a field of a query. The bands are the queries' references, which the runner
turns into the names __Table__ (or __Table__X) before the fill:
  Custo_Produtos.xlsx     Produto  rows 1-28
  Produtos_Cliente.xlsx   Produto  rows 5-11, with the detail band Vendas on row 8
  Resumo_Vendas.xlsx      Resumo   row 5, last row eliminated (row 6 is the spare row)
"""
import datetime
import os
import zipfile

from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side

PASTA = os.path.dirname(os.path.abspath(__file__))
FONTE = "Calibri"
AZUL = "1F3864"
AZUL_CLARO = "D9E2F3"
CINZA = "595959"
MOEDA = '#,##0.00;[Red]-#,##0.00'
MOEDA_4 = '#,##0.0000'
QUANTIDADE = '#,##0'
PERCENTUAL = '0.0%'
DATA = 'dd/mm/yyyy'

fino = Side(style="thin", color="8EA9DB")
medio = Side(style="medium", color=AZUL)
duplo = Side(style="double", color=AZUL)


def titulo(ws, celula, texto, ate):
    ws[celula] = texto
    ws[celula].font = Font(name=FONTE, size=16, bold=True, color=AZUL)
    ws[celula].alignment = Alignment(vertical="center")
    ws.merge_cells(f"{celula}:{ate}")


def subtitulo(ws, celula, texto, ate):
    ws[celula] = texto
    ws[celula].font = Font(name=FONTE, size=10, italic=True, color=CINZA)
    ws.merge_cells(f"{celula}:{ate}")


def cabecalho(ws, linha, colunas, textos, alinhamentos):
    for col, texto, alin in zip(colunas, textos, alinhamentos):
        c = ws[f"{col}{linha}"]
        c.value = texto
        c.font = Font(name=FONTE, size=11, bold=True, color="FFFFFF")
        c.fill = PatternFill("solid", fgColor=AZUL)
        c.alignment = Alignment(horizontal=alin, vertical="center")
        c.border = Border(left=fino, right=fino, top=fino, bottom=fino)
    ws.row_dimensions[linha].height = 20


def celula(ws, ref, valor, formato=None, negrito=False, borda=None, alin=None):
    c = ws[ref]
    c.value = valor
    c.font = Font(name=FONTE, size=11, bold=negrito)
    if formato:
        c.number_format = formato
    if borda:
        c.border = borda
    if alin:
        c.alignment = Alignment(horizontal=alin, vertical="center")
    return c


def grade():
    return Border(left=fino, right=fino, top=fino, bottom=fino)


def total():
    return Border(left=fino, right=fino, top=medio, bottom=duplo)


def pagina(ws, paisagem=False, repetir=None):
    ws.page_setup.paperSize = ws.PAPERSIZE_A4
    ws.page_setup.orientation = "landscape" if paisagem else "portrait"
    ws.page_setup.fitToWidth = 1
    ws.page_setup.fitToHeight = 0
    ws.sheet_properties.pageSetUpPr.fitToPage = True
    ws.page_margins.left = ws.page_margins.right = 0.5
    ws.page_margins.top = ws.page_margins.bottom = 0.75
    ws.oddHeader.right.text = "&D &T"
    ws.oddHeader.right.size = 8
    ws.oddFooter.left.text = "Quadrivo - base de testes"
    ws.oddFooter.left.size = 8
    ws.oddFooter.right.text = "Página &P de &N"
    ws.oddFooter.right.size = 8
    ws.sheet_view.showGridLines = False
    if repetir:
        ws.print_title_rows = repetir


def propriedades(wb, titulo_doc):
    wb.properties.title = titulo_doc
    wb.properties.creator = "Quadrivo"
    wb.properties.lastModifiedBy = "Quadrivo"
    # Fixed stamps, so that running the script again gives the same workbooks.
    wb.properties.created = datetime.datetime(2018, 7, 9, 8, 0, 0)
    wb.properties.modified = datetime.datetime(2018, 7, 9, 8, 0, 0)


def custo_produtos():
    wb = Workbook()
    ws = wb.active
    ws.title = "Custo"
    for col, larg in zip("ABCDE", (2, 38, 18, 16, 4)):
        ws.column_dimensions[col].width = larg
    ws.row_dimensions[2].height = 26
    titulo(ws, "B2", "Custo de fabricação do produto", "D2")
    subtitulo(ws, "B3", "Custo unitário separado por matérias-primas, prestadores e setores produtivos", "D3")

    celula(ws, "B5", "Código do produto", negrito=True)
    celula(ws, "C5", "<#Produto.codPROD>", alin="left")
    celula(ws, "B6", "Descrição", negrito=True)
    celula(ws, "C6", "<#Produto.DESCRICAO>")
    ws.merge_cells("C6:D6")

    cabecalho(ws, 8, "BCD", ("Componente do custo", "Valor (R$)", "Participação"), ("left", "right", "right"))
    linhas = (("Matérias-primas", "<#Produto.cstMP>"), ("Prestadores produtivos", "<#Produto.cstPS>"),
              ("Setores produtivos", "<#Produto.cstSP>"))
    for i, (nome, tag) in enumerate(linhas):
        r = 9 + i
        celula(ws, f"B{r}", nome, borda=grade())
        celula(ws, f"C{r}", tag, MOEDA_4, borda=grade())
        celula(ws, f"D{r}", f"=IF($C$12=0,0,C{r}/$C$12)", PERCENTUAL, borda=grade())
    celula(ws, "B12", "Custo total de fabricação", negrito=True, borda=total())
    celula(ws, "C12", "=SUM(C9:C11)", MOEDA_4, negrito=True, borda=total())
    celula(ws, "D12", "=SUM(D9:D11)", PERCENTUAL, negrito=True, borda=total())

    celula(ws, "B14", "Custo total calculado pela consulta")
    celula(ws, "C14", "<#Produto.cstTOTAL>", MOEDA_4)
    celula(ws, "B15", "Diferença (deve ser zero)")
    celula(ws, "C15", "=ROUND(C12-C14,4)", MOEDA_4)

    notas = ("Observações",
             "Matérias-primas: insumos que compõem o produto.",
             "Prestadores produtivos: serviços de terceiros aplicados na fabricação.",
             "Setores produtivos: rateio dos custos dos setores da fábrica.")
    for i, texto in enumerate(notas):
        c = celula(ws, f"B{17 + i}", texto, negrito=(i == 0))
        c.font = Font(name=FONTE, size=10, bold=(i == 0), color=CINZA)
        ws.merge_cells(f"B{17 + i}:D{17 + i}")

    celula(ws, "B27", "Emitido em")
    ws["B27"].font = Font(name=FONTE, size=9, color=CINZA)
    celula(ws, "C27", "=NOW()", "dd/mm/yyyy hh:mm", alin="left")
    ws["C27"].font = Font(name=FONTE, size=9, color=CINZA)
    pagina(ws)
    ws.print_area = "A1:E28"
    propriedades(wb, "Custo de produtos")
    return wb


def produtos_cliente():
    wb = Workbook()
    ws = wb.active
    ws.title = "Vendas"
    for col, larg in zip("ABCDEF", (2, 10, 44, 14, 18, 2)):
        ws.column_dimensions[col].width = larg
    ws.row_dimensions[1].height = 26
    titulo(ws, "B1", "Vendas de produtos por cliente", "E1")
    subtitulo(ws, "B2", "Período de <#dtINICIAL> a <#dtFINAL>", "E2")
    subtitulo(ws, "B3", "Quantidades e valores vendidos de cada produto, por cliente", "E3")

    # Band of the query Produto: rows 5 to 11, one block per product.
    ws.row_dimensions[5].height = 8
    for col in "BCDE":
        ws[f"{col}6"].fill = PatternFill("solid", fgColor=AZUL_CLARO)
        ws[f"{col}6"].border = Border(top=medio)
    celula(ws, "B6", "<#Produto.codPROD>", negrito=True)
    celula(ws, "C6", "<#Produto.DESCRICAO>", negrito=True)
    ws.merge_cells("C6:E6")
    ws.row_dimensions[6].height = 18
    cabecalho(ws, 7, "BCDE", ("Cliente", "Nome do cliente", "Quantidade", "Valor total (R$)"),
              ("center", "left", "right", "right"))
    # Detail band of the query Vendas (row 8): the sales of the current product, by client.
    celula(ws, "B8", "<#Vendas.codCLIENTE>", borda=grade(), alin="center")
    celula(ws, "C8", "<#Vendas.NOME>", borda=grade())
    celula(ws, "D8", "<#Vendas.qtdTOTAL>", QUANTIDADE, borda=grade())
    celula(ws, "E8", "<#Vendas.vlrTOTAL>", MOEDA, borda=grade())
    celula(ws, "B9", None, borda=total())
    celula(ws, "C9", "Total do produto", negrito=True, borda=total(), alin="right")
    celula(ws, "D9", "=SUM(D8:D8)", QUANTIDADE, negrito=True, borda=total())
    celula(ws, "E9", "=SUM(E8:E8)", MOEDA, negrito=True, borda=total())
    ws.row_dimensions[10].height = 8
    ws.row_dimensions[11].height = 8

    # Below the band: the grand total, summing the product totals inside the grown band.
    celula(ws, "C13", "Total geral do período", negrito=True, alin="right")
    celula(ws, "D13", '=SUMIF(C5:C11,"Total do produto",D5:D11)', QUANTIDADE, negrito=True)
    celula(ws, "E13", '=SUMIF(C5:C11,"Total do produto",E5:E11)', MOEDA, negrito=True)
    for col in "BCDE":
        ws[f"{col}13"].border = Border(top=medio, bottom=duplo)
        ws[f"{col}13"].fill = PatternFill("solid", fgColor=AZUL_CLARO)
    pagina(ws, repetir="$1:$3")
    propriedades(wb, "Produtos x cliente")
    return wb


def resumo_vendas():
    wb = Workbook()
    ws = wb.active
    ws.title = "Resumo"
    for col, larg in zip("ABCDE", (2, 16, 20, 16, 2)):
        ws.column_dimensions[col].width = larg
    ws.row_dimensions[1].height = 26
    titulo(ws, "B1", "Resumo diário de vendas", "D1")
    subtitulo(ws, "B2", "Período de <#dtINICIAL> a <#dtFINAL>", "D2")
    cabecalho(ws, 4, "BCD", ("Data", "Vendas (R$)", "Participação"), ("center", "right", "right"))
    # Band of the query Resumo (row 5); row 6 is the spare row that the formulas below include.
    celula(ws, "B5", "<#Resumo.dtNF>", DATA, borda=grade(), alin="center")
    celula(ws, "C5", "<#Resumo.VENDAS>", MOEDA, borda=grade())
    celula(ws, "D5", "=IF($C$7=0,0,C5/$C$7)", PERCENTUAL, borda=grade())
    for col in "BCD":
        ws[f"{col}6"].border = grade()
    celula(ws, "B7", "Total do período", negrito=True, borda=total())
    celula(ws, "C7", "=SUM(C5:C6)", MOEDA, negrito=True, borda=total())
    celula(ws, "D7", "=SUM(D5:D6)", PERCENTUAL, negrito=True, borda=total())
    celula(ws, "B9", "Média diária")
    celula(ws, "C9", "=IFERROR(AVERAGE(C5:C6),0)", MOEDA)
    celula(ws, "B10", "Maior venda")
    celula(ws, "C10", "=MAX(C5:C6)", MOEDA)
    celula(ws, "B11", "Menor venda")
    celula(ws, "C11", "=MIN(C5:C6)", MOEDA)
    celula(ws, "B12", "Dias com vendas")
    celula(ws, "C12", "=COUNT(C5:C6)", QUANTIDADE)
    ws.freeze_panes = "A5"
    pagina(ws, repetir="$4:$4")
    propriedades(wb, "Resumo diário de vendas")
    return wb


def gravar(wb, nome):
    """Saves through a temporary file with the zip entries' stamps fixed, so reruns give the same bytes."""
    destino = os.path.join(PASTA, nome)
    temporario = destino + ".tmp"
    wb.save(temporario)
    with zipfile.ZipFile(temporario) as origem, zipfile.ZipFile(destino + ".new", "w", zipfile.ZIP_DEFLATED) as saida:
        for item in origem.infolist():
            novo = zipfile.ZipInfo(item.filename, date_time=(2018, 7, 9, 8, 0, 0))
            novo.compress_type = zipfile.ZIP_DEFLATED
            saida.writestr(novo, origem.read(item.filename))
    os.remove(temporario)
    os.replace(destino + ".new", destino)


if __name__ == "__main__":
    gravar(custo_produtos(), "Custo_Produtos.xlsx")
    gravar(produtos_cliente(), "Produtos_Cliente.xlsx")
    gravar(resumo_vendas(), "Resumo_Vendas.xlsx")
