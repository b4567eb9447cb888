/*
 * Keeps a stack of cursors and a separate stack of cursor palettes, and passes the top of each to
 * the backend whenever it changes. Entries own malloc'ed copies of their pixels, masks and
 * colours, so callers may reuse their buffers after a call. Pushing adds an entry, replacing
 * overwrites the top one in its existing buffer where that is large enough, and popping hands the
 * entry below back to the backend. Palette calls do nothing unless the backend has the cursor
 * palette feature, and the two stacks need not be equally deep.
 */
#include "graphics/cursorman.h"

#include "common/textconsole.h"
#include "graphics/cursor.h"

#include <cstdlib>
#include <cstring>

namespace Graphics {

// Each string must have kArrowWidth characters, because the decoder reads that many from each row
// without looking for the end of the string.
const char *const CursorManager::kArrowRows[kArrowHeight] = {
    "BB..........", //  0
    "BWB.........", //  1
    "BWWB........", //  2
    "BWWWB.......", //  3
    "BWWWWB......", //  4
    "BWWWWWB.....", //  5
    "BWWWWWWB....", //  6
    "BWWWWWWWB...", //  7
    "BWWWWWWWWB..", //  8
    "BWWWWWWWWWB.", //  9
    "BWWWWWWBBBBB", // 10
    "BWWWBWWB....", // 11
    "BWWBBWWB....", // 12
    "BWB..BWWB...", // 13
    "BB...BWWB...", // 14
    "B.....BWWB..", // 15
    "......BWWB..", // 16
    ".......BWWB.", // 17
    ".......BWWB.", // 18
    "........BB..", // 19
};

const byte CursorManager::kArrowPalette[3 * 3] = {
    128, 128, 128, // 0: transparent
    0,   0,   0,   // 1: black
    255, 255, 255, // 2: white
};

namespace {

// The key colour as the pixel size can hold it.
uint32 keyForSize(uint32 key, uint bytesPerPixel) {
	// Four-byte keys return early because shifting a 32-bit value by 32 is undefined. A key of
	// 0x12345 for 2-byte pixels is masked with 0xFFFF and becomes 0x2345.
	return bytesPerPixel >= 4 ? key : key & ((1u << (8 * bytesPerPixel)) - 1);
}

// Gives null for null data, for a size of 0 and when memory runs out, so callers must accept null.
// The result is released with free().
byte *copyOf(const byte *data, size_t size) {
	if (!data || !size)
		return nullptr;
	byte *copy = (byte *)malloc(size);
	if (copy)
		memcpy(copy, data, size);
	return copy;
}

void setEmptyCursor() {
	g_system->setMouseCursor(nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, 0, 0);
}

// The packed buffer seen as a surface.
Surface wrapBuffer(const void *buf, uint w, uint h, const PixelFormat *format) {
	// The surface only points at the caller's buffer and owns nothing. The const is cast away just
	// to fit init(); the cursor code reads from this surface. Without a format the pixels count as
	// one-byte palette indices.
	Surface s;
	const PixelFormat f = format ? *format : PixelFormat::createFormatCLUT8();
	s.init((int16)w, (int16)h, (int16)(w * f.bytesPerPixel), const_cast<void *>(buf), f);
	return s;
}

} // namespace

// With no pixels to hold, or when the allocation fails, the entry becomes a 0 x 0 image without a
// mask. It still takes its place on the stack, so a later pop stays matched to its push.
CursorManager::Cursor::Cursor(const Surface &src, int hotX, int hotY, uint32 key, const byte *msk, frac_t sx, frac_t sy)
    : mask(nullptr), visible(false), hotspotX(hotX), hotspotY(hotY),
      keyColor(keyForSize(key, src.format.bytesPerPixel)), scaleX(sx), scaleY(sy), capacity(0) {
	const size_t size = (size_t)src.w * src.h * src.format.bytesPerPixel;
	void *pixels = size ? malloc(size) : nullptr;
	if (pixels) {
		// The capacity is kept apart from the image size, so that replaceCursor() can tell whether
		// a later picture fits this buffer.
		capacity = (uint32)size;
		image.init(src.w, src.h, (int16)(src.w * src.format.bytesPerPixel), pixels, src.format);
		if (src.getPixels())
			image.copyRectToSurface(src, 0, 0, Common::Rect(src.w, src.h));
		mask = copyOf(msk, (size_t)src.w * src.h);
	} else {
		image.init(0, 0, 0, nullptr, src.format);
	}
}

CursorManager::Cursor::~Cursor() {
	free(image.getPixels());
	free(mask);
}

// Null colours, a count of 0 and a failed copy all end as an entry with count 0, which the stack
// code treats as "no cursor palette".
CursorManager::Palette::Palette(const byte *cols, uint first, uint num)
    : colors(copyOf(cols, (size_t)num * 3)), start(first), count(num), capacity(0), disabled(false) {
	if (colors)
		capacity = num * 3;
	else
		count = 0;
}

CursorManager::Palette::~Palette() {
	free(colors);
}

CursorManager::~CursorManager() {
	for (uint i = 0; i < _cursors.size(); i++)
		delete _cursors[i];
	for (uint i = 0; i < _palettes.size(); i++)
		delete _palettes[i];
}

bool CursorManager::isVisible() {
	return !_cursors.empty() && _cursors.back()->visible;
}

bool CursorManager::showMouse(bool visible) {
	// The visible flag belongs to the top entry, so without an entry there is nowhere to store it.
	// In both cases the backend is left alone.
	if (_cursors.empty() || _locked)
		return false;
	_cursors.back()->visible = visible;
	return g_system->showMouse(visible);
}

// A single value that the backend cannot draw rejects the whole mask. With plain mask support
// only, the bytes 0, 1, 2 pass twice and fail at the 2; the callers then go on with no mask
// instead of refusing the cursor.
bool CursorManager::isMaskSupported(const byte *mask, uint w, uint h) {
	if (!mask)
		return true;
	const bool masks = g_system->hasFeature(OSystem::kFeatureCursorMask);
	const bool invert = g_system->hasFeature(OSystem::kFeatureCursorMaskInvert);
	const bool other = g_system->hasFeature(OSystem::kFeatureCursorMaskOther);
	const size_t n = (size_t)w * h;
	for (size_t i = 0; i < n; i++) {
		switch (mask[i]) {
			case 0:
			case 1:
				if (!masks)
					return false;
				break;
			case 2:
				if (!invert)
					return false;
				break;
			case 3:
				if (!other)
					return false;
				break;
			default:
				warning("Unknown cursor mask value %d", mask[i]);
				return false;
		}
	}
	return true;
}

void CursorManager::showTop() {
	if (_cursors.empty()) {
		setEmptyCursor();
		return;
	}
	Cursor *top = _cursors.back();
	g_system->setMouseCursor(top->image.getPixels(), top->image.w, top->image.h, top->hotspotX, top->hotspotY,
	                         top->keyColor, &top->image.format, top->mask, top->scaleX, top->scaleY);
}

void CursorManager::pushCursor(const Surface &image, int hotspotX, int hotspotY, uint32 keycolor, const byte *mask,
                               frac_t scaleX, frac_t scaleY) {
	if (!isMaskSupported(mask, image.w, image.h))
		mask = nullptr;
	Cursor *cur = new Cursor(image, hotspotX, hotspotY, keycolor, mask, scaleX, scaleY);
	// This must come before the push: isVisible() reads the top entry, which is still the previous
	// cursor here, so the new one inherits its state. On an empty stack it starts hidden.
	cur->visible = isVisible();
	_cursors.push_back(cur);
	g_system->setMouseCursor(cur->image.getPixels(), cur->image.w, cur->image.h, hotspotX, hotspotY, keycolor,
	                         &cur->image.format, mask, scaleX, scaleY);
}

void CursorManager::pushCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor,
                               const PixelFormat *format, const byte *mask, frac_t scaleX, frac_t scaleY) {
	pushCursor(wrapBuffer(buf, w, h, format), hotspotX, hotspotY, keycolor, mask, scaleX, scaleY);
}

void CursorManager::popCursor() {
	if (_cursors.empty())
		return;
	delete _cursors.back();
	_cursors.pop_back();
	// The backend still has the deleted cursor's picture, so the entry below is sent first, and
	// then its own visible flag, which may differ from that of the popped one.
	showTop();
	g_system->showMouse(isVisible());
}

void CursorManager::replaceCursor(const Surface &image, int hotspotX, int hotspotY, uint32 keycolor, const byte *mask,
                                  frac_t scaleX, frac_t scaleY) {
	if (!isMaskSupported(mask, image.w, image.h))
		mask = nullptr;
	if (_cursors.empty()) {
		// The mask has been tested already; pushing tests it again to the same answer.
		pushCursor(image, hotspotX, hotspotY, keycolor, mask, scaleX, scaleY);
		return;
	}

	Cursor *cur = _cursors.back();
	const size_t size = (size_t)image.w * image.h * image.format.bytesPerPixel;
	void *pixels = cur->image.getPixels();
	// The buffer only grows. After a 32 x 32 one-byte cursor the capacity is 1024: a 16 x 16
	// two-byte picture needs 512 and reuses it, while a 32 x 32 two-byte one needs 2048 and gets a
	// new buffer. The old content is not needed, so free and malloc do instead of realloc.
	if (cur->capacity < size) {
		free(pixels);
		pixels = malloc(size);
		cur->capacity = pixels ? (uint32)size : 0;
	}
	// A size of 0 is not a failure: the image takes the new dimensions and holds on to any old
	// buffer, which the destructor frees through the image.
	if (pixels || !size) {
		cur->image.init(image.w, image.h, (int16)(image.w * image.format.bytesPerPixel), pixels, image.format);
		// A picture of no rows or columns has nothing to copy into the kept buffer.
		if (pixels && size && image.getPixels())
			cur->image.copyRectToSurface(image, 0, 0, Common::Rect(image.w, image.h));
	} else {
		cur->image.init(0, 0, 0, nullptr, image.format);
	}
	free(cur->mask);
	// Unlike the pixels, the mask is allocated afresh each time. The visible flag is not touched,
	// so replacing a cursor neither shows nor hides it.
	cur->mask = copyOf(mask, (size_t)image.w * image.h);
	cur->keyColor = keycolor;
	cur->hotspotX = hotspotX;
	cur->hotspotY = hotspotY;
	cur->scaleX = scaleX;
	cur->scaleY = scaleY;

	g_system->setMouseCursor(cur->image.getPixels(), cur->image.w, cur->image.h, hotspotX, hotspotY, keycolor,
	                         &cur->image.format, mask, scaleX, scaleY);
}

void CursorManager::replaceCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor,
                                  const PixelFormat *format, const byte *mask, frac_t scaleX, frac_t scaleY) {
	replaceCursor(wrapBuffer(buf, w, h, format), hotspotX, hotspotY, keycolor, mask, scaleX, scaleY);
}

void CursorManager::replaceCursor(const Graphics::Cursor *cursor, frac_t scaleX, frac_t scaleY) {
	// The null format makes the pixels palette indices. A cursor without a palette leaves the
	// current top palette in force.
	replaceCursor(cursor->getSurface(), cursor->getWidth(), cursor->getHeight(), cursor->getHotspotX(),
	              cursor->getHotspotY(), cursor->getKeyColor(), nullptr, cursor->getMask(), scaleX, scaleY);
	if (cursor->getPalette())
		replaceCursorPalette(cursor->getPalette(), cursor->getPaletteStartIndex(), cursor->getPaletteCount());
}

void CursorManager::popAllCursors() {
	for (uint i = 0; i < _cursors.size(); i++)
		delete _cursors[i];
	_cursors.clear();
	if (g_system->hasFeature(OSystem::kFeatureCursorPalette)) {
		for (uint i = 0; i < _palettes.size(); i++)
			delete _palettes[i];
		_palettes.clear();
	}
	setEmptyCursor();
	g_system->showMouse(false);
}

void CursorManager::setStandardArrowCursor(bool push) {
	byte pixels[kArrowWidth * kArrowHeight];
	// The pixels may live on the stack because the cursor entry copies them. Dots decode to 0,
	// which is also the key colour passed below.
	decodeCursorRows(kArrowRows, kArrowWidth, kArrowHeight, pixels);
	if (push) {
		// Where cursor palettes are supported this pushes on both stacks, so undoing it takes
		// popCursorPalette() as well as popCursor().
		if (g_system->hasFeature(OSystem::kFeatureCursorPalette))
			pushCursorPalette(kArrowPalette, 0, 3);
		pushCursor(pixels, kArrowWidth, kArrowHeight, 0, 0, 0, nullptr, nullptr, 1 << 16, 1 << 16);
	} else {
		replaceCursorPalette(kArrowPalette, 0, 3);
		replaceCursor(pixels, kArrowWidth, kArrowHeight, 0, 0, 0, nullptr, nullptr, 1 << 16, 1 << 16);
	}
}

bool CursorManager::supportsCursorPalettes() {
	return g_system->hasFeature(OSystem::kFeatureCursorPalette);
}

void CursorManager::pushCursorPalette(const byte *colors, uint start, uint num) {
	if (!g_system->hasFeature(OSystem::kFeatureCursorPalette))
		return;
	Palette *pal = new Palette(colors, start, num);
	// An entry without colours is pushed too, so that each push can be matched by a pop; it
	// switches the cursor palette off while it is on top.
	_palettes.push_back(pal);
	if (pal->count)
		g_system->setCursorPalette(colors, start, num);
	else
		g_system->setFeatureState(OSystem::kFeatureCursorPalette, false);
}

void CursorManager::popCursorPalette() {
	if (!g_system->hasFeature(OSystem::kFeatureCursorPalette))
		return;
	if (_palettes.empty())
		return;
	delete _palettes.back();
	_palettes.pop_back();
	// The uncovered palette comes back only if it has colours and was not disabled while it was on
	// top; otherwise the feature is switched off.
	if (!_palettes.empty() && _palettes.back()->count && !_palettes.back()->disabled) {
		const Palette *top = _palettes.back();
		g_system->setCursorPalette(top->colors, top->start, top->count);
	} else {
		g_system->setFeatureState(OSystem::kFeatureCursorPalette, false);
	}
}

void CursorManager::replaceCursorPalette(const byte *colors, uint start, uint num) {
	if (!g_system->hasFeature(OSystem::kFeatureCursorPalette))
		return;
	if (_palettes.empty()) {
		pushCursorPalette(colors, start, num);
		return;
	}
	Palette *pal = _palettes.back();
	const size_t size = (size_t)num * 3;
	if (pal->capacity < size) {
		free(pal->colors);
		pal->colors = (byte *)malloc(size);
		pal->capacity = pal->colors ? (uint32)size : 0;
	}
	pal->start = start;
	// Null colours give a count of 0 but keep the buffer and its capacity for the next
	// replacement.
	pal->count = pal->colors && colors ? num : 0;
	if (pal->count) {
		memcpy(pal->colors, colors, size);
		g_system->setCursorPalette(pal->colors, pal->start, pal->count);
	} else {
		g_system->setFeatureState(OSystem::kFeatureCursorPalette, false);
	}
}

void CursorManager::disableCursorPalette(bool disable) {
	if (!g_system->hasFeature(OSystem::kFeatureCursorPalette))
		return;
	if (_palettes.empty())
		return;
	// The flag is stored in the entry as well as sent to the backend, so that popCursorPalette()
	// can respect it when this entry is uncovered again. The colours stay in place.
	_palettes.back()->disabled = disable;
	g_system->setFeatureState(OSystem::kFeatureCursorPalette, !disable);
}

} // namespace Graphics
