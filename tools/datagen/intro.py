#!/usr/bin/python3
"""The intro video: four cards fly onto the table and fan out, the title fades
in, everything fades to black.  Frames are drawn with cairo and encoded by
ffmpeg as WMV2 in an ASF container.

  intro.py <out.wmv> [title]      the title defaults to Doppelkopf
"""
import math
import os
import subprocess
import sys

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from images import centred_text, felt, rounded_rect  # noqa: E402

W, H, FPS, SECONDS = 960, 540, 25, 4.0
SUITS = [("\u2663", (0.1, 0.1, 0.1)), ("\u2660", (0.1, 0.1, 0.1)),
         ("\u2665", (0.8, 0.1, 0.1)), ("\u2666", (0.8, 0.1, 0.1))]


def ease(x):
    x = min(1.0, max(0.0, x))
    return 1 - (1 - x) ** 3


def frame(cr, background, t, title="Doppelkopf"):
    cr.set_source_surface(background, 0, 0)
    cr.paint()
    size = 200
    for i, (suit, colour) in enumerate(SUITS):
        p = ease((t - 0.2 - i * 0.25) / 0.8)
        if p <= 0:
            continue
        cr.save()
        # from below the screen to the fan position
        cr.translate(W / 2 + (1 - p) * (i - 1.5) * 200, H * 0.62 + (1 - p) * H * 0.8)
        cr.rotate(math.radians((-27 + i * 18) * p))
        w, h = size * 0.62, size * 0.93
        rounded_rect(cr, -w / 2, -h, w, h, 10)
        cr.set_source_rgb(0.99, 0.99, 0.97)
        cr.fill_preserve()
        cr.set_source_rgb(0.4, 0.4, 0.4)
        cr.set_line_width(2)
        cr.stroke()
        cr.set_source_rgb(*colour)
        centred_text(cr, suit, -w / 2 + 20, -h + 42, 34, face="DejaVu Sans")
        centred_text(cr, suit, 0, -h * 0.35, 70, face="DejaVu Sans")
        cr.restore()
    a = ease((t - 1.6) / 0.8)
    cr.set_source_rgba(0, 0, 0, 0.5 * a)
    centred_text(cr, title, W / 2 + 3, H * 0.86 + 3, 76)
    cr.set_source_rgba(0.98, 0.92, 0.70, a)
    centred_text(cr, title, W / 2, H * 0.86, 76)
    fade = max(ease(1 - t / 0.4), ease((t - (SECONDS - 0.6)) / 0.6))
    cr.set_source_rgba(0, 0, 0, fade)
    cr.paint()


def main(out, title="Doppelkopf"):
    img = felt(W, H, 0).convert("RGBA")
    background = cairo.ImageSurface.create_for_data(bytearray(img.tobytes("raw", "BGRa")),
                                                    cairo.FORMAT_ARGB32, W, H)
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, W, H)
    cr = cairo.Context(surface)
    tmp = out + ".tmp.wmv"
    enc = subprocess.Popen(["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgra",
                            "-s", "%dx%d" % (W, H), "-r", str(FPS), "-i", "-", "-c:v", "wmv2", "-b:v", "1500k",
                            "-pix_fmt", "yuv420p", "-f", "asf", "-map_metadata", "-1", "-fflags", "+bitexact",
                            tmp], stdin=subprocess.PIPE)
    for n in range(int(SECONDS * FPS)):
        frame(cr, background, n / FPS, title)
        surface.flush()
        enc.stdin.write(bytes(surface.get_data()))
    enc.stdin.close()
    if enc.wait() != 0:
        sys.exit("ffmpeg failed")
    os.replace(tmp, out)


if __name__ == "__main__":
    main(*sys.argv[1:3])
