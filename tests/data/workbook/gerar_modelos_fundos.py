#!/usr/bin/python3
"""Writes the templates of cell backgrounds and conditional formats around a band (run with Debian's
/usr/bin/python3 and openpyxl): fundos.xlsx (the 18 pattern fills and gradient fills) and
condicionais.xlsx (value rules, colour scales, data bars and icon sets over the band's rows).

Each file is written beside this script for the tests and into docs/modelos/ as the authors' sample.
"""
import os
import shutil
import sys

from openpyxl import Workbook
from openpyxl.formatting.rule import (CellIsRule, ColorScaleRule, DataBarRule, FormulaRule, IconSetRule, Rule)
from openpyxl.styles import Border, Color, Font, GradientFill, PatternFill, Side
from openpyxl.styles.differential import DifferentialStyle
from openpyxl.styles.numbers import NumberFormat
from openpyxl.workbook.defined_name import DefinedName

PASTA = os.path.dirname(os.path.abspath(__file__))
DOCS = os.path.join(PASTA, "..", "..", "..", "docs", "modelos")

PADROES = ["solid", "darkGray", "mediumGray", "lightGray", "gray125", "gray0625", "darkHorizontal",
           "darkVertical", "darkDown", "darkUp", "darkGrid", "darkTrellis", "lightHorizontal", "lightVertical",
           "lightDown", "lightUp", "lightGrid", "lightTrellis"]


def salvar(wb, arquivo):
    wb.save(os.path.join(PASTA, arquivo))
    os.makedirs(DOCS, exist_ok=True)
    shutil.copyfile(os.path.join(PASTA, arquivo), os.path.join(DOCS, arquivo))


def fundos():
    """Row 4 is the band, each column with its own background; below it every pattern and gradient."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Fundos"
    ws["A1"] = "Fundos de células"
    ws["A1"].font = Font(bold=True, size=14)
    for c, t in zip("ABC", ["Produto", "Qtde", "Preço"]):
        ws[c + "3"] = t
        ws[c + "3"].font = Font(bold=True)
    ws["A4"] = "<#Itens.Produto>"
    ws["B4"] = "<#Itens.Qtde>"
    ws["C4"] = "<#Itens.Preco>"
    ws["A4"].fill = PatternFill("lightUp", fgColor=Color(theme=4), bgColor="FFFFFF")
    ws["B4"].fill = GradientFill(degree=90, stop=("FFFFFF", "9BC2E6"))
    ws["C4"].fill = PatternFill("gray125", fgColor="C00000", bgColor="FFF2CC")
    wb.defined_names.append(DefinedName("__Itens__", attr_text="Fundos!$4:$4"))
    ws["A6"] = "Padrão"
    ws["B6"] = "Tema 5, tom -25 %"
    ws["C6"] = "Vermelho sobre creme"
    for i, p in enumerate(PADROES):
        r = 7 + i
        ws["A%d" % r] = p
        ws["B%d" % r].fill = PatternFill(p, fgColor=Color(theme=4, tint=-0.25), bgColor="FFFFFF")
        ws["C%d" % r].fill = PatternFill(p, fgColor="C00000", bgColor="FFF2CC")
        ws.row_dimensions[r].height = 18
    gradientes = [
        ("linear 0", GradientFill(degree=0, stop=("FFFFFF", "4472C4"))),
        ("linear 45", GradientFill(degree=45, stop=("FFFFFF", "4472C4"))),
        ("linear 90", GradientFill(degree=90, stop=("FFFFFF", "4472C4"))),
        ("linear 135, 3 paradas", GradientFill(degree=135, stop=("FF0000", "FFFF00", "00B050"))),
        ("centro", GradientFill(type="path", left=0.5, right=0.5, top=0.5, bottom=0.5, stop=("FFFFFF", "ED7D31"))),
        ("canto", GradientFill(type="path", stop=("FFFFFF", "70AD47"))),
    ]
    for i, (n, g) in enumerate(gradientes):
        r = 26 + i
        ws["A%d" % r] = n
        ws["B%d" % r].fill = g
        ws["C%d" % r].fill = g
        ws.row_dimensions[r].height = 30
    ws.column_dimensions["A"].width = 22
    ws.column_dimensions["B"].width = 20
    ws.column_dimensions["C"].width = 20
    salvar(wb, "fundos.xlsx")


def condicionais():
    """Row 5 is the band: each column shows one kind of conditional format over the filled rows."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Vendas"
    ws["A1"] = "Formatos condicionais"
    ws["A1"].font = Font(bold=True, size=14)
    colunas = ["Produto", "Qtde", "Preço", "Total", "Setas", "Semáforo", "Nota", "Escala", "Maiores", "Grupo"]
    for i, t in enumerate(colunas):
        c = ws.cell(row=4, column=i + 1, value=t)
        c.font = Font(bold=True)
    ws["A5"] = "<#Itens.Produto>"
    ws["B5"] = "<#Itens.Qtde>"
    ws["C5"] = "<#Itens.Preco>"
    ws["D5"] = "=B5*C5"
    ws["E5"] = "=B5"
    ws["F5"] = "=B5"
    ws["G5"] = "=B5"
    ws["H5"] = "=B5"
    ws["I5"] = "=C5"
    ws["J5"] = "<#Itens.Grupo>"
    wb.defined_names.append(DefinedName("__Itens__", attr_text="Vendas!$5:$5"))
    ws["A7"] = "Total"
    ws["D7"] = "=SUM(D5:D5)"
    italico = DifferentialStyle(font=Font(italic=True, color="0070C0"))
    ws.conditional_formatting.add(
        "A5", Rule(type="containsText", operator="containsText", text="P1", dxf=italico,
                   formula=['NOT(ISERROR(SEARCH("P1",A5)))']))
    ws.conditional_formatting.add(
        "B5", CellIsRule(operator="between", formula=["3", "6"], font=Font(bold=True, color="9C0006"),
                         fill=PatternFill(bgColor="FFC7CE"),
                         border=Border(bottom=Side(style="medium", color="9C0006"))))
    ws.conditional_formatting.add(
        "C5", ColorScaleRule(start_type="min", start_color="F8696B", mid_type="percentile", mid_value=50,
                             mid_color="FFEB84", end_type="max", end_color="63BE7B"))
    ws["A8"] = "Barra até"
    ws["D8"] = 1000
    ws.conditional_formatting.add("D5", DataBarRule(start_type="num", start_value=0, end_type="num",
                                                    end_value="$D$8", color="638EC6"))
    ws.conditional_formatting.add("E5", IconSetRule("3Arrows", "percent", [0, 33, 67]))
    ws.conditional_formatting.add("F5", IconSetRule("3TrafficLights1", "num", [0, 4, 7]))
    ws.conditional_formatting.add("G5", IconSetRule("5Rating", "percent", [0, 20, 40, 60, 80]))
    ws.conditional_formatting.add("H5", ColorScaleRule(start_type="min", start_color="FFFFFF", end_type="max",
                                                       end_color="5A8AC6"))
    ws.conditional_formatting.add(
        "I5", Rule(type="top10", rank=2, dxf=DifferentialStyle(fill=PatternFill("solid", fgColor="C6EFCE"),
                                                                font=Font(color="006100"))))
    ws.conditional_formatting.add(
        "I5", Rule(type="aboveAverage", aboveAverage=False, dxf=DifferentialStyle(font=Font(italic=True))))
    ws.conditional_formatting.add(
        "J5", Rule(type="duplicateValues", dxf=DifferentialStyle(fill=PatternFill("lightUp", fgColor="FFC000",
                                                                                   bgColor="FFFFFF"))))
    ws.conditional_formatting.add("A5:J5", FormulaRule(formula=["$B5>=7"], font=Font(bold=True)))
    ws.conditional_formatting.add(
        "D7", Rule(type="cellIs", operator="greaterThan", formula=["$D$5*2"],
                   dxf=DifferentialStyle(font=Font(bold=True, color="C00000"),
                                         numFmt=NumberFormat(numFmtId=164, formatCode="#,##0.00"))))
    for c in "ABCDEFGHIJ":
        ws.column_dimensions[c].width = 11
    salvar(wb, "condicionais.xlsx")


def main():
    fundos()
    condicionais()
    return 0


if __name__ == "__main__":
    sys.exit(main())
