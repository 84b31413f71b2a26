#!/usr/bin/env bash
# Makes the DDS fixtures of the picture-coder tests with ImageMagick, and beside each its
# decode by ImageMagick's own reader (<file>.rgb or <file>.rgba: raw rows, top first).
#   dxt1_13x11.dds  DXT1, sides not multiples of 4
#   dxt5_16x8.dds   DXT5 with an alpha ramp, with its mipmap levels
# Needs: apt-get install -y imagemagick python3-pil
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
convert=${CONVERT:-/usr/bin/convert} # ImageMagick (some machines shadow convert)
py=${PYTHON:-/usr/bin/python3}        # with Pillow
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Smooth colour ramps with one sharp edge, so that block coding keeps close to them.
"$py" - <<'EOF'
from PIL import Image
w, h = 13, 11
rgb = Image.new('RGB', (w, h))
for y in range(h):
    for x in range(w):
        edge = 60 if x >= 7 else 0
        rgb.putpixel((x, y), (20 + x * 15, 200 - y * 12 - edge, 90 + x * 4 + y * 6))
rgb.save('src1.png')
w, h = 16, 8
rgba = Image.new('RGBA', (w, h))
for y in range(h):
    for x in range(w):
        rgba.putpixel((x, y), (255 - x * 10, 40 + y * 20, 100 + x * 5, x * 16 + y))
rgba.save('src5.png')
EOF

"$convert" src1.png -define dds:compression=dxt1 -define dds:mipmaps=0 "$here/dxt1_13x11.dds"
"$convert" src5.png -define dds:compression=dxt5 "$here/dxt5_16x8.dds"
"$convert" "$here/dxt1_13x11.dds[0]" -depth 8 "rgb:$here/dxt1_13x11.dds.rgb"
"$convert" "$here/dxt5_16x8.dds" -depth 8 "rgba:$here/dxt5_16x8.dds.rgba"
