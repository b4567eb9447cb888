#ifndef COMMON_PALETTE_MANAGER_H
#define COMMON_PALETTE_MANAGER_H

#include "common/noncopyable.h"
#include "common/types.h"

// The game palette, as the system interface hands it out (OSystem::getPaletteManager):
// 3 bytes (R, G, B) an entry.
class PaletteManager : Common::NonCopyable {
public:
	virtual ~PaletteManager() {}
	virtual void setPalette(const byte *colors, uint start, uint num) = 0;
	virtual void grabPalette(byte *colors, uint start, uint num) const = 0;
};

#endif
