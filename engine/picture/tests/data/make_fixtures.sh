#!/usr/bin/env bash
# Makes the picture-file fixtures of the tests with outside tools and writes beside each
# one its decode by an outside reader (<file>.rgb or <file>.rgba: raw rows, top first).
# Needs: apt-get install -y imagemagick python3-pil netpbm
# Usage: make_fixtures.sh [build folder]
#   With a build folder, the engine's GIF and Targa writers first write saved_noise.gif
#   and saved_alpha.tga here (through the test program), so that their decodes by the
#   outside reader are made again too.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
convert=${CONVERT:-/usr/bin/convert} # ImageMagick (some machines shadow convert)
py=${PYTHON:-/usr/bin/python3}        # with Pillow
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Sources: 13 x 11 pixels (odd width, more rows than one interlace pass) in 24 colours,
# and the same with an alpha ramp.
"$py" - <<'EOF'
from PIL import Image
w, h = 13, 11
pal = [((c * 10) % 256, (c * 37) % 256, (255 - c * 9) % 256) for c in range(24)]
rgb = Image.new('RGB', (w, h))
rgba = Image.new('RGBA', (w, h))
for y in range(h):
    for x in range(w):
        c = pal[(x * 3 + y * 5 + (x * y) % 4) % 24]
        rgb.putpixel((x, y), c)
        rgba.putpixel((x, y), c + ((x * 20 + y * 3) % 256,))
rgb.save('src.png')
rgba.save('srca.png')
p = rgb.quantize(colors=24, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
p.putpalette(p.getpalette()[:72])
p.save('src8.png')
EOF

# GIF89a, interlaced, with a graphic control extension whose delay byte is 0x2C and a
# comment holding commas (0x2C) before the image.
"$convert" -delay 44 src.png -set comment 'a,b,,c' -interlace GIF "$here/gif89_interlaced.gif"
# Targa: run-length 32 bits with alpha, and run-length colour-mapped; both bottom-up.
# (Pillow: this ImageMagick stores the rows of its Targas in the order opposite to
# their origin bit.)
"$py" -c "from PIL import Image; Image.open('srca.png').save('$here/tga32_rle_bottomup.tga', compression='tga_rle')"
"$py" -c "from PIL import Image; Image.open('src8.png').save('$here/tga8_rle_mapped.tga', compression='tga_rle')"
# BMP of odd width: 24 bits, and 8 bits with a 24-colour table; then top-down copies.
"$convert" src.png -type TrueColor "BMP3:$here/bmp24_odd.bmp"
"$py" -c "from PIL import Image; Image.open('src8.png').save('$here/bmp8_odd.bmp')"
# PCX of odd width (14 bytes a line).
"$convert" src.png -type Palette "pcx:$here/pcx8_odd.pcx"

# Top-down BMP: the same file with its rows in the other order and a negative height.
"$py" - "$here" <<'EOF'
import struct, sys
here = sys.argv[1]
for bits in (24, 8):
    d = bytearray(open(f'{here}/bmp{bits}_odd.bmp', 'rb').read())
    offset, = struct.unpack_from('<I', d, 10)
    w, h = struct.unpack_from('<ii', d, 18)
    stride = (w * bits + 31) // 32 * 4
    rows = [d[offset + i * stride: offset + (i + 1) * stride] for i in range(h)]
    d[offset:offset + h * stride] = b''.join(reversed(rows))
    struct.pack_into('<i', d, 22, -h)
    open(f'{here}/bmp{bits}_topdown.bmp', 'wb').write(d)
EOF

# IFF "PBM " (chunky), ByteRun1 rows padded to an even width, a 24-entry CMAP: written here and checked by
# netpbm's reader below; and a planar ILBM of 8 planes from netpbm, which the engine
# does not read.
"$py" - "$here" <<'EOF'
import struct, sys
from PIL import Image
def byterun1(row):
    out, i, n = bytearray(), 0, len(row)
    while i < n:
        j = i
        while j < n and j - i < 128 and row[j] == row[i]:
            j += 1
        if j - i >= 3:
            out += bytes((257 - (j - i), row[i]))
            i = j
            continue
        k = i
        while k < n and k - i < 128 and not (k + 2 < n and row[k] == row[k + 1] == row[k + 2]):
            k += 1
        out.append(k - i - 1)
        out += bytes(row[i:k])
        i = k
    return bytes(out)
def chunk(tag, data):
    return tag + struct.pack('>I', len(data)) + data + (b'\0' if len(data) & 1 else b'')
p = Image.open('src8.png')
w, h = p.size
px = bytes(p.getdata())
bmhd = struct.pack('>HHhhBBBBHBBhh', w, h, 0, 0, 8, 0, 1, 0, 0, 1, 1, w, h)
# each row padded to an even byte count, as the format stores it
pad = b'\0' if w & 1 else b''
body = b''.join(byterun1(px[y * w:(y + 1) * w] + pad) for y in range(h))
form = b'PBM ' + chunk(b'BMHD', bmhd) + chunk(b'CMAP', bytes(p.getpalette()[:72])) + chunk(b'BODY', body)
open(sys.argv[1] + '/iff_pbm.lbm', 'wb').write(b'FORM' + struct.pack('>I', len(form)) + form)
EOF
"$convert" src.png ppm:src.ppm
ppmtoilbm -fixplanes 8 src.ppm > "$here/iff_ilbm.iff" 2>/dev/null

# Pictures written by the engine, when a build folder is given.
if [ $# -ge 1 ]; then
  # the tests compare with the committed files, so they fail while those are replaced
  rm -f "$here/saved_noise.gif" "$here/saved_alpha.tga"
  ZO_FIXTURE_OUT="$here" "$1/test_picture" --gtest_filter='BitmapFileSave*' >/dev/null || true
  [ -s "$here/saved_noise.gif" ] && [ -s "$here/saved_alpha.tga" ]
fi

# The outside decodes: Pillow for all it reads, netpbm for the Targas (the colours) and
# IFF. Lossless fixtures must give back their source exactly.
ilbmtoppm "$here/iff_pbm.lbm" > iff.ppm 2>/dev/null
giftopnm "$here/saved_noise.gif" > saved_gif.ppm 2>/dev/null
tgatoppm "$here/saved_alpha.tga" > saved_tga.ppm 2>/dev/null
tgatoppm "$here/tga8_rle_mapped.tga" > tga8.ppm 2>/dev/null
tgatoppm "$here/tga32_rle_bottomup.tga" > tga32.ppm 2>/dev/null
"$py" - "$here" <<'EOF'
import sys
from PIL import Image
here = sys.argv[1]
src = list(Image.open('src.png').convert('RGB').getdata())
srca = list(Image.open('srca.png').getdata())
def dump(name, mode, reader=None, expect=None):
    im = Image.open(reader or f'{here}/{name}').convert(mode)
    data = list(im.getdata())
    if expect is not None and data != expect:
        sys.exit(f'{name}: the outside reader does not give back the source')
    open(f'{here}/{name}.{mode.lower()}', 'wb').write(im.tobytes())
for name in ('gif89_interlaced.gif', 'bmp24_odd.bmp', 'bmp24_topdown.bmp',
             'bmp8_odd.bmp', 'bmp8_topdown.bmp', 'pcx8_odd.pcx'):
    dump(name, 'RGB', expect=src)
if list(Image.open('tga32.ppm').getdata()) != src:
    sys.exit('tga32_rle_bottomup.tga: netpbm does not give back the source')
dump('tga32_rle_bottomup.tga', 'RGBA', expect=srca)
dump('tga8_rle_mapped.tga', 'RGB', reader='tga8.ppm', expect=src)
dump('iff_pbm.lbm', 'RGB', reader='iff.ppm', expect=src)
# the engine's files: Pillow's decode, which netpbm's must match
for name, mode, second in (('saved_noise.gif', 'RGB', 'saved_gif.ppm'),
                           ('saved_alpha.tga', 'RGBA', 'saved_tga.ppm')):
    dump(name, mode)
    if list(Image.open(f'{here}/{name}').convert('RGB').getdata()) != list(Image.open(second).getdata()):
        sys.exit(f'{name}: Pillow and netpbm read it differently')
EOF
echo "fixtures written to $here"
