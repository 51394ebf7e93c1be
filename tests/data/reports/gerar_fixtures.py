"""Writes the template workbooks of the report runner tests (kept in the repository).

Run with Debian's Python (it has openpyxl):  /usr/bin/python3 tests/data/reports/gerar_fixtures.py

quatro_folhas.xlsx  sheets Um, Dois, Tres and <#Config> (position 4). Um holds the value <#Titulo> in A1
                    and the band of table Q on row 3 (A3 <#Q.N>, B3 <#Q.T>); each sheet names itself in A5.
"""
import os

from openpyxl import Workbook

PASTA = os.path.dirname(os.path.abspath(__file__))


def quatro_folhas():
    wb = Workbook()
    um = wb.active
    um.title = "Um"
    um["A1"] = "<#Titulo>"
    um["A2"] = "N"
    um["B2"] = "T"
    um["A3"] = "<#Q.N>"
    um["B3"] = "<#Q.T>"
    um["A4"] = "=SUM(A3:A3)"
    for nome in ("Um", "Dois", "Tres"):
        ws = wb[nome] if nome in wb.sheetnames else wb.create_sheet(nome)
        ws["A5"] = "Folha " + nome
    cfg = wb.create_sheet("<#Config>")
    cfg["A1"] = "Comandos a partir da linha 10"
    wb.save(os.path.join(PASTA, "quatro_folhas.xlsx"))


if __name__ == "__main__":
    quatro_folhas()
