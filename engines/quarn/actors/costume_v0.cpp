// The Commodore 64 costume loader and renderer.

#include "engines/quarn/actors/costume_v0.h"

#include "common/util.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"

namespace Quarn {

namespace {

const byte kV0ActorColors[25] = {0, 7, 2, 6, 9, 1, 3, 7, 7, 1, 1, 9, 1, 4, 5, 5, 4, 1, 0, 5, 4, 2, 2, 7, 7};

// Marks a limb without a sequence, in its position, start and frame alike.
const uint16 kLimbOff = 0xFFFF;

} // namespace

// Actor 3 gets 6; a number outside the table gets 0.
byte v0ActorColor(int actor) {
	return actor >= 0 && actor < (int)ARRAYSIZE(kV0ActorColors) ? kV0ActorColors[actor] : 0;
}

// _data points straight into the resource, so the methods that read a costume call this first.
// With no costume, or one shorter than its 9-byte header, the size is 0 and every lookup gives -1.
void V0CostumeLoader::loadCostume(int id) {
	_costumeId = id;
	_data = id > 0 ? _vm->getResourceAddress(rtCostume, id) : nullptr;
	_size = _data ? (uint32)_vm->getResourceSize(rtCostume, id) : 0;
	_frameTable = _commandTable = 0;
	if (_size < kBase) {
		_data = nullptr;
		_size = 0;
		return;
	}
	// The offsets count from kBase: bytes 0x20, 0x01 place the table at 288 + 9 = 297. They are
	// not checked here, since at() refuses whatever lies outside.
	_frameTable = kBase + READ_LE_UINT16(_data + 5);
	_commandTable = kBase + READ_LE_UINT16(_data + 7);
}

// The low and high bytes of the offset stand in separate lists, the second found through byte 4
// with an 8-bit wrap. Low 0x34 and high 0x01 give 308 + 9 = 317. Testing pos + 5 ensures that the
// whole six-byte cel header can be read.
int32 V0CostumeLoader::celPosition(int n) const {
	const int lo = baseByte(2 + n);
	const int hi = _data ? baseByte((_data[4] + n) & 0xFF) : -1;
	if (lo < 0 || hi < 0)
		return -1;
	const int32 pos = kBase + (lo | (hi << 8));
	return at(pos + 5) < 0 ? -1 : pos;
}

// Two steps: the table's first bytes say where each limb's entries start, and animStart counts
// from there. With start 8 and animStart 3 the result is byte 11, or 0 if that lies outside.
byte V0CostumeLoader::getFrame(Actor *a, int limb) {
	loadCostume(a->_costume);
	const int start = frameByte(limb);
	if (start < 0)
		return 0;
	const int v = frameByte(start + a->_cost.animStart[limb]);
	return v < 0 ? 0 : (byte)v;
}

void V0CostumeLoader::costumeDecodeData(Actor *actor, int /*frame*/, uint /*usemask*/) {
	Actor_v0 *a = static_cast<Actor_v0 *>(actor);
	if (!a->_costume)
		return;
	loadCostume(a->_costume);
	// 255 means no command waits; one already running is not started again.
	if (a->_pendingCommand == 255 || a->_pendingCommand == a->_currentCommand)
		return;
	a->_currentCommand = a->_pendingCommand;
	for (int limb = 0; limb < 8; ++limb) {
		// Eight bytes per command, one per limb: command 5, limb 2 is byte 42. 0x85 there means
		// sequence 5, mirrored.
		const int v = commandByte(a->_currentCommand * 8 + limb);
		// A command outside the table leaves the limb alone, as 0xFF does.
		if (v < 0 || v == 0xFF)
			continue;
		const bool flip = v >= 0x80;
		a->_cost.animFrame[limb] = (uint16)(v & 0x7F);
		// A change of mirroring starts the sequence again, even the same one.
		if (a->_limbFlipped[limb] != flip)
			a->_cost.animStart[limb] = kLimbOff;
		a->_limbFlipped[limb] = flip;
		a->_limbRepeatInit[limb] = a->_frameRepeat;
	}
}

byte V0CostumeLoader::increaseAnims(Actor *actor) {
	Actor_v0 *a = static_cast<Actor_v0 *>(actor);
	byte changed = 0;
	for (int limb = 0; limb < 8; ++limb) {
		// The restart comes first, so that the step works from the position it leaves.
		a->restartLimbAnim(limb);
		changed |= limbStep(a, limb);
	}
	return changed;
}

byte V0CostumeLoader::limbStep(Actor *actor, int limb) {
	Actor_v0 *a = static_cast<Actor_v0 *>(actor);
	// A reference: each change below is at once the limb's stored position.
	uint16 &pos = a->_cost.animPos[limb];
	// A limb that is off stays off until a sequence starts on it.
	if (pos == kLimbOff)
		return 0;
	const uint16 p = pos;
	pos = (uint16)(p + 1);
	loadCostume(a->_costume);
	const int v = frameByte(a->_cost.limbKind[limb] + pos);
	// The end marker; a sequence running out of the table ends there too.
	if (v >= 0 && v != 0xFF)
		return 1;
	// 255 repeats without end; any other count falls by one at each end, so 2 plays the sequence
	// twice more.
	byte &repeat = a->_limbRepeat[limb];
	if (repeat) {
		if (repeat != 255)
			--repeat;
		pos = 0;
		// A sequence of one frame returns to the picture it already shows, so nothing changed.
		return p != 0;
	}
	// Played out: the last frame stays and the command is over.
	pos = p;
	// With both commands at 255, costumeDecodeData can start the same command again. animPos keeps
	// the last frame, which drawLimb goes on showing.
	a->_pendingCommand = a->_currentCommand = 255;
	a->_cost.animFrame[limb] = a->_cost.animStart[limb] = kLimbOff;
	return 0;
}

void V0CostumeRenderer::setCostume(int costume, int /*shadow*/) {
	_loader.loadCostume(costume);
}

byte V0CostumeRenderer::drawLimb(const Actor *actor, int limb) {
	if (limb > 7)
		return 0;
	const Actor_v0 *a = static_cast<const Actor_v0 *>(actor);
	// Limb 0 resets the drawn extent, so it has to be drawn before the others.
	if (limb == 0) {
		_drawTop = 200;
		_drawBottom = 0;
	}
	const uint16 pos = a->_cost.animPos[limb];
	if (pos == kLimbOff)
		return 0;

	_loader.loadCostume(a->_costume);
	// The frame table gives an index, the byte at that index from the cel base gives the cel
	// number, and celPosition finds the cel. A -1 on the way draws nothing.
	const int frame = _loader.frameByte(pos + a->_cost.limbKind[limb]);
	const int cel = frame < 0 ? -1 : _loader.baseByte(frame);
	const int32 celPos = cel < 0 ? -1 : _loader.celPosition(cel);
	if (celPos < 0)
		return 0;
	const byte *c = _loader._data + celPos;

	const byte color = v0ActorColor(_actorId);
	const int lights = _vm->getCurrentLights();
	byte palette[4];
	// Entry 0 is never drawn, as pixel value 0 is transparent.
	if (lights & 8) {
		palette[0] = 0;
		palette[1] = 10;
		palette[2] = color;
		palette[3] = 0;
	} else {
		palette[0] = 0;
		palette[1] = 0;
		palette[2] = (lights & 4) ? color : 11;
		palette[3] = 11;
	}

	const int wb = c[0], h = c[1], gx = c[2], gy = c[3];
	// The cel is placed with the moves so far; its own move counts only for later limbs. It is
	// added before the size test, so an empty cel still passes its move on.
	const int moveX = _moveX, moveY = _moveY;
	_moveX += (int8)c[4];
	_moveY += (int8)c[5];
	if (!wb || !h)
		return 0;
	// A bitmap cut off by the end of the resource draws nothing.
	if ((int64)celPos + 6 + (int64)wb * h > (int64)_loader._size)
		return 0;
	const byte *bits = c + 6;

	const bool mirror = a->_limbFlipped[limb];
	// With _posX 100, gx 2, moveX 1 and width 24 the distance is 3 * 8 - 12 = 12: X is 112, or 88
	// mirrored, where it is the right edge and the bytes run left from it.
	const int X = _posX + ((gx + moveX) * 8 - (int)(actor->_width / 2)) * (mirror ? -1 : 1);
	const int Y = _posY - moveY - gy + 1;

	CelDrawState st;
	if (_zPlane)
		setupCelMask(st);
	const byte *mask = st.maskPtr;
	const int maskRows = mask ? st.maskRows : 0;
	const int bpp = _out.bytesPerPixel;

	for (int i = 0; i < h; ++i) {
		const int y = Y + i;
		if (y < 0 || y >= _out.h)
			continue;
		byte *row = _out.pixels + (int64)y * _out.pitch;
		for (int j = 0; j < wb; ++j) {
			const int col = mirror ? X - 8 * (j + 1) : X + 8 * j;
			// A byte that begins left of the screen is dropped whole, while one crossing the right
			// edge is cut pixel by pixel below.
			if (col < 0 || col >= _out.w)
				continue;
			const byte b = bits[i * wb + j];
			// The common case, a whole unmasked byte on an 8-bit screen, without the per-pixel tests.
			if (!_zPlane && bpp == 1 && col + 8 <= _out.w) {
				for (int k = 0; k < 4; ++k) {
					// Mirroring takes the pairs from the low end: 0x1B gives 0, 1, 2, 3 plain and
					// 3, 2, 1, 0 mirrored.
					const int v = mirror ? (b >> (2 * k)) & 3 : (b >> (6 - 2 * k)) & 3;
					if (v)
						row[col + 2 * k] = row[col + 2 * k + 1] = palette[v];
				}
				continue;
			}
			for (int k = 0; k < 4; ++k) {
				const int v = mirror ? (b >> (2 * k)) & 3 : (b >> (6 - 2 * k)) & 3;
				if (!v)
					continue;
				for (int x = col + 2 * k; x < col + 2 * k + 2; ++x) {
					if (x >= _out.w)
						break;
					if (_zPlane && y < maskRows && (mask[(int64)y * _numStrips + (x >> 3)] & (0x80 >> (x & 7))))
						continue;
					if (bpp == 2)
						WRITE_UINT16(row + x * 2, palette[v]);
					else
						row[x] = palette[v];
				}
			}
		}
	}

	_drawTop = MIN<int32>(_drawTop, Y);
	_drawBottom = MAX<int32>(_drawBottom, Y + h);
	const int left = mirror ? X - 8 * wb : X, right = mirror ? X : X + 8 * wb;
	_vm->markRectAsDirty(kRoomScreen, left, right, Y, Y + h, _actorId);
	return 0;
}

} // namespace Quarn
