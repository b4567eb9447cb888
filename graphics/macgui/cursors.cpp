/*
 * Shows mouse cursors through CursorMan and keeps a parallel stack of their types, which
 * getCursorType reads. The built-in pictures share one size and one two-colour palette and are
 * looked up in a table by type. Pushing a picture also pushes a palette and a type, since
 * popCursor takes one of each, while replacing changes the top entry.
 */
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/cursor.h"
#include "graphics/cursorman.h"
#include "graphics/macgui/window_manager.h"

namespace Graphics {

using namespace MacGUIConstants;

namespace {

// 11 x 16 pictures: 0 black, 1 white, 3 transparent.
const byte kArrow[16 * 11] = {
    1, 1, 3, 3, 3, 3, 3, 3, 3, 3, 3, //
    1, 0, 1, 3, 3, 3, 3, 3, 3, 3, 3, //
    1, 0, 0, 1, 3, 3, 3, 3, 3, 3, 3, //
    1, 0, 0, 0, 1, 3, 3, 3, 3, 3, 3, //
    1, 0, 0, 0, 0, 1, 3, 3, 3, 3, 3, //
    1, 0, 0, 0, 0, 0, 1, 3, 3, 3, 3, //
    1, 0, 0, 0, 0, 0, 0, 1, 3, 3, 3, //
    1, 0, 0, 0, 0, 0, 0, 0, 1, 3, 3, //
    1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, //
    1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, //
    1, 0, 0, 1, 0, 0, 1, 3, 3, 3, 3, //
    1, 0, 1, 3, 1, 0, 0, 1, 3, 3, 3, //
    1, 1, 3, 3, 1, 0, 0, 1, 3, 3, 3, //
    1, 3, 3, 3, 3, 1, 0, 0, 1, 3, 3, //
    3, 3, 3, 3, 3, 1, 0, 0, 1, 3, 3, //
    3, 3, 3, 3, 3, 3, 1, 1, 1, 3, 3, //
};

// Its black pixels lie where kBeamMask holds 2, so the I-beam has the same shape drawn in black or
// inverted.
const byte kBeam[16 * 11] = {
    0, 0, 3, 3, 3, 0, 0, 3, 3, 3, 3, //
    3, 3, 0, 3, 0, 3, 3, 3, 3, 3, 3, //
    3, 3, 3, 0, 3, 3, 3, 3, 3, 3, 3, //
    3, 3, 3, 0, 3, 3, 3, 3, 3, 3, 3, //
    3, 3, 3, 0, 3, 3, 3, 3, 3, 3, 3, //
    3, 3, 3, 0, 3, 3, 3, 3, 3, 3, 3, //
    3, 3, 3, 0, 3, 3, 3, 3, 3, 3, 3, //
    3, 3, 3, 0, 3, 3, 3, 3, 3, 3, 3, //
    3, 3, 3, 0, 3, 3, 3, 3, 3, 3, 3, //
    3, 3, 3, 0, 3, 3, 3, 3, 3, 3, 3, //
    3, 3, 3, 0, 3, 3, 3, 3, 3, 3, 3, //
    3, 3, 3, 0, 3, 3, 3, 3, 3, 3, 3, //
    3, 3, 3, 0, 3, 3, 3, 3, 3, 3, 3, //
    3, 3, 3, 0, 3, 3, 3, 3, 3, 3, 3, //
    3, 3, 0, 3, 0, 3, 3, 3, 3, 3, 3, //
    0, 0, 3, 3, 3, 0, 0, 3, 3, 3, 3, //
};

// The arms cross at column 5, row 5, its hotspot in kBuiltinCursors. The rows after row 10 are
// transparent and only fill the common height of 16.
const byte kCrossHair[16 * 11] = {
    3, 3, 3, 3, 3, 0, 3, 3, 3, 3, 3, //
    3, 3, 3, 3, 3, 0, 3, 3, 3, 3, 3, //
    3, 3, 3, 3, 3, 0, 3, 3, 3, 3, 3, //
    3, 3, 3, 3, 3, 0, 3, 3, 3, 3, 3, //
    3, 3, 3, 3, 3, 0, 3, 3, 3, 3, 3, //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
    3, 3, 3, 3, 3, 0, 3, 3, 3, 3, 3, //
    3, 3, 3, 3, 3, 0, 3, 3, 3, 3, 3, //
    3, 3, 3, 3, 3, 0, 3, 3, 3, 3, 3, //
    3, 3, 3, 3, 3, 0, 3, 3, 3, 3, 3, //
    3, 3, 3, 3, 3, 0, 3, 3, 3, 3, 3, //
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, //
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, //
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, //
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, //
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, //
};

const byte kCrossPlus[16 * 11] = {
    3, 3, 3, 0, 0, 0, 0, 3, 3, 3, 3, //
    3, 3, 3, 0, 1, 1, 0, 0, 3, 3, 3, //
    3, 3, 3, 0, 1, 1, 0, 0, 3, 3, 3, //
    3, 3, 3, 0, 1, 1, 0, 0, 3, 3, 3, //
    0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 3, //
    0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, //
    0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, //
    0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, //
    3, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, //
    3, 3, 3, 0, 1, 1, 0, 0, 3, 3, 3, //
    3, 3, 3, 0, 1, 1, 0, 0, 3, 3, 3, //
    3, 3, 3, 0, 0, 0, 0, 0, 3, 3, 3, //
    3, 3, 3, 3, 0, 0, 0, 0, 3, 3, 3, //
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, //
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, //
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, //
};

const byte kWatch[16 * 11] = {
    3, 3, 0, 0, 0, 0, 0, 0, 3, 3, 3, //
    3, 3, 0, 0, 0, 0, 0, 0, 3, 3, 3, //
    3, 3, 0, 0, 0, 0, 0, 0, 3, 3, 3, //
    3, 3, 0, 0, 0, 0, 0, 0, 3, 3, 3, //
    3, 0, 1, 1, 1, 1, 1, 1, 0, 1, 3, //
    0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 3, //
    0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 3, //
    0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, //
    0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, //
    0, 1, 1, 1, 1, 0, 1, 1, 1, 0, 3, //
    0, 1, 1, 1, 1, 0, 1, 1, 1, 0, 3, //
    3, 0, 1, 1, 1, 1, 1, 1, 0, 1, 3, //
    3, 3, 0, 0, 0, 0, 0, 0, 3, 3, 3, //
    3, 3, 0, 0, 0, 0, 0, 0, 3, 3, 3, //
    3, 3, 0, 0, 0, 0, 0, 0, 3, 3, 3, //
    3, 3, 0, 0, 0, 0, 0, 0, 3, 3, 3, //
};

// 2 inverts the screen under it.
const byte kBeamMask[16 * 11] = {
    2, 2, 0, 0, 0, 2, 2, 0, 0, 0, 0, //
    0, 0, 2, 0, 2, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 2, 0, 2, 0, 0, 0, 0, 0, 0, //
    2, 2, 0, 0, 0, 2, 2, 0, 0, 0, 0, //
};

// Red, green and blue of entries 0 and 1. Pixel value 3 needs no entry because it is passed as the
// transparent key colour.
const byte kCursorPalette[] = {0, 0, 0, 255, 255, 255};

// The picture is 16 rows of 11 bytes. The hotspot is the pixel that marks the pointer's position,
// counted from 0 at the top left.
struct BuiltinCursor {
	const byte *picture;
	int hotspotX, hotspotY;
};

// Indexed by cursor type.
const BuiltinCursor kBuiltinCursors[] = {
    {kArrow, 1, 1},     // arrow
    {kBeam, 3, 8},      // I-beam
    {kCrossHair, 5, 5}, // cross hair
    {kCrossPlus, 4, 4}, // plus sign
    {kWatch, 5, 8},     // watch
};

} // namespace

// Puts a built-in cursor on screen, as a new entry or in place of the top one. The type must be
// kMacCursorOff or have a row in kBuiltinCursors, since it indexes that table directly.
void MacWindowManager::installBuiltinCursor(MacCursorType type, bool push) {
	const PixelFormat clut8 = PixelFormat::createFormatCLUT8();
	if (type == kMacCursorOff) {
		// A picture of 0 by 0 pixels hides the pointer, yet a push still makes an entry for
		// popCursor to take.
		static const byte kNothing = 3;
		if (push)
			CursorMan.pushCursor(&kNothing, 0, 0, 0, 0, 3, &clut8, nullptr);
		else
			CursorMan.replaceCursor(&kNothing, 0, 0, 0, 0, 3, &clut8, nullptr);
	} else {
		// kMacCursorOff has no row, so it is dealt with before this lookup. Only the I-beam can
		// get a mask; where the backend cannot invert, the null mask leaves it black.
		const BuiltinCursor &c = kBuiltinCursors[type];
		// The backends say what their cursors can do through hasFeature.
		const byte *mask = type == kMacCursorBeam && g_system && g_system->hasFeature(OSystem::kFeatureCursorMaskInvert)
		                       ? kBeamMask
		                       : nullptr;
		if (push)
			CursorMan.pushCursor(c.picture, 11, 16, c.hotspotX, c.hotspotY, 3, &clut8, mask);
		else
			CursorMan.replaceCursor(c.picture, 11, 16, c.hotspotX, c.hotspotY, 3, &clut8, mask);
	}
	// The palette and the type must follow the cursor in the same way. A push without its palette
	// would make popCursor remove a palette pushed earlier.
	if (push) {
		CursorMan.pushCursorPalette(kCursorPalette, 0, 2);
		_cursorTypeStack.push_back(type);
	} else {
		CursorMan.replaceCursorPalette(kCursorPalette, 0, 2);
		replaceCursorType(type);
	}
}

void MacWindowManager::replaceCursor(MacCursorType type, Cursor *cursor) {
	if (type == kMacCursorCustom) {
		// Without a cursor object nothing changes, neither the screen nor the recorded type.
		if (!cursor) {
			warning("MacWindowManager::replaceCursor(): Custom cursor signified but not provided");
			return;
		}
		CursorMan.replaceCursor(cursor);
		replaceCursorType(type);
		return;
	}
	// These types have no picture in the table: only the recorded type changes and the cursor on
	// screen stays.
	if (type > kMacCursorOff) {
		replaceCursorType(type);
		return;
	}
	installBuiltinCursor(type, false);
}

void MacWindowManager::pushCursor(MacCursorType type, Cursor *cursor) {
	if (type == kMacCursorCustom) {
		if (!cursor) {
			warning("MacWindowManager::pushCursor(): Custom cursor signified but not provided");
			return;
		}
		const PixelFormat clut8 = PixelFormat::createFormatCLUT8();
		CursorMan.pushCursor(cursor->getSurface(), cursor->getWidth(), cursor->getHeight(), cursor->getHotspotX(),
		                     cursor->getHotspotY(), cursor->getKeyColor(), &clut8, cursor->getMask());
		// A cursor without a palette gets the black and white one, so that popCursor has a palette
		// to take for it.
		if (cursor->getPalette())
			CursorMan.pushCursorPalette(cursor->getPalette(), cursor->getPaletteStartIndex(),
			                            cursor->getPaletteCount());
		else
			CursorMan.pushCursorPalette(kCursorPalette, 0, 2);
		_cursorTypeStack.push_back(type);
		return;
	}
	if (type > kMacCursorOff) {
		_cursorTypeStack.push_back(type);
		return;
	}
	installBuiltinCursor(type, true);
}

// The pixels are 8-bit values: 0 shows as black, 1 as white and keycolor as transparent, since the
// palette set here has just two entries.
void MacWindowManager::replaceCustomCursor(const byte *data, int w, int h, int hx, int hy, int keycolor) {
	const PixelFormat clut8 = PixelFormat::createFormatCLUT8();
	CursorMan.replaceCursor(data, w, h, hx, hy, keycolor, &clut8, nullptr);
	CursorMan.replaceCursorPalette(kCursorPalette, 0, 2);
	replaceCursorType(kMacCursorCustom);
}

// Reads pixels as replaceCustomCursor does, but adds a cursor, a palette and a type, to be undone
// by one popCursor.
void MacWindowManager::pushCustomCursor(const byte *data, int w, int h, int hx, int hy, int keycolor) {
	const PixelFormat clut8 = PixelFormat::createFormatCLUT8();
	CursorMan.pushCursor(data, w, h, hx, hy, keycolor, &clut8, nullptr);
	CursorMan.pushCursorPalette(kCursorPalette, 0, 2);
	_cursorTypeStack.push_back(kMacCursorCustom);
}

void MacWindowManager::popCursor() {
	// Popping more than was pushed would take cursors that belong to someone else.
	if (_cursorTypeStack.empty()) {
		warning("MacWindowManager::popCursor(): The cursor stack is empty");
		return;
	}
	CursorMan.popCursor();
	CursorMan.popCursorPalette();
	_cursorTypeStack.pop_back();
}

MacCursorType MacWindowManager::getCursorType() const {
	return _cursorTypeStack.empty() ? kMacCursorOff : _cursorTypeStack.back();
}

// With nothing on the stack the type becomes its first entry, so getCursorType reports a replaced
// cursor too.
void MacWindowManager::replaceCursorType(MacCursorType type) {
	if (_cursorTypeStack.empty())
		_cursorTypeStack.push_back(type);
	else
		_cursorTypeStack.back() = type;
}

// Hands out pointers to the static tables above, which callers must not free; nothing is
// installed. The I-beam's mask is given whether or not the backend can invert, unlike in
// installBuiltinCursor. A type outside arrow to watch returns false with null data and mask and a
// hotspot of 0, 0, though size, palette and key colour are still filled in.
bool MacWindowManager::getBuiltinCursor(MacCursorType type, const byte *&data, const byte *&palette, const byte *&mask,
                                        int &w, int &h, int &hotspotX, int &hotspotY, int &keycolor) const {
	palette = kCursorPalette;
	w = 11;
	h = 16;
	keycolor = 3;
	if (type >= kMacCursorArrow && type <= kMacCursorWatch) {
		data = kBuiltinCursors[type].picture;
		hotspotX = kBuiltinCursors[type].hotspotX;
		hotspotY = kBuiltinCursors[type].hotspotY;
		mask = type == kMacCursorBeam ? kBeamMask : nullptr;
		return true;
	}
	data = nullptr;
	mask = nullptr;
	hotspotX = hotspotY = 0;
	return false;
}

} // namespace Graphics
