#!/usr/bin/env bash
# Puts a few public photographs into the photo cache (default: .cache/photos in the checkout, or
# $TESSEL_PHOTO_DIR). They come from Debian's python3-skimage package, which is downloaded and
# unpacked only: nothing is installed, and no photo is committed. Two more are drawn here, faces
# with two red eyes as a flash makes them, for the red-eye scripts: redeye.png on light skin and
# redeye-dark.png on dark skin.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
dest=${TESSEL_PHOTO_DIR:-$root/.cache/photos}
photos=(astronaut.png coffee.png chelsea.png rocket.jpg motorcycle_left.png)

# Both faces are 600 x 400 with two eyes 180 pixels apart on row 190 (left eye's pupil at x 210,
# right one's at 390), so one stroke crosses the eyes of either: around each eye skin lit by the
# flash, a white, an iris of radius 16, a pink halo from radius 9 to 11 and a pupil of radius 9 with
# a red body, a lighter ring at its edge and a bright pink highlight up and left of its centre; at
# the inner end of each white (towards the nose) a pale pink corner, and along the inner part of the
# lower lid a thin pale pink rim, which the red-eye brush must leave as they are.
# redeye.png: light skin with a faint grain, lit pink around the eyes, brown irises and dark-red
# pupils. redeye-dark.png: bands of dark skin (brown to reddish brown, each with a grain and shade
# that keep its hue), medium-dark skin lit by the flash around the eyes, dark irises and deep-red
# pupils. Each drawing's mark is written into its file, so a face drawn by an older script is drawn
# anew.
draw_face() {
  local face=$1 mark=$2 file=$dest/$1.png
  [[ -s $file ]] && grep -qa "$mark" "$file" && return 0
  mkdir -p "$dest"
  python3 - "$file.partial" "$mark" "$face" <<'PY' && mv "$file.partial" "$file"
import struct, sys, zlib
width, height = 600, 400
light = sys.argv[3] == "redeye"
def eye(x, y, cx):
    dx, dy = x - cx, y - 190
    d2 = dx * dx + dy * dy
    hx, hy = dx + 3, dy + 3
    h2 = hx * hx + hy * hy
    if h2 <= 2 * 2:
        return (246, 142, 167)
    if h2 <= 4 * 4:
        return (218, 113, 118)
    if d2 <= 7 * 7:
        if light:
            return ((131, 69, 84), (143, 86, 92))[(x + y) % 2]
        return ((200, 25, 30), (206, 3, 7), (172, 26, 27))[(x + 2 * y) % 3]
    if d2 <= 9 * 9:
        return (144, 90, 103) if light else (159, 67, 70)
    if d2 <= 11 * 11:
        return (225, 125, 115)
    if d2 <= 16 * 16:
        return (112, 84, 56) if light else (62, 40, 30)
    inward = dx if cx < 300 else -dx
    corner = ((inward - 31) / 7) ** 2 + (dy / 5) ** 2
    if corner <= 1:
        if corner <= 0.4:
            return (208, 132, 134) if light else (184, 118, 118)
        return (224, 156, 156) if light else (200, 136, 132)
    white = (dx / 36) ** 2 + (dy / 20) ** 2
    if 1 < white <= 1.25 and dy > 0 and inward > -12:
        return (204, 140, 138) if light else (182, 122, 118)
    if white <= 1:
        return (238, 234, 228) if light else (226, 220, 212)
    if (dx / 60) ** 2 + (dy / 38) ** 2 <= 1:
        if light:
            return ((213, 169, 175), (211, 166, 173), (212, 175, 181))[(x * 7 + y * 13) % 3]
        return ((173, 100, 82), (165, 105, 79), (201, 141, 123))[(x * 7 + y * 13) % 3]
    return None
def pixel(x, y):
    for cx in (210, 390):
        p = eye(x, y, cx)
        if p:
            return p
    grain = (x * 7 + y * 13) % 9 - 4
    if light:
        return (214 + grain, 168 + grain + y // 40, 140 + grain + x // 60)
    r, g, b = ((141, 85, 36), (130, 92, 67), (125, 75, 58), (96, 65, 52))[x // 75 % 4]
    shade = grain - y // 40
    return (r + shade, g + shade, b + shade)
rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
with open(sys.argv[1], "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
              + chunk(b"tEXt", b"Comment\0" + sys.argv[2].encode())
              + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
PY
}
if command -v python3 >/dev/null; then
  draw_face redeye "flash-lit red eyes, drawing 3"
  draw_face redeye-dark "flash-lit red eyes on dark skin, drawing 2"
else
  echo "fetch-photos: no python3 to draw redeye.png and redeye-dark.png with" >&2
fi

have_all=1
for p in "${photos[@]}"; do [[ -s "$dest/$p" ]] || have_all=0; done
if ((have_all)); then
  echo "$dest"
  exit 0
fi

mkdir -p "$dest"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(
  cd "$work"
  if ! apt-get download python3-skimage >/dev/null 2>&1; then
    SUDO=""; [[ $(id -u) -ne 0 ]] && SUDO="sudo"
    $SUDO apt-get update -qq
    apt-get download python3-skimage >/dev/null
  fi
  dpkg -x python3-skimage_*.deb unpacked
)
for p in "${photos[@]}"; do
  src=$(find "$work/unpacked" -path "*/skimage/data/$p" | head -n 1)
  if [[ -z "$src" ]]; then
    echo "fetch-photos: $p is not in python3-skimage" >&2
    exit 1
  fi
  cp "$src" "$dest/$p"
done
echo "$dest"
