// The NES costumes: the animation tables of a costume and the sprite frames of the costume
// set that the room loaded.

#include "engines/quarn/actors/costume_nes.h"
#include "common/endian.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/util.h"

namespace Quarn {

namespace {

const uint16 kLimbOff = 0xFFFF;
// Six frames of four directions, numbered 0 to 23.
const int kLastAnimation = 23;

// The costume set's slot of each costume number.
const byte kCostumeSlots[25] = {0, 3, 1, 6, 8, 2, 0, 7, 12, 4, 9, 10, 18, 11, 20, 13, 17, 15, 14, 16, 23, 0, 1, 5, 22};

// The sprite colours while the room's lights are off.
const byte kGreys[4] = {0x2D, 0x1D, 0x2D, 0x3D};

} // namespace

void NESCostumeLoader::loadCostume(int id) {
	_id = id;
	_data = nullptr;
	_size = 0;
	uint32 size;
	const byte *res = _vm->NES_costumeResource(id, size);
	// The first two bytes are not part of the tables. With fewer than two, _data stays null and
	// _size 0.
	if (size >= 2) {
		_data = res + 2;
		_size = size - 2;
	}
}

// An NES costume plays on limb 0 alone. Each animation has two bytes, the start of its frame list
// and its length: animation 9 uses bytes 18 and 19.
void NESCostumeLoader::costumeDecodeData(Actor *a, int frame, uint) {
	loadCostume(a->_costume);
	const int anim = 4 * frame + newDirToOldDir(a->_facing);
	if (anim > kLastAnimation)
		return;
	const int end = at(2 * anim + 1);
	a->_cost.animPos[0] = 0;
	a->_cost.animStart[0] = 0;
	a->_cost.animEnd[0] = (uint16)(end < 0 ? 0 : end);
	a->_cost.animFrame[0] = (uint16)anim;
}

byte NESCostumeLoader::increaseAnims(Actor *a) {
	byte changed = 0;
	for (int i = 0; i < 16; ++i) {
		uint16 &pos = a->_cost.animPos[i];
		if (pos == kLimbOff)
			continue;
		const uint16 old = pos;
		++pos;
		// animEnd is exclusive here, unlike in the classic loader: an end of 3 plays 0, 1, 2, 0.
		// An animation of one frame returns to where it was and reports no change.
		if (pos < a->_cost.animEnd[i]) {
			changed = 1;
		} else {
			pos = a->_cost.animStart[i];
			changed |= old != pos;
		}
	}
	return changed;
}

void NESCostumeRenderer::setCostume(int costume, int) {
	_loader.loadCostume(costume);
}

byte NESCostumeRenderer::drawLimb(const Actor *a, int limb) {
	const uint16 pos = a->_cost.animPos[limb];
	// 24 is the last index of kCostumeSlots.
	if (pos == kLimbOff || a->_costume > 24)
		return 0;
	const QuarnEngine &vm = *_vm;
	const byte *const *set = vm._nesCostumeData;
	const uint32 *held = vm._nesCostumeDataSize;
	for (int i = 0; i < 4; ++i)
		if (!set[i])
			return 0;

	// The frame: the slot's first frame plus the animation's entry.
	const int slot = kCostumeSlots[a->_costume];
	const int animation = a->_cost.animFrame[limb];
	const int list = _loader.at(2 * animation);
	const int entry = list < 0 ? -1 : _loader.at((int64)pos + list);
	// Each index is checked against the size of its table before it is used, as the entries come
	// from data.
	if (entry < 0 || 2u * slot + 2 > held[0])
		return 0;
	const uint32 frame = READ_LE_UINT16(set[0] + 2 * slot) + (uint32)entry;
	if (frame >= held[1] || 2 * frame + 2 > held[2])
		return 0;
	// The count is stored less one, so there is at least one sprite and the box below gets real
	// edges.
	const int sprites = set[1][frame] + 1;
	const uint32 first = READ_LE_UINT16(set[2] + 2 * frame);
	if ((uint64)first + 3 * (uint64)sprites > held[3])
		return 0;
	const byte *list3 = set[3] + first;

	const bool lit = (_vm->getCurrentLights() & 1) != 0;
	const bool mirror = newDirToOldDir(a->_facing) == 1;
	CelDrawState st;
	if (_zPlane)
		setupCelMask(st);
	const byte *mask = _zPlane ? st.maskPtr : nullptr;
	const int maskRows = mask ? st.maskRows : 0;

	int left = 255, right = 0, top = 255, bottom = 0;
	// Drawn from last to first, so earlier sprites end up on top.
	for (int s = sprites - 1; s >= 0; --s) {
		const byte *e = list3 + 3 * s;
		bool flip = (e[0] & 0x80) != 0;
		// Extends a 7-bit sign: 0x7F becomes -1 and 0x3F stays 63.
		const int oy = ((e[0] & 0x7F) ^ 0x40) - 0x40;
		// One byte holds two values: 0xFD is an x offset of -1 and colour group 1.
		int ox = (int8)e[2] >> 2;
		const int group = e[2] & 3;
		if (mirror) {
			ox = -ox;
			flip = !flip;
		}
		const int x0 = _posX + ox, y0 = _posY + oy;
		// The box also takes in sprites that are skipped below.
		left = MIN(left, x0);
		right = MAX(right, x0 + 8);
		top = MIN(top, y0);
		bottom = MAX(bottom, y0 + 8);
		// The loops below write without bounds checks, so a sprite not well inside the screen is
		// dropped whole.
		if (x0 < 0 || x0 + 8 >= _out.w || y0 < 0 || y0 + 8 >= _out.h)
			continue;
		const byte *tile = vm._nesPatternTables[0] + 16 * e[1];
		for (int r = 0; r < 8; ++r) {
			const int y = y0 + r;
			byte *row = _out.pixels + (int64)y * _out.pitch;
			for (int k = 0; k < 8; ++k) {
				const int bit = flip ? k : 7 - k;
				// A tile is 16 bytes: eight rows of the low bit, then eight of the high bit.
				const int p0 = (tile[r] >> bit) & 1, p1 = (tile[r + 8] >> bit) & 1;
				if (!p0 && !p1)
					continue;
				const int x = x0 + k;
				if (mask && y < maskRows && (mask[(int64)y * _numStrips + x / 8] & (0x80 >> (x & 7))))
					continue;
				// High bit 1, low bit 0 and group 2 give entry 10; the greys ignore the group.
				const int v = 2 * p1 + p0 + 4 * group;
				row[x] = lit ? vm._nesSpritePalette[v] : kGreys[v & 3];
			}
		}
	}

	_drawTop = top;
	_drawBottom = bottom;
	_vm->markRectAsDirty(kRoomScreen, left, right, top, bottom, _actorId);
	return 0;
}

} // namespace Quarn
