// The game palette as far as the screen update needs it: a room's palette block becomes the
// current palette, and the entries changed since the last frame go to the backend. Cycling,
// fades and the platform filters come with the rest of the palette code.

#include "backends/graphics/graphics.h"
#include "common/endian.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource.h"
#include "engines/quarn/util.h"

#include <cassert>

namespace Quarn {

namespace {

const uint32 kTagCLUT = makeTag('C', 'L', 'U', 'T');
const uint32 kTagPALS = makeTag('P', 'A', 'L', 'S');
const uint32 kTagWRAP = makeTag('W', 'R', 'A', 'P');
const uint32 kTagOFFS = makeTag('O', 'F', 'F', 'S');

} // namespace

void QuarnEngine::setDirtyColors(int min, int max) {
	if (_palDirtyMin > min)
		_palDirtyMin = min;
	if (_palDirtyMax < max)
		_palDirtyMax = max;
	++_palChangeCount;
}

void QuarnEngine::setPaletteFromPtr(const byte *ptr, int numcolor) {
	const int payload = payloadSize(ptr);
	if (numcolor < 0) {
		if (_game.features & GF_SMALL_HEADER) {
			if (payload < 2)
				error("Room %d: a palette block without its count", _roomResource);
			const int count = READ_LE_UINT16(ptr);
			numcolor = (_game.features & GF_V3_256COLORS) ? count : count / 3;
			ptr += 2;
		} else {
			numcolor = payload / 3;
		}
	}
	checkRange(0, numcolor, 256, "setPaletteFromPtr: numcolor");
	const int held = (_game.features & GF_SMALL_HEADER) ? payload - 2 : payload;
	if (numcolor * 3 > held)
		error("Room %d: a palette of %d colours in %d bytes", _roomResource, numcolor, held);

	int first = 0;
	if (_game.platform == Common::kPlatformAmiga && _game.version == 4 && _renderMode != Common::kRenderEGA) {
		first = 16;
		ptr += 3 * 16;
	}
	for (int i = first; i < numcolor; ++i, ptr += 3) {
		// Near-white above the 16 fixed colours keeps what the engine set there.
		if (_game.version >= 5 && i >= 16 && ptr[0] >= 252 && ptr[1] >= 252 && ptr[2] >= 252)
			continue;
		_currentPalette[3 * i] = ptr[0];
		_currentPalette[3 * i + 1] = ptr[1];
		_currentPalette[3 * i + 2] = ptr[2];
	}
	if (numcolor > first)
		setDirtyColors(first, numcolor - 1);
	if (_game.id == GID_SAMNMAX && !enhancementEnabled(2) && _quarnVars && _numVariables > 77)
		_quarnVars[77] = 0;
}

const byte *QuarnEngine::findPalInPals(const byte *pal, int idx) {
	const byte *wrap = findResource(kTagWRAP, pal);
	const byte *offs = wrap ? findResource(kTagOFFS, wrap) : nullptr;
	if (!offs)
		return nullptr;
	const uint32 size = READ_BE_UINT32(offs + 4) - 8;
	if (idx < 0 || (uint32)idx >= size / 4)
		return nullptr;
	const byte *table = offs + 8;
	const uint32 at = READ_LE_UINT32(table + 4 * idx);
	uint32 held = 0;
	if (!_res->bytesHeldFrom(table, held) || at >= held)
		return nullptr;
	return table + at;
}

const byte *QuarnEngine::getPalettePtr(int palIndex, int room) {
	const byte *roomPtr = getResourceAddress(rtRoom, room);
	assert(roomPtr && "cptr");
	if (const byte *clut = findResourceData(kTagCLUT, roomPtr))
		return clut;
	const byte *pals = findResource(kTagPALS, roomPtr);
	const byte *pal = pals ? findPalInPals(pals, palIndex) : nullptr;
	if (!pal)
		error("Room %d has no palette %d", room, palIndex);
	return pal;
}

void QuarnEngine::setCurrentPalette(int palIndex) {
	_curPalIndex = palIndex;
	// The FM-Towns, PC-Engine and Amiga palettes and EGA dithering come with the rest of the
	// palette code.
	setPaletteFromPtr(getPalettePtr(palIndex, _roomResource), -1);
}

void QuarnEngine::updatePalette() {
	if ((_game.features & GF_16BIT_COLOR) || _palDirtyMax == -1)
		return;
	const int first = _palDirtyMin, num = _palDirtyMax - first + 1;
	byte colours[3 * 256];
	const bool grey = _game.id == GID_SAMNMAX && enhancementEnabled(2) && readVar(0x8000) != 0;
	for (int i = 0; i < num; ++i) {
		const byte *c = &_currentPalette[3 * (first + i)];
		byte *out = &colours[3 * i];
		if (grey) {
			out[0] = out[1] = out[2] = (byte)((c[0] + c[1] + c[2]) / 3);
		} else {
			out[0] = c[0];
			out[1] = c[1];
			out[2] = c[2];
		}
	}
	_palDirtyMin = 256;
	_palDirtyMax = -1;
	if (_game.platform == Common::kPlatformFMTowns)
		return;
	if (PaletteManager *pm = _system->getPaletteManager())
		pm->setPalette(colours, (uint)first, (uint)num);
}

} // namespace Quarn
