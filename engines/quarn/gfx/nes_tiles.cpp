// The NES tile sets: the common background tiles loaded at reset, and the costume sets that a
// room's script switches to (their tables, sprite tiles and sprite palette). All live in
// costume resources: a 16-bit size, then the data.

#include "engines/quarn/gfx/nes_tiles.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"

#include <cstring>

namespace Quarn {

bool decodeNESRuns(BoundedBytes &in, byte *dst, int count) {
	int i = 0;
	while (i < count) {
		if (in.atEnd())
			return false;
		const byte b = in.u8();
		const int n = b & 0x7F;
		if (b & 0x80) {
			for (int k = 0; k < n; ++k) {
				const byte v = in.u8();
				if (i < count)
					dst[i++] = v;
			}
		} else {
			const byte v = in.u8();
			for (int k = 0; k < n && i < count; ++k)
				dst[i++] = v;
		}
	}
	return true;
}

const byte *QuarnEngine::NES_costumeResource(int n, uint32 &size) {
	size = 0;
	const ResourceManager::TypeTable &costumes = _res->_types[rtCostume];
	if (n <= 0 || n >= (int)costumes.size() || (!costumes[n]._address && !costumes[n]._roomNumber))
		return nullptr;
	const byte *res = getResourceAddress(rtCostume, n);
	if (res)
		size = (uint32)getResourceSize(rtCostume, n);
	return res;
}

int QuarnEngine::NES_decodeTileData(int costume, int table, int first) {
	uint32 size;
	const byte *res = NES_costumeResource(costume, size);
	if (!res)
		return -1;
	if (size < 3) {
		warning("NES tile set %d of %u bytes holds no tiles", costume, size);
		return -1;
	}
	int count = res[2];
	if (first + count > 256) {
		warning("Room %d: NES tile set %d of %d tiles from tile %d passes the pattern table", _roomResource, costume,
		        count, first);
		count = 256 - first;
	}
	BoundedBytes in{res + 3, res + size};
	if (!decodeNESRuns(in, _nesPatternTables[table] + 16 * first, 16 * count))
		warning("NES tile set %d ends before its %d tiles", costume, count);
	return res[2];
}

void QuarnEngine::NES_loadTiles() {
	const int count = NES_decodeTileData(37, 1, 0);
	_nesBaseTiles = (uint8)(count < 0 ? 0 : count);
}

void QuarnEngine::NES_loadCostumeSet(int n) {
	// Two sets: resources 25 + n, 27 + n, 29 + n and 31 + n, the sprite tiles 33 + n and the
	// palette 35 + n.
	if (n < 0 || n > 1) {
		warning("NES costume set %d does not exist", n);
		return;
	}
	_nesCostumeSet = n;
	for (int slot = 0; slot < 4; ++slot) {
		const int costume = 25 + 2 * slot + n;
		uint32 size;
		const byte *res = NES_costumeResource(costume, size);
		if (res)
			_res->lock(rtCostume, (ResId)costume);
		_nesCostumeData[slot] = size >= 2 ? res + 2 : nullptr;
		_nesCostumeDataSize[slot] = size >= 2 ? size - 2 : 0;
	}
	NES_decodeTileData(33 + n, 0, 0);
	memset(_nesSpritePalette, 0, sizeof(_nesSpritePalette));
	uint32 size;
	if (const byte *palette = NES_costumeResource(35 + n, size)) {
		memcpy(_nesSpritePalette, palette + 2, size >= 18 ? 16 : (size > 2 ? size - 2 : 0));
	}
}

} // namespace Quarn
