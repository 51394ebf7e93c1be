"""The cases of the reference pages (scripts/paginas_referencia): one row a page.

nome     the PNG tests/referencias/<nome>.png (ours on the left, LibreOffice's on the right)
modelo   the template, from the repository's root (each made by an openpyxl script beside it)
nomes    defined names set before the fill, as the runner sets the bands of its queries
valores  named values (parameters); tabelas: [{"nome", "campos", "registros"}]
pagina   the page compared (1 when absent)
A value is a number, text, True/False, None, or data("2024-05-06") for a date.
"""


def data(texto):
    return {"data": texto if "T" in texto else texto + "T00:00:00"}


def tabela(nome, campos, registros):
    return {"nome": nome, "campos": campos, "registros": registros}


ITENS = tabela("Itens", ["Produto", "Qtde", "Preco"],
               [["Parafuso sextavado", 120, 0.35], ["Porca M8", 80, 0.2], ["Arruela lisa", 200, 0.08]])

CLIENTES = tabela("Clientes", ["Codigo", "Nome"], [[1, "Ana"], [2, "Bruno"], [3, "Carla"]])
PEDIDOS = tabela("Pedidos", ["CODIGO", "Produto"], [[1, "p1"], [2, "p3"], [1, "p2"]])

CASOS = [
    # the three sample reports of the test database, with records like its own
    dict(nome="custo_produtos", modelo="resources/samples/Custo_Produtos.xlsx", nomes={"__Produto__": "=$1:$28"},
         tabelas=[tabela("Produto", ["codPROD", "DESCRICAO", "cstMP", "cstPS", "cstSP", "cstTOTAL"],
                         [["0001", "Cadeira giratória", 152.3456, 40.5, 27.125, 219.9706]])]),
    dict(nome="produtos_cliente", modelo="resources/samples/Produtos_Cliente.xlsx",
         nomes={"__Produto__": "=$5:$11", "__Vendas__": "=$8:$8"},
         valores={"dtINICIAL": "06/04/2024", "dtFINAL": "06/05/2024"},
         tabelas=[tabela("Produto", ["codPROD", "DESCRICAO"], [["0001", "Cadeira giratória"], ["0002", "Mesa"]]),
                  tabela("Vendas", ["codPROD", "codCLIENTE", "NOME", "qtdTOTAL", "vlrTOTAL"],
                         [["0001", 1, "Ana Souza", 3, 659.7], ["0001", 2, "Bruno Lima", 1, 219.9],
                          ["0002", 3, "Carla Dias", 2, 1380.0]])]),
    dict(nome="resumo_vendas", modelo="resources/samples/Resumo_Vendas.xlsx", nomes={"__Resumo__X": "=$5:$5"},
         valores={"dtINICIAL": "01/05/2024", "dtFINAL": "06/05/2024"},
         tabelas=[tabela("Resumo", ["dtNF", "VENDAS"],
                         [[data("2024-05-0%d" % d), v] for d, v in
                          zip(range(1, 7), [1520.5, 980.0, 0, 2311.75, 1204.1, 645.3])])]),
    # merged cells, every border style and the common number formats over a band
    dict(nome="bordas_formatos", modelo="tests/referencias/modelos/bordas_formatos.xlsx",
         tabelas=[tabela("Itens", ["Produto", "Qtde", "Preco", "Total", "Desconto", "Entrega", "Obs"],
                         [["Parafuso", 1200, 0.35, 420.0, 0.05, data("2024-05-10"), "Entregar pela manhã, portão 2"],
                          ["Porca", 800, 0.2, -160.0, 0.125, data("2024-05-11"), ""],
                          ["Arruela", 20000, 0.08, 1600.0, 0, data("2024-06-01"), "Devolução"]])]),
    # the renderer's own sheet of number formats, border styles, alignments and fonts (no tags)
    dict(nome="formatos", modelo="tests/fixtures/render/formatos.xlsx"),
    # gridlines, row and column headings, centred page, header and footer texts
    dict(nome="cabecalho_grade", modelo="tests/referencias/modelos/cabecalho_grade.xlsx",
         tabelas=[tabela("Cidades", ["Cidade", "Pedidos", "Valor"],
                         [["Campinas", 12, 15230.4], ["Santos", 7, 8120.0], ["Sorocaba", 3, 940.25]])]),
    # A4 landscape fitted to one page wide, title rows repeated, margins, vertical centring: the second page
    dict(nome="paisagem_ajuste", modelo="tests/referencias/modelos/paisagem_ajuste.xlsx", pagina=2,
         tabelas=[tabela("Vendas", ["Vendedor", "Jan", "Fev", "Mar", "Abr", "Mai", "Jun", "Jul", "Ago", "Set", "Out",
                                    "Nov", "Dez"],
                         [["Vendedor %02d" % v] + [round(1000 + 37.5 * v + 211.25 * m, 2) for m in range(12)]
                          for v in range(1, 61)])]),
    # runs of several fonts in a cell, every underline, strike-through, superscript and subscript, over a band
    dict(nome="texto_rico", modelo="docs/modelos/autor_texto_rico.xlsx", valores={"Total": 3}, tabelas=[ITENS]),
    # headers and footers of a page fitted to its width: scaled with it on the first sheet, not on the second
    dict(nome="cabecalho_escala", modelo="docs/modelos/autor_cabecalho_rodape.xlsx", tabelas=[ITENS]),
    # a logo in the header and a seal in the footer (&G), beside texts
    dict(nome="cabecalho_imagem", modelo="docs/modelos/autor_cabecalho_imagem.xlsx", tabelas=[ITENS]),
    # a picture in a two-row band, repeated per record; another below the band
    dict(nome="imagens_na_banda", modelo="docs/modelos/autor_imagens.xlsx", tabelas=[ITENS]),
    # a bar chart below a one-row band: its series grow with the band and it moves down
    dict(nome="grafico_abaixo_da_banda", modelo="docs/modelos/autor_grafico.xlsx", tabelas=[ITENS]),
    # formula rules in and below a band (a red fill above the limit, bold total), a list validation and links
    dict(nome="regras_na_banda", modelo="docs/modelos/autor_condicionais.xlsx",
         tabelas=[tabela("Itens", ["Produto", "Qtde", "Preco"], [["P1", 1, 100.5], ["P2", 2, 201], ["P3", 3, 301.5]])]),
    # a comment in the band (not printed) and a picture below it that moves with its rows
    dict(nome="comentarios_na_banda", modelo="docs/modelos/autor_comentarios.xlsx", tabelas=[ITENS]),
    # bands of the other axis inside a band: a column band in a row band and a row band in a column band
    dict(nome="colunas_na_banda", modelo="docs/modelos/autor_colunas_na_banda.xlsx", tabelas=[CLIENTES, PEDIDOS]),
    dict(nome="colunas_na_banda_grade", modelo="docs/modelos/autor_colunas_na_banda.xlsx", pagina=2,
         tabelas=[CLIENTES, PEDIDOS]),
    dict(nome="linhas_na_banda", modelo="docs/modelos/autor_linhas_na_banda.xlsx", tabelas=[CLIENTES, PEDIDOS]),
    # a row band of orders inside a row band of customers, with subtotals
    dict(nome="banda_aninhada", modelo="tests/fixtures/workbook/banda_aninhada.xlsx",
         tabelas=[tabela("Clientes", ["Codigo", "Nome"], [[1, "Ana"], [2, "Bruno"]]),
                  tabela("Pedidos", ["CODIGO", "Produto", "Valor"],
                         [[1, "Cadeira", 219.9], [1, "Mesa", 690.0], [2, "Estante", 412.5]])]),
    # the 18 pattern fills and gradient fills, in a band and below it
    dict(nome="fundos", modelo="docs/modelos/fundos.xlsx", tabelas=[ITENS]),
    # value rules, colour scales, data bars and icon sets over the rows of a band
    dict(nome="condicionais", modelo="docs/modelos/condicionais.xlsx",
         tabelas=[tabela("Itens", ["Produto", "Qtde", "Preco", "Grupo"],
                         [["P%d" % (i + 1), q, p, g] for i, (q, p, g) in
                          enumerate(zip([2, 5, 9, 1, 7, 4, 6, 3], [10.5, 99.9, 45, 250, 12, 80, 150, 33],
                                        "ABACBADC"))])]),
    # charts over a band of products: columns, stacked bars, lines with markers, areas, pie and doughnut
    dict(nome="graficos", modelo="docs/modelos/autor_graficos.xlsx",
         tabelas=[tabela("Itens", ["Produto", "Qtde", "Meta"],
                         [["Caneta", 12, 20], ["Lápis", 30, 20], ["Borracha", 22, 25], ["Caderno", 17, 25],
                          ["Régua", 26, 25]])]),
    # a chart in a band, one per store over that store's row
    dict(nome="grafico_na_banda", modelo="docs/modelos/autor_grafico_banda.xlsx",
         tabelas=[tabela("Lojas", ["Loja", "Jan", "Fev", "Mar", "Abr"],
                         [["Centro", 120, 95, 130, 150], ["Norte", 80, 110, 70, 90], ["Sul", 60, 75, 98, 40]])]),
    # a picture cropped to its top-right quarter and sized by its anchor, and the whole one stretched
    dict(nome="imagem_recortada", modelo="docs/modelos/autor_imagem_recortada.xlsx", tabelas=[]),
    # columns stacked to 100%, bars below zero, stacked areas, lines without markers and with a gap
    dict(nome="graficos_variados", modelo="docs/modelos/autor_graficos_variados.xlsx",
         tabelas=[tabela("Meses", ["Mes", "A", "B", "C", "Saldo"],
                         [["Jan", 10, 20, 30, 15], ["Fev", 25, None, 15, -8], ["Mar", 30, 10, 20, -20],
                          ["Abr", 15, 25, 25, 5], ["Mai", 20, 30, 10, 22]])]),
]
