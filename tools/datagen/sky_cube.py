#!/usr/bin/python3
"""The sky pictures of the 3D landscape: a sky cube (six square faces one
below the other: +X, -X, +Y, -Y, +Z, -Z) shading from a pale horizon to a
deep zenith over a dark ground, and a cloud cube of soft white puffs whose
alpha is their density. Fixed seeds: the same bytes on every build.

  sky_cube.py <out-folder> [face-size]
"""
import math
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFilter

HORIZON = (200, 220, 240)
ZENITH = (40, 90, 180)
GROUND = (70, 75, 60)

# For face f and texel (s, t) in [-1, 1], the direction the cube looks up.
FACES = [
    lambda s, t: (1.0, -t, -s),
    lambda s, t: (-1.0, -t, s),
    lambda s, t: (s, 1.0, t),
    lambda s, t: (s, -1.0, -t),
    lambda s, t: (s, -t, 1.0),
    lambda s, t: (-s, -t, -1.0),
]


def mix(a, b, f):
    return tuple(int(round(x + (y - x) * f)) for x, y in zip(a, b))


def sky_colour(direction):
    x, y, z = direction
    elevation = y / math.sqrt(x * x + y * y + z * z)
    if elevation < 0:
        return mix(HORIZON, GROUND, min(1.0, -elevation * 4))
    return mix(HORIZON, ZENITH, math.sqrt(elevation))


def sky_cube(size):
    image = Image.new("RGBA", (size, size * 6))
    pixels = image.load()
    for face, look in enumerate(FACES):
        for y in range(size):
            for x in range(size):
                s = (x + 0.5) / size * 2 - 1
                t = (y + 0.5) / size * 2 - 1
                pixels[x, face * size + y] = sky_colour(look(s, t)) + (255,)
    return image


def cloud_cube(size):
    rng = random.Random(4040)
    image = Image.new("RGBA", (size, size * 6), (255, 255, 255, 0))
    for face in range(6):
        layer = Image.new("L", (size, size), 0)
        draw = ImageDraw.Draw(layer)
        for _ in range(12 if face != 3 else 0):  # no clouds below
            cx, cy = rng.uniform(0, size), rng.uniform(0, size)
            radius = rng.uniform(size * 0.06, size * 0.18)
            draw.ellipse((cx - radius, cy - radius * 0.6, cx + radius, cy + radius * 0.6),
                         fill=rng.randint(120, 220))
        layer = layer.filter(ImageFilter.GaussianBlur(size / 24))
        face_image = Image.new("RGBA", (size, size), (255, 255, 255, 0))
        face_image.putalpha(layer)
        image.paste(face_image, (0, face * size))
    return image


def main():
    out = sys.argv[1]
    size = int(sys.argv[2]) if len(sys.argv) > 2 else 64
    os.makedirs(out, exist_ok=True)
    sky_cube(size).save(os.path.join(out, "sky_cube.png"))
    cloud_cube(size).save(os.path.join(out, "clouds_cube.png"))


if __name__ == "__main__":
    main()
