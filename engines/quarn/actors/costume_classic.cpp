// The classic costume: its layout in the resource, the animation definitions that start an
// actor's limbs, the step of every limb through its commands, and the drawing of each limb's
// current cel through the shared cel core.

#include "engines/quarn/actors/costume_classic.h"

#include "common/endian.h"
#include "common/str.h"
#include "common/textconsole.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"
#include "engines/quarn/util.h"

#include <cstdarg>
#include <cstdio>

namespace Quarn {

namespace {

// The colours of costume 55 in room 53 of the Amiga Monkey Island 2, which its data gets wrong.
const byte kMonkey2AmigaCostume55Colors[16] = {0xFA, 0xCA, 0xC2, 0xC0, 0xC1, 0xC3, 0xC4, 0xC5,
                                               0xC6, 0xC7, 0xC8, 0xCE, 0xCF, 0xCD, 0xC9, 0xCC};

bool isKnownFormat(int format) {
	return format == 0x57 || format == 0x58 || format == 0x59 || format == 0x60 || format == 0x61;
}

// A PC-Engine header byte: bit 7 the sign, bits 0 to 6 the size.
int signMagnitude(byte b) {
	// Not two's complement: 0x85 gives -5 here, where an int8 cast would give -123.
	return (b & 0x80) ? -(b & 0x7F) : (b & 0x7F);
}

} // namespace

// Reads the header in place and sets the table positions the other methods count on. _valid goes
// false first and true only at the end, so after an early return isValid() is false and the other
// fields may be half set or left from the previous costume.
void ClassicCostumeLoader::loadCostume(int id) {
	_costumeId = id;
	_valid = false;
	const byte *res = id > 0 ? _vm->getResourceAddress(rtCostume, id) : nullptr;
	if (!res)
		return;
	_data = res;
	_size = (uint32)_vm->getResourceSize(rtCostume, id);

	const GameSettings &game = _vm->_game;
	_pceForm = game.platform == Common::kPlatformPCEngine && game.id == GID_LOOM;
	const bool oldBundle = (game.features & GF_OLD_BUNDLE) != 0;
	// _base is chosen so that _base + 6 is the animation count in each layout. It can be negative:
	// an old bundle gives -2, which puts the count at byte 4 and the format at byte 5; a small
	// header gives 0 and byte 6.
	if (game.version == 6)
		_base = 8;
	else if (oldBundle)
		_base = 4 - 6;
	else if (game.features & GF_SMALL_HEADER)
		_base = 6 - 6;
	else
		_base = 8 - 6;

	if (!holds(_base + 6, 2)) {
		damaged("its header lies outside its %u bytes", _size);
		return;
	}
	_numAnim = _data[_base + 6];
	_format = _data[_base + 7] & 0x7F;
	_costumeMirror = (_data[_base + 7] & 0x80) != 0;
	if (!isKnownFormat(_format))
		error("Costume %d with format 0x%X is invalid", id, _format);

	// The number of colour table bytes, which also decides where the command offset and the limb
	// tables begin below.
	if (_format == 0x57)
		_numColors = 0;
	else if (_pceForm || (!oldBundle && (_format == 0x58 || _format == 0x60)))
		_numColors = 16;
	else if (oldBundle)
		_numColors = 1;
	else
		_numColors = 32;

	if (_format == 0x57)
		_offsetBase = _base + (oldBundle ? 6 : 4);
	else if (oldBundle)
		_offsetBase = _base + 2;
	else
		_offsetBase = _base;

	// Checked before _colorTable is set, because setPalette indexes the table without a check of
	// its own.
	if (!holds(_base + 8, _pceForm ? 16 : _numColors)) {
		damaged("its colour table lies outside its %u bytes", _size);
		return;
	}
	_colorTable = _data + _base + 8;
	// Fixed positions: here the colours are packed, so _numColors does not give the length of the
	// table.
	if (_pceForm) {
		_animCmds = offsetAt(_base + 25);
		_limbOffsets = _base + 27;
		_animOffsets = _base + 59;
	} else {
		// After the colours come the two-byte command offset, then one word per limb, then the
		// animation offsets. Format 0x57 has 8 limbs, 2 + 16 = 18; the others have 16, 2 + 32 =
		// 34.
		const int32 p = _base + 8 + _numColors;
		_animCmds = offsetAt(p);
		_limbOffsets = p + 2;
		_animOffsets = p + (_format == 0x57 ? 18 : 34);
	}
	if (_animCmds < 0) {
		damaged("its command offset lies outside its %u bytes", _size);
		return;
	}

	// From here _colorTable may point at a constant and not into the resource, so it cannot be
	// turned back into a position for this costume.
	if (game.id == GID_MONKEY2 && game.platform == Common::kPlatformAmiga && _vm->_currentRoom == 53 && id == 55 &&
	    _numColors == 16 && _vm->enhancementEnabled(2))
		_colorTable = kMonkey2AmigaCostume55Colors;
	_valid = true;
}

// Stored offsets count from _offsetBase, but in the PC-Engine form from the byte after the field:
// a field at 25 holding 10 leads to 37. Only the field is checked; the position returned may lie
// past the end, so a caller must test it with holds() before reading.
int32 ClassicCostumeLoader::offsetAt(int32 pos) const {
	if (!holds(pos, 2))
		return -1;
	return (_pceForm ? pos + 2 : _offsetBase) + READ_LE_UINT16(_data + pos);
}

// Outside the resource the answer is 0x7B, the command for which drawLimb draws nothing, so
// callers need no error path.
byte ClassicCostumeLoader::command(int i) const {
	const int32 pos = _animCmds + i;
	return holds(pos, 1) ? _data[pos] : 0x7B;
}

// The first report about a costume silences later ones, even about other damage. The id is
// remembered for the life of this loader and is taken from _costumeId, so loadCostume must set
// that first.
void ClassicCostumeLoader::damaged(const char *fmt, ...) {
	for (uint i = 0; i < _warned.size(); ++i)
		if (_warned[i] == _costumeId)
			return;
	_warned.push_back(_costumeId);
	char what[256];
	va_list va;
	va_start(va, fmt);
	vsnprintf(what, sizeof(what), fmt, va);
	va_end(va);
	warning("Costume %d: %s", _costumeId, what);
}

// Follows two tables: the limb's word leads to that limb's list of cel words, and the cel's word
// leads to the cel. Only the cel's first byte is known to be inside; the caller checks the
// header's full length.
int32 ClassicCostumeLoader::celPosition(int limb, int cel) {
	const int limbs = _format == 0x57 ? 8 : 16;
	if (limb < 0 || limb >= limbs)
		return -1;
	const int32 table = offsetAt(_limbOffsets + 2 * limb);
	const int32 pos = table < 0 ? -1 : offsetAt(table + 2 * cel);
	if (pos < 0 || !holds(pos, 1)) {
		damaged("cel %d of limb %d lies outside its %u bytes", cel, limb, _size);
		return -1;
	}
	return pos;
}

// Starts the limbs of one animation. The animation's data is a limb mask followed by one record
// per set bit, highest bit first, so each record must be stepped over even when its limb is left
// alone. On damage the limbs already handled keep their new state.
void ClassicCostumeLoader::costumeDecodeData(Actor *a, int frame, uint usemask) {
	loadCostume(a->_costume);
	if (!_valid)
		return;
	// Four directions per frame: frame 2 with old direction 1 is animation 9. _numAnim itself is
	// accepted, so it acts as the highest index and not as a count.
	const int anim = newDirToOldDir(a->_facing) + frame * 4;
	if (anim > _numAnim)
		return;
	const int32 field = _animOffsets + anim * 2;
	if (!holds(field, 2)) {
		damaged("animation %d lies outside its %u bytes", anim, _size);
		return;
	}
	// A stored zero means there is no such animation. It has to be tested raw, since offsetAt
	// would turn it into an ordinary position.
	if (READ_LE_UINT16(_data + field) == 0)
		return;
	int32 r = offsetAt(field);

	const GameSettings &game = _vm->_game;
	const bool wordCommands = game.version >= 4 || _pceForm;
	uint mask;
	// Version 1 stores 8 mask bits. Moving them to the high byte lets the loop test bit 15 for
	// both sizes: 0xA0 becomes 0xA000, limbs 0 and 2.
	if (game.version == 1) {
		if (!holds(r, 1))
			return damaged("animation %d runs past its %u bytes", anim, _size);
		mask = (uint)_data[r++] << 8;
	} else {
		if (!holds(r, 2))
			return damaged("animation %d runs past its %u bytes", anim, _size);
		mask = READ_LE_UINT16(_data + r);
		r += 2;
	}

	CostumeData &cost = a->_cost;
	// mask and usemask shift together, so bit 15 of both stands for limb i. The loop ends once no
	// set bit is left in the low 16, hence i stays below 16.
	for (int i = 0; mask & 0xFFFF; ++i, mask <<= 1, usemask <<= 1) {
		if (!(mask & 0x8000))
			continue;
		int j;
		if (wordCommands) {
			if (!holds(r, 2))
				return damaged("animation %d runs past its %u bytes", anim, _size);
			j = READ_LE_UINT16(_data + r);
			r += 2;
		} else {
			if (!holds(r, 1))
				return damaged("animation %d runs past its %u bytes", anim, _size);
			j = _data[r++];
			// Widened so that byte and word records share one "limb off" value.
			if (j == 0xFF)
				j = 0xFFFF;
		}
		// A record has an extra byte unless it turns the limb off. Testing for it here covers both
		// reads of it below.
		if (j != 0xFFFF && !holds(r, 1))
			return damaged("animation %d runs past its %u bytes", anim, _size);
		// The caller did not ask for this limb; its extra byte is still skipped so that the next
		// record is read from the right place.
		if (!(usemask & 0x8000)) {
			if (j != 0xFFFF)
				++r;
			continue;
		}
		if (j == 0xFFFF) {
			cost.animPos[i] = 0xFFFF;
			cost.animStart[i] = 0;
			cost.animFrame[i] = (uint16)anim;
			continue;
		}
		const byte extra = _data[r++];
		const byte cmd = command(j);
		// 0x7A and 0x79 only release or stop the limb; its position and range stay as they were,
		// so a released limb goes on with its old animation.
		if (cmd == 0x7A) {
			cost.stoppedLimbs &= ~(1 << i);
		} else if (cmd == 0x79) {
			cost.stoppedLimbs |= (1 << i);
		} else {
			// The extra byte holds the distance to the last command, and in bit 7 whether to hold
			// there. With j = 10 and extra = 0x83 the limb runs from 10 to 13 inclusive and
			// animPos is 0x800A.
			cost.animStart[i] = (uint16)j;
			cost.animEnd[i] = (uint16)(j + (extra & 0x7F));
			cost.animPos[i] = (uint16)(j | ((extra & 0x80) ? 0x8000 : 0));
			cost.animFrame[i] = (uint16)anim;
		}
	}
}

// Limbs in stoppedLimbs are stepped too; it is drawLimb that leaves them out.
byte ClassicCostumeLoader::increaseAnims(Actor *a) {
	byte r = 0;
	for (int i = 0; i < 16; ++i)
		if (a->_cost.animPos[i] != 0xFFFF)
			r |= increaseAnim(a, i);
	return r;
}

// Moves a limb to its next command that is not a marker, and returns whether the command's low 7
// bits changed. Going from one command to an equal one therefore counts as no change.
byte ClassicCostumeLoader::increaseAnim(Actor *a, int slot) {
	CostumeData &cost = a->_cost;
	const int version = _vm->_game.version;
	// Bit 15 of animPos is the hold flag and the rest the command index; they are split here and
	// joined again when the position is stored.
	const uint16 hold = cost.animPos[slot] & 0x8000;
	const int start = cost.animStart[slot], end = cost.animEnd[slot];
	int i = cost.animPos[slot] & 0x7FFF;
	const byte code = command(i);
	if (version <= 3 && (code & 0x80))
		++cost.soundCounter;

	// A run of nothing but markers would never end: after one pass over the limb's commands
	// the limb stays where it is.
	const int passes = (end >= start ? end - start : 0) + 2;
	for (int step = 0; step < passes; ++step) {
		// With a range of 4 to 7, a looping limb goes from 7 back to 4, while a holding one stays
		// at 7.
		if (!hold)
			i = i >= end ? start : i + 1;
		else if (i != end)
			++i;
		const byte c = command(i);
		bool marker = true;
		// Markers act and take no tick: the loop goes straight on to the next command. In version
		// 6, 0x71 to 0x78 queue the actor's sounds 0 to 7.
		if (c == 0x7C) {
			++cost.animCounter;
		} else if (version == 6 && c >= 0x71 && c <= 0x78) {
			if (_vm->_sound)
				_vm->_sound->addSoundToQueue2(a->_sound[c - 0x71], 0, 0, 0, 0, 0, 0);
		} else if (version <= 5 && c == 0x78) {
			++cost.soundCounter;
		} else {
			marker = false;
		}
		// With a single command the next step would land on the same marker and act on it again.
		if (!marker || start == end)
			break;
	}
	cost.animPos[slot] = (uint16)(i | hold);
	return (command(i) & 0x7F) != (code & 0x7F);
}

void ClassicCostumeRenderer::setCostume(int costume, int /*shadow*/) {
	_loader.loadCostume(costume);
}

void ClassicCostumeRenderer::setFacing(const Actor *a) {
	_mirror = newDirToOldDir(a->_facing) != 0 || _loader._costumeMirror;
}

// Uses the format and colour table of the loaded costume, so setCostume has to come first.
void ClassicCostumeRenderer::setPalette(const uint16 *palette) {
	if (!_loader.isValid())
		return;
	const GameSettings &game = _vm->_game;
	// Without this light bit the costume is drawn flat in colour 8, with entry 12 black.
	const bool actorColors = (_vm->getCurrentLights() & 8) != 0;
	if (_loader._format == 0x57) {
		for (int i = 0; i < 13; ++i)
			_palette[i] = palette[i];
	} else if (game.features & GF_OLD_BUNDLE) {
		if (actorColors) {
			for (int i = 0; i < 16; ++i)
				_palette[i] = palette[i];
			if (game.version == 2) {
				const Common::RenderMode mode = _vm->_renderMode;
				_palette[12] =
				    (mode == Common::kRenderCGA || mode == Common::kRenderHercG || mode == Common::kRenderHercA) ? 15
				                                                                                                 : 12;
			}
		} else {
			for (int i = 0; i < 16; ++i)
				_palette[i] = 8;
			_palette[12] = 0;
		}
		// An old bundle's table is a single byte: the palette index that takes entry 0's colour.
		// This must follow the fills above, which would overwrite it.
		_palette[_loader._colorTable[0]] = _palette[0];
	} else {
		for (int i = 0; i < _loader._numColors; ++i) {
			if (!actorColors) {
				_palette[i] = 8;
				continue;
			}
			// 0xFF means the actor has no colour of its own for this entry, so the costume's is
			// used.
			const byte c = (byte)palette[i];
			_palette[i] = c == 0xFF ? _loader._colorTable[i] : c;
		}
		if (!actorColors)
			_palette[12] = 0;
	}
}

void ClassicCostumeRenderer::markAsDirty(const Common::Rect &rect, CelDrawState & /*state*/, bool & /*decode*/) {
	const int extra = _vm->_game.version == 1 ? 8 : 1;
	_vm->markRectAsDirty(kRoomScreen, rect.left, rect.right + extra, rect.top, rect.bottom, _actorId);
}

// Decodes the cel's header, places it and paints it. _moveX and _moveY carry over from limb to
// limb, so the order in which limbs are drawn affects where they land; a limb that returns before
// its header is read moves nothing.
byte ClassicCostumeRenderer::drawLimb(const Actor *a, int limb) {
	const CostumeData &cost = a->_cost;
	if (cost.animPos[limb] == 0xFFFF || (cost.stoppedLimbs & (1 << limb)) || !_loader.isValid())
		return 0;
	const GameSettings &game = _vm->_game;
	const int code = _loader.command(cost.animPos[limb] & 0x7FFF) & 0x7F;
	if (code == 0x7B || ((game.features & GF_V3_256COLORS) && code > 0x78))
		return 0;

	const int32 cel = _loader.celPosition(limb, code);
	if (cel < 0)
		return 0;
	const byte *d = _loader._data + cel;
	// Cannot wrap: celPosition returned a position below _size.
	const uint32 held = _loader._size - (uint32)cel;
	int relX, relY, moveX, moveY, headerSize;
	const bool pce = game.platform == Common::kPlatformPCEngine && game.id == GID_LOOM;
	if (_loader._format == 0x57) {
		headerSize = 6;
		if (held < 6) {
			_loader.damaged("the header of cel %d of limb %d runs past its %u bytes", code, limb, _loader._size);
			return 0;
		}
		// Widths and x offsets are stored in units of 8 pixels here, heights and y offsets in
		// pixels: a width byte of 3 is 24 pixels.
		_celWidth = d[0] * 8;
		_celHeight = d[1];
		relX = (int8)d[2] * 8;
		relY = (int8)d[3];
		moveX = (int8)d[4] * 8;
		moveY = (int8)d[5];
	} else if (pce) {
		headerSize = 7;
		if (held < 7) {
			_loader.damaged("the header of cel %d of limb %d runs past its %u bytes", code, limb, _loader._size);
			return 0;
		}
		_pceBlocks = d[0];
		_celWidth = d[1] * 16;
		_celHeight = d[2] * 16;
		relX = signMagnitude(d[3]);
		relY = signMagnitude(d[4]);
		moveX = signMagnitude(d[5]);
		moveY = signMagnitude(d[6]);
	} else {
		headerSize = (_loader._format == 0x60 || _loader._format == 0x61) ? 14 : 12;
		if (held < (uint32)headerSize) {
			_loader.damaged("the header of cel %d of limb %d runs past its %u bytes", code, limb, _loader._size);
			return 0;
		}
		_celWidth = READ_LE_UINT16(d);
		_celHeight = READ_LE_UINT16(d + 2);
		relX = (int16)READ_LE_UINT16(d + 4);
		relY = (int16)READ_LE_UINT16(d + 6);
		moveX = (int16)READ_LE_UINT16(d + 8);
		moveY = (int16)READ_LE_UINT16(d + 10);
	}

	// The cel is placed before its own move is added; that move shifts only the limbs drawn after
	// it. Note the signs: relY is added, moveY subtracted.
	int xCur = _moveX + relX;
	const int yCur = _moveY + relY;
	_moveX += moveX;
	_moveY -= moveY;

	int32 dataPos = cel + headerSize;
	if (headerSize == 14) {
		// A version-6 cel may take its pixels from another cel.
		const byte redirectLimb = d[12], redirectCel = d[13];
		// Only two 0xFF bytes AND to 0xFF, and that pair means the cel has its own pixels.
		if ((redirectLimb & redirectCel) != 0xFF) {
			if (redirectLimb >= 16) {
				_loader.damaged("cel %d of limb %d takes its pixels from limb %d, which no costume has", code, limb,
				                redirectLimb);
				return 0;
			}
			const int32 other = _loader.celPosition(redirectLimb, redirectCel);
			if (other < 0)
				return 0;
			// Skips the other cel's header, so size and placement stay this cel's, and a redirect
			// in the other cel is not followed. The position may now be past the end, which
			// paintLimbCel checks.
			dataPos = other + 14;
		}
	}

	// The adjustment below may change _mirror for one limb; it is put back after painting so the
	// next limb is not affected.
	const bool oldMirror = _mirror;
	if (game.id == GID_TENTACLE && _vm->_currentRoom == 61 && a->_number == 1 && a->_costume == 324 &&
	    _vm->enhancementEnabled(2)) {
		if (limb == 0) {
			_mirror = true;
			xCur -= 1;
		} else {
			xCur += a->_facing == 270 ? 4 : -1;
		}
	}
	const byte flag = paintLimbCel(xCur, yCur, dataPos);
	_mirror = oldMirror;
	return flag;
}

byte ClassicCostumeRenderer::paintLimbCel(int xCur, int yCur, int32 dataPos) {
	if (_celWidth <= 0 || _celHeight <= 0)
		return 0;
	if (dataPos > (int32)_loader._size) {
		_loader.damaged("a cel's pixels start past its %u bytes", _loader._size);
		return 0;
	}
	const GameSettings &game = _vm->_game;
	CelDrawState st;
	st.scaleTable = kSmallCostumeScaleTable;
	st.scaleIndexMask = 255;
	st.x = _posX;
	st.y = _posY + (game.version <= 1 ? 1 : 0);
	st.srcEnd = _loader._data + _loader._size;
	_celSrc = _loader._data + dataPos;

	const bool pce = game.platform == Common::kPlatformPCEngine && game.id == GID_LOOM;
	const bool rowForm = (game.version == 5 && game.platform == Common::kPlatformAmiga) || pce;
	const bool twoBitForm = _loader._format == 0x57;
	bool decode = true;
	const byte flag = placeCel(xCur, yCur, _loader._numColors, 128, rowForm, twoBitForm, st, decode);
	// placeCel can decide that nothing needs decoding; its flag is still the result.
	if (!decode)
		return flag;

	setupCelMask(st);

	// The order matters: the PC-Engine form also sets rowForm, so it has to be tested before the
	// Amiga rows.
	if (twoBitForm)
		drawTwoBitCel(st, _actorId);
	else if (pce)
		drawPCEngineCel(st);
	else if (rowForm)
		drawAmigaRowCel(st);
	else
		byleRLEDecode(st);
	return flag;
}

} // namespace Quarn
