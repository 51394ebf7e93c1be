#!/usr/bin/python3
"""Writes the templates of the reference pages that no other folder has (run with Debian's /usr/bin/python3):

  bordas_formatos.xlsx   a row band of items with merged cells, every border style and the common number
                         formats (thousands, currency, negative in red, percent, date, text wrapped)
  paisagem_ajuste.xlsx   a wide row band on A4 landscape, fitted to one page wide, with its two title rows
                         repeated on every page, wide margins, vertical centring and page numbers
  cabecalho_grade.xlsx   a row band printed with gridlines and row and column headings, centred on the
                         page, with header and footer texts (&A, &F, &P of &N, fonts and sizes)

The .xlsx files are written into tests/referencias/modelos/ and kept in the repository.
"""
import datetime
import os

from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from openpyxl.workbook.defined_name import DefinedName

PASTA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "modelos")


def propriedades(wb):
    """A4 on every sheet (LibreOffice would take its own locale's paper where the sheet names none) and a
    fixed creation stamp."""
    for ws in wb.worksheets:
        ws.page_setup.paperSize = ws.PAPERSIZE_A4
    wb.properties.creator = "Quadrivo"
    wb.properties.created = wb.properties.modified = datetime.datetime(2024, 5, 6, 7, 8, 0)


def bordas_formatos():
    wb = Workbook()
    ws = wb.active
    ws.title = "Itens"
    for col, larg in zip("ABCDEFG", (14, 12, 14, 14, 10, 12, 22)):
        ws.column_dimensions[col].width = larg
    ws["A1"] = "Itens do pedido"
    ws["A1"].font = Font(name="Calibri", size=16, bold=True, color="1F3864")
    ws["A1"].alignment = Alignment(horizontal="center", vertical="center")
    ws.merge_cells("A1:G1")
    ws.row_dimensions[1].height = 28
    ws["A2"] = "Células mescladas na vertical"
    ws["A2"].alignment = Alignment(vertical="center", wrap_text=True)
    ws.merge_cells("A2:A3")
    ws["B2"] = "Bordas de cada estilo, uma por coluna"
    ws.merge_cells("B2:G2")
    estilos = ["thin", "medium", "thick", "dashed", "dotted", "double"]
    for col, e in zip("BCDEFG", estilos):
        c = ws[col + "3"]
        c.value = e
        c.alignment = Alignment(horizontal="center")
        c.border = Border(left=Side(style=e), right=Side(style=e), top=Side(style=e), bottom=Side(style=e))
    azul = PatternFill("solid", fgColor="D9E2F3")
    fino = Side(style="thin", color="8EA9DB")
    for col, t in zip("ABCDEFG", ["Produto", "Qtde", "Preço", "Total", "Desconto", "Entrega", "Observação"]):
        c = ws[col + "5"]
        c.value = t
        c.font = Font(name="Calibri", size=11, bold=True)
        c.fill = azul
        c.border = Border(top=Side(style="medium"), bottom=Side(style="medium"))
    formatos = {"B": "#,##0", "C": '"R$" #,##0.00', "D": "#,##0.00;[Red]-#,##0.00", "E": "0.0%", "F": "dd/mm/yyyy"}
    for col, campo in zip("ABCDEFG", ["Produto", "Qtde", "Preco", "Total", "Desconto", "Entrega", "Obs"]):
        c = ws[col + "6"]
        c.value = "<#Itens.%s>" % campo
        c.border = Border(left=fino, right=fino, bottom=fino)
        if col in formatos:
            c.number_format = formatos[col]
    ws["G6"].alignment = Alignment(wrap_text=True, vertical="top")
    ws["A8"] = "Total"
    ws["A8"].font = Font(name="Calibri", size=11, bold=True)
    ws["B8"] = "=SUM(B6:B6)"
    ws["B8"].number_format = "#,##0"
    ws["D8"] = "=SUM(D6:D6)"
    ws["D8"].number_format = "#,##0.00;[Red]-#,##0.00"
    for col in "ABCDEFG":
        ws[col + "8"].border = Border(top=Side(style="thin"), bottom=Side(style="double"))
    wb.defined_names.append(DefinedName("__Itens__", attr_text="Itens!$6:$6"))
    propriedades(wb)
    wb.save(os.path.join(PASTA, "bordas_formatos.xlsx"))


def cabecalho_grade():
    wb = Workbook()
    ws = wb.active
    ws.title = "Grade"
    for col, larg in zip("ABC", (20, 12, 12)):
        ws.column_dimensions[col].width = larg
    for col, t in zip("ABC", ["Cidade", "Pedidos", "Valor"]):
        ws[col + "1"] = t
        ws[col + "1"].font = Font(name="Calibri", size=11, bold=True)
    ws["A2"] = "<#Cidades.Cidade>"
    ws["B2"] = "<#Cidades.Pedidos>"
    ws["C2"] = "<#Cidades.Valor>"
    ws["C2"].number_format = "#,##0.00"
    ws.print_options.gridLines = True
    ws.print_options.headings = True
    ws.print_options.horizontalCentered = True
    ws.oddHeader.left.text = "&A"
    ws.oddHeader.center.text = "&\"Calibri,Bold\"&14Pedidos por cidade"
    ws.oddHeader.right.text = "&F"
    ws.oddFooter.center.text = "Página &P de &N"
    ws.oddFooter.right.text = "&8Quadrivo"
    wb.defined_names.append(DefinedName("__Cidades__", attr_text="Grade!$2:$2"))
    propriedades(wb)
    wb.save(os.path.join(PASTA, "cabecalho_grade.xlsx"))


def paisagem_ajuste():
    wb = Workbook()
    ws = wb.active
    ws.title = "Vendas"
    meses = ["Jan", "Fev", "Mar", "Abr", "Mai", "Jun", "Jul", "Ago", "Set", "Out", "Nov", "Dez"]
    ws["A1"] = "Vendas por mês e vendedor"
    ws["A1"].font = Font(name="Calibri", size=14, bold=True)
    ws.merge_cells("A1:N1")
    fino = Side(style="thin", color="808080")
    for i, t in enumerate(["Vendedor"] + meses + ["Total"]):
        c = ws.cell(row=2, column=1 + i, value=t)
        c.font = Font(name="Calibri", size=11, bold=True, color="FFFFFF")
        c.fill = PatternFill("solid", fgColor="305496")
        c.alignment = Alignment(horizontal="center")
    ws.column_dimensions["A"].width = 24
    ws["A3"] = "<#Vendas.Vendedor>"
    for i, m in enumerate(meses):
        c = ws.cell(row=3, column=2 + i, value="<#Vendas.%s>" % m)
        c.number_format = "#,##0.00"
        ws.column_dimensions[c.column_letter].width = 12
    ws["N3"] = "=SUM(B3:M3)"
    ws["N3"].number_format = "#,##0.00"
    ws["N3"].font = Font(name="Calibri", size=11, bold=True)
    ws.column_dimensions["N"].width = 14
    for col in range(1, 15):
        ws.cell(row=3, column=col).border = Border(bottom=fino)
    ws.page_setup.orientation = "landscape"
    ws.page_setup.fitToWidth = 1
    ws.page_setup.fitToHeight = 0
    ws.sheet_properties.pageSetUpPr.fitToPage = True
    ws.print_title_rows = "$1:$2"
    ws.print_options.verticalCentered = True
    ws.page_margins.left = ws.page_margins.right = 1.0
    ws.page_margins.top = ws.page_margins.bottom = 0.9
    ws.oddFooter.center.text = "Página &P de &N"
    wb.defined_names.append(DefinedName("__Vendas__", attr_text="Vendas!$3:$3"))
    propriedades(wb)
    wb.save(os.path.join(PASTA, "paisagem_ajuste.xlsx"))


if __name__ == "__main__":
    os.makedirs(PASTA, exist_ok=True)
    bordas_formatos()
    cabecalho_grade()
    paisagem_ajuste()
