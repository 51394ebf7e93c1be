#!/usr/bin/python3
"""Writes the workbooks of the renderer tests (run with Debian's /usr/bin/python3, which has openpyxl).

    gerar_fixtures.py [FOLDER]            the small fixtures of tests/render (default: this folder)
    gerar_fixtures.py --bench FILE PAGES  a filled workbook of about PAGES printed pages, for bench_render
    gerar_fixtures.py --bench-one-row FILE  the same workbook with one row (LibreOffice's start-up)
"""
import datetime
import os
import sys

from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from openpyxl.worksheet.pagebreak import Break, ColBreak, RowBreak

A4 = 9


def base(ws, paper=A4):
    ws.page_setup.paperSize = paper
    ws.page_margins.left = ws.page_margins.right = 0.7
    ws.page_margins.top = ws.page_margins.bottom = 0.75
    ws.page_margins.header = ws.page_margins.footer = 0.3


def save(wb, folder, name):
    wb.properties.creator = "Quadrivo"
    wb.properties.created = datetime.datetime(2024, 1, 2, 3, 4, 5)
    wb.properties.modified = datetime.datetime(2024, 1, 2, 3, 4, 5)
    wb.save(os.path.join(folder, name))


def grid(ws, rows, cols, fmt=lambda r, c: r * 100 + c):
    for r in range(1, rows + 1):
        for c in range(1, cols + 1):
            ws.cell(r, c, fmt(r, c))


def fit_width(folder):
    # 20 columns of the default width: fit to one page wide, any number of pages tall
    wb = Workbook()
    ws = wb.active
    ws.title = "Largura"
    base(ws)
    grid(ws, 100, 20)
    ws.sheet_properties.pageSetUpPr.fitToPage = True
    ws.page_setup.fitToWidth = 1
    ws.page_setup.fitToHeight = 0
    save(wb, folder, "ajustar_largura.xlsx")


def print_area(folder):
    wb = Workbook()
    ws = wb.active
    ws.title = "Area"
    base(ws)
    grid(ws, 200, 12)
    ws.print_area = "B2:D20"
    save(wb, folder, "area_impressao.xlsx")


def titles(folder):
    wb = Workbook()
    ws = wb.active
    ws.title = "Titulos"
    base(ws)
    ws["A1"] = "Relatório de vendas"
    ws["A1"].font = Font(bold=True, size=14)
    for c, t in enumerate(["Código", "Cliente", "Valor"], start=1):
        ws.cell(2, c, t).font = Font(bold=True)
    for r in range(3, 121):
        ws.cell(r, 1, r - 2)
        ws.cell(r, 2, "Cliente %03d" % (r - 2))
        ws.cell(r, 3, (r - 2) * 10.5).number_format = "#,##0.00"
    ws.print_title_rows = "$1:$2"
    ws.oddFooter.center.text = "Página &P de &N"
    save(wb, folder, "titulos.xlsx")


def breaks(folder):
    wb = Workbook()
    ws = wb.active
    ws.title = "Quebras"
    base(ws)
    grid(ws, 60, 4)
    ws.row_breaks.append(Break(id=10))
    ws.row_breaks.append(Break(id=25))
    ws.col_breaks.append(Break(id=2))
    save(wb, folder, "quebras.xlsx")


def landscape(folder):
    wb = Workbook()
    ws = wb.active
    ws.title = "Paisagem"
    base(ws)
    ws.page_setup.orientation = "landscape"
    grid(ws, 40, 14)
    save(wb, folder, "paisagem.xlsx")


def sheets(folder):
    # three visible sheets (2, 1 and 3 pages) and a hidden one; footers number pages within each sheet
    wb = Workbook()
    plan = [("Um", 80), ("Dois", 10), ("Oculta", 10), ("Tres", 130)]
    for i, (name, rows) in enumerate(plan):
        ws = wb.active if i == 0 else wb.create_sheet()
        ws.title = name
        base(ws)
        for r in range(1, rows + 1):
            ws.cell(r, 1, "%s linha %d" % (name, r))
        ws.oddFooter.center.text = "&A - &P/&N"
        if name == "Oculta":
            ws.sheet_state = "hidden"
    save(wb, folder, "tres_folhas.xlsx")


def formats(folder):
    # one page with number formats, fonts, fills, borders, alignment, merged cells: compared with a
    # reference image and with LibreOffice's PDF of the same workbook
    wb = Workbook()
    ws = wb.active
    ws.title = "Formatos"
    base(ws)
    ws.column_dimensions["A"].width = 22
    ws.column_dimensions["B"].width = 18
    ws.column_dimensions["C"].width = 16
    ws.column_dimensions["D"].width = 14
    ws.column_dimensions["E"].width = 14
    rows = [
        ("General", 1234.5678, "General"),
        ("0.00", -3.14159, "0.00"),
        ("#,##0.00", 1234567.891, "#,##0.00"),
        ("0%", 0.256, "0%"),
        ("0.00E+00", 12345.678, "0.00E+00"),
        ("# ?/?", 1.75, "# ?/?"),
        ("dd/mm/yyyy", datetime.date(2023, 3, 15), "dd/mm/yyyy"),
        ("hh:mm:ss", datetime.time(18, 30, 15), "hh:mm:ss"),
        ("[Red]0;[Blue]-0", -42, "[Red]0;[Blue]-0"),
        ('"R$ "#,##0.00', 99.5, '"R$ "#,##0.00'),
        ("@", "texto", "@"),
    ]
    ws["A1"] = "Formato"
    ws["B1"] = "Valor"
    for c in ("A1", "B1"):
        ws[c].font = Font(bold=True, color="FFFFFF")
        ws[c].fill = PatternFill("solid", fgColor="305496")
    for i, (label, value, fmt) in enumerate(rows, start=2):
        ws.cell(i, 1, label)
        cell = ws.cell(i, 2, value)
        cell.number_format = fmt
    thin = Side(style="thin", color="000000")
    styles = ["thin", "medium", "thick", "double", "dashed", "dotted", "hair", "dashDot"]
    for i, s in enumerate(styles, start=2):
        c = ws.cell(i, 4, s)
        c.border = Border(bottom=Side(style=s, color="C00000"))
    ws["C2"] = "esquerda"
    ws["C2"].alignment = Alignment(horizontal="left")
    ws["C3"] = "centro"
    ws["C3"].alignment = Alignment(horizontal="center")
    ws["C4"] = "direita"
    ws["C4"].alignment = Alignment(horizontal="right")
    ws["C5"] = "topo"
    ws["C5"].alignment = Alignment(vertical="top")
    ws.row_dimensions[5].height = 30
    ws["C6"] = "texto longo que quebra em linhas"
    ws["C6"].alignment = Alignment(wrap_text=True, vertical="top")
    ws.row_dimensions[6].height = 45
    ws["C7"] = "Negrito"
    ws["C7"].font = Font(bold=True)
    ws["C8"] = "Itálico"
    ws["C8"].font = Font(italic=True)
    ws["C9"] = "Sublinhado"
    ws["C9"].font = Font(underline="single")
    ws["C10"] = "Arial 14"
    ws["C10"].font = Font(name="Arial", size=14, color="00B050")
    ws["C11"] = "Times"
    ws["C11"].font = Font(name="Times New Roman", size=12)
    ws["C12"] = "recuo"
    ws["C12"].alignment = Alignment(indent=2)
    ws["A14"] = "Célula mesclada"
    ws.merge_cells("A14:C15")
    ws["A14"].alignment = Alignment(horizontal="center", vertical="center")
    ws["A14"].fill = PatternFill("solid", fgColor="FFF2CC")
    for r in range(14, 16):
        for c in range(1, 4):
            ws.cell(r, c).border = Border(left=thin, right=thin, top=thin, bottom=thin)
    ws["A17"] = "Este texto transborda para as células vazias ao lado"
    ws["E17"] = 7
    ws["A18"] = "cinza"
    ws["A18"].fill = PatternFill("gray125")
    save(wb, folder, "formatos.xlsx")


def bench(path, pages, rows=None):
    # a filled report: 45 rows of 8 columns fit an A4 page
    wb = Workbook()
    ws = wb.active
    ws.title = "Relatorio"
    base(ws)
    for c, t in enumerate(["Nota", "Data", "Cliente", "Produto", "Qtde", "Preço", "Total", "Situação"], start=1):
        ws.cell(1, c, t).font = Font(bold=True)
    ws.print_title_rows = "$1:$1"  # the absolute form, as spreadsheet programs write it
    ws.oddFooter.center.text = "Página &P de &N"
    day = datetime.date(2024, 1, 1)
    for r in range(2, (rows if rows is not None else pages * 47) + 2):
        ws.cell(r, 1, r)
        ws.cell(r, 2, day + datetime.timedelta(days=r % 365)).number_format = "dd/mm/yyyy"
        ws.cell(r, 3, "Cliente %05d" % (r % 9973))
        ws.cell(r, 4, "Produto %d" % (r % 211))
        ws.cell(r, 5, r % 17 + 1)
        ws.cell(r, 6, (r % 1000) / 7).number_format = "#,##0.00"
        ws.cell(r, 7, (r % 17 + 1) * (r % 1000) / 7).number_format = "#,##0.00"
        ws.cell(r, 8, "Pago" if r % 3 else "Aberto")
    save(wb, os.path.dirname(path) or ".", os.path.basename(path))


if __name__ == "__main__":
    if len(sys.argv) >= 2 and sys.argv[1] == "--bench":
        bench(sys.argv[2], int(sys.argv[3]))
        sys.exit(0)
    if len(sys.argv) >= 2 and sys.argv[1] == "--bench-one-row":
        bench(sys.argv[2], 0, rows=1)
        sys.exit(0)
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for f in (fit_width, print_area, titles, breaks, landscape, sheets, formats):
        f(folder)
