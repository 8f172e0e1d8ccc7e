#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Remakes the title picture, the icons and the miss sound from scratch.

Needs only Debian packages: python3-pil and fonts-dejavu-core. Run it with
Debian's /usr/bin/python3 (another python3 on PATH may lack Pillow):

    /usr/bin/python3 resources/make-resources.py [OUTPUT_DIR]

OUTPUT_DIR defaults to the folder of this script. Every run writes the same
bytes, so the files in the repository can be checked against a fresh run.
"""

import math
import os
import struct
import sys
import wave

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# --------------------------------------------------------------------------
# Title picture: "Quim" over "bel", heavy rounded letters with a dark red
# outline and a yellow-to-pink fill.

TITLE_W, TITLE_H = 136, 70
SUPER = 4      # drawn at 4x, then boxed down
PAD = 8        # room around the picture so shifted masks never wrap round

TITLE_LINES = [  # text, font size, left, top (in final pixels)
    ("Quim", 37, 1, -5),
    ("bel", 38, 64, 28),
]
OUTLINE_PX = 2          # width of the dark red outline
EXTRUDE_PX = 2          # depth of the darker rim below and to the right
SHINE_PX = 1.25         # width of the light edge on the upper left of the fill
SHINE = 0.6             # how far that edge goes towards white

YELLOW = (255, 236, 40)
PINK = (255, 96, 176)
OUTLINE = (128, 0, 20)
EXTRUDE = (70, 0, 16)
# What a viewer that ignores transparency shows: the usual window grey.
TRANSPARENT_RGB = (240, 240, 240)
TRANSPARENT_INDEX = 255


def shifted(mask, dx, dy):
    return ImageChops.offset(mask, dx, dy)


def dilate_disk(mask, radius):
    out = mask.copy()
    for dy in range(-radius, radius + 1):
        for dx in range(-radius, radius + 1):
            if (dx or dy) and dx * dx + dy * dy <= radius * radius:
                out = ImageChops.lighter(out, shifted(mask, dx, dy))
    return out


def soften(mask, radius):
    # Blur and cut at half: straight edges stay where they are, corners round.
    blurred = mask.filter(ImageFilter.GaussianBlur(radius))
    return blurred.point(lambda v: 255 if v >= 128 else 0)


def title_masks():
    size = ((TITLE_W + 2 * PAD) * SUPER, (TITLE_H + 2 * PAD) * SUPER)
    letters = Image.new("L", size, 0)
    draw = ImageDraw.Draw(letters)
    for text, points, left, top in TITLE_LINES:
        font = ImageFont.truetype(FONT_BOLD, points * SUPER)
        draw.text(((left + PAD) * SUPER, (top + PAD) * SUPER), text, font=font, fill=255)

    fill = soften(letters, 1.2 * SUPER)
    outline = soften(dilate_disk(fill, OUTLINE_PX * SUPER), 0.8 * SUPER)
    rim = outline
    for step in range(1, EXTRUDE_PX + 1):
        rim = ImageChops.lighter(rim, shifted(outline, step * SUPER, step * SUPER))
    shine = ImageChops.subtract(
        fill, shifted(fill, round(SHINE_PX * SUPER), round(SHINE_PX * SUPER)))

    def final(mask):
        box = (PAD * SUPER, PAD * SUPER, (PAD + TITLE_W) * SUPER, (PAD + TITLE_H) * SUPER)
        return mask.crop(box).resize((TITLE_W, TITLE_H), Image.BOX)

    return final(fill), final(outline), final(rim), final(shine)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def make_title():
    fill, outline, rim, shine = (m.load() for m in title_masks())
    rgb = Image.new("RGB", (TITLE_W, TITLE_H), EXTRUDE)
    clear = Image.new("L", (TITLE_W, TITLE_H), 0)
    px, cl = rgb.load(), clear.load()
    for y in range(TITLE_H):
        for x in range(TITLE_W):
            # Hard edges against the transparent colour: a pixel is either
            # ours or not. Anti-aliasing happens only between fill and outline.
            if rim[x, y] < 128:
                cl[x, y] = 255
                continue
            if outline[x, y] < 128:
                continue  # stays EXTRUDE
            t = (x / (TITLE_W - 1) + y / (TITLE_H - 1)) / 2
            colour = mix(OUTLINE, mix(YELLOW, PINK, t), fill[x, y] / 255)
            colour = mix(colour, (255, 255, 255), shine[x, y] / 255 * SHINE)
            px[x, y] = colour

    indexed = rgb.quantize(colors=255, method=Image.Quantize.MEDIANCUT,
                           dither=Image.Dither.NONE)
    palette = indexed.getpalette()[:255 * 3]
    palette += [0] * (255 * 3 - len(palette))
    palette += list(TRANSPARENT_RGB)
    indexed.putpalette(palette)
    indexed.paste(TRANSPARENT_INDEX, (0, 0), clear)
    return indexed


# --------------------------------------------------------------------------
# Icon: a board of six light grey raised cells, three across and two down,
# holding the red digits 1 to 6. 16 and 32 are drawn pixel by pixel; 48 and
# the larger sizes that software centres and high-resolution screens ask for
# use the outline font, drawn at each size.

RED = (208, 0, 0)
FACE = (200, 200, 200)
LIGHT = (255, 255, 255)
SHADE = (128, 128, 128)
FRAME = (64, 64, 64)

DIGITS_3X5 = {
    "1": [".#.",
          "##.",
          ".#.",
          ".#.",
          "###"],
    "2": ["##.",
          "..#",
          ".#.",
          "#..",
          "###"],
    "3": ["##.",
          "..#",
          ".#.",
          "..#",
          "##."],
    "4": ["#.#",
          "#.#",
          "###",
          "..#",
          "..#"],
    "5": ["###",
          "#..",
          "##.",
          "..#",
          "##."],
    "6": [".##",
          "#..",
          "###",
          "#.#",
          "###"],
}

DIGITS_6X10 = {
    "1": ["..##..",
          ".###..",
          "####..",
          "..##..",
          "..##..",
          "..##..",
          "..##..",
          "..##..",
          "..##..",
          "######"],
    "2": [".####.",
          "##..##",
          "....##",
          "....##",
          "...##.",
          "..##..",
          ".##...",
          "##....",
          "##....",
          "######"],
    "3": [".####.",
          "##..##",
          "....##",
          "....##",
          "..###.",
          "....##",
          "....##",
          "....##",
          "##..##",
          ".####."],
    "4": ["...##.",
          "..###.",
          ".####.",
          "##.##.",
          "##.##.",
          "######",
          "...##.",
          "...##.",
          "...##.",
          "...##."],
    "5": ["######",
          "##....",
          "##....",
          "#####.",
          "....##",
          "....##",
          "....##",
          "....##",
          "##..##",
          ".####."],
    "6": [".####.",
          "##..##",
          "##....",
          "##....",
          "#####.",
          "##..##",
          "##..##",
          "##..##",
          "##..##",
          ".####."],
}

# size: left, top, cell width, cell height, light edge, shade edge, digits
ICON_LAYOUTS = {
    16: (1, 1, 5, 7, 1, 1, DIGITS_3X5),
    32: (1, 1, 10, 15, 1, 1, DIGITS_6X10),
    48: (2, 2, 15, 22, 2, 2, (9, 15)),
    64: (2, 2, 20, 30, 2, 2, (12, 20)),
    128: (4, 4, 40, 60, 3, 3, (24, 40)),
    256: (8, 8, 80, 120, 5, 5, (48, 80)),
}


def bitmap_mask(rows):
    mask = Image.new("L", (len(rows[0]), len(rows)), 0)
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            if c == "#":
                mask.putpixel((x, y), 255)
    return mask


def font_mask(digit, box):
    # The digit's ink boxed down from a large rendering into the cell.
    font = ImageFont.truetype(FONT_BOLD, 400)
    left, top, right, bottom = font.getbbox(digit)
    big = Image.new("L", (right - left, bottom - top), 0)
    ImageDraw.Draw(big).text((-left, -top), digit, font=font, fill=255)
    return big.resize(box, Image.BOX)


def make_icon(size):
    left, top, cw, ch, light, shade, digits = ICON_LAYOUTS[size]
    im = Image.new("RGB", (size, size), FRAME)
    draw = ImageDraw.Draw(im)
    for i in range(6):
        x0 = left + (i % 3) * cw
        y0 = top + (i // 3) * ch
        draw.rectangle((x0, y0, x0 + cw - 1, y0 + ch - 1), fill=SHADE)
        draw.rectangle((x0, y0, x0 + cw - 1 - shade, y0 + ch - 1 - shade), fill=LIGHT)
        draw.rectangle((x0 + light, y0 + light, x0 + cw - 1 - shade, y0 + ch - 1 - shade),
                       fill=FACE)
        digit = str(i + 1)
        mask = bitmap_mask(digits[digit]) if isinstance(digits, dict) else font_mask(digit, digits)
        face_w, face_h = cw - light - shade, ch - light - shade
        gx = x0 + light + (face_w - mask.width) // 2
        gy = y0 + light + (face_h - mask.height) // 2
        im.paste(RED, (gx, gy, gx + mask.width, gy + mask.height), mask)
    return to_256_colours(im)


def to_256_colours(im):
    indexed = im.quantize(colors=256, method=Image.Quantize.MEDIANCUT,
                          dither=Image.Dither.NONE)
    palette = indexed.getpalette()[:256 * 3]
    indexed.putpalette(palette + [0] * (256 * 3 - len(palette)))
    return indexed


# --------------------------------------------------------------------------
# Miss sound: a short low buzz that falls in pitch, two voices a little apart
# so they beat, with soft ends so it starts and stops without a click.

RATE = 22050
SECONDS = 0.32
ATTACK = 0.012
RELEASE = 0.09
PEAK = 0.55


def buzz(phase):
    # A sawtooth made of its first harmonics: rich but not harsh.
    return sum(math.sin(k * phase) / k for k in range(1, 9)) * 0.55


def make_sound():
    count = round(RATE * SECONDS)
    samples = []
    phase_a = phase_b = 0.0
    for n in range(count):
        t = n / RATE
        pitch = 150.0 * math.pow(0.72, t / SECONDS)
        phase_a += 2 * math.pi * pitch / RATE
        phase_b += 2 * math.pi * pitch * 1.035 / RATE
        if t < ATTACK:
            env = 0.5 - 0.5 * math.cos(math.pi * t / ATTACK)
        elif n >= count - 1:
            env = 0.0
        elif t > SECONDS - RELEASE:
            left = (count - 1 - n) / RATE
            env = 0.5 - 0.5 * math.cos(math.pi * left / RELEASE)
        else:
            env = 1.0
        value = PEAK * env * (buzz(phase_a) + buzz(phase_b)) / 2
        samples.append(max(-32767, min(32767, round(value * 32767))))
    return samples


def write_wav(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(struct.pack("<%dh" % len(samples), *samples))


# --------------------------------------------------------------------------

def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(outdir, exist_ok=True)

    title = make_title()
    title.save(os.path.join(outdir, "title.gif"), format="GIF",
               transparency=TRANSPARENT_INDEX, optimize=False, interlace=False)

    icons = {size: make_icon(size) for size in ICON_LAYOUTS}
    for size, im in icons.items():
        im.save(os.path.join(outdir, "icon-%d.png" % size), format="PNG", optimize=False)
    icons[32].save(os.path.join(outdir, "quimbel.ico"), format="ICO",
                   sizes=[(16, 16), (32, 32)], bitmap_format="bmp", append_images=[icons[16]])

    write_wav(os.path.join(outdir, "no.wav"), make_sound())


if __name__ == "__main__":
    main()
