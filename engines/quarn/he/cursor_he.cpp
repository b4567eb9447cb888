/*
 * Turns a cursor id into the engine's current cursor through a small cache. On a miss setCursor
 * picks a slot, has the subclass's extractResource fill it and only then marks it valid; hotspot
 * and bitmap go to the engine from the slot. Slots own their bitmap and palette, which clearSlot
 * releases on eviction, on failure and in the destructor.
 */
#include "engines/quarn/he/cursor_he.h"

#include "common/debug.h"
#include "common/formats/winexe_pe.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/quarn/he/quarn_he.h"
#include "graphics/cursorman.h"
#include "graphics/wincursor.h"

#include <cstdlib>
#include <cstring>

namespace Quarn {

namespace {

const byte kTransparent = 255, kDrawnZero = 253, kDrawn = 254;

} // namespace

ResExtractor::~ResExtractor() {
	for (CachedCursor &c : _cache)
		clearSlot(c);
}

// Extractors must allocate with malloc to match free here. The reset nulls the pointers, so a
// second call frees nothing twice.
void ResExtractor::clearSlot(CachedCursor &slot) {
	free(slot.bitmap);
	free(slot.palette);
	slot = CachedCursor();
}

void ResExtractor::setCursor(int id) {
	CachedCursor *found = nullptr;
	for (unsigned long i = 0; i < kCacheSize && !found; ++i) {
		if (_cache[i].valid && _cache[i].id == id) {
			debug(7, "Found cursor %d in cache slot %lu", id, i);
			found = &_cache[i];
		}
	}
	if (!found) {
		unsigned long pick = kCacheSize;
		for (unsigned long i = 0; i < kCacheSize && pick == kCacheSize; ++i)
			if (!_cache[i].valid)
				pick = i;
		if (pick == kCacheSize) {
			// The cursor filled longest ago; the lower slot on a tie.
			pick = 0;
			for (unsigned long i = 1; i < kCacheSize; ++i)
				if (_cache[i].lastUsed < _cache[pick].lastUsed)
					pick = i;
			clearSlot(_cache[pick]);
		}
		CachedCursor &slot = _cache[pick];
		if (!extractResource(id, slot)) {
			clearSlot(slot);
			error("Could not extract cursor %d", id);
		}
		debug(7, "Adding cursor %d to cache slot %lu", id, pick);
		slot.valid = true;
		slot.id = id;
		// Set on a fill and not on a hit, so eviction goes by age in the cache, however often a
		// cursor is shown.
		slot.lastUsed = g_system->getMillis();
		found = &slot;
	}
	if (found->palette)
		CursorMan.replaceCursorPalette(found->palette, 0, (uint)found->paletteSize);
	_vm->setCursorHotspot(found->hotspotX, found->hotspotY);
	_vm->grabCursor(found->bitmap, found->width, found->height, found->width, false);
}

void ResExtractor::convertPixels(const Graphics::Cursor &cursor, byte *out) {
	const int n = cursor.getWidth() * cursor.getHeight();
	const byte *src = cursor.getSurface();
	const byte *mask = cursor.getMask();
	const byte key = cursor.getKeyColor();
	for (int i = 0; i < n; ++i) {
		// With a mask, only the value 1 counts as drawn. A drawn source pixel 0 becomes 253, a
		// drawn 7 becomes 254, and an undrawn one 255 whatever its value.
		const bool drawn = mask ? mask[i] == 1 : src[i] != key;
		out[i] = !drawn ? kTransparent : src[i] == 0 ? kDrawnZero : kDrawn;
	}
}

Win32ResExtractor::Win32ResExtractor(QuarnEngine *vm) : ResExtractor(vm), _exe(new Common::PEResources()) {}

Win32ResExtractor::~Win32ResExtractor() {
	delete _exe;
}

bool Win32ResExtractor::extractResource(int id, CachedCursor &slot) {
	// _fileName doubles as the mark that the executable is open, so it is loaded once, on the
	// first extraction.
	if (_fileName.empty()) {
		_fileName = _vm->generateFilename(-3);
		if (!_exe->loadFromEXE(_fileName))
			error("Cannot open file %s", _fileName.toString('/').c_str());
	}
	Graphics::WinCursorGroup *group = Graphics::WinCursorGroup::createCursorGroup(*_exe, Common::WinResourceID(id));
	if (!group)
		return false;
	if (group->cursors.empty()) {
		delete group;
		return false;
	}
	const Graphics::Cursor *cursor = group->cursors[0].cursor;
	const int w = cursor->getWidth(), h = cursor->getHeight();
	// 128 x 128 is exactly 16384 and passes; 128 x 129 is 16512 and is refused.
	if (w <= 0 || h <= 0 || w * h > kMaxCursorPixels) {
		warning("Cursor %d of %d x %d pixels is larger than a cursor may be", id, w, h);
		delete group;
		return false;
	}
	slot.bitmap = (byte *)malloc((size_t)(w * h));
	if (!slot.bitmap) {
		delete group;
		return false;
	}
	slot.width = w;
	slot.height = h;
	slot.hotspotX = cursor->getHotspotX();
	slot.hotspotY = cursor->getHotspotY();
	convertPixels(*cursor, slot.bitmap);
	// cursor points into the group, so the group can go only after the hotspot and pixels are
	// copied.
	delete group;
	return true;
}

} // namespace Quarn
