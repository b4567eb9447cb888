// Colour cycling, which rotates ranges of palette entries as the game's timer runs, and the
// palette fade towards colours a script names. Both run every game step and allocate nothing
// there: the fade's two tables are made once, on its first use.

#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"

#include <cstring>

namespace Quarn {

namespace {

// Moves the items of a range one place along: forwards the last comes to the front, backwards
// the first goes to the back.
template<typename T>
void rotateEntries(T *items, int start, int end, int size, bool forward) {
	// An entry is `size` items wide, at most 3, since `keep` holds one whole entry. Both ends
	// belong to the range: for 4 to 6, n is 2, so two entries shift and the third travels through
	// `keep`. The shift overlaps itself, which is why it needs memmove.
	T keep[3];
	const int n = end - start;
	if (forward) {
		memcpy(keep, items + end * size, sizeof(T) * size);
		memmove(items + (start + 1) * size, items + start * size, sizeof(T) * size * n);
		memcpy(items + start * size, keep, sizeof(T) * size);
	} else {
		memcpy(keep, items + start * size, sizeof(T) * size);
		memmove(items + start * size, items + (start + 1) * size, sizeof(T) * size * n);
		memcpy(items + end * size, keep, sizeof(T) * size);
	}
}

} // namespace

void QuarnEngine::initColorCycles(const byte *ptr, int size) {
	// The byte count is stored as passed, even with a null ptr. Only the local size then drops to
	// 0, so neither parser reads anything and the cycles stay cleared.
	_colorCycleBytes = size;
	for (ColorCycle &c : _colorCycle)
		c = ColorCycle();
	if (!ptr)
		size = 0;

	if (_game.features & GF_SMALL_HEADER) {
		if (size > 0 && size < 4 * kNumColorCycles)
			warning("Room %d: its colour cycles are cut short at %d bytes", _roomResource, size);
		for (int i = 0; i < kNumColorCycles && (i + 1) * 4 <= size; ++i) {
			const byte *rec = ptr + 4 * i;
			ColorCycle &c = _colorCycle[i];
			c.delay = READ_BE_UINT16(rec);
			c.start = rec[2];
			c.end = rec[3];
			// These games cycle by the counter alone.
			if (c.delay && c.delay != 0x0AAA)
				c.counter = c.start;
		}
		return;
	}

	memset(_colorUsedByCycle, 0, sizeof(_colorUsedByCycle));
	const bool amiga = isAmigaAtlantis();
	// A record number of 0 ends the list, as does the end of the block. Records name their cycle
	// from 1 and may come in any order; a cycle that none names stays off from the reset above.
	for (int at = 0; at < size && ptr[at];) {
		if (size - at < 9) {
			warning("Room %d: a colour cycle record is cut short", _roomResource);
			break;
		}
		const byte *rec = ptr + at;
		at += 9;
		const int number = rec[0];
		if (number < 1 || number > kNumColorCycles)
			error("Invalid color cycle index %d", number);
		ColorCycle &c = _colorCycle[number - 1];
		// The delay is in the timer units that cyclePalette() adds up: a rate of 4096 gives 4. A
		// rate above 16384 divides to 0 and so leaves the cycle off as well.
		const uint16 rate = READ_BE_UINT16(rec + 3);
		// A rate of 0 leaves the cycle off.
		c.delay = rate ? (uint16)(16384 / rate) : 0;
		c.flags = READ_BE_UINT16(rec + 5);
		c.start = rec[7];
		c.end = rec[8];
		if (amiga) {
			// Amiga room colours 0 to 31 stand for palette entries 16 to 47, so the range moves
			// down by 16 and is clamped: 40 becomes 24, 10 becomes 0 and 60 becomes 31.
			c.start = (byte)CLIP(c.start - 16, 0, 31);
			c.end = (byte)CLIP(c.end - 16, 0, 31);
		}
		// The range is marked even if its rate was 0. The test keeps a reversed range from giving
		// memset a negative length.
		if (c.end >= c.start)
			memset(_colorUsedByCycle + c.start, 1, c.end - c.start + 1);
	}
	if (amiga) {
		// Room colours that now cycle are shown by another Amiga colour.
		for (int i = 0; i < 256; ++i)
			if (_colorUsedByCycle[_roomPalette[i] & 31])
				mapRoomPalette(i);
	}
}

void QuarnEngine::stopCycle(int i) {
	checkRange(0, i, kNumColorCycles, "stopCycle: cycle");
	// Cycles are numbered from 1 here, and 0 stands for all of them: 3 stops element 2 alone.
	const int first = i ? i - 1 : 0, last = i ? i - 1 : kNumColorCycles - 1;
	for (int n = first; n <= last; ++n) {
		ColorCycle &c = _colorCycle[n];
		c.delay = 0;
		if (isAmigaAtlantis() && c.start <= 31) {
			// On this machine a cycle moves only the shadow table, so stopping it puts the
			// identity back and lets findNearestAmigaRoomColor() choose these colours again.
			const int end = MIN<int>(c.end, 31);
			for (int k = c.start; k <= end; ++k) {
				if (_shadowPalette)
					_shadowPalette[k] = (byte)k;
				_colorUsedByCycle[k] = 0;
			}
		}
	}
}

void QuarnEngine::cyclePalette() {
	const bool manipulating = _palManipCounter && !_palManipPalette.empty() && !_palManipIntermediatePal.empty();

	if (_game.features & GF_SMALL_HEADER) {
		for (ColorCycle &c : _colorCycle) {
			if (!c.counter)
				continue;
			// The counter is the phase of the rotation, running from start to end and round again.
			// As 0 marks a cycle that is off, it has to be tested before this step.
			if (++c.counter > c.end)
				c.counter = c.start;
			if (c.end < c.start)
				continue;
			if (_shadowPalette) {
				// The table is rebuilt from the phase instead of being rotated, counting down and
				// wrapping at start. With range 4 to 6 and counter 5, entries 4, 5 and 6 show
				// colours 5, 4 and 6.
				int value = c.counter;
				for (int k = c.start; k <= c.end; ++k) {
					_shadowPalette[k] = (byte)value;
					if (--value < c.start)
						value = c.end;
				}
			}
			setDirtyColors(c.start, c.end);
			if (manipulating) {
				rotateEntries(_palManipPalette.data(), c.start, c.end, 3, true);
				rotateEntries(_palManipIntermediatePal.data(), c.start, c.end, 3, true);
			}
		}
		return;
	}

	if ((_game.platform == Common::kPlatformFMTowns && !(_townsPaletteFlags & 1)) || _egaDithering)
		return;
	const int step = MAX(VAR(VAR_TIMER), VAR(VAR_TIMER_NEXT));
	const bool amiga = isAmigaAtlantis();
	for (ColorCycle &c : _colorCycle) {
		if (!c.delay || c.end < c.start)
			continue;
		const int counter = c.counter + step;
		if (counter < c.delay) {
			c.counter = (uint16)counter;
			continue;
		}
		// The remainder carries over, so the average speed holds: with delay 10, counter 7 and
		// step 5 the sum is 12, which rotates once and leaves 2. A step longer than several delays
		// still rotates only once.
		c.counter = (uint16)(counter % c.delay);
		setDirtyColors(c.start, c.end);
		const bool forward = !(c.flags & 2);
		// A running fade keeps its targets and in-between values by entry. They must move with the
		// colours, or palManipulate() would write them back at the old places.
		if (manipulating) {
			rotateEntries(_palManipPalette.data(), c.start, c.end, 3, forward);
			rotateEntries(_palManipIntermediatePal.data(), c.start, c.end, 3, forward);
		}
		if (amiga) {
			if (_shadowPalette)
				rotateEntries(_shadowPalette, c.start, c.end, 1, forward);
			continue;
		}
		rotateEntries(_currentPalette, c.start, c.end, 3, forward);
		if (_shadowPalette) {
			// The table keeps pointing at the colours it pointed at, then moves with them.
			const int n = c.end - c.start + 1;
			// For range 4 to 6 going forward, an identity table first becomes 5, 6, 4 and the
			// rotation below turns it back into 4, 5, 6. An entry outside the range that pointed
			// at 5 now points at 6, where that colour went.
			for (int k = 0; k < 256; ++k) {
				const int v = _shadowPalette[k];
				if (v >= c.start && v <= c.end)
					_shadowPalette[k] = (byte)(c.start + (v - c.start + (forward ? 1 : n - 1)) % n);
			}
			rotateEntries(_shadowPalette, c.start, c.end, 1, forward);
		}
	}
}

void QuarnEngine::palManipulateInit(int resID, int start, int end, int time) {
	if ((_game.platform == Common::kPlatformFMTowns && !(_townsPaletteFlags & 1)) || isAmigaAtlantis() || _egaDithering)
		return;
	// The fade's ends are bytes: entry 255 is the last that can be its end.
	if (start < 0 || end > 255 || start > end) {
		warning("palManipulateInit: entries %d to %d do not lie in the palette", start, end);
		start = CLIP(start, 0, 255);
		end = CLIP(end, start, 255);
	}

	const byte *red = nullptr, *green = nullptr, *blue = nullptr;
	const byte *rgb = nullptr;
	if (_game.version == 6) {
		rgb = getPalettePtr(resID, _roomResource);
		if (!rgb)
			return;
		if (payloadSize(rgb) < 3 * end) {
			warning("palManipulateInit: room palette %d holds fewer than %d colours", resID, end);
			return;
		}
	} else {
		red = getStringAddress(resID);
		green = getStringAddress(resID + 1);
		blue = getStringAddress(resID + 2);
		if (!red || !green || !blue)
			error("palManipulateInit(%d,%d,%d,%d): Cannot obtain string resources %d, %d and %d", resID, start, end,
			      time, resID, resID + 1, resID + 2);
		for (int k = 0; k < 3; ++k) {
			if (getResourceSize(rtString, resID + k) < end) {
				warning("palManipulateInit: string %d holds fewer than %d colours", resID + k, end);
				return;
			}
		}
	}

	// The returns above change nothing, so a fade already running goes on. From here on it is
	// replaced.
	_palManipStart = (byte)start;
	_palManipEnd = (byte)end;
	_palManipCounter = 0;
	if (_palManipPalette.empty())
		_palManipPalette.resize(3 * 256, 0);
	if (_palManipIntermediatePal.empty())
		_palManipIntermediatePal.resize(3 * 256, 0);
	// The end is exclusive: entry `end` itself does not fade, and start equal to end fades
	// nothing.
	for (int i = start; i < end; ++i) {
		byte *target = &_palManipPalette[3 * i];
		uint16 *between = &_palManipIntermediatePal[3 * i];
		if (rgb) {
			target[0] = rgb[3 * i];
			target[1] = rgb[3 * i + 1];
			target[2] = rgb[3 * i + 2];
		} else {
			target[0] = red[i];
			target[1] = green[i];
			target[2] = blue[i];
		}
		// In-between values have 8 fraction bits, so that slow fades do not lose the part of a
		// step below one level.
		for (int c = 0; c < 3; ++c)
			between[c] = (uint16)(_currentPalette[3 * i + c] << 8);
	}
	_palManipCounter = (uint16)time;
}

void QuarnEngine::palManipulate() {
	if (!_palManipCounter || _palManipPalette.empty() || _palManipIntermediatePal.empty())
		return;
	const int end = _palManipEnd;
	for (int i = _palManipStart; i < end; ++i) {
		const byte *target = &_palManipPalette[3 * i];
		uint16 *between = &_palManipIntermediatePal[3 * i];
		byte *cur = &_currentPalette[3 * i];
		for (int c = 0; c < 3; ++c) {
			// Dividing what is left by the steps left makes the last step, with counter 1, land
			// exactly on the target. From 0 to 100 in 4 steps the component shows 25, 50, 75 and
			// 100.
			const int v = between[c] + ((int)target[c] * 256 - (int)between[c]) / (int)_palManipCounter;
			between[c] = (uint16)v;
			cur[c] = (byte)(v >> 8);
		}
	}
	setDirtyColors(_palManipStart, end);
	--_palManipCounter;
}

} // namespace Quarn
