#!/usr/bin/python3
"""Prints the runs of every rich text cell of a workbook's first sheet as JSON, read with zipfile and
ElementTree (openpyxl 3.0 keeps no runs), and what openpyxl reads of the cell fonts' lines and positions:

    {"trechos": {"A1": [["text", "b i u=double strike vert=superscript sz=14 cor=C00000 fonte=Arial"], ...]},
     "fontes": {"B4": "u=double", ...}}
"""
import json
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

from openpyxl import load_workbook

NS = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"


def propriedades(rpr):
    if rpr is None:
        return ""
    p = []
    for e in rpr:
        n = e.tag.replace(NS, "")
        v = e.get("val")
        if n in ("b", "i", "strike") and v not in ("0", "false"):
            p.append(n)
        elif n == "u":
            p.append("u=" + (v or "single"))
        elif n == "vertAlign":
            p.append("vert=" + v)
        elif n == "sz":
            p.append("sz=" + v)
        elif n == "color" and e.get("rgb"):
            p.append("cor=" + e.get("rgb")[-6:])
        elif n == "rFont":
            p.append("fonte=" + v)
    return " ".join(p)


def trechos(si):
    return [[(r.find(NS + "t").text or ""), propriedades(r.find(NS + "rPr"))] for r in si.findall(NS + "r")]


def main(arquivo):
    z = zipfile.ZipFile(arquivo)
    tipos = z.read("[Content_Types].xml").decode()
    rels = z.read("xl/_rels/workbook.xml.rels").decode()
    sst = []
    m = re.search(r'Target="/?(?:xl/)?([^"]*sharedStrings[^"]*)"', rels)
    if m:
        sst = list(ET.fromstring(z.read("xl/" + m.group(1))).iter(NS + "si"))
    wb_xml = ET.fromstring(z.read("xl/workbook.xml"))
    primeira = wb_xml.find(NS + "sheets")[0]
    rid = primeira.get("{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id")
    alvo = re.search(r'Id="%s"[^>]*Target="/?(?:xl/)?([^"]+)"|Target="/?(?:xl/)?([^"]+)"[^>]*Id="%s"' % (rid, rid), rels)
    folha = ET.fromstring(z.read("xl/" + (alvo.group(1) or alvo.group(2))))
    r = {}
    for c in folha.iter(NS + "c"):
        if c.get("t") == "s":
            si = sst[int(c.find(NS + "v").text)]
        elif c.get("t") == "inlineStr":
            si = c.find(NS + "is")
        else:
            continue
        t = trechos(si)
        if t:
            r[c.get("r")] = t
    fontes = {}
    ws = load_workbook(arquivo).worksheets[0]
    for linha in ws.iter_rows():
        for c in linha:
            f = c.font
            p = []
            if f.u:
                p.append("u=" + f.u)
            if f.strike:
                p.append("strike")
            if f.vertAlign:
                p.append("vert=" + f.vertAlign)
            if p and c.value is not None:
                fontes[c.coordinate] = " ".join(p)
    print(json.dumps({"trechos": r, "fontes": fontes}, ensure_ascii=False, sort_keys=True))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
