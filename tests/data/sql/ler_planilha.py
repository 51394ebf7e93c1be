# Dumps every sheet of a workbook (.xlsx through openpyxl, .xls through xlrd) as JSON: a list of
# sheets, each a list of rows, each cell null, {"n": number}, {"s": text}, {"b": bool},
# {"d": "yyyy-mm-ddThh:mm:ss"} or {"h": "hh:mm:ss"} (a time of day). Trailing empty cells and rows
# are dropped, times rounded to the second.
import datetime
import json
import sys

arquivo = sys.argv[1]


def segundo(v):
    return (v + datetime.timedelta(microseconds=500000)).replace(microsecond=0)


def celula_data(v):
    if isinstance(v, datetime.time):
        v = datetime.datetime.combine(datetime.date(1899, 12, 30), v)
    v = segundo(v)
    if v.date() <= datetime.date(1899, 12, 31) and v.date() >= datetime.date(1899, 12, 30):
        return {"h": v.time().isoformat()}
    return {"d": v.isoformat()}


def aparar(linhas):
    saida = []
    for l in linhas:
        while l and l[-1] is None:
            l.pop()
        saida.append(l)
    while saida and not saida[-1]:
        saida.pop()
    return saida


folhas = []
if arquivo.lower().endswith(".xls"):
    import xlrd

    livro = xlrd.open_workbook(arquivo, formatting_info=True)
    for f in livro.sheets():
        linhas = []
        for r in range(f.nrows):
            l = []
            for c in range(f.ncols):
                x = f.cell(r, c)
                if x.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    l.append(None)
                elif x.ctype == xlrd.XL_CELL_DATE:
                    if x.value < 1:
                        l.append(celula_data(datetime.datetime(1899, 12, 30) + datetime.timedelta(days=x.value)))
                    else:
                        l.append(celula_data(xlrd.xldate.xldate_as_datetime(x.value, livro.datemode)))
                elif x.ctype == xlrd.XL_CELL_BOOLEAN:
                    l.append({"b": bool(x.value)})
                elif x.ctype == xlrd.XL_CELL_NUMBER:
                    l.append({"n": x.value})
                else:
                    l.append({"s": x.value})
            linhas.append(l)
        folhas.append({"nome": f.name, "linhas": aparar(linhas)})
else:
    import openpyxl

    livro = openpyxl.load_workbook(arquivo, read_only=True)
    for f in livro.worksheets:
        linhas = []
        for row in f.iter_rows(values_only=True):
            l = []
            for v in row:
                if v is None:
                    l.append(None)
                elif isinstance(v, bool):
                    l.append({"b": v})
                elif isinstance(v, (datetime.datetime, datetime.time)):
                    l.append(celula_data(v))
                elif isinstance(v, (int, float)):
                    l.append({"n": float(v)})
                elif v in ("=TRUE()", "=FALSE()"):
                    # LibreOffice saves a Boolean cell as this formula
                    l.append({"b": v == "=TRUE()"})
                else:
                    l.append({"s": v})
            linhas.append(l)
        folhas.append({"nome": f.title, "linhas": aparar(linhas)})
print(json.dumps(folhas, ensure_ascii=False, sort_keys=True))
