// The AKOS costume's blocks, the start of an animation's limb programs, and the renderer that
// draws a limb's cel or layered cels with codec 1 (column runs), 5 (BOMP lines) or 16 (the
// major/minor bit stream).

#include "engines/quarn/actors/costume_akos.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/gfx/bomp.h"
#include "engines/quarn/gfx/majmin.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"

#include <cstring>
#include <vector>

namespace Quarn {

namespace {

// The big scale table of HE 60 with 256 entries of 0xFF behind it: an index that leaves the
// 768 entries (a scaled cel wider than the table reaches) wraps into entries that drop the
// column or row, instead of reading past the table.
struct PaddedBigScaleTable {
	// The size is a power of two, so the index mask 1023 in paintCelByleRLE can wrap an index
	// inside the table without a range check. Changing one means changing the other.
	byte t[1024];
	PaddedBigScaleTable() {
		for (int i = 0; i < 768; ++i)
			t[i] = kBigCostumeScaleTable[i];
		// A row or column is drawn when its entry is below the scale, and 0xFF is not below any
		// byte value, so these entries drop their column whatever the scale.
		for (int i = 768; i < 1024; ++i)
			t[i] = 0xFF;
	}
};

// The table is built on the first call and lives until the program ends, so a draw state may keep
// the pointer.
const byte *paddedBigScaleTable() {
	static const PaddedBigScaleTable table;
	return table.t;
}

int16 readS16(const byte *p) {
	return (int16)READ_LE_UINT16(p);
}

} // namespace

// ---- Blocks ----

bool AkosBlocks::locate(QuarnEngine *vm, int costume) {
	*this = AkosBlocks();
	// The blocks were emptied just before, so an id of 0 or a costume that is not there leaves
	// empty blocks, not pointers into the costume held before.
	const byte *akos = costume > 0 ? vm->getResourceAddress(rtCostume, costume) : nullptr;
	if (!akos)
		return false;
	const byte *const end = akos + vm->getResourceSize(rtCostume, costume);
	// A block that is missing, or whose 8-byte header does not fit in the costume, stays empty.
	// That is no error here: the readers test holds() or the size before they touch the data.
	auto find = [&](AkosBlock &b, char c1, char c2, char c3, char c4) {
		const byte *h = vm->findResource(makeTag(c1, c2, c3, c4), akos);
		if (!h || h + 8 > end)
			return;
		// The stored size is big-endian and counts the 8-byte header. A declared 20 gives 12 data
		// bytes, or 10 if the costume ends after 10; a declared 5 gives 0 instead of wrapping
		// below zero.
		const uint32 declared = READ_BE_UINT32(h + 4);
		b.data = h + 8;
		b.size = declared < 8 ? 0 : MIN<uint32>(declared - 8, (uint32)(end - b.data));
	};
	find(akhd, 'A', 'K', 'H', 'D');
	find(akof, 'A', 'K', 'O', 'F');
	find(akci, 'A', 'K', 'C', 'I');
	find(akcd, 'A', 'K', 'C', 'D');
	find(aksq, 'A', 'K', 'S', 'Q');
	find(akch, 'A', 'K', 'C', 'H');
	find(akpl, 'A', 'K', 'P', 'L');
	find(rgbs, 'R', 'G', 'B', 'S');
	find(akct, 'A', 'K', 'C', 'T');
	find(aksf, 'A', 'K', 'S', 'F');
	find(akst, 'A', 'K', 'S', 'T');
	find(akfo, 'A', 'K', 'F', 'O');
	return true;
}

// A missing or short header gives 0, which makes costumeDecodeData turn down every animation
// number.
uint16 AkosBlocks::animCount() const {
	return akhd.holds(4, 2) ? READ_LE_UINT16(akhd.data + 4) : 0;
}

// The 0 of a short header is no codec that paintCel knows, so painting a cel of such a costume
// ends in its fatal error.
uint16 AkosBlocks::codec() const {
	return akhd.holds(8, 2) ? READ_LE_UINT16(akhd.data + 8) : 0;
}

// Bit 0 makes setFacing mirror whatever the direction; bit 1 is the answer of hasManyDirections.
byte AkosBlocks::flags() const {
	return akhd.holds(2, 1) ? akhd.data[2] : 0;
}

// ---- Loader ----

void AkosCostumeLoader::loadCostume(int id) {
	// The resource may have moved since the last load: the blocks are found again each time.
	_costumeId = id;
	_blocks.locate(_vm, id);
}

// Asking has a side effect: the loader's blocks now belong to this costume. costumeDecodeData
// loads its own costume again and so does not depend on what was asked before.
bool AkosCostumeLoader::hasManyDirections(int id) {
	loadCostume(id);
	return (_blocks.flags() & 2) != 0;
}

void AkosCostumeLoader::costumeDecodeData(Actor *a, int frame, uint usemask) {
	if (!a->_costume)
		return;
	loadCostume(a->_costume);
	const AkosBlock &akch = _blocks.akch;
	// Each frame has four animations, one for each old direction. Frame 3 facing old direction 2
	// is animation 14, whose offset stands at byte 28 of AKCH.
	const int anim = newDirToOldDir(a->_facing) + 4 * frame;
	if (anim < 0 || anim >= _blocks.animCount() || !akch.holds(2 * anim, 2))
		return;
	// An offset of 0 means there is no animation for this frame and direction, and the limbs keep
	// what they were doing.
	const uint16 offs = READ_LE_UINT16(akch.data + 2 * anim);
	if (!offs)
		return;
	if (!akch.holds(offs, 2)) {
		warning("Costume %d: animation %d's limbs lie past its AKCH block", a->_costume, anim);
		return;
	}
	// Bit 15 stands for limb 0, bit 14 for limb 1 and so on: 0xA000 names limbs 0 and 2. Records
	// follow the mask for the named limbs alone, packed without gaps.
	uint mask = READ_LE_UINT16(akch.data + offs);
	int64 r = offs + 2;
	CostumeData &cost = a->_cost;

	// The entry of sequence start s in AKSF (6 bytes) or AKST (8 bytes); none when the block is
	// empty, fatal when it has entries but none for s.
	auto entryOf = [&](const AkosBlock &b, int bytes, uint32 s, bool wide) -> const byte * {
		// Bytes behind the last whole entry are ignored, so a block shorter than one entry counts
		// as empty.
		const uint32 n = b.size / bytes;
		if (!n)
			return nullptr;
		for (uint32 i = 0; i < n; ++i) {
			const byte *e = b.data + i * bytes;
			if ((wide ? READ_LE_UINT32(e) : READ_LE_UINT16(e)) == s)
				return e;
		}
		error("Sequence not found in actor %p costume %d", (const void *)a, a->_costume);
	};

	// Both masks shift together so that bit 15 is the current limb's. They are wider than 16 bits,
	// so limbs already done pile up above bit 15, and the test for limbs left must look at the low
	// 16 bits.
	for (int limb = 0; limb < 16 && (mask & 0xFFFF); ++limb, mask <<= 1, usemask <<= 1) {
		if (!(mask & 0x8000))
			continue;
		if (!akch.holds(r, 1)) {
			warning("Costume %d: animation %d's limbs run past its AKCH block", a->_costume, anim);
			return;
		}
		const byte kind = akch.data[r];
		// Kinds 1, 4 and 5 are a lone byte. Other kinds are followed by a 16-bit start and a
		// 16-bit length, 5 bytes in all.
		const bool small = kind == 1 || kind == 4 || kind == 5;
		if (!small && !akch.holds(r, 5)) {
			warning("Costume %d: animation %d's limbs run past its AKCH block", a->_costume, anim);
			return;
		}
		const int64 at = r;
		// The step to the next record comes before the use mask is tested: a limb the caller left
		// out still has its record here, and the later limbs would be read from the wrong place if
		// it were not passed.
		r += small ? 1 : 5;
		if (!(usemask & 0x8000))
			continue;
		// Kinds 4 and 5 set and clear the limb's stopped bit, which drawLimb tests, and leave its
		// animation and position alone.
		if (kind == 4) {
			cost.stoppedLimbs |= (uint16)(1 << limb);
		} else if (kind == 5) {
			cost.stoppedLimbs &= (uint16) ~(1 << limb);
		} else if (kind == 1) {
			// Kind 1 switches the limb off: drawLimb draws nothing for kind 0. Its condition
			// offset is that of sequence start 0, or 0 without an AKST block.
			cost.limbKind[limb] = 0;
			cost.animFrame[limb] = (uint16)anim;
			cost.animStart[limb] = cost.animEnd[limb] = cost.animPos[limb] = 0;
			cost.condOffset[limb] = 0;
			if (const byte *st = entryOf(_blocks.akst, 8, 0, true))
				cost.condOffset[limb] = READ_LE_UINT32(st + 4);
		} else {
			const uint16 start = READ_LE_UINT16(akch.data + at + 1);
			const uint16 len = READ_LE_UINT16(akch.data + at + 3);
			// An AKSF entry is a 16-bit start, jump offset and jump count; an AKST entry is a
			// 32-bit start and a 32-bit offset into AKCT. Hence the different entry sizes and the
			// wide flag.
			if (const byte *sf = entryOf(_blocks.aksf, 6, start, false)) {
				cost.jumpOffset[limb] = READ_LE_UINT16(sf + 2);
				cost.jumpCount[limb] = READ_LE_UINT16(sf + 4);
			}
			cost.limbKind[limb] = kind;
			cost.animFrame[limb] = (uint16)anim;
			cost.animStart[limb] = cost.animPos[limb] = start;
			cost.animEnd[limb] = (uint16)(start + len);
			if (const byte *st = entryOf(_blocks.akst, 8, start, true))
				cost.condOffset[limb] = READ_LE_UINT32(st + 4);
		}
	}
}

// ---- Renderer ----

void AkosRenderer::setCostume(int costume, int xmap) {
	// This has to come before setPalette, setFacing and drawLimb, which read the blocks found
	// here.
	_costumeId = costume;
	_blocks.locate(_vm, costume);
	_codec = _blocks.codec();
	_xmap = nullptr;
	if (!xmap)
		return;
	// Only a saved game names an extra image: one it names that is not there (or holds no XMAP
	// block) leaves the costume's colours as they are. The map itself serves only HE versions
	// this program does not run.
	const ResourceManager &res = *_vm->_res;
	const byte *image =
	    xmap > 0 && xmap < (int)res._types[rtImage].size() ? _vm->getResourceAddress(rtImage, xmap) : nullptr;
	_xmap = image ? _vm->findResourceData(makeTag('X', 'M', 'A', 'P'), image) : nullptr;
	if (!_xmap)
		warning("Costume %d: image %d with its XMAP block is not there", costume, xmap);
}

void AkosRenderer::setPalette(const uint16 *palette) {
	// AKPL holds one byte per colour, so its size is the number of colours. Entries of _palette
	// from there on are not touched.
	const uint32 count = _blocks.akpl.size;
	if (!count)
		return;
	if (count > 256)
		error("akos_setPalette: %d is too many colors", (int)count);
	// 0xFF in the actor's palette means the costume's own colour: with 0xFF at entry 3 and 0x1C in
	// AKPL there, entry 3 becomes 0x1C.
	for (uint32 i = 0; i < count; ++i)
		_palette[i] = palette[i] == 0xFF ? _blocks.akpl.data[i] : palette[i];
	if (_vm->_game.heversion == 70)
		for (uint32 i = 0; i < count; ++i)
			_palette[i] = _vm->_heActorColorMap[_palette[i] & 0xFF];
	// With 256 colours the actor's entry 0 acts as a switch. 0xFF puts 0xFF into entry 0, after
	// the HE 70 map so that the map cannot change it; another value makes the next BOMP cel use
	// this palette.
	if (count == 256) {
		if (palette[0] == 0xFF)
			_palette[0] = 0xFF;
		else
			_useActorPalette = true;
	}
}

void AkosRenderer::setFacing(const Actor *a) {
	// In this renderer a set _mirror draws the cel's first column at the left, and a clear one
	// draws it at the right, which is why paintCelCDATRLE hands drawBomp the opposite.
	_mirror = newDirToOldDir(a->_facing) != 0 || (_blocks.flags() & 1);
	if (a->_flip)
		_mirror = !_mirror;
}

bool AkosRenderer::selectCel(int cel) {
	const AkosBlocks &b = _blocks;
	// An AKOF entry is a 32-bit offset into AKCD and a 16-bit offset into AKCI, so cel 5 is at
	// byte 30. On failure the previous cel's data and size stay set, and the caller must not
	// paint.
	if (!b.akof.holds((int64)cel * 6, 6))
		return false;
	const byte *of = b.akof.data + cel * 6;
	const uint32 cd = READ_LE_UINT32(of);
	const uint16 ci = READ_LE_UINT16(of + 4);
	if (!b.akci.holds(ci, 12) || cd >= b.akcd.size) {
		warning("Costume %d: cel %d lies past its AKCI or AKCD block", _costumeId, cel);
		return false;
	}
	_celSrc = b.akcd.data + cd;
	// This is the end of the whole AKCD block, not of this cel, whose length is not stored in its
	// AKOF entry.
	_celEnd = b.akcd.data + b.akcd.size;
	_celWidth = READ_LE_UINT16(b.akci.data + ci);
	_celHeight = READ_LE_UINT16(b.akci.data + ci + 2);
	return true;
}

byte AkosRenderer::drawLimb(const Actor *a, int limb) {
	const CostumeData &cost = a->_cost;
	const byte kind = cost.limbKind[limb];
	if (_skipLimbs || !kind || (_vm->_game.heversion == 70 && kind == 8) || (cost.stoppedLimbs & (1 << limb)))
		return 0;
	const AkosBlock &aksq = _blocks.aksq;
	const uint32 pos = cost.animPos[limb];
	if (!aksq.holds(pos, 1))
		return 0;
	// A byte below 0x80 is a cel number by itself. With the top bit set it is the high byte of a
	// two-byte code: bytes 0x81 0x05 give 0x8105.
	uint16 code = aksq.data[pos];
	if (code & 0x80) {
		if (!aksq.holds(pos, 2))
			return 0;
		code = READ_BE_UINT16(aksq.data + pos);
	}
	int cel;
	if (code < 0x80) {
		cel = code;
	} else if ((code & 0xC000) == 0xC000) {
		if (code == 0xC020 || code == 0xC021 || code == 0xC022 || code == 0xC025)
			return drawLayers(a, limb, pos, code);
		return 0;
	} else {
		// Of the codes from 0x8000 to 0xBFFF, those up to 0x8FFF name a cel; the others draw
		// nothing.
		if (code & 0x7000)
			return 0;
		cel = code & AKC_CelMask;
	}
	if (!selectCel(cel))
		return 0;
	// selectCel has checked that these 12 bytes lie in AKCI, so they are read without another
	// test.
	const byte *ci = _blocks.akci.data + READ_LE_UINT16(_blocks.akof.data + cel * 6 + 4);
	const int xCur = _moveX + readS16(ci + 4);
	const int yCur = _moveY + readS16(ci + 6);
	// The cel is placed first and its movement added after, for the limbs drawn later. With _moveX
	// 10, offset -3 and movement 4 the cel is drawn at 7 and the next limb starts from 14.
	// Vertical movement is subtracted.
	_moveX += readS16(ci + 8);
	_moveY -= readS16(ci + 10);
	return paintCel(xCur, yCur);
}

byte AkosRenderer::paintCel(int xCur, int yCur) {
	switch (_codec) {
		case 1:
			return paintCelByleRLE(xCur, yCur);
		case 5:
			return paintCelCDATRLE(xCur, yCur);
		case 16:
			return paintCelMajMin(xCur, yCur);
		default:
			error("akos_drawLimb: invalid _codec %d", _codec);
	}
}

byte AkosRenderer::drawLayers(const Actor *a, int limb, uint32 pos, uint16 code) {
	const AkosBlock &aksq = _blocks.aksq;
	const byte *p = aksq.data;
	auto warnPast = [&]() {
		warning("Costume %d: a layered draw at %u runs past its AKSQ block", _costumeId, pos);
		return (byte)0;
	};
	byte indirection[32];
	// Without a list, layer i is governed by condition i.
	for (int i = 0; i < 32; ++i)
		indirection[i] = (byte)i;
	int64 at = pos + 2;
	int dx = 0, dy = 0;
	const bool conditions = code == 0xC021 || code == 0xC022;
	if (code == 0xC025) {
		if (!aksq.holds(at, 4))
			return warnPast();
		dx = readS16(p + at);
		dy = readS16(p + at + 2);
		at += 4;
	} else if (conditions) {
		if (!aksq.holds(at, 2))
			return warnPast();
		// The list's length is its second byte; the first is passed over unread. More than 32
		// entries would overrun the array, so nothing is drawn.
		const int n = p[at + 1];
		at += 2;
		if (n > 32)
			return 0;
		if (!aksq.holds(at, n))
			return warnPast();
		for (int i = 0; i < n; ++i)
			indirection[i] = p[at + i];
		at += n;
		if (code == 0xC022) {
			if (!aksq.holds(at, 4))
				return warnPast();
			dx = readS16(p + at);
			dy = readS16(p + at + 2);
			at += 4;
		}
	}
	if (!aksq.holds(at, 1))
		return warnPast();
	const int count = p[at++];
	const AkosBlock &akct = _blocks.akct;
	const uint32 condBits = a->_heCondMask;
	byte result = 0;
	for (int layer = 0; layer < count; ++layer) {
		if (!aksq.holds(at, 5))
			return warnPast();
		const int x = readS16(p + at), y = readS16(p + at + 2);
		int cel = p[at + 4];
		at += 5;
		if (cel & 0x80) {
			if (!aksq.holds(at, 1))
				return warnPast();
			// The byte just read is the high half of a two-byte cel number, so the read starts one
			// byte back and the layer takes 6 bytes instead of 5.
			cel = READ_BE_UINT16(p + at - 1) & AKC_CelMask;
			++at;
		}
		const bool celThere = selectCel(cel);
		// The position is kept before the last layer adds the draw's movement, so the layers share
		// one origin and the movement counts for later limbs. It is added even when the last
		// layer's cel is missing or its condition fails.
		const int moveX = _moveX, moveY = _moveY;
		if (layer == count - 1) {
			_moveX += dx;
			_moveY -= dy;
		}
		if (!celThere)
			continue;
		if (conditions && akct) {
			// Layers past the 32 that a list can name keep their own number.
			const int index = layer < 32 ? indirection[layer] : layer;
			const int64 w = (int64)a->_cost.condOffset[limb] + 4 * index;
			if (!akct.holds(w, 4)) {
				warning("Costume %d: a layer's condition lies past its AKCT block", _costumeId);
				continue;
			}
			const uint32 word = READ_LE_UINT32(akct.data + w);
			if (word) {
				// The top two bits choose the test and the low 30 name the condition bits. With
				// bits 0 and 2 named (5) and condition mask 4, test 1 (all set) and test 2 (none
				// set) fail, while 0 and 3 (at least one set) draw. A word of 0 draws
				// unconditionally.
				const uint32 m = word & 0x3FFFFFFF;
				const uint32 hit = m & condBits;
				bool draw;
				switch (word >> 30) {
					case 1:
						draw = hit == m;
						break;
					case 2:
						draw = hit == 0;
						break;
					default:
						draw = hit != 0;
						break;
				}
				if (!draw)
					continue;
			}
		}
		// Codec 32 layers are read through for their movement but not painted; paintCel would stop
		// with an error.
		if (_codec == 32)
			continue;
		result |= paintCel(moveX + x, moveY + y);
	}
	return result;
}

void AkosRenderer::markAsDirty(const Common::Rect &rect, CelDrawState & /*state*/, bool &decode) {
	// A hit test marks nothing dirty. A point outside the cel's rectangle clears decode, which
	// spares walking the runs.
	if (_actorHitMode) {
		decode =
		    _actorHitX >= rect.left && _actorHitX < rect.right && _actorHitY >= rect.top && _actorHitY < rect.bottom;
		return;
	}
	const int shift = _vm->_virtscr[kRoomScreen].scrollX & 7;
	_vm->markRectAsDirty(kRoomScreen, rect.left - shift, rect.right - shift, rect.top, rect.bottom, _actorId);
}

byte AkosRenderer::paintCelByleRLE(int xCur, int yCur) {
	if (_celWidth <= 0 || _celHeight <= 0)
		return 0;
	CelDrawState st;
	int start;
	const bool big = _vm->_game.heversion == 60;
	if (big) {
		st.scaleTable = paddedBigScaleTable();
		st.scaleIndexMask = 1023;
		start = 384;
	} else {
		st.scaleTable = kSmallCostumeScaleTable;
		st.scaleIndexMask = 255;
		start = 128;
	}
	if (const byte *t = scriptScaleTable(big))
		st.scaleTable = t;
	st.x = _posX;
	st.y = _posY;
	st.srcEnd = _celEnd;
	bool decode = true;
	// The state starts at the actor's position and the cel's offsets go in separately. When decode
	// comes back false the flag still goes to the caller, but no pixel is drawn or tested.
	const byte flag = placeCel(xCur, yCur, (int)_blocks.akpl.size, start, false, false, st, decode);
	if (!decode)
		return flag;
	setupCelMask(st);
	byleRLEDecode(st, _actorHitX, _actorHitY, _actorHitMode ? &_actorHitResult : nullptr);
	return flag;
}

const byte *AkosRenderer::scriptScaleTable(bool big) {
	const byte var = _vm->VAR_COSTUME_SCALE_TABLE;
	if (var == 0xFF)
		return nullptr;
	const int n = _vm->readVar(var);
	const ResourceManager &res = *_vm->_res;
	if (n <= 0 || n >= (int)res._types[rtString].size() || !res.isResourceLoaded(rtString, (ResId)n))
		return nullptr;
	const byte *text = _vm->getStringAddress(n);
	const byte *base = _vm->getResourceAddress(rtString, n);
	// The resource size also covers what stands before the text, so that part is taken off: a
	// 262-byte resource whose text starts at byte 6 holds 256, just enough for the small table.
	const int64 held = text ? (int64)_vm->getResourceSize(rtString, n) - (text - base) : 0;
	// The table is read as far as the built-in one it replaces: a shorter string keeps that one.
	const int64 need = big ? 768 : 256;
	if (held < need) {
		warning("Costume %d: scale table string %d holds %d of its %d bytes", _costumeId, n, (int)MAX<int64>(held, 0),
		        (int)need);
		return nullptr;
	}
	// The string is copied again for each cel, so a script's change to it shows at the next one,
	// and the draw does not depend on where the resource lies.
	memcpy(_scriptScaleTable, text, (size_t)need);
	// As behind the big built-in table: indices past it drop their column or row.
	memset(_scriptScaleTable + need, 0xFF, sizeof(_scriptScaleTable) - (size_t)need);
	return _scriptScaleTable;
}

AkosRenderer::CelBox AkosRenderer::celRect(int xCur, int yCur, int leftAdjust) {
	int left, right;
	// With _posX 100, xCur 5, width 20 and no adjustment, a mirrored cel covers columns 105 to 124
	// and an unmirrored one 76 to 95. The box is returned unclipped, since callers need to know
	// how much hangs over the edges.
	if (_mirror) {
		left = _posX + xCur + leftAdjust;
		right = left + _celWidth;
	} else {
		right = _posX - xCur + 1;
		left = right - _celWidth;
	}
	const int top = _posY + yCur, bottom = top + _celHeight;
	const int shift = _vm->_virtscr[kRoomScreen].scrollX & 7;
	_vm->markRectAsDirty(kRoomScreen, left - shift, right - shift, top, bottom, _actorId);
	return CelBox{left, top, right, bottom};
}

byte AkosRenderer::paintCelCDATRLE(int xCur, int yCur) {
	if (_actorHitMode)
		error("paintCelCDATRLE: _actorHitMode not yet implemented");
	if (_celWidth <= 0 || _celHeight <= 0)
		return 0;
	const CelBox rect = celRect(xCur, yCur, -1);
	const int top = MAX(rect.top, 0), bottom = MIN(rect.bottom, _out.h);
	if (MAX(rect.left, 0) >= MIN(rect.right, _out.w) || top >= bottom)
		return 0;
	_drawTop = MIN<int32>(_drawTop, top);
	_drawBottom = MAX<int32>(_drawBottom, bottom);

	CelDrawState st;
	setupCelMask(st);
	BompDrawData bd;
	bd.dst = _out.pixels;
	bd.dstWidth = _out.w;
	bd.dstHeight = _out.h;
	bd.dstPitch = _out.pitch;
	bd.dstBytesPerPixel = _out.bytesPerPixel;
	bd.x = _posX + (_mirror ? xCur : 1 - xCur - _celWidth);
	bd.y = rect.top;
	bd.src = _celSrc;
	bd.srcSize = (uint32)(_celEnd - _celSrc);
	bd.srcWidth = _celWidth;
	bd.srcHeight = _celHeight;
	bd.maskPtr = st.maskPtr;
	bd.maskPitch = _numStrips;
	// The mask has one byte per strip of 8 pixels, so rows times strips is its size in bytes.
	bd.maskSize = st.maskPtr ? (uint32)st.maskRows * (uint32)_numStrips : 0;
	bd.shadowMode = _shadowMode;
	bd.shadowPalette = _vm->_shadowPalette;
	bd.shadowPaletteSize = _vm->_shadowPalette ? 256 : 0;
	bd.actorPalette = _useActorPalette ? _palette : nullptr;
	bd.mirror = !_mirror;
	drawBomp(bd);
	// The actor's palette serves one cel; setPalette must set the flag again for another.
	_useActorPalette = false;
	return 0;
}

byte AkosRenderer::paintCelMajMin(int xCur, int yCur) {
	const byte transparent = _vm->_game.heversion >= 61 ? (byte)_palette[0] : 255;
	if (_actorHitMode)
		error("paintCelMajMin: _actorHitMode not yet implemented");
	if (_celWidth <= 0 || _celHeight <= 0 || _out.bytesPerPixel != 1 || _celSrc >= _celEnd)
		return 0;
	const CelBox rect = celRect(xCur, yCur, 0);
	const int skipLeft = MAX(0, -rect.left);
	const int skipRight = MAX(0, rect.right - _out.w);
	const int skipTop = MAX(0, -rect.top);
	const int left = rect.left + skipLeft, right = rect.right - skipRight;
	// Rows below the screen need no skip count, as the stream is simply not read that far.
	const int top = rect.top + skipTop, bottom = MIN<int>(rect.bottom, _out.h);
	if (left >= right || top >= bottom)
		return 0;
	_drawTop = MIN<int32>(_drawTop, top);
	_drawBottom = MAX<int32>(_drawBottom, bottom);

	// A colour holds at most 8 bits: a wider code is damage.
	if (_celSrc[0] > 8) {
		warning("Costume %d: a codec-16 cel reads colours of %d bits", _costumeId, _celSrc[0]);
		return 0;
	}
	const int width = right - left;
	// Unmirrored, the cel's first column is drawn at the right edge.
	const int firstColumn = _mirror ? skipLeft : skipRight;
	MajMinBitReader bits;
	bits.setup(_celSrc[0], _celSrc + 1, _celEnd);
	// The stream has no row starts, so what is cut off must still be read. A cel 40 wide with 3
	// rows above the screen and 10 columns cut first passes 130 pixels.
	bits.skip(firstColumn + _celWidth * skipTop);

	CelDrawState st;
	setupCelMask(st);
	const bool table = _vm->_game.heversion == 70;
	// Locals: the byte stores could alias the renderer's own fields.
	const bool mirror = _mirror;
	const int pitch = _out.pitch, numStrips = _numStrips, celWidth = _celWidth;
	byte *const pixels = _out.pixels;
	// The row is decoded in the order it is drawn, run by run as 16-byte stores that may reach
	// past the run: the next run (or the slack either side) takes what spilled over, and no
	// store branches on the run's length.
	enum { kSlack = 16 };
	static std::vector<byte> line;
	if (line.size() < (size_t)width + 2 * kSlack)
		line.resize((size_t)width + 2 * kSlack);
	// The row starts behind the front slack, because a leftward store can begin up to 15 bytes
	// before its run.
	byte *const row = line.data() + kSlack;
	for (int y = top; y < bottom; ++y) {
		int i = 0;
		bits.decode(width, [&](byte colour, int n) {
			// The multiplication copies the colour into all 8 bytes: 0x2A becomes
			// 0x2A2A2A2A2A2A2A2A.
			const uint64 v = 0x0101010101010101ull * colour;
			if (mirror) {
				byte *p = row + i;
				for (byte *const e = p + n; p < e; p += 16) {
					memcpy(p, &v, 8);
					memcpy(p + 8, &v, 8);
				}
			} else {
				// From the right end leftwards: the spill lies in what later runs fill.
				byte *e = row + width - i;
				for (byte *const p = e - n; e > p; e -= 16) {
					memcpy(e - 16, &v, 8);
					memcpy(e - 8, &v, 8);
				}
			}
			i += n;
		});
		// This passes the columns cut at the end of this row and at the start of the next, so the
		// next row again begins at firstColumn.
		bits.skip(celWidth - width);
		if (st.maskPtr && y < st.maskRows) {
			const byte *mrow = st.maskPtr + (int64)y * numStrips;
			for (int k = 0; k < width; ++k) {
				const int x = left + k;
				// The leftmost pixel of a strip is the high bit: x = 13 tests 0x04 in byte 1.
				// Hidden pixels take the transparent colour before the row goes to
				// bompApplyShadow, so masking has to come first.
				if (mrow[x >> 3] & (0x80 >> (x & 7)))
					row[k] = transparent;
			}
		}
		bompApplyShadow(_shadowMode, _shadowTable, _shadowTable ? 256 : 0, row, pixels + (int64)y * pitch + left, width,
		                transparent, table);
	}
	return 0;
}

} // namespace Quarn
