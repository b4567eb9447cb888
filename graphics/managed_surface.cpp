/*
 * Manages the life of a pixel buffer together with its palette and transparent colour: creation,
 * copying, moving, format conversion, scaling and release. The create, copyFrom, convertFrom,
 * setPixels and assignment paths call free() before they fill in new state, because it drops the
 * pixels, the parent link and the palette at once. _disposePixels then decides whether the pixels
 * are released or merely let go. Changed rectangles and palette entries travel up the _parent
 * chain, while a sub-area takes its parent's palette and transparent colour only once, when it is
 * made.
 */
#include "graphics/managed_surface.h"

#include "common/textconsole.h"
#include "graphics/blit.h"

#include <cstring>

namespace Graphics {

namespace {

// The transparent colour of a surface of format `from` (with the palette, for CLUT8) as a
// value in `to`. An index the palette does not hold converts as black.
uint32 convertTransColor(uint32 color, const PixelFormat &from, const Palette *palette, const PixelFormat &to) {
	if (from == to)
		return color;
	// Direct colour is unpacked and repacked with its alpha. A CLUT8 index goes through the
	// palette and comes out opaque: index 5 holding (255, 0, 0) becomes 0xF800 in RGB565.
	if (!from.isCLUT8()) {
		uint8 a, r, g, b;
		from.colorToARGB(color, a, r, g, b);
		return to.ARGBToColor(a, r, g, b);
	}
	byte r = 0, g = 0, b = 0;
	if (palette && color < palette->size())
		palette->get(color, r, g, b);
	return to.ARGBToColor(255, r, g, b);
}

} // namespace

// The four references are bound to this object's own _inner for life. Copies and moves therefore
// replace the contents of _inner, and w, h, pitch and format follow without being rebound.
ManagedSurface::ManagedSurface()
    : _transColor(0), _hasTransColor(false), _palette(nullptr), w(_inner.w), h(_inner.h), pitch(_inner.pitch),
      format(_inner.format), _disposePixels(DisposeAfterUse::NO), _parent(nullptr) {}

// The default constructor has to run first: create() begins with free(), which reads
// _disposePixels and deletes _palette.
ManagedSurface::ManagedSurface(int width, int height) : ManagedSurface() {
	create(width, height, PixelFormat::createFormatCLUT8());
}

ManagedSurface::ManagedSurface(int width, int height, const PixelFormat &pixelFormat) : ManagedSurface() {
	create(width, height, pixelFormat);
}

ManagedSurface::ManagedSurface(ManagedSurface &parent, const Common::Rect &bounds) : ManagedSurface() {
	ManagedSurface::create(parent, bounds);
}

ManagedSurface::ManagedSurface(const ManagedSurface &other) : ManagedSurface() {
	copyFrom(other);
}

ManagedSurface::ManagedSurface(ManagedSurface &&other) : ManagedSurface() {
	takeOver(other);
}

ManagedSurface::~ManagedSurface() {
	// Not through the virtual table: a subclass is already gone here.
	ManagedSurface::free();
}

// Forgets the pointers without releasing anything, so it fits only an object whose pixels and
// palette have passed to another owner, as in takeOver().
void ManagedSurface::resetFields() {
	_inner.init(0, 0, 0, nullptr, PixelFormat());
	_disposePixels = DisposeAfterUse::NO;
	_parent = nullptr;
	_parentOffset = Common::Point();
	_transColor = 0;
	_hasTransColor = false;
	_palette = nullptr;
}

// Expects this object to hold nothing yet, since its pointers are overwritten without being
// released. The reset at the end keeps the two objects from both freeing the same pixels and
// palette.
void ManagedSurface::takeOver(ManagedSurface &other) {
	_inner = other._inner;
	_disposePixels = other._disposePixels;
	_parent = other._parent;
	_parentOffset = other._parentOffset;
	_transColor = other._transColor;
	_hasTransColor = other._hasTransColor;
	_palette = other._palette;
	other.resetFields();
}

// Must not be given this object itself: the old palette is deleted before the other one is read.
void ManagedSurface::copyPaletteFrom(const ManagedSurface &other) {
	delete _palette;
	_palette = other._palette ? new Palette(*other._palette) : nullptr;
}

ManagedSurface &ManagedSurface::operator=(const ManagedSurface &other) {
	if (this == &other)
		return *this;
	free();
	// The single memcpy counts w * h * bytesPerPixel, so it relies on rows that follow each other
	// without padding.
	if (other._disposePixels == DisposeAfterUse::YES) {
		create(other.w, other.h, other.format);
		if (_inner.pixels && other._inner.pixels)
			memcpy(_inner.pixels, other._inner.pixels, (size_t)w * h * format.bytesPerPixel);
	} else {
		// Only the pointer is shared here; _disposePixels stays NO from free(), so this view will
		// not release the memory.
		_parent = other._parent;
		_parentOffset = other._parentOffset;
		_inner = other._inner;
	}
	// Set after create(), whose free() clears _hasTransColor and deletes the palette.
	_transColor = other._transColor;
	_hasTransColor = other._hasTransColor;
	copyPaletteFrom(other);
	return *this;
}

ManagedSurface &ManagedSurface::operator=(ManagedSurface &&other) {
	if (this == &other)
		return *this;
	free();
	takeOver(other);
	return *this;
}

// The caller keeps ownership of the pixels, as free() leaves _disposePixels at NO.
void ManagedSurface::setPixels(void *newPixels) {
	free();
	_inner.pixels = newPixels;
}

void ManagedSurface::create(int16 width, int16 height) {
	create(width, height, PixelFormat::createFormatCLUT8());
}

void ManagedSurface::create(int16 width, int16 height, const PixelFormat &pixelFormat) {
	free();
	_inner.create(width, height, pixelFormat);
	// An aLoss below 8 means the format has alpha bits, so a pixel value of 0 starts out fully
	// transparent.
	if (pixelFormat.aLoss < 8)
		clear(0);
	_disposePixels = DisposeAfterUse::YES;
	// free() has cut the parent link, so the base addDirtyRect() returns at once; the call matters
	// to a subclass that overrides it.
	markAllDirty();
}

void ManagedSurface::create(ManagedSurface &parent, const Common::Rect &bounds) {
	free();
	// A rectangle reaching outside the parent is cut to it, so the view never leaves its memory.
	Common::Rect area(bounds);
	area.clip(parent.getBounds());
	// The clipped corner is stored, not the requested one. In a 320x200 parent, bounds of (300,
	// 190)-(340, 210) give a 20x10 view at offset (300, 190).
	_parentOffset = Common::Point(area.left, area.top);
	_inner.init(area.width(), area.height(), 0, parent._inner.pixels ? parent.getBasePtr(area.left, area.top) : nullptr,
	            parent.format);
	// Rows of the view lie a full parent row apart, however narrow the view is.
	_inner.pitch = parent.pitch;
	_parent = &parent;
	_disposePixels = DisposeAfterUse::NO;
	_transColor = parent._transColor;
	_hasTransColor = parent._hasTransColor;
	copyPaletteFrom(parent);
}

void ManagedSurface::free() {
	// Borrowed pixels are only let go, which leaves the size, pitch and format in _inner as they
	// were.
	if (_disposePixels == DisposeAfterUse::YES)
		_inner.free();
	else
		_inner.pixels = nullptr;
	_disposePixels = DisposeAfterUse::NO;
	_parent = nullptr;
	_parentOffset = Common::Point();
	_hasTransColor = false;
	delete _palette;
	_palette = nullptr;
}

void ManagedSurface::addDirtyRect(const Common::Rect &r) {
	if (!_parent)
		return;
	// Clipping comes before the offset because r is in this surface's coordinates. In a 20x10 view
	// at (300, 190), (5, 5)-(30, 8) is cut to (5, 5)-(20, 8) and reported as (305, 195)-(320,
	// 198).
	Common::Rect area(r);
	area.clip(Common::Rect(w, h));
	area.translate(_parentOffset.x, _parentOffset.y);
	_parent->addDirtyRect(area);
}

void ManagedSurface::markAllDirty() {
	addDirtyRect(Common::Rect(w, h));
}

void ManagedSurface::clear(uint32 color) {
	if (w == 0 || h == 0 || !_inner.pixels)
		return;
	_inner.fillRect(Common::Rect(w, h), color);
	addDirtyRect(Common::Rect(w, h));
}

// Calling this on a sub-area detaches it: the copy lands in a buffer of its own and the former
// parent's pixels stay untouched.
void ManagedSurface::copyFrom(const ManagedSurface &surf) {
	if (this == &surf)
		return;
	free();
	_inner.copyFrom(surf._inner);
	markAllDirty();
	_disposePixels = DisposeAfterUse::YES;
	_transColor = surf._transColor;
	_hasTransColor = surf._hasTransColor;
	copyPaletteFrom(surf);
}

void ManagedSurface::copyFrom(const Surface &surf) {
	if (&surf == &_inner)
		return;
	free();
	_inner.copyFrom(surf);
	markAllDirty();
	// A plain Surface brings no transparent colour or palette, and free() has already deleted the
	// old palette.
	_transColor = 0;
	_hasTransColor = false;
	_disposePixels = DisposeAfterUse::YES;
}

void ManagedSurface::convertFrom(const ManagedSurface &surf, const PixelFormat &f) {
	// free() would discard the source before it is read, so a deep copy stands in for it.
	if (this == &surf) {
		const ManagedSurface copy(surf);
		convertFrom(copy, f);
		return;
	}
	free();
	const Surface &src = surf._inner;
	if (src.format.bytesPerPixel == 1 && src.format == f) {
		_inner.copyFrom(src);
	} else if (src.format.bytesPerPixel == 1 && f.bytesPerPixel >= 2) {
		// Indexes need the palette: the plain conversion would leave them all black.
		_inner.create(src.w, src.h, f);
		if (!surf.hasPalette()) {
			warning("ManagedSurface::convertFrom: cannot convert a %s surface without a palette to %s",
			        src.format.toString().c_str(), f.toString().c_str());
		} else if (_inner.pixels && src.pixels) {
			uint32 map[256];
			// All 256 byte values get an entry, so any source pixel is a valid subscript even with
			// a shorter palette; indexes beyond it become pixel value 0.
			for (uint i = 0; i < 256; ++i) {
				byte r = 0, g = 0, b = 0;
				const bool known = i < surf._palette->size();
				if (known)
					surf._palette->get(i, r, g, b);
				map[i] = known ? f.ARGBToColor(255, r, g, b) : 0;
			}
			crossBlitMap((byte *)_inner.pixels, (const byte *)src.pixels, _inner.pitch, src.pitch, src.w, src.h,
			             f.bytesPerPixel, map);
		}
	} else {
		_inner.convertFrom(src, f);
	}
	markAllDirty();
	_disposePixels = DisposeAfterUse::YES;
	_hasTransColor = surf._hasTransColor;
	_transColor = convertTransColor(surf._transColor, src.format, surf._palette, f);
	if (f.isCLUT8() && surf._palette)
		_palette = new Palette(*surf._palette);
}

void ManagedSurface::convertFrom(const Surface &surf, const PixelFormat &f) {
	if (&surf == &_inner) {
		Surface copy;
		copy.copyFrom(surf);
		convertFrom(copy, f);
		// A plain Surface does not release its pixels on destruction, so the temporary is freed by
		// hand.
		copy.free();
		return;
	}
	free();
	_inner.convertFrom(surf, f);
	markAllDirty();
	_transColor = 0;
	_hasTransColor = false;
	_disposePixels = DisposeAfterUse::YES;
}

void ManagedSurface::convertToInPlace(const PixelFormat &dstFormat) {
	if (format == dstFormat || !_inner.pixels)
		return;
	if (format.bytesPerPixel == 1 && !hasPalette()) {
		warning("ManagedSurface::convertToInPlace: cannot convert a %s surface without a palette to %s",
		        format.toString().c_str(), dstFormat.toString().c_str());
		return;
	}
	// This must precede the pixel conversion: format refers to _inner.format, which then changes,
	// and the old format is needed to read the old colour.
	_transColor = convertTransColor(_transColor, format, _palette, dstFormat);
	const uint count = _palette ? _palette->size() : 0;
	_inner.convertToInPlace(dstFormat, _palette ? _palette->data() : nullptr, (uint16)(count > 256 ? 256 : count));
}

void ManagedSurface::grabPalette(byte *colors, uint start, uint num) const {
	if (!_palette)
		return;
	// Keeps the unsigned subtraction below from wrapping. With 256 entries, start 250 and num 10,
	// six colours are written; a start past the end leaves the buffer untouched.
	if (start >= _palette->size())
		return;
	if (num > _palette->size() - start)
		num = _palette->size() - start;
	_palette->grab(colors, start, num);
}

void ManagedSurface::setPalette(const byte *colors, uint start, uint num) {
	for (ManagedSurface *s = this; s; s = s->_parent) {
		if (!s->_palette)
			s->_palette = new Palette(256);
		// The count is trimmed afresh at each level, as palettes may differ in size. For start 10
		// and num 10, a 16-entry palette takes 6 colours while a 256-entry parent still takes all
		// 10.
		uint n = num;
		if (start >= s->_palette->size()) {
			warning("ManagedSurface::setPalette: entries %u to %u lie beyond the palette", start, start + num);
			// Moves on to the parent, whose palette may be large enough.
			continue;
		}
		if (n > s->_palette->size() - start) {
			warning("ManagedSurface::setPalette: entries %u to %u lie beyond the palette", start, start + num);
			n = s->_palette->size() - start;
		}
		s->_palette->set(colors, start, n);
	}
}

void ManagedSurface::clearPalette() {
	delete _palette;
	_palette = nullptr;
}

// The colour is copied as a raw pixel value, so the target must share this surface's format. Both
// callers pass a new surface without a parent, so setPalette() changes that one alone.
void ManagedSurface::carryTransparencyAndPaletteTo(ManagedSurface &target) const {
	if (_hasTransColor) {
		target._transColor = _transColor;
		target._hasTransColor = true;
	}
	if (hasPalette())
		target.setPalette(_palette->data(), 0, _palette->size() > 256 ? 256 : _palette->size());
}

ManagedSurface *ManagedSurface::scale(int16 newWidth, int16 newHeight, bool filtering, byte flip) const {
	ManagedSurface *target = new ManagedSurface();
	target->ManagedSurface::create(newWidth, newHeight, format);
	// Without pixels on either side nothing is drawn, but the caller still gets a surface to
	// delete.
	if (target->_inner.pixels && _inner.pixels) {
		if (filtering)
			scaleBlitBilinear((byte *)target->getPixels(), (const byte *)getPixels(), target->pitch, pitch, target->w,
			                  target->h, w, h, format, flip);
		else
			scaleBlit((byte *)target->getPixels(), (const byte *)getPixels(), target->pitch, pitch, target->w,
			          target->h, w, h, format, flip);
	}
	carryTransparencyAndPaletteTo(*target);
	return target;
}

ManagedSurface *ManagedSurface::rotoscale(const TransformStruct &transform, bool filtering) const {
	Common::Point hotspot(0, 0);
	// Fills in the hotspot as well as the bounds; the bounds size the target and the blit needs
	// the hotspot, so this comes first.
	const Common::Rect bounds = newRectFromTransform(Common::Rect(w, h), transform, &hotspot);
	ManagedSurface *target = new ManagedSurface();
	target->ManagedSurface::create(bounds.width(), bounds.height(), format);
	if (target->_inner.pixels && _inner.pixels) {
		if (filtering)
			rotoscaleBlitBilinear((byte *)target->getPixels(), (const byte *)getPixels(), target->pitch, pitch,
			                      target->w, target->h, w, h, format, transform, hotspot);
		else
			rotoscaleBlit((byte *)target->getPixels(), (const byte *)getPixels(), target->pitch, pitch, target->w,
			              target->h, w, h, format, transform, hotspot);
	}
	carryTransparencyAndPaletteTo(*target);
	return target;
}

} // namespace Graphics
