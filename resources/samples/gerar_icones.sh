#!/bin/sh
# Renders the theme icons that the program embeds to 256 x 256 PNG files beside this script.
# Needs papirus-icon-theme and librsvg2-bin (rsvg-convert). Run: resources/samples/gerar_icones.sh
set -eu
pasta=$(dirname "$0")
tema=/usr/share/icons/Papirus/64x64

# name of the PNG  <-  icon of the theme
while read -r nome icone; do
  rsvg-convert -w 256 -h 256 -o "$pasta/$nome.png" "$tema/$icone.svg"
done <<LISTA
custo_produtos apps/accessories-calculator
produtos_cliente apps/system-users
resumo_vendas mimetypes/x-office-calendar
LISTA
