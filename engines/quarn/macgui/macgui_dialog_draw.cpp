/*
 * Paints pattern-filled round rectangles and styled text lines into the window's inner surface.
 * The primitives' drawRoundRect breaks a shape into points and calls drawPoint with a pattern
 * index in place of a colour and the window as its data. Of the window's methods here only
 * drawTextBox marks its area dirty; after the others the caller has to.
 */
#include "engines/quarn/macgui/macgui_dialog.h"

// The dialog window's shapes in patterns and its lines of styled text.

namespace Quarn {

namespace {

const uint16 kPatterns[] = {0x0000, 0x2828, 0xA5A5, 0xD7D7, 0xFFFF, 0xD7D7, 0xA5A5, 0x2828};

// Whether the point lies on the window's inner area.
bool insideInner(MacGuiImpl::MacDialogWindow *window, int x, int y) {
	const Graphics::Surface *s = window->innerSurface();
	return x >= 0 && y >= 0 && x < s->w && y < s->h;
}

} // namespace

void PatternPrimitives::drawPoint(int x, int y, uint32 color, void *data) {
	MacGuiImpl::MacDialogWindow *window = static_cast<MacGuiImpl::MacDialogWindow *>(data);
	// setPixel does not clip, so points off the inner area are dropped here, as are indexes past
	// the table.
	if (color >= ARRAYSIZE(kPatterns) || !insideInner(window, x, y))
		return;
	// The pattern is fixed to the window's coordinates, not to the shape, so neighbouring shapes
	// join without a seam.
	const bool set = MacGuiImpl::MacDialogWindow::patternBit(kPatterns[color], x, y);
	window->innerSurface()->setPixel(x, y, set ? window->black() : window->white());
}

void PatternDarkenOnlyPrimitives::drawPoint(int x, int y, uint32 color, void *data) {
	MacGuiImpl::MacDialogWindow *window = static_cast<MacGuiImpl::MacDialogWindow *>(data);
	// Only the first five patterns: the darkening ones have no way back to white.
	if (color > 4 || !insideInner(window, x, y))
		return;
	// A clear bit leaves the pixel as it was; that is the difference from PatternPrimitives, which
	// paints it white.
	if (MacGuiImpl::MacDialogWindow::patternBit(kPatterns[color], x, y))
		window->innerSurface()->setPixel(x, y, window->black());
}

void MacGuiImpl::MacDialogWindow::drawPatternRoundRect(const Common::Rect &r, int arc, uint32 patternIndex, bool filled,
                                                       bool darkenOnly) {
	if (darkenOnly) {
		PatternDarkenOnlyPrimitives p;
		p.drawRoundRect(r, arc, patternIndex, filled, this);
	} else {
		PatternPrimitives p;
		p.drawRoundRect(r, arc, patternIndex, filled, this);
	}
}

void MacGuiImpl::MacDialogWindow::drawTexts(const Common::Rect &r, const TextLine *lines, bool inverse) {
	if (!lines)
		return;
	const uint32 fg = inverse ? _white : _black;
	const uint32 bg = inverse ? _black : _white;
	Graphics::Surface *s = &_innerSurface;
	// One pass of a font at an offset from the line's place.
	struct Pass {
		int font, dx, dy;
		bool background;
	};
	// The background pass must come last, over the three foreground ones, which stay visible only
	// around it. For a line at (10, 20) they go to (9, 21), (11, 21) and (8, 20), then the letters
	// to (10, 20).
	static const Pass kOutlined[] = {{6, -1, 1, false}, {5, 1, 1, false}, {6, -2, 0, false}, {5, 0, 0, true}};
	static const Pass kBold[] = {{7, 0, 0, false}, {7, 1, 0, false}};
	// Styles 0 and 1 have passes of their own, so their -1 entries are never asked for as fonts.
	static const int kPlainFont[] = {-1, -1, 8, 9, 2, 3, 4, 1};
	// The list ends at a line with a null text. A style outside 0 to 7 ends it as well, before it
	// can index the font table.
	for (const TextLine *line = lines; line->text; line++) {
		if (line->style < 0 || line->style > 7)
			break;
		const int x = r.left + line->x;
		const int y = r.top + line->y;
		const int width = r.right - x;
		const Common::String text(line->text);
		Pass plain[] = {{kPlainFont[line->style], 0, 0, false}};
		const Pass *passes = line->style == 0 ? kOutlined : line->style == 1 ? kBold : plain;
		const int count = line->style == 0 ? ARRAYSIZE(kOutlined) : line->style == 1 ? ARRAYSIZE(kBold) : 1;
		for (int i = 0; i < count; i++) {
			const Graphics::Font *f = _gui->getFont(passes[i].font);
			if (f)
				f->drawString(s, text, x + passes[i].dx, y + passes[i].dy, width, passes[i].background ? bg : fg,
				              line->align);
		}
	}
}

void MacGuiImpl::MacDialogWindow::drawTextBox(const Common::Rect &r, const TextLine *lines, bool inverse, int arc) {
	// The fill goes first, or it would cover the outline, which has the opposite colour.
	_innerSurface.drawRoundRect(r, arc, inverse ? _black : _white, true);
	_innerSurface.drawRoundRect(r, arc, inverse ? _white : _black, false);
	markRectAsDirty(r);
	drawTexts(r, lines, inverse);
}

} // namespace Quarn
