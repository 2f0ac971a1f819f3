#!/usr/bin/env bash
# Starts the program with OpenGL refused, under SDL's offscreen display, which writes every
# frame that reaches the window to a picture; the title screen must be among them.
set -euo pipefail
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
XDG_DATA_HOME=$dir SDL_VIDEODRIVER=offscreen VALMORE_GL=0 SDL_VIDEO_OFFSCREEN_SAVE_FRAMES=1 \
    ASAN_OPTIONS=detect_leaks=0 timeout --preserve-status -s TERM 2 "$program"
frame=$(ls "$dir"/valmore/SDL_window*.bmp 2>/dev/null | tail -n 1)
if [ -z "$frame" ]; then
    echo "no frame reached the window"
    exit 1
fi
# The title screen: mostly black, with the game's name in green.
python3 - "$frame" <<'PY'
import struct, sys
d = open(sys.argv[1], 'rb').read()
off = struct.unpack('<I', d[10:14])[0]
w, h = struct.unpack('<ii', d[18:26])
bpp = struct.unpack('<H', d[28:30])[0] // 8
row = (w * bpp + 3) // 4 * 4
green = black = 0
for y in range(abs(h)):
    line = d[off + y * row: off + y * row + w * bpp]
    for x in range(0, len(line), bpp):
        b, g, r = line[x], line[x + 1], line[x + 2]
        green += (r, g, b) == (0, 255, 0)
        black += (r, g, b) == (0, 0, 0)
print(f"{w}x{abs(h)} frame: {green} green pixels, {black} black")
sys.exit(0 if w == 480 and green > 100 and black > w * abs(h) // 2 else 1)
PY
