#!/usr/bin/env python3
# Renders the 45 pictures of the icon gallery to 256 x 256 PNG files beside this script: the page
# of the theme's document icon in one blue, with a glyph of the theme's monochrome action icons
# drawn on it in white. Needs papirus-icon-theme and librsvg2-bin (rsvg-convert).
# Run: resources/galeria/gerar_galeria.py
import os
import re
import subprocess
import tempfile

TEMA = "/usr/share/icons/Papirus"
PASTA = os.path.dirname(os.path.abspath(__file__))

# The glyphs, in the order of the gallery's cells: charts, money, tables, calendar, people, others.
GLIFOS = """
office-chart-bar office-chart-bar-stacked office-chart-bar-percentage office-chart-line
office-chart-line-forecast office-chart-line-stacked office-chart-area office-chart-area-stacked
office-chart-pie office-chart-ring office-chart-polar office-chart-scatter view-statistics
format-currency view-currency-list view-financial-account-cash view-financial-account-credit-card
format-number-percent office-report insert-table document-export-table map-flat view-list-tree
view-list-details view-calendar-month view-calendar-day view-calendar-holiday view-calendar-time-spent
clock view-calendar-birthday view-time-schedule-calculus stock_people user-identity stock_new-bcard
view-pim-summary tag view-barcode view-barcode-qr view-filter package map-globe stock_task
mail-message document-print distribute-graph-directed
""".split()

AZUL, DOBRA, SOMBRA = "#1e6fc4", "#6aa6e4", "#000000"

# The document page of the theme (64 x 64): shadow, body and folded corner, without its text lines.
PAGINA = f"""
 <path style="opacity:0.2;fill:{SOMBRA}" d="M 12.75,5 C 11.2265,5 10,6.2488 10,7.8 v 50.4 c 0,1.55008 1.2265,2.8 2.75,2.8 h 38.5 C 52.7724,61 54,59.75008 54,58.2 V 23 L 40,19 36,5 Z"/>
 <path style="fill:{AZUL}" d="M 12.75,4 C 11.2265,4 10,5.2488 10,6.8 v 50.4 c 0,1.55008 1.2265,2.8 2.75,2.8 h 38.5 C 52.7724,60 54,58.75008 54,57.2 V 22 L 40,18 36,4 Z"/>
 <path style="opacity:0.2;fill:{SOMBRA}" d="M 54,23 36,5 V 20.1875 C 36,21.74675 37.2555,23 38.8125,23 Z"/>
 <path style="fill:{DOBRA}" d="M 54,22 36,4 V 19.1875 C 36,20.74675 37.2555,22 38.8125,22 Z"/>
 <path style="opacity:0.2;fill:#ffffff" d="M 12.75 4 C 11.2265 4 10 5.2495812 10 6.8007812 L 10 7.8007812 C 10 6.2495813 11.2265 5 12.75 5 L 36 5 L 36 4 L 12.75 4 z"/>
"""


def Glifo(nome):
    with open(f"{TEMA}/24x24/actions/{nome}.svg", encoding="utf-8") as f:
        svg = f.read()
    svg = re.sub(r"<defs>.*?</defs>", "", svg, flags=re.S)
    corpo = re.sub(r"^.*?<svg[^>]*>|</svg>\s*$", "", svg, flags=re.S)
    return corpo.replace("currentColor", "#ffffff")


def main():
    assert len(GLIFOS) == 45, len(GLIFOS)
    for n, nome in enumerate(GLIFOS, 1):
        # The 24-unit glyph at 1.5 scale, centred on the page below the fold.
        svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" version="1.1">{PAGINA}'
               f' <g transform="translate(14,21) scale(1.5)">{Glifo(nome)}</g>\n</svg>\n')
        with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as t:
            t.write(svg)
        try:
            subprocess.run(["rsvg-convert", "-w", "256", "-h", "256", "-o",
                            f"{PASTA}/galeria_{n:02d}.png", t.name], check=True)
        finally:
            os.unlink(t.name)


if __name__ == "__main__":
    main()
