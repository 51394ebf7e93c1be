#!/usr/bin/python3
"""Writes the template workbooks used by tests/workbook (run with Debian's /usr/bin/python3 and openpyxl).

Each template is small and shows one rule of the template language; the files are kept beside this script.
"""
import os
import sys

from openpyxl import Workbook
from openpyxl.comments import Comment
from openpyxl.formatting.rule import CellIsRule
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.worksheet.pagebreak import Break

PASTA = os.path.dirname(os.path.abspath(__file__))


def nome(wb, n, texto, folha=None):
    if folha is None:
        wb.defined_names.append(DefinedName(n, attr_text=texto))
    else:
        wb.defined_names.append(DefinedName(n, attr_text=texto, localSheetId=wb.sheetnames.index(folha.title)))


def salvar(wb, arquivo):
    wb.save(os.path.join(PASTA, arquivo))


def banda_simples():
    wb = Workbook()
    ws = wb.active
    ws.title = "Vendas"
    ws["A1"] = "<#Titulo>"
    ws["A1"].font = Font(bold=True, size=14)
    ws.merge_cells("A1:D1")
    ws["A2"] = "Emitido em <#Data>"
    ws["A3"] = "<#Data>"
    for c, t in zip("ABCD", ["Produto", "Qtde", "Preço", "Total"]):
        ws[c + "4"] = t
        ws[c + "4"].font = Font(bold=True)
        ws[c + "4"].fill = PatternFill("solid", fgColor="DDDDDD")
    ws["A5"] = "<#Itens.Produto>"
    ws["B5"] = "<#Itens.Qtde>"
    ws["C5"] = "<#Itens.Preco>"
    ws["C5"].number_format = "#,##0.00"
    ws["D5"] = "=B5*C5"
    ws["D5"].number_format = "#,##0.00"
    ws["D5"].border = Border(bottom=Side(style="thin"))
    ws.row_dimensions[5].height = 20
    ws["A6"] = "Total"
    ws["B6"] = "=COUNT(B5:B5)"
    ws["D6"] = "=SUM(D5:D5)"
    ws["A8"] = "Fim de <#Titulo>"
    ws.column_dimensions["A"].width = 30
    ws.oddHeader.center.text = "<#Titulo>"
    ws.oddFooter.right.text = "Página &P"
    ws.print_area = "A1:D8"
    ws.print_title_rows = "4:4"
    dv = DataValidation(type="whole", operator="greaterThan", formula1="0")
    ws.add_data_validation(dv)
    dv.add("B5")
    ws.conditional_formatting.add("C5", CellIsRule(operator="greaterThan", formula=["100"], font=Font(color="FF0000")))
    ws["A10"].comment = Comment("Nota abaixo da banda", "Autor")
    ws["A10"] = "Observação"
    ws.row_breaks.append(Break(id=8))
    nome(wb, "__Itens__", "Vendas!$5:$5")
    nome(wb, "Rodape", "Vendas!$A$8:$D$8")
    salvar(wb, "banda_simples.xlsx")


def banda_x():
    wb = Workbook()
    ws = wb.active
    ws.title = "Folha"
    ws["A1"] = "Nome"
    ws["B1"] = "Valor"
    ws["A3"] = "<#Itens.Nome>"
    ws["B3"] = "<#Itens.Valor>"
    ws["A5"] = "Soma"
    ws["B5"] = "=SUM(B3:B4)"
    nome(wb, "__Itens__X", "Folha!$3:$3")
    salvar(wb, "banda_x.xlsx")


def banda_coluna():
    wb = Workbook()
    ws = wb.active
    ws.title = "Meses"
    ws["A1"] = "Mês"
    ws["A2"] = "Valor"
    ws["B1"] = "<#Meses.Nome>"
    ws["B2"] = "<#Meses.Valor>"
    ws["C1"] = "Total"
    ws["C2"] = "=SUM(B2:B2)"
    ws["D1"] = "Fim"
    ws.column_dimensions["B"].width = 14
    ws.column_dimensions["C"].width = 20
    nome(wb, "II_Meses_II", "Meses!$B:$B")
    salvar(wb, "banda_coluna.xlsx")


def banda_aninhada():
    wb = Workbook()
    ws = wb.active
    ws.title = "Pedidos"
    ws["A1"] = "Pedidos por cliente"
    ws["A3"] = "Cliente: <#Clientes.Nome>"
    ws["A4"] = "<#Pedidos.Produto>"
    ws["B4"] = "<#Pedidos.Valor>"
    ws["A5"] = "Subtotal"
    ws["B5"] = "=SUBTOTAL(9,B4:B4)"
    ws["A8"] = "Total geral"
    ws["B8"] = "=SUBTOTAL(9,B3:B6)"
    nome(wb, "__Clientes__", "Pedidos!$3:$6")
    nome(wb, "__Pedidos__", "Pedidos!$4:$4")
    salvar(wb, "banda_aninhada.xlsx")


def mescladas():
    wb = Workbook()
    ws = wb.active
    ws.title = "Fichas"
    ws["A3"] = "<#Fichas.Nome>"
    ws["B3"] = "<#Fichas.Cidade>"
    ws["B4"] = "<#Fichas.Valor>"
    ws["A3"].alignment = Alignment(vertical="center")
    ws.merge_cells("A3:A4")
    ws.merge_cells("B3:C3")
    ws["A6"] = "Depois"
    ws.merge_cells("A6:C6")
    nome(wb, "__Fichas__", "Fichas!$3:$4")
    salvar(wb, "mescladas.xlsx")


def duas_folhas():
    wb = Workbook()
    r = wb.active
    r.title = "Resumo"
    d = wb.create_sheet("Detalhe")
    o = wb.create_sheet("Outra")
    for ws in (r, d):
        ws["A1"] = "Nome"
        ws["A2"] = "<#Itens.Nome>"
        ws["B2"] = "<#Itens.Valor>"
    r["B3"] = "=SUM(B2:B2)"
    o["A1"] = "=SUM(Detalhe!B2:B2)"
    o["A2"] = "sem banda"
    o["B2"] = 7
    nome(wb, "__Itens__", "$2:$2")
    salvar(wb, "duas_folhas.xlsx")


def configuracao():
    wb = Workbook()
    a = wb.active
    a.title = "Dados"
    b = wb.create_sheet("Apagar")
    c = wb.create_sheet("Manter")
    k = wb.create_sheet("<#config>")
    a["A1"] = "<#Titulo>"
    b["A1"] = "apagada"
    c["A1"] = "mantida"
    c["A2"] = "=Dados!A1"
    b.print_area = "A1:B2"
    nome(wb, "Intervalo", "Apagar!$A$1:$B$2")
    nome(wb, "Mantido", "Manter!$A$1")
    k["A1"] = "Configuração"
    k["A10"] = "DELETESHEET"
    k["B10"] = 2
    k["A11"] = " deletesheet "
    k["B11"] = "texto"
    k["A12"] = "outra coisa"
    k["B12"] = 3
    wb.active = 1
    salvar(wb, "configuracao.xlsx")


def cabecalho_nome():
    wb = Workbook()
    ws = wb.active
    ws.title = "<#Mes>"
    ws["A1"] = "<#Empresa>"
    ws["A2"] = "=A1"
    ws.oddHeader.left.text = "<#Empresa>"
    ws.oddHeader.right.text = "<#Mes>"
    ws.oddFooter.center.text = "Relatório de <#Mes>"
    o = wb.create_sheet("Outra")
    o["A1"] = "=\'<#Mes>\'!A1"
    salvar(wb, "cabecalho_nome.xlsx")


def completo():
    wb = Workbook()
    ws = wb.active
    ws.title = "Completo"
    ws["A1"] = "Título"
    ws["A1"].font = Font(name="Arial", bold=True, italic=True, size=16, color="1F4E79", underline="single")
    ws["A1"].alignment = Alignment(horizontal="center", vertical="top", wrap_text=True)
    ws.merge_cells("A1:C1")
    ws["A2"] = 3.25
    ws["A2"].number_format = "0.00%"
    ws["B2"] = True
    ws["C2"] = "=A2*2"
    ws["A3"] = "texto com  espaços "
    ws["B3"].fill = PatternFill("solid", fgColor="FFFF00")
    ws["B3"].border = Border(left=Side(style="thick", color="FF0000"), top=Side(style="dashed"))
    ws.row_dimensions[3].height = 30
    ws.row_dimensions[4].hidden = True
    ws.column_dimensions["B"].width = 22
    ws.column_dimensions["D"].hidden = True
    ws.freeze_panes = "B2"
    ws.page_setup.orientation = "landscape"
    ws.page_setup.paperSize = ws.PAPERSIZE_A4
    ws.page_setup.scale = 80
    ws.page_margins.left = 0.5
    ws.print_options.gridLines = True
    ws.print_options.horizontalCentered = True
    ws.oddHeader.center.text = "Cabeçalho"
    ws.oddFooter.right.text = "&P de &N"
    ws.print_area = "A1:C10"
    ws.print_title_rows = "1:2"
    ws.row_breaks.append(Break(id=5))
    ws["A6"] = "link"
    ws["A6"].hyperlink = "https://example.org/"
    ws["A7"].comment = Comment("um comentário", "Autor")
    ws.conditional_formatting.add("A2:A5", CellIsRule(operator="lessThan", formula=["0"], font=Font(color="FF0000")))
    dv = DataValidation(type="list", formula1='"sim,não"')
    ws.add_data_validation(dv)
    dv.add("B5:B6")
    nome(wb, "Valores", "Completo!$A$2:$C$3")
    wb.create_sheet("Segunda")["A1"] = "=Completo!A2+1"
    wb.properties.title = "Modelo"
    wb.properties.creator = "Fulano"
    wb.properties.description = "comentário antigo"
    salvar(wb, "completo.xlsx")


def main():
    for f in (banda_simples, banda_x, banda_coluna, banda_aninhada, mescladas, duas_folhas, configuracao,
              cabecalho_nome, completo):
        f()
    return 0


if __name__ == "__main__":
    sys.exit(main())
