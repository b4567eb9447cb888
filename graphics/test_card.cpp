#include "graphics/test_card.h"

#include "common/config-manager.h"
#include "common/rect.h"
#include "graphics/fonts/amigafont.h"
#include "graphics/managed_surface.h"

#include <cmath>

namespace Graphics {

namespace {

// Index, red, green, blue.
const byte kPalette[22][3] = {
    {0, 0, 0},       // 0 black
    {255, 255, 255}, // 1 white: grid, border, blocks, marks, text
    {255, 0, 0},     // 2 red bar
    {0, 255, 0},     // 3 green bar
    {0, 0, 255},     // 4 blue bar
    {0, 255, 255},   // 5 cyan bar
    {255, 0, 255},   // 6 magenta bar
    {255, 255, 0},   // 7 yellow bar and the lowest band of the circle
    {0, 200, 150},   // 8 left column, upper half
    {100, 150, 50},  // 9 right column, upper half
    {200, 50, 100},  // 10 left column, lower half
    {100, 100, 255}, // 11 right column, lower half
    {100, 150, 255}, // 12 upper corner blocks of the central area
    {200, 100, 0},   // 13 lower corner blocks of the central area
    {225, 0, 0},     // 14 centre block of the lowest band
    {51, 51, 51},    // 15 grey step
    {102, 102, 102}, // 16 grey step
    {127, 127, 127}, // 17 background
    {153, 153, 153}, // 18 grey step
    {204, 204, 204}, // 19 grey step
    {191, 191, 191}, // 20 background of the resolution pattern
    {254, 0, 254},   // 21 transparent colour of the overlay (never visible)
};

enum {
	kBlack = 0,
	kWhite = 1,
	kYellow = 7,
	kCentreBlock = 14,
	kBackground = 17,
	kPatternBackground = 20,
	kTransparent = 21
};

int clampTo(int v, int lo, int hi) {
	return v < lo ? lo : v > hi ? hi : v;
}

// The filled rectangle with inclusive corners. At small sizes some of the card's boxes turn
// inside out; they are skipped rather than asserted on. Corners are clamped one pixel beyond
// the surface first so that the 16-bit rectangle cannot overflow; the fill clips the rest.
void box(ManagedSurface &s, int x1, int y1, int x2, int y2, byte color) {
	if (x2 + 1 < x1 || y2 + 1 < y1)
		return;
	x1 = clampTo(x1, -1, s.w);
	x2 = clampTo(x2, -2, s.w);
	y1 = clampTo(y1, -1, s.h);
	y2 = clampTo(y2, -2, s.h);
	if (x2 < x1 || y2 < y1)
		return;
	Common::Rect r((int16)x1, (int16)y1, (int16)(x2 + 1), (int16)(y2 + 1));
	s.rawSurface().fillRect(r, color);
	r.clip(s.getBounds());
	if (!r.isEmpty())
		s.addDirtyRect(r);
}

void frame(ManagedSurface &s, int x1, int y1, int x2, int y2, int ix1, int iy1, int ix2, int iy2, byte color) {
	box(s, x1, y1, x2, iy1, color);
	box(s, x1, iy2, x2, y2, color);
	box(s, x1, y1, ix1, y2, color);
	box(s, ix2, y1, x2, y2, color);
}

// Rows y1 to y2 of column x, clipped to the surface; nothing when y2 < y1.
void column(ManagedSurface &s, int x, int y1, int y2, byte color) {
	y1 = y1 < 0 ? 0 : y1;
	y2 = y2 >= s.h ? s.h - 1 : y2;
	if (x < 0 || x >= s.w || y2 < y1)
		return;
	s.rawSurface().vLine(x, y1, y2, color);
	s.addDirtyRect(Common::Rect((int16)x, (int16)y1, (int16)(x + 1), (int16)(y2 + 1)));
}

// With outside set, everything but the disc is painted. Chord ends are clipped to the picture
// so that a circle taller than the picture does not paint the rows it leaves.
void disc(ManagedSurface &s, byte color, bool outside, double cx, double cy, double radius) {
	const double r = radius + 0.49;
	const int first = (int)std::round(cx - r);
	const int last = (int)std::round(cx + r);
	for (int i = first; i <= last; ++i) {
		const double d = r * r - (i - cx) * (i - cx);
		if (d < 0) {
			if (outside)
				column(s, i, 0, s.h - 1, color);
			continue;
		}
		const double h = std::sqrt(d);
		const int top = (int)std::ceil(cy - h);
		const int bottom = (int)std::floor(cy + h);
		if (!outside) {
			column(s, i, top, bottom, color);
		} else {
			column(s, i, 0, top - 1, color);
			column(s, i, bottom + 1, s.h - 1, color);
		}
	}
	if (outside) {
		for (int i = (last + 1 > 0 ? last + 1 : 0); i < s.w; ++i)
			column(s, i, 0, s.h - 1, color);
		for (int i = 0; i < first && i < s.w; ++i)
			column(s, i, 0, s.h - 1, color);
	}
}

void mark(ManagedSurface &s, int x, int y, int rx, int ry) {
	disc(s, kWhite, false, x - 1.5, y - 1.5, 1.5 * rx);
	box(s, x - rx - 2, y - ry - 2, x + rx - 1, y + ry - 1, kBlack);
	box(s, x - rx - 2, y - 2, x + rx - 1, y - 1, kWhite);
	box(s, x - 2, y - ry - 2, x - 1, y + ry - 1, kWhite);
	disc(s, kWhite, false, x - 1.5, y - 1.5, 3);
}

} // namespace

ManagedSurface *renderTestCard(int width, int height) {
	return renderTestCard(width, height,
	                      ConfMan.get(Settings::kVersioninfo, Common::ConfigManager::kApplicationDomain));
}

ManagedSurface *renderTestCard(int width, int height, const Common::String &version) {
	if (width < 1 || height < 1 || width > 0x7FFF || height > 0x7FFF) {
		ManagedSurface *empty = new ManagedSurface(0, 0, PixelFormat::createFormatCLUT8());
		empty->setPalette(&kPalette[0][0], 0, 22);
		return empty;
	}
	const int W = width, H = height;
	const int W2 = W / 2, Wr = W % 2, H2 = H / 2, Hr = H % 2;

	int n = 8;
	while ((W - Wr - n - 22) / (Wr + n + 4) > 11 && (H - Hr - n - 22) / (Hr + n + 4) > 11)
		n += 2;
	const int cw = n + Wr, pw = cw + 2;
	const int ch = n + Hr, ph = ch + 2;
	// The cell that holds the centre.
	const int Lc = W2 - cw / 2 - cw % 2;
	const int Tc = H2 - ch / 2 - ch % 2;
	// The inner box of (2a + 1) x (2b + 1) cells.
	const int A = (W - pw - 18) / pw, a = A / 2;
	const int B = (H - ph - 18) / ph, b = B / 2;
	const int Xl = Lc - a * pw, Yt = Tc - b * ph;
	const int Xr = Lc + (a + 1) * pw, Ybi = Tc + (b + 1) * ph;
	// The central area: cell columns -7 to 7, rows -5 to 5.
	const int Bx = Lc - 7 * pw, Rx = Lc + 7 * pw + cw - 1;
	const int Ty = Tc - 5 * ph, Yb = Tc + 6 * ph - 3;

	ManagedSurface *card = new ManagedSurface(W, H, PixelFormat::createFormatCLUT8());
	card->setPalette(&kPalette[0][0], 0, 22);
	ManagedSurface &s = *card;

	box(s, 0, 0, W, H, kBackground);
	for (int x = (W2 % pw) + cw / 2 - pw; x < W; x += pw)
		box(s, x, 0, x + 1, H - 1, kWhite);
	for (int y = (H2 % ph) + ch / 2 - ph; y < H; y += ph)
		box(s, 0, y, W - 1, y + 1, kWhite);
	frame(s, 0, 0, W, H, 1, 1, W - 2, H - 2, kWhite);
	frame(s, 2, 2, W - 3, H - 3, Xl - 3, Yt - 3, Xr, Ybi, kBlack);
	for (int k = 0; k <= 2 * b; k += 2) {
		const int y = Yt - 1 + k * ph;
		box(s, 0, y, Xl - 5, y + ch + 1, kWhite);
		box(s, Xr + 2, y, W - 1, y + ch + 1, kWhite);
	}
	for (int k = 0; k <= 2 * a; k += 2) {
		const int x = Xl - 1 + k * pw;
		box(s, x, 0, x + cw + 1, Yt - 5, kWhite);
		box(s, x, Ybi + 2, x + cw + 1, H - 1, kWhite);
	}
	if (A > 15) {
		box(s, Bx, Ty, Bx + cw - 1, H2, 8);
		box(s, Rx - cw + 1, Ty, Rx, H2, 9);
		box(s, Bx, H2 + Hr, Bx + cw - 1, Yb, 10);
		box(s, Rx - cw + 1, H2 + Hr, Rx, Yb, 11);
		box(s, Bx + cw, Ty, Lc - 6 * pw + cw - 1, Ty + 2 * ph - 3, 12);
		box(s, Bx + cw, Tc + 4 * ph, Lc - 6 * pw + cw - 1, Yb, 13);
		box(s, Rx - pw - cw + 1, Ty, Rx - cw, Ty + 2 * ph - 3, 12);
		box(s, Rx - pw - cw + 1, Tc + 4 * ph, Rx - cw, Yb, 13);
	}
	if (A > 21) {
		mark(s, Bx - 2 * pw, Ty + ph, pw, ph);
		mark(s, Rx + 2 * pw + 3, Ty + ph, pw, ph);
		mark(s, Bx - 2 * pw, Yb - ch + 1, pw, ph);
		mark(s, Rx + 2 * pw + 3, Yb - ch + 1, pw, ph);
	}

	// Everything inside the circle is drawn on an overlay whose outside is then made
	// transparent, and copied over the card.
	ManagedSurface overlay(W, H, PixelFormat::createFormatCLUT8());
	overlay._transColor = kTransparent;
	overlay._hasTransColor = true;
	ManagedSurface &o = overlay;
	const int Xc = W2 - Wr - pw / 2;

	box(o, Bx, Tc + 5 * ph - 1, Rx, Tc + 7 * ph - 1, kYellow);
	box(o, Xc, Tc + 5 * ph - 1, Xc + pw, Tc + 7 * ph - 1, kCentreBlock);
	box(o, Bx, Tc + 4 * ph - 1, Rx, Tc + 5 * ph - 2, kWhite);
	box(o, W2 - 3 * pw, Tc + 4 * ph - 1, W2 + 3 * pw, Tc + 5 * ph - 2, kBlack);
	box(o, Bx, Tc - 6 * ph - 1, Rx, Tc - 4 * ph - 2, kWhite);
	box(o, W2 - 2 * pw, Tc - 5 * ph - 1, W2 + 2 * pw, Tc - 4 * ph - 2, kBlack);
	box(o, Bx, Tc - 4 * ph - 1, Rx, Tc - 3 * ph - 2, kBlack);
	box(o, W2 - 3 * pw, Tc - 4 * ph - 1, W2 + 3 * pw, Tc - 3 * ph - 2, kWhite);

	static const byte kGreySteps[6] = {0, 15, 16, 18, 19, 1};
	static const byte kColourBars[6] = {7, 5, 3, 6, 2, 4}; // yellow, cyan, green, magenta, red, blue
	for (int k = 0; k < 6; ++k) {
		const int x = W2 - 6 * pw - 3 + k * (2 * pw + 1);
		box(o, x, Tc + 3 * ph - 1, x + 2 * pw, Tc + 4 * ph - 2, kGreySteps[k]);
	}
	box(o, Bx, Tc - 1, Rx, Tc + 3 * ph - 2, kBlack);
	for (int k = 0; k < 6; ++k) {
		const int x = W2 - 6 * pw - 3 + k * (2 * pw + 1);
		box(o, x, Tc - 2 * ph - 1, x + 2 * pw, Tc - 2, kColourBars[k]);
	}

	// Resolution pattern: black bars half their pitch wide on light grey.
	box(o, Bx, Tc - 3 * ph - 1, Rx, Tc - 2 * ph - 2, kPatternBackground);
	const int Z = (132 * pw) / 96;
	for (int k = 0; k < 5; ++k) {
		box(o, W2 + k * Z, Tc - 3 * ph - 1, W2 + k * Z + Z / 2 - 1, Tc - 2 * ph - 2, kBlack);
		box(o, W2 - (k + 1) * Z, Tc - 3 * ph - 1, W2 - (k + 1) * Z + Z / 2 - 1, Tc - 2 * ph - 2, kBlack);
	}

	// Frequency sweep: stripes of 6 pixels narrowing to 1.
	{
		int x = Xc - 4 * pw;
		const int end = Xc + 5 * pw;
		byte color = kWhite;
		while (x < end) {
			const int w = (6 * (end - x) - 6) / (9 * pw);
			box(o, x, Tc + ph - 1, x + w, Tc + 3 * ph - 2, color);
			x = x + w + 1;
			color = color == kWhite ? kBlack : kWhite;
		}
	}

	box(o, Xc, Tc - ph - 1, W2 + Wr + pw / 2 - 1, Tc + 2 * ph - 2, kBlack);
	box(o, W2 + Wr - 1, Tc - ph - 1, W2, Tc + 2 * ph - 2, kWhite);
	box(o, Bx, H2 + Hr - 1, Rx, H2, kWhite);
	for (int x = Bx - 2; x <= Lc + 7 * pw + cw; x += pw)
		box(o, x, Tc - 1, x + 1, Tc + ph - 2, kWhite);
	disc(o, kWhite, false, (W - 1) * 0.5, (H - 1) * 0.5, 3);
	disc(o, kTransparent, true, (W - 1) * 0.5, (H - 1) * 0.5, 6 * pw + 2);

	s.simpleBlitFrom(overlay);

	AmigaFont font;
	const int fh = font.getFontHeight();
	font.drawString(&s, Common::String("Vantrel"), W2 - 2 * pw, Tc - 5 * ph - 1 + (ph - fh) / 2, 4 * pw, kWhite,
	                kTextAlignCenter);
	font.drawString(&s, version, W2 - 3 * pw, Tc + 4 * ph - 1 + (ph - fh) / 2, 6 * pw, kWhite, kTextAlignLeft);
	return card;
}

} // namespace Graphics
