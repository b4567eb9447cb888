/*
 * Holds a window's frame as an array of nine-patch pictures indexed by the border flags, with one
 * set of offsets shared by all of them. A picture comes from a surface, a bitmap stream or the
 * window manager's internal files, which hasBorder loads on demand once setBorderType has been
 * called; each route ends in setBorder, which takes over the surface. blitBorderInto paints the
 * picture for one set of flags, then the title and the scroll bar over it.
 */
#include "graphics/macgui/window_border.h"

#include "common/stream.h"
#include "common/textconsole.h"
#include "graphics/font.h"
#include "graphics/macgui/font_manager.h"
#include "graphics/macgui/nine_patch.h"
#include "graphics/macgui/window.h"
#include "graphics/macgui/window_manager.h"
#include "image/bmp.h"

namespace Graphics {

using namespace MacGUIConstants;

namespace {

// The surface's palette holds exactly these colours: a palette filled up to 256 would offer
// black at every entry past the picture's own.
void setExactPalette(ManagedSurface *surface, const byte *colors, uint count) {
	delete surface->_palette;
	surface->_palette = new Palette(colors, count);
}

// The default offsets with these four frame thicknesses.
BorderOffsets frameOffsets(int left, int right, int top, int bottom) {
	BorderOffsets offsets;
	offsets.left = left;
	offsets.right = right;
	offsets.top = top;
	offsets.bottom = bottom;
	return offsets;
}

} // namespace

MacWindowBorder::MacWindowBorder()
    : _scrollPos(0), _scrollSize(-1), _border(kWindowBorderMaxFlag, nullptr), _window(nullptr), _wm(nullptr),
      _useInternalBorder(false), _borderType(0) {}

MacWindowBorder::~MacWindowBorder() {
	for (NinePatchBitmap *b : _border)
		delete b;
}

// A negative thickness counts as unset, and a single one is enough to make MacWindow fall back to
// 17 on each side of its rectangles.
bool MacWindowBorder::hasOffsets() const {
	return _borderOffsets.left >= 0 && _borderOffsets.right >= 0 && _borderOffsets.top >= 0 &&
	       _borderOffsets.bottom >= 0;
}

bool MacWindowBorder::hasBorder(uint32 flags) {
	if (flags >= kWindowBorderMaxFlag) {
		warning("Accessing non-existed border type, %d", flags);
		return false;
	}
	// Internal pictures are loaded at first need. If that yields none, the slot stays null and the
	// next call tries again.
	if (_useInternalBorder && !_border[flags])
		loadInternalBorder(flags);
	return _border[flags] != nullptr;
}

void MacWindowBorder::setBorder(ManagedSurface *surface, uint32 flags, int titlePos) {
	if (flags >= kWindowBorderMaxFlag) {
		warning("Accessing non-existed border type");
		// The surface belongs to the border from the moment of the call, so it is also freed here,
		// where no slot can take it.
		surface->free();
		delete surface;
		return;
	}
	delete _border[flags];
	_border[flags] = new NinePatchBitmap(surface, true, titlePos);
	const NinePatchBitmap::Padding &p = _border[flags]->_padding;
	// Usable padding in the picture sets the offsets for all slots, so the picture loaded last
	// counts, unless loadBorder replaces them afterwards.
	if (p.left >= 0 && p.top >= 0 && p.right >= p.left && p.bottom >= p.top) {
		_borderOffsets.left = p.left;
		_borderOffsets.right = p.right;
		_borderOffsets.top = p.top;
		_borderOffsets.bottom = p.bottom;
	}
}

void MacWindowBorder::markWindowChanged() {
	if (!_window)
		return;
	_window->_contentIsDirty = true;
	if (_wm)
		_wm->_fullRefresh = true;
}

void MacWindowBorder::loadBorder(ManagedSurface *surface, uint32 flags, const BorderOffsets &offsets) {
	// The slot has to be filled before updateInnerDims runs: that calls hasBorder, which could
	// otherwise start loading the same internal picture again without end.
	setBorder(surface, flags, offsets.titlePos);
	// Only an active picture brings in the given offsets. Four thicknesses of -1 add up to -4 and
	// count as not given, while four zeros add up to 0 and are taken.
	if ((flags & kWindowBorderActive) && offsets.left + offsets.right + offsets.top + offsets.bottom > -4) {
		_borderOffsets = offsets;
		if (_window)
			_window->updateInnerDims();
	}
	markWindowChanged();
}

void MacWindowBorder::loadBorder(ManagedSurface *surface, uint32 flags, int lo, int ro, int to, int bo) {
	loadBorder(surface, flags, frameOffsets(lo, ro, to, bo));
}

void MacWindowBorder::loadBorder(Common::SeekableReadStream &file, uint32 flags, const BorderOffsets &offsets) {
	Image::BitmapDecoder bmpDecoder;
	if (!bmpDecoder.loadStream(file) || !bmpDecoder.getSurface()) {
		warning("MacWindowBorder::loadBorder(): Cannot read the border picture");
		return;
	}
	const Surface *source = bmpDecoder.getSurface();
	ManagedSurface *surface = new ManagedSurface();
	// The decoder owns its surface and goes away at the end of this call, so the border gets a
	// copy.
	surface->copyFrom(*source);
	const Palette &palette = bmpDecoder.getPalette();
	if (!palette.empty())
		setExactPalette(surface, palette.data(), palette.size());

	if (surface->format.isCLUT8()) {
		surface->_hasTransColor = false;
		// Magenta (255, 0, 255) marks the see-through parts. The first palette entry of that
		// colour becomes the key; if there is none, the picture has no key.
		for (uint i = 0; i < palette.size(); i++) {
			const byte *c = palette.data() + 3 * i;
			if (c[0] == 255 && c[1] == 0 && c[2] == 255) {
				surface->_transColor = i;
				surface->_hasTransColor = true;
				break;
			}
		}
	} else {
		// Pictures without a palette format take the screen's format if that is a direct colour
		// one of more than a byte a pixel, and this 32-bit one otherwise. The key must be computed
		// in the same format to match the converted pixels.
		PixelFormat target(4, 8, 8, 8, 8, 0, 8, 16, 24);
		if (_window && _wm && !_wm->getPixelFormat().isCLUT8() && _wm->getPixelFormat().bytesPerPixel > 1)
			target = _wm->getPixelFormat();
		surface->convertToInPlace(target);
		surface->_transColor = target.ARGBToColor(255, 255, 0, 255);
		surface->_hasTransColor = true;
	}
	loadBorder(surface, flags, offsets);
}

void MacWindowBorder::loadBorder(Common::SeekableReadStream &file, uint32 flags, int lo, int ro, int to, int bo) {
	loadBorder(file, flags, frameOffsets(lo, ro, to, bo));
}

void MacWindowBorder::setBorderType(int type) {
	if (_window && _wm)
		_borderOffsets = _wm->getBorderOffsets(type);
	_useInternalBorder = true;
	_borderType = type;
}

void MacWindowBorder::loadInternalBorder(uint32 flags) {
	if (_borderType < 0) {
		warning("trying to load non-existing internal border type");
		return;
	}
	if (!_wm)
		return;
	const BorderOffsets offsets = _wm->getBorderOffsets(_borderType);
	Common::SeekableReadStream *file = _wm->getBorderFile(_borderType, flags);
	if (file) {
		loadBorder(*file, flags, offsets);
		// loadBorder reads the stream but does not free it, so that is done here.
		delete file;
	}
}

void MacWindowBorder::disableBorder() {
	static const byte kPalette[] = {255, 0, 255, 0, 0, 0, 255, 255, 255};
	static const byte kPixels[] = {0, 1, 0, 1, 0, 1, 0, 1, 0};
	ManagedSurface *surface = new ManagedSurface(3, 3, PixelFormat::createFormatCLUT8());
	for (int y = 0; y < 3; y++)
		for (int x = 0; x < 3; x++)
			surface->setPixel(x, y, kPixels[3 * y + x]);
	setExactPalette(surface, kPalette, 3);
	surface->_transColor = 0;
	surface->_hasTransColor = true;
	// The copy is made before loadBorder takes over the first surface. Each slot needs a surface
	// of its own, or the two pictures would delete the same one.
	ManagedSurface *inactive = new ManagedSurface(*surface);

	BorderOffsets none;
	loadBorder(surface, kWindowBorderActive, none);
	setBorder(inactive, 0, 0);
	markWindowChanged();
}

void MacWindowBorder::setOffsets(int left, int right, int top, int bottom) {
	_borderOffsets.left = left;
	_borderOffsets.right = right;
	_borderOffsets.top = top;
	_borderOffsets.bottom = bottom;
}

void MacWindowBorder::setOffsets(const Common::Rect &offsets) {
	setOffsets(offsets.left, offsets.right, offsets.top, offsets.bottom);
}

int MacWindowBorder::getMinWidth(uint32 flags) const {
	// Without a picture the minimum is 0, so the caller's own limit decides.
	return flags < kWindowBorderMaxFlag && _border[flags] ? _border[flags]->_h._fix : 0;
}

int MacWindowBorder::getMinHeight(uint32 flags) const {
	return flags < kWindowBorderMaxFlag && _border[flags] ? _border[flags]->_v._fix : 0;
}

void MacWindowBorder::setTitle(const Common::String &title, int width) {
	_title = title;
	MacFont request;
	const Font *font = _wm ? _wm->_fontMan->getFont(request) : nullptr;
	int titleWidth = (font ? font->getStringWidth(title) : 0) + _borderOffsets.titlePadding;
	for (uint32 flags = 0; flags < kWindowBorderMaxFlag; flags++) {
		if (!(flags & kWindowBorderTitle) || !_border[flags])
			continue;
		// The title gets at most what the picture's fixed part leaves: with width 200, _fix 60 and
		// padding 10 the limit is 150, so a text of 180 pixels, 190 with padding, is held to 150.
		titleWidth = MIN(titleWidth, MAX(0, width - _border[flags]->_h._fix + _borderOffsets.titlePadding));
		_border[flags]->setTitleWidth(titleWidth);
	}
}

void MacWindowBorder::drawTitle(ManagedSurface *g, int titleOffset, int minWidth) {
	MacFont request;
	const Font *font = _wm ? _wm->_fontMan->getFont(request) : nullptr;
	if (!font)
		return;
	const uint32 color = _borderOffsets.dark ? _wm->_colorWhite : _wm->_colorBlack;
	const int x = titleOffset + 4;
	int y = _borderOffsets.titleTop + 3;
	if (!_wm->_fontMan->hasBuiltInFonts())
		y -= 2;
	const int width = MIN(font->getStringWidth(_title) + 8, MAX(0, g->w - minWidth - 11));
	font->drawString(g, _title, x, y, width, color, kTextAlignLeft, 0, false);
}

void MacWindowBorder::blitBorderInto(ManagedSurface &destination, uint32 flags, bool solid, uint32 color) {
	if (flags >= kWindowBorderMaxFlag) {
		warning("Accessing non-existed border type");
		return;
	}
	NinePatchBitmap *src = _border[flags];
	if (!src) {
		warning("Attempt to blit uninitialized border");
		return;
	}
	if (destination.w == 0 || destination.h == 0) {
		warning("Attempt to draw %d x %d window", destination.w, destination.h);
		return;
	}
	// A title set before this picture was loaded has given it no width yet, so it is measured now
	// against the real surface.
	if ((flags & kWindowBorderTitle) && src->_titleWidth == 0)
		setTitle(_title, destination.w);
	src->blit(destination, 0, 0, destination.w, destination.h, _wm, solid, color);
	if (solid)
		return;
	if (flags & kWindowBorderTitle)
		drawTitle(&destination, src->getTitleOffset(), src->_h._fix);
	if (flags & kWindowBorderScrollbar)
		drawScrollBar(&destination);
}

void MacWindowBorder::drawScrollBar(ManagedSurface *g) {
	if (_scrollSize < 0 || !_wm)
		return;
	Primitives *invert = _wm->getDrawInvertPrimitives();
	if (invert) {
		// With _scrollPos 10, upperScrollHeight 20 and _scrollSize 30, rows 30 to 60 are inverted,
		// 31 in all.
		const int top = _scrollPos + _borderOffsets.upperScrollHeight;
		const int left = g->w - _borderOffsets.right + 2, right = g->w - 3, bottom = top + _scrollSize;
		MacPlotData pd(g, nullptr, &_wm->getPatterns(), 1, 0, 0, 0x10001, _wm->_colorWhite, true);
		// Both bounds included.
		for (int y = top; y <= bottom; y++)
			for (int x = left; x <= right; x++)
				invert->drawPoint(x, y, _wm->_colorWhite, &pd);
	}
	// Outside Win95 mode a bar is drawn once for each size set: the -1 makes further calls return
	// at the top.
	if (!(_wm->getMode() & kWMModeWin95))
		_scrollSize = -1;
}

} // namespace Graphics
