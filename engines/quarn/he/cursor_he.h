#ifndef ENGINES_QUARN_HE_CURSOR_HE_H
#define ENGINES_QUARN_HE_CURSOR_HE_H

// The mouse cursors of the HE 70 games, kept as cursor groups in the game's Windows
// executable: each is converted to the engine's three cursor colours (255 transparent, 253
// drawn from source 0, 254 drawn otherwise), the last ten are cached, and the current one is
// handed to the engine.

#include "common/path.h"
#include "common/types.h"

namespace Common {
class WinResources;
}
namespace Graphics {
class Cursor;
}

namespace Quarn {

class QuarnEngine;

class ResExtractor {
public:
	enum { kCacheSize = 10 };
	// Larger cursors than this are refused before anything is allocated for them.
	enum { kMaxCursorPixels = 16384 };

	struct CachedCursor {
		bool valid = false;
		int id = 0;
		byte *bitmap = nullptr;
		int width = 0, height = 0;
		int hotspotX = 0, hotspotY = 0;
		uint32 lastUsed = 0;
		byte *palette = nullptr;
		int paletteSize = 0;
	};

	explicit ResExtractor(QuarnEngine *vm) : _vm(vm) {}
	virtual ~ResExtractor();
	ResExtractor(const ResExtractor &) = delete;
	ResExtractor &operator=(const ResExtractor &) = delete;

	// Makes the cursor current; a cursor that cannot be extracted is fatal.
	void setCursor(int id);
	// Fills the slot with the cursor; false when the executable has no such cursor.
	virtual bool extractResource(int id, CachedCursor &slot) = 0;

	const CachedCursor &slot(int i) const { return _cache[i]; }
	// The cursor's pixels in the three cursor colours: its mask decides what is drawn, or
	// without one its key colour what is not.
	static void convertPixels(const Graphics::Cursor &cursor, byte *out);

protected:
	static void clearSlot(CachedCursor &slot);

	Common::Path _fileName;
	QuarnEngine *_vm;
	CachedCursor _cache[kCacheSize];
};

class Win32ResExtractor : public ResExtractor {
public:
	explicit Win32ResExtractor(QuarnEngine *vm);
	~Win32ResExtractor() override;
	bool extractResource(int id, CachedCursor &slot) override;

private:
	Common::WinResources *_exe;
};

} // namespace Quarn

#endif
