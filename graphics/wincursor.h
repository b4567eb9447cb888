#ifndef GRAPHICS_WINCURSOR_H
#define GRAPHICS_WINCURSOR_H

// Windows cursors: a cursor resource (a hotspot and a device-independent bitmap with its
// AND mask), the cursor groups of executables, and two cursors built into the program.

#include "common/array.h"
#include "common/formats/winexe.h"
#include "common/stream.h"
#include "graphics/cursor.h"

namespace Graphics {

class WinCursor : public Cursor {
public:
	// The hotspot comes first in the resource: the caller reads it.
	WinCursor(uint16 hotspotX = 0, uint16 hotspotY = 0);
	~WinCursor() override;

	uint16 getWidth() const override { return _width; }
	uint16 getHeight() const override { return _height; }
	uint16 getHotspotX() const override { return _hotspotX; }
	uint16 getHotspotY() const override { return _hotspotY; }
	byte getKeyColor() const override { return _keyColor; }
	const byte *getSurface() const override { return _surface; }
	const byte *getMask() const override { return _mask; }
	const byte *getPalette() const override { return _palette; }
	byte getPaletteStartIndex() const override { return 0; }
	uint16 getPaletteCount() const override { return 256; }

	// Reads the bitmap from the stream's position to its end. A mask is made only where the
	// backend draws cursor masks; false on damaged data.
	bool readFromStream(Common::SeekableReadStream &stream);

private:
	void clear();

	byte *_surface;
	byte *_mask;
	byte _palette[256 * 3];
	uint16 _width, _height;
	uint16 _hotspotX, _hotspotY;
	byte _keyColor;
};

// The cursors of one cursor-group resource; the group owns them.
struct WinCursorGroup {
	WinCursorGroup() {}
	~WinCursorGroup();
	WinCursorGroup(const WinCursorGroup &) = delete;
	WinCursorGroup &operator=(const WinCursorGroup &) = delete;

	struct CursorItem {
		Common::WinResourceID id;
		Cursor *cursor;
	};
	Common::Array<CursorItem> cursors;

	// The group with that id, every cursor read; null when the group or one of its
	// cursors is missing or damaged.
	static WinCursorGroup *createCursorGroup(Common::WinResources &exe, const Common::WinResourceID &id);
};

// The standard Windows arrow (12 x 20) and hourglass (15 x 27): indices 1 black, 2 white,
// 0 transparent, with a two-colour palette from index 1.
Cursor *newDefaultWinCursor();
Cursor *newBusyWinCursor();

} // namespace Graphics

#endif
