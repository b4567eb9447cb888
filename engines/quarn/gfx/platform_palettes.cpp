// The palettes that do not come with the rooms: the start-up colours of each platform and
// render mode, the version-1 colour maps, the packed 9-bit colours of the PC-Engine, and the
// two small Amiga palettes through which the Amiga Fate of Atlantis shows its 256 colours.

#include "common/config-manager.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/palette_tables.h"
#include "engines/quarn/quarn.h"

#include <cassert>
#include <cstring>

namespace Quarn {

namespace {

template<int N>
void setEntries(QuarnEngine &vm, const byte (&table)[N][3], int first = 0) {
	for (int i = 0; i < N; ++i)
		vm.setPalColor(first + i, table[i][0], table[i][1], table[i][2]);
}

// A 9-bit PC-Engine colour (3 bits each of blue, red and green from the bottom) as RGB.
void pceColorToRGB(uint16 colour, byte *rgb) {
	// Scaling by 255 / 7 makes level 7 reach full 255, while level 4 gives 145. The value 0x1C0
	// has only its green bits set and becomes 0, 255, 0.
	rgb[0] = (byte)(((colour >> 3) & 7) * 255 / 7);
	rgb[1] = (byte)(((colour >> 6) & 7) * 255 / 7);
	rgb[2] = (byte)((colour & 7) * 255 / 7);
}

// The first of the Amiga colours first to last (but skip, and those marked) nearest a colour
// of 4-bit components.
int nearestAmigaColor(const byte *amiga, int first, int last, int skip, const byte *marks, int r, int g, int b) {
	// If every candidate is skipped or marked, `first` is returned, so the result is an index
	// within the range even then.
	int best = first, bestDistance = 0x7FFFFFFF;
	for (int i = first; i <= last; ++i) {
		// Marks are counted from `first`, not from colour 0, while `skip` is a colour number.
		if (i == skip || (marks && marks[i - first]))
			continue;
		const byte *c = &amiga[3 * i];
		const int distance = (c[0] - r) * (c[0] - r) + (c[1] - g) * (c[1] - g) + (c[2] - b) * (c[2] - b);
		// The strict comparison gives a tie to the lowest colour number.
		if (distance < bestDistance) {
			bestDistance = distance;
			best = i;
		}
	}
	return best;
}

} // namespace

bool QuarnEngine::isAmigaAtlantis() const {
	return _game.id == GID_ATLANTIS && _game.platform == Common::kPlatformAmiga;
}

void QuarnEngine::resetPalette(bool reinit) {
	_egaDithering = false;
	const Common::RenderMode mode = _renderMode;
	if (mode == Common::kRenderHercA || mode == Common::kRenderHercG) {
		setEntries(*this, mode == Common::kRenderHercA ? kHerculesAmberPalette : kHerculesGreenPalette);
	} else if (mode == Common::kRenderCGA || mode == Common::kRenderCGAComp) {
		setEntries(*this, kCGAPalette);
		if (_game.version >= 3) {
			setPalColor(7, 170, 170, 170);
			setPalColor(8, 85, 85, 85);
			setPalColor(15, 255, 255, 255);
		}
	} else if (_game.version <= 1) {
		if (_game.platform == Common::kPlatformApple2GS || _game.platform == Common::kPlatformApple2) {
			setEntries(*this, kAppleIIPalette);
		} else if (_game.platform == Common::kPlatformC64) {
			setEntries(*this, kC64Palette);
		} else if (_game.platform == Common::kPlatformNES) {
			setEntries(*this, ConfMan.getBool("mm_nes_classic_palette") ? kNESClassicPalette : kNESDefaultPalette);
		} else if (mode == Common::kRenderCGA_BW) {
			setPalColor(0, 0, 0, 0);
			setPalColor(1, 255, 255, 255);
		} else {
			setEntries(*this, kEGAPalette);
		}
	} else {
		if (_game.features & GF_16COLORS) {
			if (mode == Common::kRenderEGA)
				setEntries(*this, kEGAPalette);
			else if (mode == Common::kRenderAmiga || _game.platform == Common::kPlatformAmiga ||
			         _game.platform == Common::kPlatformAtariST)
				setEntries(*this, kAmiga16Palette);
			else
				setEntries(*this, kEGAPalette);
		} else if (_game.platform == Common::kPlatformAmiga && _game.version == 4) {
			setEntries(*this, mode == Common::kRenderEGA ? kEGAPalette : kAmigaV4Palette);
		} else if (mode == Common::kRenderEGA && _supportsEGADithering) {
			setEntries(*this, kEGAPalette);
			_egaDithering = true;
			// Without a room there is no room palette to derive the two dither maps from, so both
			// start by folding each colour to its low four bits: 18 becomes 2.
			if (!_roomResource) {
				for (int i = 0; i < 256; ++i)
					_egaColorMap[0][i] = _egaColorMap[1][i] = (byte)(i & 15);
			}
		} else if (_game.platform == Common::kPlatformFMTowns) {
			if (_game.id == GID_ATLANTIS || _game.id == GID_MONKEY2)
				_townsDarkestTextColor = 0;
			if (_game.id == GID_LOOM || _game.id == GID_MONKEY)
				memcpy(_textPalette, kTownsTextPaletteA, sizeof(_textPalette));
			else if (_game.version == 3)
				memcpy(_textPalette, kTownsTextPaletteB, sizeof(_textPalette));
			// The layers follow their flags once the FM-Towns output is built.
		} else if (_game.version >= 4 && _game.version <= 6 && !_game.heversion &&
		           (_game.platform == Common::kPlatformDOS || _game.platform == Common::kPlatformUnknown) &&
		           mode == Common::kRenderDefault && reinit) {
			setEntries(*this, kEGAPalette);
			if (_game.id == GID_MONKEY_VGA && _shadowPalette)
				for (int i = 0; i < 256; ++i)
					_shadowPalette[i] = (byte)i;
		}
		// Branches for version 2 and later meet here, including those that set no entry, such as
		// FM-Towns, so the whole palette is marked once for all of them.
		setDirtyColors(0, 255);
	}
	if (reinit && !_game.heversion)
		updatePalette();
}

void QuarnEngine::setV1ColorTable(int renderMode) {
	_v1ColorTableMode = renderMode;
	assert(_gdi && "_gdi");
	int row = 0;
	if (_game.platform != Common::kPlatformC64 && _game.platform != Common::kPlatformApple2GS &&
	    _game.platform != Common::kPlatformApple2) {
		// Row 0 serves the C64 and Apple machines. The others have a pair of rows per game, colour
		// first and then CGA or Hercules: 1 and 2 for GID_ZAK, 3 and 4 for the rest.
		row = _game.id == GID_ZAK ? 1 : 3;
		if (renderMode == Common::kRenderCGA || renderMode == Common::kRenderHercG ||
		    renderMode == Common::kRenderHercA || renderMode == Common::kRenderCGA_BW)
			++row;
	}
	_gdi->setRenderModeColorMap(kV1ColorMaps[row]);
}

void QuarnEngine::readPCEPalette(const byte *&src, byte *&dst, int count) {
	uint16 highBits = 0;
	for (int i = 0; i < count; ++i) {
		// Each group of eight colours is preceded by a byte with their ninth bits, lowest bit
		// first. For 14 colours such a byte is read at i = 0 and i = 8. Nothing is checked against
		// the end of the data, so the caller must have measured it.
		if ((i & 7) == 0)
			highBits = *src++;
		pceColorToRGB((uint16)(*src++ | (highBits & 1) << 8), dst);
		highBits >>= 1;
		dst += 3;
	}
}

void QuarnEngine::setPCEPaletteFromPtr(const byte *ptr, uint32 size) {
	if (size < 4) {
		warning("Room %d: a PC-Engine palette block without its header", _roomResource);
		return;
	}
	const int first = ptr[0];
	int count = ptr[1];
	const uint16 background = READ_LE_UINT16(ptr + 2);
	// 14 colours take 16 bytes with their two bytes of high bits.
	const int held = (int)((size - 4) / 16);
	if (first + count > 16 || count > held) {
		warning("Room %d: a PC-Engine palette of %d sub-palettes from %d, where %d fit", _roomResource, count, first,
		        MIN(16 - first, held));
		// With first 14 and count 4, at most 2 remain. A first above 16 makes the difference
		// negative, which the outer MAX turns into no sub-palettes at all.
		count = MAX(0, MIN(16 - first, held));
	}
	const byte *src = ptr + 4;
	byte bg[3];
	pceColorToRGB(background, bg);
	for (int n = 0; n < count; ++n) {
		const int base = (first + n) * 16;
		byte *dst = &_currentPalette[3 * base];
		memcpy(dst, bg, 3);
		dst += 3;
		// Both pointers are passed by reference: src moves on to the next sub-palette's data and
		// dst ends at entry 15 of this one, which the next line fills.
		readPCEPalette(src, dst, 14);
		// In sub-palette 0 this is the entry that setPCETextPalette() sets, so loading that
		// sub-palette replaces the text colour with this grey.
		dst[0] = dst[1] = dst[2] = 218;
		if (_game.features & GF_16BIT_COLOR)
			for (int i = 0; i < 16; ++i)
				_16BitPalette[base + i] =
				    rgbToNativeColor(_currentPalette[3 * (base + i)], _currentPalette[3 * (base + i) + 1],
				                     _currentPalette[3 * (base + i) + 2]);
	}
	// The last argument is inclusive, so a count of 0 would give a range that ends before it
	// starts.
	if (count > 0)
		setDirtyColors(first * 16, (first + count) * 16 - 1);
}

void QuarnEngine::setPCETextPalette(int color) {
	if (color < 0 || color > 15) {
		warning("setPCETextPalette: text colour %d does not exist", color);
		return;
	}
	byte rgb[3];
	pceColorToRGB(kPCETextColors[color], rgb);
	setPalColor(15, rgb[0], rgb[1], rgb[2]);
}

void QuarnEngine::updateAmigaFirstUsedColor() {
	// The search starts just past entries 16 to 79, which fill the Amiga palettes, and passes over
	// the run of near-white entries there. If the run reaches the end, the result is 256.
	int i = 80;
	while (i < 256 && _currentPalette[3 * i] >= 252 && _currentPalette[3 * i + 1] >= 252 &&
	       _currentPalette[3 * i + 2] >= 252)
		++i;
	_amigaFirstUsedColor = i;
}

void QuarnEngine::setAmigaPaletteFromPtr(const byte *ptr) {
	// A short block replaces only the colours it holds whole; the entries after them keep their
	// old values.
	const int held = MIN(256, payloadSize(ptr) / 3);
	memcpy(_currentPalette, ptr, 3 * (size_t)held);
	// The marks must be cleared before the mapping below, because the nearest-colour search avoids
	// marked colours and would still shun those of the previous cycles. initColorCycles() sets new
	// marks and maps again the entries they affect.
	for (int i = 0; i < 32; ++i) {
		if (_shadowPalette)
			_shadowPalette[i] = (byte)i;
		_colorUsedByCycle[i] = 0;
	}
	updateAmigaFirstUsedColor();
	// The 64 Amiga colours come from entries 16 to 79, cut to 4 bits a component. They have to be
	// in place before the first mapRoomPalette(), which searches them.
	for (int i = 0; i < 64; ++i)
		for (int c = 0; c < 3; ++c)
			_amigaPalette[3 * i + c] = _currentPalette[3 * (16 + i) + c] >> 4;
	for (int i = 0; i < 256; ++i) {
		if (i < 16 || i >= _amigaFirstUsedColor) {
			mapRoomPalette(i);
			mapVerbPalette(i);
		} else {
			// Entries in this stretch map by position, in blocks of 32: entry 50 gives room colour
			// 2 and verb colour 34. Entry 33 would give 17, so it falls back to 0 and 32.
			const int colour = (i - 16) % 32;
			// Amiga colour 17 is kept for the cursor.
			_roomPalette[i] = colour == 17 ? 0 : (byte)colour;
			_verbColorMap[i] = colour == 17 ? 32 : (byte)(colour + 32);
		}
	}
	setDirtyColors(0, 255);
}

int QuarnEngine::findNearestAmigaRoomColor(int r, int g, int b) const {
	// Colour 17 is the cursor's; cycled and darkened colours change under their users.
	return nearestAmigaColor(_amigaPalette, 0, 31, 17, _colorUsedByCycle, r, g, b);
}

int QuarnEngine::findNearestAmigaVerbColor(int r, int g, int b) const {
	// The verb colours are the upper 32, and 49 is the counterpart of room colour 17. No marks are
	// needed, since cycles on this machine are clamped to colours 0 to 31.
	return nearestAmigaColor(_amigaPalette, 32, 63, 49, nullptr, r, g, b);
}

void QuarnEngine::mapRoomPalette(int idx) {
	// Entries 16 to 47 are the source of the room colours and map straight to them. Entry 33 would
	// hit colour 17, so it is searched for like the entries outside.
	if (idx < 16 || idx >= 48 || idx == 33) {
		const byte *c = &_currentPalette[3 * idx];
		_roomPalette[idx] = (byte)findNearestAmigaRoomColor(c[0] >> 4, c[1] >> 4, c[2] >> 4);
	} else {
		_roomPalette[idx] = (byte)(idx - 16);
	}
}

void QuarnEngine::mapVerbPalette(int idx) {
	// The same scheme one block higher: 48 to 79 map straight to 32 to 63, and 65 is searched for
	// because it would land on 49.
	if (idx < 48 || idx >= 80 || idx == 65) {
		const byte *c = &_currentPalette[3 * idx];
		_verbColorMap[idx] = (byte)findNearestAmigaVerbColor(c[0] >> 4, c[1] >> 4, c[2] >> 4);
	} else {
		_verbColorMap[idx] = (byte)(idx - 16);
	}
}

} // namespace Quarn
