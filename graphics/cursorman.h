#ifndef GRAPHICS_CURSORMAN_H
#define GRAPHICS_CURSORMAN_H

// The one keeper of the mouse cursor: a stack of cursors and a stack of cursor palettes.
// Whenever a top changes, the new top goes to the system object, so that whoever pushed a
// cursor gets the previous one back on screen, exactly as it was, by popping it.

#include "common/array.h"
#include "common/singleton.h"
#include "common/system.h"
#include "graphics/pixelformat.h"
#include "graphics/surface.h"

namespace Graphics {

class Cursor;

class CursorManager : public Common::Singleton<CursorManager> {
public:
	// The top cursor's visibility; false with no cursor.
	bool isVisible();
	// What the backend answers (its previous state); false and nothing done with no
	// cursor or while locked.
	bool showMouse(bool visible);

	// The cursor is copied. A mask the backend cannot draw is dropped. A new cursor keeps the
	// visibility of the one below it (hidden on an empty stack).
	void pushCursor(const Surface &image, int hotspotX, int hotspotY, uint32 keycolor, const byte *mask = nullptr,
	                frac_t scaleX = 1 << 16, frac_t scaleY = 1 << 16);
	// A packed buffer of w x h pixels; a null format means CLUT8.
	void pushCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor,
	                const PixelFormat *format = nullptr, const byte *mask = nullptr, frac_t scaleX = 1 << 16,
	                frac_t scaleY = 1 << 16);
	void popCursor();

	// Changes the top cursor in place (pushes on an empty stack), reusing its buffer.
	void replaceCursor(const Surface &image, int hotspotX, int hotspotY, uint32 keycolor, const byte *mask = nullptr,
	                   frac_t scaleX = 1 << 16, frac_t scaleY = 1 << 16);
	void replaceCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor,
	                   const PixelFormat *format = nullptr, const byte *mask = nullptr, frac_t scaleX = 1 << 16,
	                   frac_t scaleY = 1 << 16);
	// Also replaces the top cursor palette when the cursor has a palette.
	void replaceCursor(const Cursor *cursor, frac_t scaleX = 1 << 16, frac_t scaleY = 1 << 16);

	// Empties the cursor stack (and the palette stack where cursor palettes exist).
	void popAllCursors();

	// The built-in black and white arrow, pushed or put in place of the top.
	void setStandardArrowCursor(bool push = true);

	bool supportsCursorPalettes();
	// Without a separate cursor palette these do nothing.
	void pushCursorPalette(const byte *colors, uint start, uint num);
	void popCursorPalette();
	void replaceCursorPalette(const byte *colors, uint start, uint num);
	void disableCursorPalette(bool disable);

	// While locked, showMouse changes nothing.
	void setLocked(bool locked) { _locked = locked; }

	// The built-in arrow: 12 x 20 CLUT8 pixels and its three colours from index 0.
	static const int kArrowWidth = 12;
	static const int kArrowHeight = 20;
	static const char *const kArrowRows[kArrowHeight];
	static const byte kArrowPalette[3 * 3];

private:
	friend class Common::Singleton<CursorManager>;
	CursorManager() : _locked(false) {}
	~CursorManager() override;

	struct Cursor {
		Surface image;
		byte *mask;
		bool visible;
		int hotspotX, hotspotY;
		uint32 keyColor;
		frac_t scaleX, scaleY;
		uint32 capacity;

		Cursor(const Surface &src, int hotX, int hotY, uint32 key, const byte *msk, frac_t sx, frac_t sy);
		~Cursor();
	};

	struct Palette {
		byte *colors;
		uint32 start;
		uint32 count;
		uint32 capacity;
		bool disabled;

		Palette(const byte *cols, uint first, uint num);
		~Palette();
	};

	// Whether the backend can draw every byte of the mask; a null mask always.
	bool isMaskSupported(const byte *mask, uint w, uint h);
	// Hands the backend the top cursor (or none).
	void showTop();

	Common::Array<Cursor *> _cursors;
	Common::Array<Palette *> _palettes;
	bool _locked;
};

} // namespace Graphics

#define CursorMan (::Graphics::CursorManager::instance())

#endif
