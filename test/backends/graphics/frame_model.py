#!/usr/bin/python3
"""Computes the window picture of the surface graphics manager for the test card, from the
rules of the window geometry and the 200-to-240-line correction, and compares it with a
screenshot of the window.

    frame_model.py MODE ROTATION FACTOR SHOT.png

MODE is the stretch mode id, ROTATION 0, 90, 180 or 270. The screenshot's size is the
window's. Exit status 0 when they agree: every pixel equal, except pixels on the boundary
of two source pixels, which may show either neighbour (nearest-neighbour rounding).
"""
import sys

import numpy as np
from PIL import Image

ASPECT_4_3 = 87381


def test_card():
    """The 320x200 CLUT8 card and its palette, as the test draws them."""
    w, h = 320, 200
    y, x = np.mgrid[0:h, 0:w]
    card = np.where(((x // 16) + (y // 16)) % 2 == 0, 1, 2).astype(np.uint8)
    card[0, :] = 3
    card[h - 1, :] = 4
    card[:, 0] = 5
    card[:, w - 1] = 6
    card[4:12, 4:12] = 7
    palette = np.zeros((256, 3), np.uint8)
    palette[1] = (40, 40, 40)
    palette[2] = (200, 200, 200)
    palette[3] = (255, 0, 0)
    palette[4] = (0, 255, 0)
    palette[5] = (0, 0, 255)
    palette[6] = (255, 255, 0)
    palette[7] = (255, 0, 255)
    return card, palette


def through_rgb565(rgb):
    """What a colour becomes on the 16-bit surface, widened back by bit replication."""
    r = rgb[..., 0].astype(np.uint32) >> 3
    g = rgb[..., 1].astype(np.uint32) >> 2
    b = rgb[..., 2].astype(np.uint32) >> 3
    out = np.empty(rgb.shape, np.uint8)
    out[..., 0] = (r << 3) | (r >> 2)
    out[..., 1] = (g << 2) | (g >> 4)
    out[..., 2] = (b << 3) | (b >> 2)
    return out


def hardware_picture(factor):
    card, palette = test_card()
    rgb = through_rgb565(palette[card])
    scaled = rgb.repeat(factor, axis=0).repeat(factor, axis=1)
    lines = scaled.shape[0]
    # Corrected line t shows scaled line (5t + 4) // 6.
    corrected = lines + (lines + 1) // 5
    rows = [(5 * t + 4) // 6 for t in range(corrected)]
    return scaled[rows]


def draw_rect(mode, rotation, win_w, win_h, game_w, game_h, aspect):
    """Left, top, right, bottom of the picture in the window."""
    if mode > 5:
        mode = 3
    if rotation in (90, 270):
        x0, x1, y0, y1, X, Y = 0, win_h, 0, win_w, win_h, win_w
    else:
        x0, x1, y0, y1, X, Y = 0, win_w, 0, win_h, win_w, win_h
    safe_w, safe_h = x1 - x0, y1 - y0
    width, height = game_w, game_h
    if mode in (0, 1, 2):
        aspect_h = (width << 16) // aspect
        if safe_w < width or safe_h < aspect_h:
            n = max((aspect_h - 1) // safe_h, (width - 1) // safe_w) + 1
            dw, dh = width // n, aspect_h // n
        elif mode == 0:
            dw, dh = width, aspect_h
        elif mode == 1:
            n = min(safe_h // aspect_h, safe_w // width)
            dw, dh = width * n, aspect_h * n
        else:
            raise SystemExit('even-pixels is not offered')
    else:
        safe_aspect = (safe_w << 16) // safe_h
        target = ASPECT_4_3 if mode == 5 else aspect
        if mode == 4:
            dw, dh = safe_w, safe_h
        elif safe_aspect < target:
            dw, dh = safe_w, (safe_w << 16) // target
        elif safe_aspect == target:
            dw, dh = safe_w, safe_h
        else:
            dw, dh = (target * safe_h) // 65536, safe_h
    overflow = dw > safe_w or dh > safe_h
    x, y = (X - dw) // 2, (Y - dh) // 2
    if not overflow:
        x = x0 if x0 > x else min(x, x1 - dw)
        y = y0 if y0 > y else min(y, y1 - dh)
    if rotation in (90, 270):
        return y, x, y + dh, x + dw
    return x, y, x + dw, y + dh


def nearest(src, dst_w, dst_h):
    """Nearest-neighbour resize sampling at pixel centres; also says, per destination
    pixel, whether it lies on the boundary of two source pixels."""
    sh, sw = src.shape[:2]
    fx = (np.arange(dst_w) + 0.5) * sw / dst_w
    fy = (np.arange(dst_h) + 0.5) * sh / dst_h
    ix = np.minimum(fx.astype(int), sw - 1)
    iy = np.minimum(fy.astype(int), sh - 1)
    # Near a source boundary rounding may go either way when the scale is not whole: SDL
    # steps in 16.16 fixed point.
    edge_x = np.abs(fx - np.round(fx)) * dst_w / sw < (0.55 if dst_w % sw else 0.0)
    edge_y = np.abs(fy - np.round(fy)) * dst_h / sh < (0.55 if dst_h % sh else 0.0)
    out = src[iy][:, ix]
    edge = edge_y[:, None] | edge_x[None, :]
    return out, edge


def expected(mode, rotation, factor, win_w, win_h, shift=(0, 0)):
    hw = hardware_picture(factor)
    game_w, game_h = 320 * factor, 200 * factor
    left, top, right, bottom = draw_rect(mode, rotation, win_w, win_h, game_w, game_h, ASPECT_4_3)
    left, right = left + shift[0], right + shift[0]
    top, bottom = top + shift[1], bottom + shift[1]
    # The texture is turned first, then stretched into the rectangle.
    turned = np.rot90(hw, k={0: 0, 90: 3, 180: 2, 270: 1}[rotation])
    pic, edge = nearest(turned, right - left, bottom - top)
    frame = np.zeros((win_h, win_w, 3), np.uint8)
    loose = np.zeros((win_h, win_w), bool)
    # Clip to the window (a picture larger than the window is centred on it).
    sx0, sy0 = max(0, -left), max(0, -top)
    dx0, dy0 = max(0, left), max(0, top)
    dx1, dy1 = min(win_w, right), min(win_h, bottom)
    if dx1 > dx0 and dy1 > dy0:
        frame[dy0:dy1, dx0:dx1] = pic[sy0:sy0 + dy1 - dy0, sx0:sx0 + dx1 - dx0]
        loose[dy0:dy1, dx0:dx1] = edge[sy0:sy0 + dy1 - dy0, sx0:sx0 + dx1 - dx0]
        # The picture's own border may round either way too.
        loose[dy0, dx0:dx1] = loose[dy1 - 1, dx0:dx1] = True
        loose[dy0:dy1, dx0] = loose[dy0:dy1, dx1 - 1] = True
    return frame, loose, (left, top, right, bottom)


# SDL widens 5- and 6-bit channels by its own tables: a channel may differ by a few steps.
TOLERANCE = 4


def close(a, b):
    return np.all(np.abs(a.astype(int) - b.astype(int)) <= TOLERANCE, axis=-1)


def compare(mode, rotation, factor, shot, shift):
    win_h, win_w = shot.shape[:2]
    want, loose, rect = expected(mode, rotation, factor, win_w, win_h, shift)
    differ = ~close(want, shot)
    strict = differ & ~loose
    # A loose pixel must still show the colour of one of its neighbours in the model.
    near = np.zeros(differ.shape, bool)
    padded = np.pad(want, ((2, 2), (2, 2), (0, 0)), mode='edge')
    for dy in range(5):
        for dx in range(5):
            near |= close(padded[dy:dy + win_h, dx:dx + win_w], shot)
    bad_loose = differ & loose & ~near
    report = 'rect %s window %dx%d shift %s: %d strict and %d loose mismatches of %d loose pixels' % (
        rect, win_w, win_h, shift, int(strict.sum()), int(bad_loose.sum()), int(loose.sum()))
    ys, xs = np.nonzero(strict | bad_loose)
    for y, x in list(zip(ys, xs))[:5]:
        report += '\n  at %d,%d want %s got %s' % (x, y, want[y, x], shot[y, x])
    return not (strict.any() or bad_loose.any()), report


def main():
    mode, rotation, factor = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    shot = np.asarray(Image.open(sys.argv[4]).convert('RGB'))
    win_h, win_w = shot.shape[:2]
    left, top, right, bottom = draw_rect(mode, rotation, win_w, win_h, 320 * factor, 200 * factor, ASPECT_4_3)
    shifts = [(0, 0)]
    # A quarter turn about the centre of a rectangle whose sides differ by an odd count
    # lands half a pixel off: either neighbouring place is right.
    if rotation in (90, 270) and ((bottom - top) - (right - left)) % 2:
        shifts += [(dx, dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1) if dx or dy]
    reports = []
    for shift in shifts:
        ok, report = compare(mode, rotation, factor, shot, shift)
        reports.append(report)
        if ok:
            print(report)
            return 0
    print('\n'.join(reports))
    return 1


if __name__ == '__main__':
    sys.exit(main())
