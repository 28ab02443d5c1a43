#!/usr/bin/env bash
# make_gmt_map.sh OUTDIR: a realistic scanned-map stand-in for the viewer's tests and pictures
# (not part of the product's build). GMT draws the Iberian peninsula in a Lambert conformal conic
# projection (standard parallels 37 and 43 N, central meridian 3 W) with coastlines, rivers,
# borders and a 2-degree graticule into OUTDIR/iberia.jpg, and writes OUTDIR/crossings.txt: for
# each inner graticule crossing its latitude, longitude and true map image pixel (x, y with
# fractions, pixel centres at whole numbers), as GMT's own mapproject places it.
# Needs Debian's gmt and gmt-gshhg-low.
set -euo pipefail
out=$(realpath -m "${1:?usage: make_gmt_map.sh OUTDIR}")
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # GMT keeps its history and settings in the working directory

region=-10/4/36/44
projection=L-3/40/37/43/16c
dpi=100
margin=1.5  # cm of paper around the map, room for the annotations
cm_per_inch=2.54

read -r width height < <(gmt mapproject -R$region -J$projection -W)
page_w=$(echo "$width + 2 * $margin" | bc -l)
page_h=$(echo "$height + 2 * $margin" | bc -l)

gmt pscoast -R$region -J$projection -Dl -A500 -Gcornsilk -Slightsteelblue1 -W0.6p,navy \
  -Ir/0.5p,dodgerblue3 -N1/0.8p,firebrick,- -Bxa2g2 -Bya2g2 -BWSne \
  -X${margin}c -Y${margin}c --PS_MEDIA=${page_w}cx${page_h}c --PS_PAGE_ORIENTATION=portrait \
  --MAP_GRID_PEN_PRIMARY=0.4p,gray30 \
  --FONT_ANNOT_PRIMARY=9p > map.ps
# The whole page, not cropped: the map's corner stays at the margin.
gmt psconvert map.ps -Tj -E$dpi -Qt4 -Qg4
mv map.jpg "$out/iberia.jpg"

# Plot centimetres from the map's lower-left corner to pixels of the page raster, whose pixel
# (0, 0) covers the page's top-left corner.
for lat in 38 40 42; do
  for lon in -8 -6 -4 -2 0 2; do echo "$lon $lat"; done
done | gmt mapproject -R$region -J$projection |
  paste - <(for lat in 38 40 42; do for lon in -8 -6 -4 -2 0 2; do echo "$lat $lon"; done; done) |
  awk -v m=$margin -v h=$page_h -v dpi=$dpi -v cpi=$cm_per_inch \
    '{ printf "%s %s %.3f %.3f\n", $3, $4,
       (m + $1) / cpi * dpi - 0.5, (h - m - $2) / cpi * dpi - 0.5 }' \
    > "$out/crossings.txt"
