/*
 * Draws markers into an overlay at positions scaled up from game coordinates, with optional text
 * labels beside them. draw checks its arguments, derives the scale and the sizes that depend on
 * it, then takes the hotspots in list order, marker first and label second. The drawing methods
 * read those sizes from the members, so draw has to set them before calling any. Pixels go through
 * a Target, which ties the surface to its format and clip area. Markers and label boxes blend with
 * what is already there, so overlapping hotspots affect each other.
 */
#include "graphics/hotspots.h"

#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/surface.h"

#include <cmath>

namespace Graphics {

namespace {

// Float to int by truncation, held inside a range where the sums below cannot overflow.
int toInt(float v) {
	const float kLimit = 1 << 28;
	// The negated comparison also catches NaN, which fails every ordering test and would be
	// undefined to cast; it becomes 0.
	if (!(v > -kLimit))
		return v != v ? 0 : -(1 << 28);
	if (v > kLimit)
		return 1 << 28;
	return (int)v;
}

int atLeast(int floor, int v) {
	return v > floor ? v : floor;
}

} // namespace

// The picture being marked and the area that the current drawing may touch.
struct HotspotOverlay::Target {
	Surface *surface;
	const PixelFormat &format;
	int clipW, clipH;

	// Both pixel operations split the pixel into 8-bit channels and put it back opaque.
	template<typename Op>
	void apply(int x, int y, Op op) {
		if (x < 0 || y < 0 || x >= clipW || y >= clipH)
			return;
		byte r, g, b;
		format.colorToRGB(surface->getPixel(x, y), r, g, b);
		surface->setPixel(x, y, format.ARGBToColor(255, op(r), op(g), op(b)));
	}
	void highlight(int x, int y) {
		// Mixes 75/255 of the old channel with a constant 180: 0 becomes 180, 100 becomes 209 and
		// 255 stays 255, so the sum never leaves a byte.
		apply(x, y, [](byte v) { return (byte)((75 * v + 45900) / 255); });
	}
	void darken(int x, int y) {
		apply(x, y, [](byte v) { return (byte)((2 * v) / 5); });
	}
	// The columns or rows from a to b clipped to [0, limit).
	static void span(int a, int b, int limit, int &from, int &to) {
		// The ends may come in either order, and both are inclusive. A range wholly outside gives
		// from > to, so the caller's loop does not run: -5 to -2 yields 0 and -2.
		from = a < b ? a : b;
		to = a < b ? b : a;
		if (from < 0)
			from = 0;
		if (to > limit - 1)
			to = limit - 1;
	}
};

HotspotOverlay::HotspotOverlay() : _scale(1.0f), _markerSize(10), _dotRadius(3), _lineWidth(1) {}

HotspotOverlay::~HotspotOverlay() {}

// A stroke along a row (or a column) from a1 to a2, 2 x _lineWidth - 1 pixels thick around `across`.
void HotspotOverlay::stroke(Target &t, bool horizontal, int a1, int a2, int across) {
	const int alongLimit = horizontal ? t.clipW : t.clipH, acrossLimit = horizontal ? t.clipH : t.clipW;
	int from, to;
	Target::span(a1, a2, alongLimit, from, to);
	for (int d = -(_lineWidth - 1); d <= _lineWidth - 1; ++d) {
		// span has clipped only the direction along the stroke, so each parallel line of a thick
		// one is tested here.
		if (across + d < 0 || across + d >= acrossLimit)
			continue;
		for (int a = from; a <= to; ++a) {
			if (horizontal)
				t.highlight(a, across + d);
			else
				t.highlight(across + d, a);
		}
	}
}

void HotspotOverlay::hStroke(Target &t, int x1, int x2, int y) {
	stroke(t, true, x1, x2, y);
}

void HotspotOverlay::vStroke(Target &t, int x, int y1, int y2) {
	stroke(t, false, y1, y2, x);
}

void HotspotOverlay::frame(Target &t, int left, int top, int right, int bottom) {
	hStroke(t, left, right - 1, top);
	hStroke(t, left, right - 1, bottom - 1);
	// The columns leave out the first and last row, which the horizontal strokes already cover; at
	// line width 1 this keeps the corners from being lightened twice.
	vStroke(t, left, top + 1, bottom - 2);
	vStroke(t, right - 1, top + 1, bottom - 2);
}

void HotspotOverlay::drawMarker(Target &t, int kind, int x, int y) {
	const int m = _markerSize, r = _dotRadius;
	switch (kind) {
		case kMarkerCross: {
			// Marker size 10 gives arms of 4 pixels, 9 across in all; the minimum size of 2 gives
			// 0, a single point.
			const int e = m / 2 - 1;
			hStroke(t, x - e, x + e, y);
			vStroke(t, x, y - e, y + e);
			break;
		}
		case kMarkerSquare:
			// Adding m after subtracting m / 2 keeps the full size when m is odd: 11 spans x - 5
			// to x + 5.
			frame(t, x - m / 2, y - m / 2, x - m / 2 + m, y - m / 2 + m);
			break;
		case kMarkerDot: {
			// Only the part of the disc inside the target is visited.
			int dyFrom, dyTo, dxFrom, dxTo;
			// Despite their names, these bounds are absolute rows and columns, not offsets from
			// the centre.
			Target::span(y - r, y + r, t.clipH, dyFrom, dyTo);
			Target::span(x - r, x + r, t.clipW, dxFrom, dxTo);
			for (int py = dyFrom; py <= dyTo; ++py)
				for (int px = dxFrom; px <= dxTo; ++px) {
					const float dx = (float)(px - x), dy = (float)(py - y);
					// Rounding the distance keeps pixels nearer than r - 0.5: with r = 3, offset
					// (2, 1) at 2.24 is in and (2, 2) at 2.83 is out.
					if ((int)(sqrtf(dx * dx + dy * dy) + 0.5f) < r)
						t.highlight(px, py);
				}
			break;
		}
		default:
			break;
	}
}

void HotspotOverlay::drawLabel(Target &t, const Font *font, const Common::U32String &text, int x, int y, int outWidth,
                               int outHeight) {
	const int tw = font->getStringWidth(text), fh = font->getFontHeight();
	if (tw <= 0 || fh <= 0)
		return;
	const float s = _scale;
	// The text is measured at the font's own size; lw and lh are its size once scaled for the
	// overlay.
	const int lh = atLeast(1, toInt(fh * s)), lw = atLeast(1, toInt(tw * s));
	const int gap = atLeast(1, toInt(8 * s));
	const int padX = atLeast(1, toInt(4 * s)), padY = atLeast(1, toInt(2 * s));
	const int m = _markerSize;
	// Temporary surfaces have 16-bit sizes.
	if (tw > 32767 || fh > 32767 || lw > 32767 || lh > 32767)
		return;

	int16 top = (int16)(y - lh / 2), bottom = (int16)(top + lh);
	int16 left = (int16)(x + m / 2 + gap), right = (int16)(left + lw);
	// A label that would pass the right edge moves to the marker's left. At scale 2, with x = 600,
	// width 640 and lw = 50, right would be 676, so the text takes 524 to 574 instead.
	if (right + padX > outWidth) {
		right = (int16)(x - m / 2 - gap);
		left = (int16)(right - lw);
	}
	if (bottom + padY > outHeight) {
		top = (int16)(outHeight - padY - lh);
		bottom = (int16)(top + lh);
	}
	// Tested after the bottom edge so that the top wins when a label is too tall for both.
	if (top < padY) {
		top = (int16)padY;
		bottom = (int16)(top + lh);
	}

	const int boxL = left - padX, boxT = top - padY, boxR = right + padX, boxB = bottom + padY;
	int yFrom, yTo, xFrom, xTo;
	Target::span(boxT + 1, boxB - 2, t.clipH, yFrom, yTo);
	Target::span(boxL + 1, boxR - 2, t.clipW, xFrom, xTo);
	// span swaps reversed ends, so a box with no interior has to be ruled out here or its border
	// would be darkened.
	if (boxB - 2 >= boxT + 1 && boxR - 2 >= boxL + 1)
		for (int py = yFrom; py <= yTo; ++py)
			for (int px = xFrom; px <= xTo; ++px)
				t.darken(px, py);
	frame(t, boxL, boxT, boxR, boxB);

	Surface textSurface;
	textSurface.create((int16)tw, (int16)fh, t.format);
	font->drawString(&textSurface, text, 0, 0, tw, t.format.ARGBToColor(255, 255, 255, 255));
	Surface *scaled = textSurface.scale((int16)lw, (int16)lh, false);
	for (int row = 0; row < scaled->h; ++row) {
		const int py = top + row;
		if (py < 0 || py >= t.clipH)
			continue;
		for (int col = 0; col < scaled->w; ++col) {
			const int px = left + col;
			if (px < 0 || px >= t.clipW)
				continue;
			const uint32 pixel = scaled->getPixel(col, row);
			// Zero pixels are the background of the text surface; skipping them lets the darkened
			// box show through.
			if (pixel != 0)
				t.surface->setPixel(px, py, pixel);
		}
	}
	// scale hands over a new surface: free releases its pixels, delete the object itself.
	scaled->free();
	delete scaled;
	textSurface.free();
}

void HotspotOverlay::draw(Surface *surface, const Common::Array<HotspotInfo> &hotspots, int gameWidth, int gameHeight,
                          int outWidth, int outHeight, const PixelFormat &format, int markerKind, bool showText) {
	if (!surface || !surface->getPixels() || hotspots.empty() || format.bytesPerPixel <= 1)
		return;
	// Without a game size there is no scale; a format the surface does not have cannot be read.
	if (gameWidth <= 0 || gameHeight <= 0 || outWidth <= 0 || outHeight <= 0 || format.bytesPerPixel > 4 ||
	    format.bytesPerPixel != surface->format.bytesPerPixel)
		return;

	// Sizes follow the horizontal scale alone, while y positions use their own. From 320 x 200 to
	// 640 x 480, s is 2 and sy 2.4, giving marker size 20, dot radius 6 and line width 2.
	const float s = (float)outWidth / (float)gameWidth;
	const float sy = (float)outHeight / (float)gameHeight;
	_scale = s;
	_markerSize = atLeast(2, toInt(10 * s));
	_dotRadius = atLeast(1, toInt(3 * s));
	_lineWidth = atLeast(1, toInt(s));

	const Font *font = showText ? FontMan.getFontByUsage(FontManager::kUsageGUI) : nullptr;

	Target markers = {surface, format, surface->w, surface->h};
	// Labels are placed in the overlay's size; the surface bounds still hold.
	Target labels = {surface, format, outWidth < surface->w ? outWidth : surface->w,
	                 outHeight < surface->h ? outHeight : surface->h};
	for (const HotspotInfo &hotspot : hotspots) {
		const int x = toInt(hotspot.position.x * s);
		const int y = toInt(sy * hotspot.position.y);
		drawMarker(markers, markerKind, x, y);
		// Without a font the markers are still drawn.
		if (font && !hotspot.text.empty())
			drawLabel(labels, font, hotspot.text, x, y, outWidth, outHeight);
	}
}

} // namespace Graphics
