/*
 * Cuts a picture into a grid by the marker pixels in its frame and draws it at a requested size,
 * giving the spare room to the stretchable segments. The constructor checks the frame, takes the
 * padding and has each side turn its marker line into segments. A draw lays the segments out again
 * if the size has changed, then pairs row segments with column segments, or copies the whole
 * interior when no scaling is needed. The layout stays in the marks between draws, so a new title
 * width has to refresh it by itself.
 */
#include "graphics/macgui/nine_patch.h"

#include "common/textconsole.h"
#include "graphics/macgui/window_manager.h"

namespace Graphics {

namespace {

enum RunState { kRunEnd, kRunStretch, kRunFixed };

// The first palette index holding exactly this colour, or -1.
int findPaletteIndex(const ManagedSurface *bmp, byte r, byte g, byte b) {
	// Without a palette the answer is -1 as well, which makes the constructor reject the picture.
	if (!bmp->_palette)
		return -1;
	const Palette &pal = *bmp->_palette;
	for (uint i = 0; i < pal.size(); i++) {
		const byte *c = pal.data() + 3 * i;
		if (c[0] == r && c[1] == g && c[2] == b)
			return (int)i;
	}
	return -1;
}

} // namespace

void NinePatchSide::clear() {
	for (NinePatchMark *m : _m)
		delete m;
	_m.clear();
}

// Walks the marker line from pixel 1 and stores a mark whenever the state changes. With 12 pixels
// and black at 4 to 7, the marks are offset 1 length 3, offset 4 length 4 and offset 8 length 3,
// and _fix is 12 - 2 - 4 = 6. titlePos is compared with the pixel just past a run, so 8 would pick
// the black run as the title.
bool NinePatchSide::init(const ManagedSurface *bmp, bool vertical, uint32 black, uint32 white, int titlePos,
                         int *titleIndex) {
	const int len = vertical ? bmp->h : bmp->w;
	clear();
	_fix = 0;
	if (len < 2) {
		_fix = len - 2;
		return true;
	}
	int stretch = 0, titleLength = 0, start = -1;
	RunState prev = kRunEnd;
	for (int i = 1; i < len; i++) {
		RunState state;
		// The far corner counts as an end, which forces the last run to be stored.
		if (i == len - 1) {
			state = kRunEnd;
		} else {
			const int x = vertical ? 0 : i, y = vertical ? i : 0;
			const uint32 c = bmp->getPixel(x, y);
			if (c == black)
				state = kRunStretch;
			else if (c == white || (bmp->_hasTransColor && c == bmp->_transColor))
				state = kRunFixed;
			else {
				warning("NinePatchSide::init(): Bad pixel at %d,%d", x, y);
				return false;
			}
		}
		if (state == prev)
			continue;
		if (start >= 0) {
			NinePatchMark *mark = new NinePatchMark();
			mark->offset = start;
			mark->length = i - start;
			mark->dest_offset = 0;
			mark->dest_length = 0;
			mark->ratio = prev == kRunStretch ? 1.0f : 0.0f;
			if (prev == kRunStretch)
				stretch += mark->length;
			// The caller sets the title's width, so its length leaves the stretch total and its
			// ratio of 0 keeps it from sharing the spare room.
			if (titlePos > 0 && titlePos == i) {
				if (titleIndex)
					*titleIndex = (int)_m.size();
				if (prev == kRunStretch)
					stretch -= mark->length;
				titleLength = mark->length;
				mark->ratio = 0.0f;
			}
			_m.push_back(mark);
		}
		start = i;
		prev = state;
	}
	_fix = len - 2 - stretch - titleLength;
	// Until here a ratio of 1 is only a flag. A flagged mark has its length counted in stretch, so
	// the divisor cannot be zero.
	for (NinePatchMark *m : _m)
		if (m->ratio != 0.0f)
			m->ratio = (float)m->length / (float)stretch;
	return true;
}

void NinePatchSide::calcOffsets(int len, int titleIndex, int titleWidth) {
	if (_m.empty())
		return;
	// Index 0 stands for "no title", so a width passed with it is ignored.
	if (titleIndex == 0)
		titleWidth = 0;
	const int delta = len - _fix - titleWidth;
	int remaining = delta < 0 ? 0 : delta;
	int pos = 0, firstStretch = -1;
	for (uint i = 0; i < _m.size(); i++) {
		NinePatchMark *m = _m[i];
		m->dest_offset = pos;
		if (titleIndex > 0 && (int)i == titleIndex) {
			m->dest_length = titleWidth;
		} else if (m->ratio == 0.0f) {
			m->dest_length = m->length;
		} else {
			m->dest_length = (int)(delta * m->ratio);
			remaining -= m->dest_length;
			if (firstStretch < 0)
				firstStretch = (int)i;
		}
		pos += m->dest_length;
	}
	// Truncation can leave pixels over. A delta of 10 over stretch lengths 1 and 2 gives 3 and 6;
	// the missing pixel goes to the first, making 4 and 6, and all later segments move along by 1
	// to stay adjacent.
	if (firstStretch >= 0 && remaining != 0) {
		_m[firstStretch]->dest_length += remaining;
		for (uint i = firstStretch + 1; i < _m.size(); i++)
			_m[i]->dest_offset += remaining;
	}
	// A negative delta would ask for negative lengths; a stretch never shrinks below nothing.
	for (NinePatchMark *m : _m)
		if (m->dest_length < 0)
			m->dest_length = 0;
}

NinePatchBitmap::NinePatchBitmap(ManagedSurface *bmp, bool owned, int titlePos)
    : _bmp(bmp), _padding{0, 0, 0, 0}, _destroy_bmp(owned), _width(bmp->w - 2), _height(bmp->h - 2), _cached_dw(0),
      _cached_dh(0), _titleIndex(0), _titleWidth(0), _titlePos(titlePos) {
	bool bad = false;
	uint32 black = 0, white = 0;
	if (bmp->format.isCLUT8()) {
		// Markers are looked for only among the colours the picture really has.
		const int b = findPaletteIndex(bmp, 0, 0, 0), w = findPaletteIndex(bmp, 255, 255, 255);
		if (b < 0 || w < 0)
			bad = true;
		black = (uint32)b;
		white = (uint32)w;
	} else {
		black = bmp->format.ARGBToColor(255, 0, 0, 0);
		white = bmp->format.ARGBToColor(255, 255, 255, 255);
	}
	const uint32 trans = bmp->_transColor;
	// The padding scans below need the transparent corners: they close a black run that reaches
	// the edge.
	if (_width <= 0 || _height <= 0 || !bmp->_hasTransColor)
		bad = true;
	else if (bmp->getPixel(0, 0) != trans || bmp->getPixel(bmp->w - 1, 0) != trans ||
	         bmp->getPixel(0, bmp->h - 1) != trans || bmp->getPixel(bmp->w - 1, bmp->h - 1) != trans)
		bad = true;

	if (!bad) {
		// Here -1 means "not found yet" and remains if a line has no black. With _width 10 and
		// black at x 3 to 9, left becomes 2, and the transparent pixel at x 10 sets right to 10 -
		// 9 = 1. Black after a closed run rejects the picture.
		_padding = {-1, -1, -1, -1};
		for (int x = 1; x < bmp->w && !bad; x++) {
			const int i = x - 1;
			const uint32 c = bmp->getPixel(x, bmp->h - 1);
			if (c == black && _padding.left == -1)
				_padding.left = i;
			else if (c == black && _padding.left != -1 && _padding.right != -1)
				bad = true;
			else if (c == trans && _padding.left != -1 && _padding.right == -1)
				_padding.right = _width - i;
		}
		for (int y = 1; y < bmp->h && !bad; y++) {
			const int j = y - 1;
			const uint32 c = bmp->getPixel(bmp->w - 1, y);
			if (c == black && _padding.top == -1)
				_padding.top = j;
			else if (c == black && _padding.top != -1 && _padding.bottom != -1)
				bad = true;
			else if (c == trans && _padding.top != -1 && _padding.bottom == -1)
				_padding.bottom = _height - j;
		}
	}
	if (!bad && (!_h.init(bmp, false, black, white, titlePos, &_titleIndex) || !_v.init(bmp, true, black, white)))
		bad = true;
	if (bad) {
		warning("NinePatchBitmap::NinePatchBitmap(): Bad bitmap");
		// Dropping the marks is what makes isValid() return false.
		_h.clear();
		_v.clear();
		_titleIndex = 0;
	}
}

NinePatchBitmap::~NinePatchBitmap() {
	if (_destroy_bmp) {
		_bmp->free();
		delete _bmp;
	}
}

void NinePatchBitmap::drawRegions(ManagedSurface &target, int dx, int dy) {
	for (const NinePatchMark *v : _v._m) {
		for (const NinePatchMark *h : _h._m) {
			// A stretch segment is empty when the requested size just equals the fixed parts.
			if (h->dest_length <= 0 || v->dest_length <= 0 || h->length <= 0 || v->length <= 0)
				continue;
			// Mark offsets count the frame pixel, so sources start at 1, while destinations start
			// at 0.
			const Common::Rect src(h->offset, v->offset, h->offset + h->length, v->offset + v->length);
			const Common::Rect dst(dx + h->dest_offset, dy + v->dest_offset, dx + h->dest_offset + h->dest_length,
			                       dy + v->dest_offset + v->dest_length);
			target.transBlitFrom(*_bmp, src, dst, _bmp->_transColor);
		}
	}
}

void NinePatchBitmap::blit(ManagedSurface &target, int dx, int dy, int dw, int dh, MacWindowManager *wm, bool solid,
                           uint32 color) {
	if (dw < _h._fix || dh < _v._fix)
		return;
	// The title has to fit: with _fix 6, a title of 20 and dw 15, the layout is 26 wide. The cache
	// holds this widened value, not dw.
	const int w = MAX(dw, _h._fix + _titleWidth);
	if (w != _cached_dw || dh != _cached_dh) {
		_h.calcOffsets(w, _titleIndex, _titleWidth);
		_v.calcOffsets(dh);
		_cached_dw = w;
		_cached_dh = dh;
	}

	// A picture in a pixel size no surface fills (a BMP left at 3 bytes) draws nothing.
	const uint bpp = _bmp->format.bytesPerPixel;
	if (bpp != 1 && bpp != 2 && bpp != 4) {
		warning("NinePatchBitmap::blit(): a picture of %u bytes a pixel cannot be drawn", bpp);
		return;
	}
	if (target.format.bytesPerPixel == 1) {
		if (!wm)
			error("NinePatchBitmap::blit(): Trying to blit into a surface with 8bpp, you need a palette.");
		// The scratch surface has the target's size but the picture's format, so drawing positions
		// carry over unchanged. Pixels still holding the transparent colour afterwards were not
		// drawn and leave the target alone.
		ManagedSurface scratch(target.w, target.h, _bmp->format);
		scratch.clear(_bmp->_transColor);
		drawRegions(scratch, dx, dy);
		const bool clut = _bmp->format.isCLUT8();
		const byte *pal = clut && _bmp->_palette ? _bmp->_palette->data() : nullptr;
		const uint palSize = clut && _bmp->_palette ? _bmp->_palette->size() : 0;
		for (int y = 0; y < target.h; y++) {
			for (int x = 0; x < target.w; x++) {
				const uint32 c = scratch.getPixel(x, y);
				if (c == _bmp->_transColor)
					continue;
				uint32 out = color;
				if (!solid) {
					byte r = 0, g = 0, b = 0;
					if (clut) {
						// An index beyond the palette is treated as black.
						if (c < palSize) {
							r = pal[3 * c];
							g = pal[3 * c + 1];
							b = pal[3 * c + 2];
						}
					} else {
						_bmp->format.colorToRGB(c, r, g, b);
					}
					out = wm->findBestColor(r, g, b);
				}
				*(byte *)target.getBasePtr(x, y) = (byte)out;
			}
		}
		scratch.free();
		return;
	}

	if (w == _width && dh == _height) {
		target.transBlitFrom(*_bmp, Common::Rect(1, 1, _width + 1, _height + 1), Common::Point(dx, dy),
		                     _bmp->_transColor);
		return;
	}
	drawRegions(target, dx, dy);
}

void NinePatchBitmap::setTitleWidth(int width) {
	if (_titlePos == 0)
		return;
	_titleWidth = width;
	// blit() skips the layout while the size stays the same, so the marks are updated here for the
	// last width used.
	_h.calcOffsets(_cached_dw, _titleIndex, _titleWidth);
}

// The offset comes from the latest layout and is relative to the picture's left edge; 0 is also
// the answer when there is no title.
int NinePatchBitmap::getTitleOffset() const {
	if (_titleIndex == 0 || (uint)_titleIndex >= _h._m.size())
		return 0;
	return _h._m[_titleIndex]->dest_offset;
}

} // namespace Graphics
