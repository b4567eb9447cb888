#ifndef ENGINES_QUARN_ACTORS_CEL_CACHE_H
#define ENGINES_QUARN_ACTORS_CEL_CACHE_H

// Cels drawn again and again (an actor standing, a walk cycle) are decoded once into rows in
// screen order, and each later draw copies rows instead of walking the column runs one pixel a
// row apart. An entry is found again only when the bytes of its runs, its scaling and its
// colours are all the same, so a costume freed and another loaded at the same address never
// reuses a stale picture.

#include "common/rect.h"
#include "common/types.h"

#include <memory>
#include <vector>

namespace Quarn {

// What a cel's decoded picture depends on besides its run bytes and colours.
struct CelShape {
	byte repColor = 0, repLen = 0, colorShift = 0, runMask = 0;
	int32 columns = 0, height = 0, step = 1;
	const byte *scaleTable = nullptr;
	int32 scaleIndexMask = 0, scaleXIndex = 0, scaleYIndex = 0;
	byte scaleX = 255, scaleY = 255;
	bool v4 = false;

	bool operator==(const CelShape &o) const {
		return repColor == o.repColor && repLen == o.repLen && colorShift == o.colorShift && runMask == o.runMask &&
		       columns == o.columns && height == o.height && step == o.step && scaleTable == o.scaleTable &&
		       scaleIndexMask == o.scaleIndexMask && scaleXIndex == o.scaleXIndex && scaleYIndex == o.scaleYIndex &&
		       scaleX == o.scaleX && scaleY == o.scaleY && v4 == o.v4;
	}
};

// A cel to draw: its picture, and where and how it lands on the screen.
struct CelDrawRequest {
	CelShape shape;
	const byte *src = nullptr, *srcEnd = nullptr;
	const uint16 *palette = nullptr;
	// The first column's screen position and its first row's offset in the destination, the
	// bounds, and the mask plane.
	int32 x = 0, y = 0;
	int64 destOffset = 0;
	byte *pixels = nullptr;
	int32 pitch = 0;
	Common::Rect bounds;
	const byte *mask = nullptr;
	int32 maskRows = 0, numStrips = 0;
};

class CelCache {
public:
	CelCache();
	~CelCache();

	// Draws the cel, decoding it first unless an equal one is held; false when the cel is too
	// large to keep, and the caller draws it itself.
	bool draw(const CelDrawRequest &r);

private:
	struct Entry;
	const Entry *find(const CelDrawRequest &r, uint32 slot) const;
	const Entry *decode(const CelDrawRequest &r, uint32 slot);
	static void blit(const Entry &e, const CelDrawRequest &r);

	std::vector<std::unique_ptr<Entry>> _entries;
};

} // namespace Quarn

#endif
