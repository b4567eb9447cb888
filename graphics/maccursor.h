#ifndef GRAPHICS_MACCURSOR_H
#define GRAPHICS_MACCURSOR_H

// Macintosh cursors: the 1-bit 'CURS' resource and the colour 'crsr' resource, both 16 x 16.

#include "common/stream.h"
#include "graphics/cursor.h"

namespace Graphics {

class MacCursor : public Cursor {
public:
	MacCursor();
	~MacCursor() override;

	uint16 getWidth() const override { return 16; }
	uint16 getHeight() const override { return 16; }
	uint16 getHotspotX() const override { return _hotspotX; }
	uint16 getHotspotY() const override { return _hotspotY; }
	byte getKeyColor() const override { return 0xFF; }
	const byte *getSurface() const override { return _surface; }
	const byte *getPalette() const override { return _palette; }
	byte getPaletteStartIndex() const override { return 0; }
	uint16 getPaletteCount() const override { return 256; }

	// A stream of exactly 68 bytes is a 'CURS'; any other is a 'crsr', unless preferCURS, with
	// which only a shorter one is. Monochrome keeps the 1-bit picture of a 'crsr'. Pixels that
	// invert the screen become invertedColor. False on damaged data; a 'crsr' with bytes
	// after its colour table keeps its picture and still answers false.
	bool readFromStream(Common::SeekableReadStream &stream, bool monochrome = false, byte invertedColor = 0xFF,
	                    bool preferCURS = false);

private:
	bool readFromCURS(Common::SeekableReadStream &stream, byte invertedColor);
	bool readFromCRSR(Common::SeekableReadStream &stream, bool monochrome, byte invertedColor);
	void clear();

	byte *_surface;
	byte _palette[256 * 3];
	uint16 _hotspotX, _hotspotY;
};

} // namespace Graphics

#endif
