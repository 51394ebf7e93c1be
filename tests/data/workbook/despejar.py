#!/usr/bin/python3
"""Prints what openpyxl reads of a workbook as JSON: the independent reader of the workbook tests.

Usage: despejar.py file.xlsx [valores]   (cells as values and formulas, merged cells, names, page setup, ...;
with "valores", formula cells give their cached values instead of their formulas)
"""
import datetime
import json
import sys

from openpyxl import load_workbook
from openpyxl.utils import column_index_from_string, get_column_letter


def valor(v):
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        return {"data": v.isoformat()}
    if isinstance(v, float) and v.is_integer():
        return int(v)
    return v


def folha(ws):
    celulas = {}
    for linha in ws.iter_rows():
        for c in linha:
            if c.value is None:
                continue
            if c.data_type == "s" and str(c.value).startswith("="):
                celulas[c.coordinate] = {"texto": c.value}  # text that reads like a formula, not a formula
            else:
                celulas[c.coordinate] = valor(c.value)
    formatos = {}
    for linha in ws.iter_rows():
        for c in linha:
            if c.has_style and c.number_format != "General":
                formatos[c.coordinate] = c.number_format
    hf = ws.oddHeader
    return {
        "nome": ws.title,
        "celulas": celulas,
        "formatos": formatos,
        "mescladas": sorted(str(r) for r in ws.merged_cells.ranges),
        "larguras": {get_column_letter(i): v.width for k, v in ws.column_dimensions.items() if v.customWidth
                     for i in range(v.min or column_index_from_string(k), (v.max or column_index_from_string(k)) + 1)},
        "colunas_ocultas": sorted(k for k, v in ws.column_dimensions.items() if v.hidden),
        "alturas": {str(k): v.height for k, v in ws.row_dimensions.items() if v.height},
        "linhas_ocultas": sorted(k for k, v in ws.row_dimensions.items() if v.hidden),
        "painel": ws.freeze_panes,
        "area_impressao": ws.print_area,
        "titulos": ws.print_title_rows,
        "cabecalho": [hf.left.text, hf.center.text, hf.right.text],
        "rodape": [ws.oddFooter.left.text, ws.oddFooter.center.text, ws.oddFooter.right.text],
        "orientacao": ws.page_setup.orientation,
        "papel": ws.page_setup.paperSize,
        "escala": ws.page_setup.scale,
        "margem_esquerda": ws.page_margins.left,
        "grade": ws.print_options.gridLines,
        "quebras": [b.id for b in ws.row_breaks.brk],
        "condicionais": sorted(str(r.sqref) for r in ws.conditional_formatting),
        "validacoes": sorted(str(d.sqref) for d in ws.data_validations.dataValidation),
        "comentarios": {c.coordinate: c.comment.text for linha in ws.iter_rows() for c in linha if c.comment},
        "links": {c.coordinate: c.hyperlink.target for linha in ws.iter_rows() for c in linha if c.hyperlink},
        "estado": ws.sheet_state,
        "regras_condicionais": sorted([str(r.sqref), [f for regra in r.rules for f in regra.formula]]
                                      for r in ws.conditional_formatting),
        "regras_validacoes": sorted([str(d.sqref), d.formula1] for d in ws.data_validations.dataValidation),
        "imagens": sorted(ancora(i.anchor) for i in ws._images),
        "graficos": [grafico(g) for g in ws._charts],
    }


def ancora(a):
    """[column, row] of the anchor's first cell and, for a two-cell anchor, of its last (0-based, as stored)."""
    r = [a._from.col, a._from.row]
    if getattr(a, "to", None) is not None:
        r += [a.to.col, a.to.row]
    return r


def referencia(ref):
    """Formula and cached points of a series' numRef or strRef, None when absent."""
    if ref is None:
        return None
    for k, cache in (("numRef", "numCache"), ("strRef", "strCache")):
        r = getattr(ref, k, None)
        if r is not None:
            c = getattr(r, cache)
            pts = {} if c is None else {p.idx: valor(p.v) for p in c.pt}
            return {"f": r.f, "pontos": None if c is None else c.ptCount,
                    "valores": [pts.get(i) for i in range(c.ptCount or 0)] if c is not None else []}
    return None


def grafico(g):
    return {
        "ancora": ancora(g.anchor),
        "series": [{"titulo": referencia(s.tx), "valores": referencia(s.val), "categorias": referencia(s.cat)}
                   for s in g.series],
    }


def main():
    wb = load_workbook(sys.argv[1], data_only=len(sys.argv) > 2 and sys.argv[2] == "valores")
    nomes = {}
    for d in wb.defined_names.definedName:
        if d.localSheetId is None:
            nomes[d.name] = d.attr_text
        else:
            nomes[wb.sheetnames[int(d.localSheetId)] + "!" + d.name] = d.attr_text
    saida = {
        "folhas": [folha(ws) for ws in wb.worksheets],
        "nomes": nomes,
        "ativa": wb.active.title if wb.active is not None else None,
        "propriedades": {"titulo": wb.properties.title, "autor": wb.properties.creator,
                         "comentarios": wb.properties.description},
    }
    json.dump(saida, sys.stdout, ensure_ascii=False, sort_keys=True, default=str)
    return 0


if __name__ == "__main__":
    sys.exit(main())
