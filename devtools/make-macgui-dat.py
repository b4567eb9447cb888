#!/usr/bin/env python3
"""Writes dists/macgui.dat: the window toolkit's border pictures and desktop wallpaper.

A ZIP archive (stored, fixed dates, so the output is the same on every run) of 8-bit BMP
files. Each border picture is a nine-patch: its outer one-pixel frame holds the markers
(black runs in the top row and left column stretch, white runs keep their size, the black
run in the bottom row and right column gives the content padding) and magenta is
transparent. Borders are drawn here, pixel by pixel, for ThinNoTitle, StandardClose,
RoundClose, MacOSNoBorderScrollbar and Win95BorderScrollbar, active and inactive, with and
without a title bar; the wallpaper is a small tile.

Written for this program and given to the public domain (CC0 1.0).

Usage: make-macgui-dat.py [OUTPUT]  (default: dists/macgui.dat beside this folder)
"""
import io
import os
import struct
import sys
import zipfile

# Palette indices of every picture.
T, K, W, G, L, D, B = 0, 1, 2, 3, 4, 5, 6
PALETTE = [
	(255, 0, 255),  # T: transparent
	(0, 0, 0),  # K: black
	(255, 255, 255),  # W: white
	(136, 136, 136),  # G: grey
	(192, 192, 192),  # L: light grey (the Windows 95 face)
	(64, 64, 64),  # D: dark grey
	(0, 0, 128),  # B: the Windows 95 title blue
]


def bmp_bytes(pixels, palette=PALETTE):
	"""An uncompressed 8-bit BMP of the rows (lists of palette indices)."""
	h = len(pixels)
	w = len(pixels[0])
	stride = (w + 3) & ~3
	pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
	data = b"".join(bytes(row) + b"\0" * (stride - w) for row in reversed(pixels))
	offset = 14 + 40 + len(pal)
	header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
	info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(data), 2835, 2835, len(palette), 0)
	return header + info + pal + data


def runs_row(length, runs):
	"""A marker row of `length` inner pixels from (count, colour) runs."""
	row = []
	for count, colour in runs:
		row += [colour] * count
	assert len(row) == length, (len(row), length)
	return row


def nine_patch(inner, hruns, vruns, pad):
	"""The picture `inner` framed with its markers; pad = (left, right, top, bottom)."""
	h = len(inner)
	w = len(inner[0])
	left, right, top, bottom = pad
	out = [[T] + runs_row(w, hruns) + [T]]
	right_col = [K if top <= j < h - bottom else T for j in range(h)]
	left_col = runs_row(h, vruns)
	for j in range(h):
		out.append([left_col[j]] + inner[j] + [right_col[j]])
	out.append([T] + [K if left <= i < w - right else T for i in range(w)] + [T])
	return out


def thin(active):
	"""ThinNoTitle: a one-pixel black frame."""
	colour = K if active else G
	inner = [[colour] * 3, [colour, T, colour], [colour] * 3]
	return nine_patch(inner, [(1, W), (1, K), (1, W)], [(1, W), (1, K), (1, W)], (1, 1, 1, 1))


def title_bar(active, title, dark, bottom, rounded):
	"""StandardClose and RoundClose: a 19-row title bar with a close box and stripes.

	Columns of the inner picture: 0 frame, 1..19 fixed (the close box at 9..19), 20..23 the
	title's place (it ends at marker x 25), 24 fixed, 25..37 stripes that stretch, 38 the
	right frame, 39 the shadow (RoundClose: a one-pixel frame and no shadow).
	"""
	w = 40 if not rounded else 39
	right_frame = 38
	h = 19 + 1 + bottom
	bar = K if dark else W
	stripe = W if dark else K
	if not active:
		bar = G if dark else W
	rows = []
	for y in range(h):
		row = [T] * w
		if y == 0:
			row = [K] * (right_frame + 1) + ([T] if not rounded else [])
		elif y < 18:
			row = [K] + [bar] * (right_frame - 1) + [K] + ([K] if not rounded else [])
			if active and title and y % 2 == 1 and 3 <= y <= 15:
				for x in list(range(2, 8)) + list(range(25, right_frame - 1)):
					row[x] = stripe
		elif y == 18:
			row = [K] * (right_frame + 1) + ([K] if not rounded else [])
		elif y == 19:
			row = [K] + [T] * (right_frame - 1) + [K] + ([K] if not rounded else [])
		else:
			k = y - 20
			if rounded:
				# A thick rounded bottom: five rows of frame.
				row = [K] * w
				inset = max(0, k - (bottom - 3))
				for x in range(inset):
					row[x] = T
					row[w - 1 - x] = T
			elif k == 0:
				row = [K] * (right_frame + 1) + [K]
			else:
				row = [T] + [K] * (w - 1)
		rows.append(row)
	if rounded:
		for x, y in ((0, 0), (w - 1, 0), (1, 0), (w - 2, 0), (0, 1), (w - 1, 1)):
			rows[y][x] = T
	if active:
		# The close box: white with a black outline, rows 4..14.
		for y in range(4, 15):
			for x in range(9, 20):
				edge = y in (4, 14) or x in (9, 19)
				rows[y][x] = K if edge == (not dark) else W
				if dark:
					rows[y][x] = W if edge else K
	# The title's place and the stripes are two runs, split by a fixed pixel.
	hruns = [(20, W), (4, K), (1, W), (right_frame - 25, K), (w - right_frame, W)]
	vruns = [(19, W), (1, K), (bottom, W)]
	pad = (1, w - right_frame if not rounded else 1, 19, bottom)
	return nine_patch(rows, hruns, vruns, pad)


def scrollbar(active, win95):
	"""MacOSNoBorderScrollbar and Win95BorderScrollbar: a one-pixel frame and a 17-pixel
	scroll bar on the right with an arrow box at each end."""
	# Frame, content that stretches, scroll bar; no marker run ends at x 25, where the table
	# would look for a title's place.
	w = 1 + 10 + 17
	h = 1 + 17 + 4 + 17 + 1
	face = L if win95 else W
	frame = K if active else G
	rows = [[T] * w for _ in range(h)]
	for y in range(h):
		for x in range(w):
			if y == 0 or y == h - 1 or x == 0 or x == w - 1 or x == w - 17:
				rows[y][x] = frame
			elif x > w - 17:
				rows[y][x] = face if (y <= 17 or y >= h - 18) else (G if win95 else W)
	# Arrows: small triangles in the two boxes.
	cx = w - 9
	for i in range(5):
		for x in range(cx - i, cx + i + 1):
			rows[5 + i][x] = K
			rows[h - 6 - i][x] = K
	for x in range(w - 17, w):
		rows[17][x] = frame
		rows[h - 18][x] = frame
	hruns = [(2, W), (8, K), (w - 10, W)]
	vruns = [(18, W), (4, K), (18, W)]
	pad = (1, 17, 1, 1)
	return nine_patch(rows, hruns, vruns, pad)


WALLPAPER_PALETTE = [(96, 128, 176), (112, 144, 192)]


def wallpaper():
	"""A 16 x 16 tile of two soft blues in 4 x 4 squares."""
	return [[((x // 4) + (y // 4)) % 2 for x in range(16)] for y in range(16)]


def pictures():
	out = {}
	for active in (True, False):
		state = "_act" if active else "_inac"
		for titled in (False, True):
			suffix = state + ("_title" if titled else "") + ".bmp"
			out["ThinNoTitle" + suffix] = thin(active)
			out["StandardClose" + suffix] = title_bar(active, titled, False, 2, False)
			out["RoundClose" + suffix] = title_bar(active, titled, True, 6, True)
			out["MacOSNoBorderScrollbar" + suffix] = scrollbar(active, False)
			out["Win95BorderScrollbar" + suffix] = scrollbar(active, True)
	return out


def main():
	here = os.path.dirname(os.path.abspath(__file__))
	target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "dists", "macgui.dat")
	buf = io.BytesIO()
	with zipfile.ZipFile(buf, "w", zipfile.ZIP_STORED) as z:
		for name, pixels in sorted(pictures().items()):
			info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
			info.external_attr = 0o644 << 16
			z.writestr(info, bmp_bytes(pixels))
		info = zipfile.ZipInfo("vantrel_background.bmp", date_time=(1980, 1, 1, 0, 0, 0))
		info.external_attr = 0o644 << 16
		z.writestr(info, bmp_bytes(wallpaper(), WALLPAPER_PALETTE))
	with open(target, "wb") as f:
		f.write(buf.getvalue())


if __name__ == "__main__":
	main()
