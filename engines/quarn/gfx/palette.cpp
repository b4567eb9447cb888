// The game palette: a room's palette block becomes the current palette, scripts set, copy,
// darken and grey entries, and once a frame the entries changed since the last frame go to the
// backend through the platform's filters.

#include "common/config-manager.h"
#include "common/endian.h"
#include "common/palette-manager.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/mac_gamma.h"
#include "engines/quarn/gfx/palette_tables.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"

#include <cassert>
#include <cmath>

namespace Quarn {

namespace {

const uint32 kTagCLUT = makeTag('C', 'L', 'U', 'T');
const uint32 kTagPALS = makeTag('P', 'A', 'L', 'S');
const uint32 kTagWRAP = makeTag('W', 'R', 'A', 'P');
const uint32 kTagOFFS = makeTag('O', 'F', 'F', 'S');
const uint32 kTagEPAL = makeTag('E', 'P', 'A', 'L');

// Each level c becomes floor(255 * (c / 255) ^ (1 / 1.45)): 0 and 255 stay as they are and the
// middle is raised, 128 becoming 158.
struct MacGammaTable {
	byte level[256];
	MacGammaTable() {
		for (int c = 0; c < 256; ++c)
			level[c] = (byte)floor(255.0 * pow(c / 255.0, 1.0 / 1.45));
	}
};

bool allNearWhite(const byte *rgb) {
	return rgb[0] >= 252 && rgb[1] >= 252 && rgb[2] >= 252;
}

// The FM-Towns text's colour 0 is its layer's transparency, so its black is drawn in the
// darkest of colours 1 to 15 that passes for black (r + g + b below 48), else in colour 1.
byte townsDarkestTextColor(const byte *palette) {
	// These starting values are the fallback: if no sum is below 48, colour 1 is returned. The
	// comparison is strict, so of equally dark colours the lowest number wins: with sums of 30 at
	// colours 4 and 9, the result is 4.
	byte darkest = 1;
	int least = 48;
	for (int i = 1; i < 16; ++i) {
		const int sum = palette[3 * i] + palette[3 * i + 1] + palette[3 * i + 2];
		if (sum < least) {
			least = sum;
			darkest = (byte)i;
		}
	}
	return darkest;
}

// The FM-Towns text layer of versions 4 and 5 takes a colour above its sixteen from the palette
// as it is when the text is drawn. Verbs drawn in such colours are drawn again when the room's
// palette comes, as the DOS verbs follow theirs: a verb drawn under the palette before would
// otherwise come back in another colour after its hover.
void redrawVerbsOfPaletteColours(QuarnEngine &vm) {
	if (vm._game.version < 4)
		return;
	for (const VerbSlot &vs : vm._verbs) {
		if (vs.verbid && vs.curmode && !vs.saveid && vs.type == 0 &&
		    (vs.color > 16 || vs.hicolor > 16 || vs.dimcolor > 16)) {
			// One call is enough, as it names no slot, so the search ends at the first verb that
			// matches.
			vm.redrawVerbs();
			return;
		}
	}
}

} // namespace

const byte *macGammaTable() {
	// The table is built on the first call and lives until the program ends, so callers may keep
	// the pointer but must not free it.
	static const MacGammaTable gamma;
	return gamma.level;
}

// The changes of a frame are kept as one range, which only widens until updatePalette() empties it
// to 256 and -1. Changing entries 10 and 200 therefore sends 10 to 200. The change count goes up
// on each call, even when the range stays the same.
void QuarnEngine::setDirtyColors(int min, int max) {
	min = MAX(min, 0);
	max = MIN(max, 255);
	if (_palDirtyMin > min)
		_palDirtyMin = min;
	if (_palDirtyMax < max)
		_palDirtyMax = max;
	++_palChangeCount;
}

// Packs 8-bit components into a 16-bit pixel. In the RGB555 form red starts at bit 10, green at
// bit 5 and blue at bit 0, so 255, 128, 0 gives 31 << 10 | 16 << 5 = 0x7E00.
uint16 QuarnEngine::rgbToNativeColor(int r, int g, int b) const {
	// FM-Towns output is RGB555 whatever the output format says.
	const Graphics::PixelFormat format =
	    _outputPixelFormat.bytesPerPixel == 2 && _game.platform != Common::kPlatformFMTowns
	        ? _outputPixelFormat
	        : Graphics::PixelFormat(2, 5, 5, 5, 0, 10, 5, 0, 0);
	return (uint16)format.RGBToColor((uint8)r, (uint8)g, (uint8)b);
}

bool QuarnEngine::isMonkeyRoom36PaletteFixed() const {
	if (_game.id != GID_MONKEY)
		return false;
	// Macintosh answers true whatever the enhancement settings are; the platforms that reach the
	// last test also need enhancement 0x8 on and feature bit 0x40000 clear.
	if (_game.platform == Common::kPlatformMacintosh)
		return true;
	return _game.platform != Common::kPlatformSegaCD && _game.platform != Common::kPlatformFMTowns &&
	       enhancementEnabled(0x8) && !(_game.features & 0x40000);
}

// Loads numcolor RGB triples into the current palette; a negative numcolor means that the block
// itself tells how many. A block too short for its colours is an error, raised before any entry is
// written.
void QuarnEngine::setPaletteFromPtr(const byte *ptr, int numcolor) {
	// The size has to be taken here, from the block's own start, because ptr moves past the count
	// word below.
	const int payload = payloadSize(ptr);
	if (numcolor < 0) {
		if (_game.features & GF_SMALL_HEADER) {
			if (payload < 2)
				error("Room %d: a palette block without its count", _roomResource);
			const int count = READ_LE_UINT16(ptr);
			// The leading word counts colours in 256-colour version 3 games and bytes in the other
			// small-header games, where 768 means 256 colours.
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
		// The first 16 entries keep their colours here. The pointer skips their 48 bytes too, so
		// that entry 16 still reads the seventeenth triple.
		first = 16;
		ptr += 3 * 16;
	}
	// The pointer advances in the loop header so that an entry skipped by the near-white test
	// still uses up its three bytes.
	for (int i = first; i < numcolor; ++i, ptr += 3) {
		// Near-white above the 16 fixed colours keeps what the engine set there.
		if (_game.version >= 5 && i >= 16 && allNearWhite(ptr))
			continue;
		_currentPalette[3 * i] = ptr[0];
		_currentPalette[3 * i + 1] = ptr[1];
		_currentPalette[3 * i + 2] = ptr[2];
		if (_game.features & GF_16BIT_COLOR)
			_16BitPalette[i] = rgbToNativeColor(ptr[0], ptr[1], ptr[2]);
	}
	// A block with no entries past the skipped ones has changed nothing, and marking it would pass
	// a range whose end lies before its start.
	if (numcolor > first)
		setDirtyColors(first, numcolor - 1);
	// A newly loaded palette is in colour, so the grey switch is cleared. While this variable is
	// 1, setPalColor(), copyPalColor() and darkenPalette() grey the entries they write.
	if (_game.id == GID_SAMNMAX && !enhancementEnabled(2) && _quarnVars && _numVariables > 77)
		_quarnVars[77] = 0;
}

// Follows PALS to WRAP to OFFS, whose data is a table of 32-bit little-endian offsets, one for
// each palette. Returns null when a block is missing, the index is outside the table or the offset
// leads past the bytes held.
const byte *QuarnEngine::findPalInPals(const byte *pal, int idx) {
	const byte *wrap = findResource(kTagWRAP, pal);
	const byte *offs = wrap ? findResource(kTagOFFS, wrap) : nullptr;
	if (!offs)
		return nullptr;
	// The size field is big-endian and includes the 8-byte block header: a size of 16 leaves 8
	// bytes, which is two offsets, so index 2 is refused.
	const uint32 size = READ_BE_UINT32(offs + 4) - 8;
	if (idx < 0 || (uint32)idx >= size / 4)
		return nullptr;
	const byte *table = offs + 8;
	const uint32 at = READ_LE_UINT32(table + 4 * idx);
	uint32 held = 0;
	if (!_res->bytesHeldFrom(table, held) || at >= held)
		return nullptr;
	// Offsets count from the start of the table, not from the start of the WRAP block.
	return table + at;
}

const byte *QuarnEngine::getPalettePtr(int palIndex, int room) {
	const byte *roomPtr = getResourceAddress(rtRoom, room);
	// A script may ask for colours before any room is loaded.
	if (!roomPtr) {
		warning("Room %d is not loaded: it has no palette", room);
		return nullptr;
	}
	// A room with a CLUT block has just that palette, so palIndex is ignored for it.
	if (const byte *clut = findResourceData(kTagCLUT, roomPtr))
		return clut;
	const byte *pals = findResource(kTagPALS, roomPtr);
	const byte *pal = pals ? findPalInPals(pals, palIndex) : nullptr;
	if (!pal)
		error("Room %d has no palette %d", room, palIndex);
	return pal;
}

// Unlike setCurrentPalette(), this takes PALS palettes only, requires the room to be loaded and
// leaves _curPalIndex alone, so darkenPalette() goes on scaling from the palette chosen before.
void QuarnEngine::setRoomPalette(int palIndex, int room) {
	const byte *roomPtr = getResourceAddress(rtRoom, room);
	assert(roomPtr && "roomptr");
	const byte *pals = findResource(kTagPALS, roomPtr);
	assert(pals && "pals");
	const byte *rgbs = findPalInPals(pals, palIndex);
	assert(rgbs && "rgbs");
	setPaletteFromPtr(rgbs, -1);
}

void QuarnEngine::setCurrentPalette(int palIndex) {
	// The index is stored even if the room turns out not to be loaded; darkenPalette() uses it
	// later to find the unscaled colours.
	_curPalIndex = palIndex;
	const byte *pal = getPalettePtr(palIndex, _roomResource);
	if (!pal)
		return;
	if (_game.id == GID_LOOM && _game.platform == Common::kPlatformPCEngine) {
		setPCEPaletteFromPtr(pal, (uint32)payloadSize(pal));
		return;
	}
	if (_game.platform == Common::kPlatformFMTowns) {
		setPaletteFromPtr(pal, -1);
		// Version 5 shows its text layer in the room's own first 16 colours.
		if (_game.version == 5)
			memcpy(_textPalette, _currentPalette, sizeof(_textPalette));
		// This must follow setPaletteFromPtr(), since it searches the colours just loaded.
		_townsDarkestTextColor = townsDarkestTextColor(_currentPalette);
		redrawVerbsOfPaletteColours(*this);
		return;
	}
	if (isAmigaAtlantis()) {
		setAmigaPaletteFromPtr(pal);
		return;
	}
	if (!_egaDithering) {
		setPaletteFromPtr(pal, -1);
		return;
	}
	// With dithering, a colour is shown as a pair of EGA colours, the low four bits in map 0 and
	// the high four in map 1: 0x1E gives 14 and 1. An EPAL block of at least 256 bytes supplies
	// the pairs ready-made; otherwise they are worked out from the RGB values.
	const byte *epal = findResourceData(kTagEPAL, getResourceAddress(rtRoom, _roomResource));
	if (epal && payloadSize(epal) >= 256) {
		for (int i = 0; i < 256; ++i) {
			_egaColorMap[0][i] = epal[i] & 0x0F;
			_egaColorMap[1][i] = epal[i] >> 4;
		}
	} else {
		const int entries = MIN(256, payloadSize(pal) / 3);
		for (int i = 0; i < entries; ++i) {
			const byte *c = pal + 3 * i;
			if (_game.version == 6 && i != 15 && allNearWhite(c))
				continue;
			const byte pair = findEGADitherPair(c[0], c[1], c[2]);
			_egaColorMap[0][i] = pair & 0x0F;
			_egaColorMap[1][i] = pair >> 4;
		}
	}
	VirtScreen &room = _virtscr[kRoomScreen], &verbs = _virtscr[kLowerBand];
	// The pairs have changed, but pixels already drawn still show the old ones, so both screens
	// are marked for redrawing in full.
	markRectAsDirty(kRoomScreen, 0, room.w, 0, room.h);
	markRectAsDirty(kLowerBand, 0, verbs.w, 0, verbs.h);
}

// Sets one entry in whichever form the display uses. With EGA dithering only the pair maps change,
// and _currentPalette keeps its old value.
void QuarnEngine::setPalColor(int idx, int r, int g, int b) {
	if (idx < 0 || idx > 255) {
		warning("setPalColor: palette entry %d does not exist", idx);
		return;
	}
	if (_egaDithering) {
		const byte pair = findEGADitherPair(r, g, b);
		_egaColorMap[0][idx] = pair & 0x0F;
		_egaColorMap[1][idx] = pair >> 4;
		VirtScreen &room = _virtscr[kRoomScreen], &verbs = _virtscr[kLowerBand];
		markRectAsDirty(kRoomScreen, 0, room.w, 0, room.h);
		markRectAsDirty(kLowerBand, 0, verbs.w, 0, verbs.h);
		return;
	}
	// From here on idx is the remapped entry, so the colour, its 16-bit form and the dirty range
	// all refer to the same place.
	if (_game.heversion == 70)
		idx = _heRoomRemap[idx];
	_currentPalette[3 * idx] = (byte)r;
	_currentPalette[3 * idx + 1] = (byte)g;
	_currentPalette[3 * idx + 2] = (byte)b;
	if (isAmigaAtlantis()) {
		// Entries 16 to 79 stand for Amiga colours 0 to 63 with 4 bits a component: entry 50 is
		// Amiga colour 34, and a red of 0xAB is stored as 0x0A. Entries 33 and 65 are left out and
		// take the other branch.
		if (idx >= 16 && idx < 80 && idx != 33 && idx != 65) {
			// The Amiga colour of the entry, and the map entries that show it.
			const int amiga = idx - 16;
			_amigaPalette[3 * amiga] = (byte)(r >> 4);
			_amigaPalette[3 * amiga + 1] = (byte)(g >> 4);
			_amigaPalette[3 * amiga + 2] = (byte)(b >> 4);
			for (int i = 0; i < 256; ++i) {
				if (amiga < 32 && _roomPalette[i] == amiga)
					mapRoomPalette(i);
				else if (amiga >= 32 && _verbColorMap[i] == amiga)
					mapVerbPalette(i);
			}
		} else {
			// The entry is not an Amiga colour itself, so its own places in the room and verb maps
			// are worked out again from its new value.
			mapRoomPalette(idx);
			mapVerbPalette(idx);
		}
	}
	if (_game.features & GF_16BIT_COLOR)
		_16BitPalette[idx] = rgbToNativeColor(r, g, b);
	setDirtyColors(idx, idx);
	if (_game.id == GID_SAMNMAX && !enhancementEnabled(2) && _quarnVars && _numVariables > 77 && _quarnVars[77] == 1)
		applyGrayscaleToPaletteRange(idx, idx);
}

void QuarnEngine::copyPalColor(int dst, int src) {
	// The casts turn negative numbers into large ones, so a single comparison catches both ends.
	if ((uint)dst > 255 || (uint)src > 255)
		error("copyPalColor: invalid values, %d, %d", dst, src);
	byte *d = &_currentPalette[3 * dst];
	const byte *s = &_currentPalette[3 * src];
	d[0] = s[0];
	d[1] = s[1];
	d[2] = s[2];
	if (_game.features & GF_16BIT_COLOR)
		_16BitPalette[dst] = rgbToNativeColor(d[0], d[1], d[2]);
	setDirtyColors(dst, dst);
	if (_game.id == GID_SAMNMAX && !enhancementEnabled(2) && _quarnVars && _numVariables > 77 && _quarnVars[77] == 1)
		applyGrayscaleToPaletteRange(dst, dst);
}

void QuarnEngine::darkenPalette(int redScale, int greenScale, int blueScale, int startColor, int endColor) {
	if (startColor < 0 || endColor > 255) {
		warning("darkenPalette: entries %d to %d reach past the palette", startColor, endColor);
		startColor = MAX(startColor, 0);
		endColor = MIN(endColor, 255);
	}
	// Scaling starts from the room's stored colours, not from the current palette, so repeated
	// calls do not add up: 200 at scale 128 gives 100 however often it is asked for. An empty
	// range gives null and ends the call.
	const byte *room = endColor < startColor ? nullptr : getPalettePtr(_curPalIndex, _roomResource);
	if (!room)
		return;
	// A room palette of fewer entries reads as black past its end.
	const int held = MIN(256, payloadSize(room) / 3);
	auto roomColour = [&](int i, int c) -> int { return i < held ? room[3 * i + c] : 0; };

	if (isAmigaAtlantis()) {
		for (int i = startColor; i <= endColor; ++i) {
			// This branch divides by 256 and not by 255, so a scale of 255 turns 200 into 199.
			_currentPalette[3 * i] = (byte)MIN(255, (roomColour(i, 0) * redScale) >> 8);
			_currentPalette[3 * i + 1] = (byte)MIN(255, (roomColour(i, 1) * greenScale) >> 8);
			_currentPalette[3 * i + 2] = (byte)MIN(255, (roomColour(i, 2) * blueScale) >> 8);
		}
		const bool darkened = redScale < 250 || greenScale < 250 || blueScale < 250;
		for (int i = 17; i <= 47; ++i) {
			if (darkened)
				_colorUsedByCycle[i - 16] |= 2;
			else
				_colorUsedByCycle[i - 16] &= ~2;
		}
		for (int i = MAX(startColor, 16); i <= MIN(endColor, 79); ++i)
			for (int c = 0; c < 3; ++c)
				_amigaPalette[3 * (i - 16) + c] = _currentPalette[3 * i + c] >> 4;
		// A map entry is matched again only if the Amiga colour it now points to, moved up by 16,
		// lies in the changed range.
		for (int i = 0; i < 256; ++i) {
			if (_roomPalette[i] + 16 >= startColor && _roomPalette[i] + 16 <= endColor)
				mapRoomPalette(i);
			if (_verbColorMap[i] + 16 >= startColor && _verbColorMap[i] + 16 <= endColor)
				mapVerbPalette(i);
		}
		setDirtyColors(startColor, endColor);
		return;
	}

	if (_egaDithering) {
		if (redScale && greenScale && blueScale) {
			const bool unscaled = redScale == 255 || greenScale == 255 || blueScale == 255;
			const byte *epal =
			    unscaled ? findResourceData(kTagEPAL, getResourceAddress(rtRoom, _roomResource)) : nullptr;
			for (int i = startColor; i <= endColor; ++i) {
				if (epal && payloadSize(epal) > i) {
					_egaColorMap[0][i] = epal[i] & 0x0F;
					_egaColorMap[1][i] = epal[i] >> 4;
					continue;
				}
				byte pair;
				if (unscaled)
					pair = findEGADitherPair(roomColour(i, 0), roomColour(i, 1), roomColour(i, 2));
				else
					pair = findEGADitherPair(MIN(255, roomColour(i, 0) * redScale / 255),
					                         MIN(255, roomColour(i, 1) * greenScale / 255),
					                         MIN(255, roomColour(i, 2) * blueScale / 255));
				_egaColorMap[0][i] = pair & 0x0F;
				_egaColorMap[1][i] = pair >> 4;
			}
		} else {
			// If any one of the three scales is zero, the whole range becomes black, whatever the
			// other two are.
			for (int i = startColor; i <= endColor; ++i)
				_egaColorMap[0][i] = _egaColorMap[1][i] = 0;
		}
		VirtScreen &rs = _virtscr[kRoomScreen], &verbs = _virtscr[kLowerBand];
		markRectAsDirty(kRoomScreen, 0, rs.w, 0, rs.h);
		markRectAsDirty(kLowerBand, 0, verbs.w, 0, verbs.h);
	} else {
		// Scales above 255 brighten, so the result needs a ceiling: 100 at scale 510 gives 200,
		// while 200 at that scale stops at the cap.
		const int cap = (_game.version >= 5 && _game.version <= 6 && _game.heversion <= 60) ? 252 : 255;
		const int scale[3] = {redScale, greenScale, blueScale};
		for (int i = startColor; i <= endColor; ++i) {
			// The source colour is read at i but stored at the remapped entry, so the entries
			// written may be scattered; that is why they are marked dirty one by one.
			const int entry = _game.heversion == 70 ? _heRoomRemap[i] : i;
			byte *cur = &_currentPalette[3 * entry];
			for (int c = 0; c < 3; ++c)
				cur[c] = (byte)MIN(cap, MAX(0, roomColour(i, c) * scale[c] / 255));
			if (_game.features & GF_16BIT_COLOR)
				_16BitPalette[entry] = rgbToNativeColor(cur[0], cur[1], cur[2]);
			if (_game.heversion == 70)
				setDirtyColors(entry, entry);
		}
	}
	// The loop has already marked the remapped entries, and startColor to endColor would name the
	// unmapped ones, so just the change count is raised.
	if (_game.heversion == 70)
		++_palChangeCount;
	else
		setDirtyColors(startColor, endColor);
	if (_game.id == GID_SAMNMAX && !enhancementEnabled(2) && _quarnVars && _numVariables > 77 && _quarnVars[77] == 1)
		applyGrayscaleToPaletteRange(startColor, endColor);
}

// Replaces each colour in the stored palette with the plain mean of its components, rounded down:
// 30, 60, 100 becomes 63. The colour is lost, but greying an entry twice does no further change.
void QuarnEngine::applyGrayscaleToPaletteRange(int min, int max) {
	checkRange(0, min, 256, "QuarnEngine::applyGrayscaleToPaletteRange(): min");
	// The system names both bounds "min".
	checkRange(0, max, 256, "QuarnEngine::applyGrayscaleToPaletteRange(): min");
	max = MIN(max, 255);
	for (int i = min; i <= max; ++i) {
		byte *c = &_currentPalette[3 * i];
		c[0] = c[1] = c[2] = (byte)((c[0] + c[1] + c[2]) / 3);
	}
	setDirtyColors(min, max);
}

void QuarnEngine::updatePalette() {
	// In 16-bit games the setters have already put native colours in _16BitPalette, so nothing is
	// sent; a dirty end of -1 means no entry has changed.
	if ((_game.features & GF_16BIT_COLOR) || _palDirtyMax == -1)
		return;
	PaletteManager *pm = _system->getPaletteManager();

	if (isAmigaAtlantis()) {
		byte colours[3 * 64];
		// All 64 colours are sent whatever the dirty range is, the first 32 through the shadow
		// palette if there is one. Multiplying by 17 spreads 0 to 15 over 0 to 255, so 10 becomes
		// 170.
		for (int i = 0; i < 64; ++i) {
			const int amiga = i < 32 ? (_shadowPalette ? _shadowPalette[i] & 63 : i) : i;
			for (int c = 0; c < 3; ++c)
				colours[3 * i + c] = (byte)(_amigaPalette[3 * amiga + c] * 17);
		}
		static const byte kFixed[3 * 3] = {255, 255, 255, 171, 171, 171, 87, 87, 87};
		_palDirtyMin = 256;
		_palDirtyMax = -1;
		if (pm) {
			pm->setPalette(kFixed, 252, 3);
			pm->setPalette(colours, 0, 64);
		}
		return;
	}

	const int first = _palDirtyMin, num = _palDirtyMax - first + 1;
	byte colours[3 * 256];
	// This grey affects just the copy being sent, so _currentPalette keeps its colours and they
	// return once the variable is zero and the entries are sent again.
	const bool grey = _game.id == GID_SAMNMAX && enhancementEnabled(2) && readVar(0x8000) != 0;
	const bool throughShadow = _applyShadowPalette && _shadowPalette;
	for (int i = 0; i < num; ++i) {
		const int entry = throughShadow ? _shadowPalette[first + i] : first + i;
		const byte *c = &_currentPalette[3 * entry];
		byte *out = &colours[3 * i];
		if (grey) {
			out[0] = out[1] = out[2] = (byte)((c[0] + c[1] + c[2]) / 3);
		} else {
			out[0] = c[0];
			out[1] = c[1];
			out[2] = c[2];
		}
	}
	// The range may be emptied now because its bounds are already held in first and num, which the
	// code below uses.
	_palDirtyMin = 256;
	_palDirtyMax = -1;

	if (_game.platform == Common::kPlatformFMTowns) {
		// FM-Towns colours go into the 16-bit table in place of the palette manager, indexed by
		// the entry shown and not by the shadow source.
		for (int i = 0; i < num; ++i)
			_16BitPalette[first + i] = rgbToNativeColor(colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]);
		return;
	}
	if (_game.platform == Common::kPlatformMacintosh && !_game.heversion && _enableGammaCorrection) {
		const byte *gamma = macGammaTable();
		for (int i = 0; i < 3 * num; ++i)
			colours[i] = gamma[colours[i]];
	}
	// The top three bits of each component choose one of eight levels: 200 >> 5 is 6.
	if (_game.platform == Common::kPlatformSegaCD && _game.id == GID_MONKEY && _enableSegaShadowMode) {
		for (int i = 0; i < 3 * num; ++i)
			colours[i] = kSegaShadowLevels[colours[i] >> 5];
	}
	if (pm)
		pm->setPalette(colours, (uint)first, (uint)num);
	if (_macGui)
		_macGui->setPaletteDirty();
}

} // namespace Quarn
