// The renderers of versions 1 to 3: the 1-bit, 8-row charsets that version 3 brings as
// resources, and the built-in 8 x 8 fonts of versions 1 and 2, chosen by the game's language.

#include "common/textconsole.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/gfx/old_fonts.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"

#include <cstring>

namespace Quarn {

namespace {

// A version-3 charset: 4 bytes the renderer does not read, the count, the height, a width for
// each character and 8 bytes of glyph for each.
enum { kV3HeaderSize = 6 };

} // namespace

// Charset -1 leaves the current one in place. Otherwise the members that glyph() and
// getCharWidth() work from are set from the resource; a damaged one leaves fewer characters, or
// none, rather than ending the game here.
void CharsetRendererV3::setCurID(int32 id) {
	if (id == -1)
		return;
	uint32 size;
	const byte *res = selectCharset(id, size);
	_bitsPerPixel = 1;
	// Cleared before the size test, so a resource shorter than the header leaves a charset without
	// characters, for which glyph() gives null.
	_widthTable = _fontPtr = nullptr;
	_numChars = _fontHeight = 0;
	if (size < kV3HeaderSize) {
		warning("Charset %d: its %u bytes hold no character count", id, size);
		return;
	}
	// A byte, so 0 to 255. With 128 characters the widths fill bytes 6 to 133, the glyphs start at
	// 134 and the resource needs 134 + 1024 = 1158 bytes.
	const uint32 count = res[4];
	_fontHeight = res[5];
	// The glyphs follow the widths of all the characters the count gives.
	const uint32 held = size >= kV3HeaderSize + count ? (size - kV3HeaderSize - count) / 8 : 0;
	// Characters without a whole glyph are dropped: a count of 128 in 1000 bytes leaves (1000 - 6
	// - 128) / 8 = 108.
	_numChars = (int)MIN(count, held);
	if (_numChars < (int)count)
		warning("Charset %d: %u characters, where its %u bytes hold %d", id, count, size, _numChars);
	// The widths themselves may be cut short, but then held is 0, so _numChars is 0 and
	// getCharWidth() reads none of them.
	_widthTable = res + kV3HeaderSize;
	// The step is the count in the header, not _numChars, since the widths of dropped characters
	// still stand before the glyphs.
	_fontPtr = _numChars ? _widthTable + count : nullptr;
	_fontSize = (uint32)_numChars * 8;
	// With several Korean fonts loaded, the double-byte glyphs change along with the charset,
	// matched by its number or else by its height.
	_vm->selectKoreanFontSet(id, _fontHeight);
}

// In CJK mode a code with bit 7 set is half a double-byte character, so two of them advance a
// whole cell: a _2byteWidth of 12 gives 6 for each.
int CharsetRendererV3::getCharWidth(uint16 chr) {
	if (_vm->_useCJKMode && (chr & 0x80)) {
		const int half = _vm->_2byteWidth / 2;
		// loadCJKFont() sets no _2byteWidth for the FM-Towns; a half of 0 falls through to the
		// width table.
		if (half)
			return half;
	}
	return chr < _numChars && _widthTable ? _widthTable[chr] : 0;
}

// Each glyph is 8 bytes, so character 65 starts at byte 520. Null tells the callers to draw
// nothing.
const byte *CharsetRendererV3::glyph(int chr) const {
	if (chr < 0 || chr >= _numChars || !_fontPtr)
		return nullptr;
	return _fontPtr + chr * 8;
}

// Expects a character glyph() has accepted, so that at least one glyph remains in the table from
// chr on.
int CharsetRendererV3::rowsHeld(int chr, int width, int height) const {
	// A glyph is 8 bytes, but a damaged height or width reads past it: the rows drawn stop
	// where the glyph table ends (the built-in fonts have no resource size, only their count).
	const int rowBytes = (width + 7) / 8;
	// A width of 0 gives no bytes per row and would divide by zero below.
	if (rowBytes <= 0)
		return height;
	// For the last of 128 characters at width 8 this is (128 - 127) * 8 / 1 = 8, so a height of 12
	// is cut to 8 rows; earlier characters may run on into the next glyph.
	const int held = (_numChars - chr) * 8 / rowBytes;
	return MIN(height, held);
}

// Splits the script's colour into a palette index and a shadow mode. A game that matches none of
// the branches keeps the whole byte as its colour, with mode 0.
void CharsetRendererV3::setColor(byte color, bool shadowFlag) {
	const QuarnEngine &vm = *_vm;
	const GameSettings &game = vm._game;
	_color = color;
	int mode = 0;
	if (game.features & GF_V3_256COLORS) {
		// The low four bits are repeated in the high four: 5 becomes 5 * 17 = 0x55. Colour 0 would
		// stay 0 and gets 0x88 instead.
		if (game.platform == Common::kPlatformFMTowns)
			_color = (color & 15) ? (byte)((color & 15) * 17) : 0x88;
		else
			_color = game.id == GID_LOOM ? color & 15 : color & 127;
		mode = color & 0x80 ? 1 : 0;
	} else if (game.id == GID_LOOM && game.version == 3) {
		// The EGA Loom outlines the texts whose colour has bit 6, where they lie off the room.
		_color = color & 15;
		mode = color & 0x80 ? 1 : 0;
		// Bit 6 overrides what bit 7 chose: 0x4F and 0xCF both give colour 15 with mode 3, or mode
		// 0 when shadowFlag is set.
		if (color & 0x40)
			mode = shadowFlag ? 0 : 3;
	} else if ((game.version == 2 || game.version == 3) && (game.features & GF_16COLORS)) {
		_color = color & 15;
		mode = color & 0x80 ? 1 : 0;
	}
	setShadowMode(mode);
	translateColor();
}

// Draws one character at _left and _top, moves _left on by its width and widens _str, the box
// around the text so far. The early returns leave both untouched.
void CharsetRendererV3::printChar(int chr, bool ignoreCharsetMask) {
	QuarnEngine &vm = *_vm;
	if (vm._game.id == GID_INDY3 && vm._game.platform == Common::kPlatformMacintosh && _color == 0)
		ignoreCharsetMask = false;
	checkRange(0, _curId, vm._numCharsets - 1, "charset");
	VirtScreen *vs = vm.findVirtScreen(_top);
	if (!vs) {
		warning("findVirtScreen(%d) failed, therefore printChar cannot print '\\x%X'", _top, chr);
		return;
	}
	if (chr == '@')
		return;

	// A double-byte code carries its second byte in bits 8 to 15. Korean codes up to 255 are
	// single characters; elsewhere those above 127 already count as double-byte.
	const bool twoByte = vm._useCJKMode && (isKoreanMode() ? chr > 255 : chr > 127);
	// A ROM font draws its characters itself: they have no glyph here.
	const bool romFont = twoByte && vm._cjkFont;
	const byte *src = twoByte ? vm.get2byteCharPtr(chr) : glyph(chr);
	int width = getDrawWidthIntern((uint16)chr), height = getDrawHeightIntern((uint16)chr);
	// Korean glyphs take the size of the font set now selected, which can change with each
	// charset.
	if (twoByte && isKoreanMode()) {
		width = vm._2byteWidth;
		height = vm._2byteHeight;
	}
	// drawBits1 is not given the character's code, so it is handed over here, ahead of the
	// drawing.
	setDrawCharIntern((uint16)chr);
	// The column _right may still be used: with _right 319 a width of 8 fits at 312 but not at
	// 313.
	if (_left + width > _right + 1)
		return;

	// The box starts as a single point at the pen; the comparisons at the end can then only widen
	// it.
	if (_firstChar) {
		_str.left = _str.right = (int16)_left;
		_str.top = _str.bottom = (int16)_top;
		_firstChar = false;
	}
	const int drawTop = _top - vs->top;
	// The columns and rows a shadow adds beyond the glyph: 1 in mode 1, 2 in mode 3. The area
	// marked dirty must include them.
	const int e = _shadowMode == 1 ? 1 : _shadowMode == 3 ? 2 : 0;
	vm.markRectAsDirty((VirtScreenNumber)vs->number, _left, _left + width + e, drawTop, drawTop + height + e);
	if (!ignoreCharsetMask) {
		_hasMask = true;
		_textScreenID = vs->number;
	}

	const int m = vm._textSurfaceMultiplier;
	// A character without a glyph draws nothing, yet the pen still advances below.
	if (src || romFont) {
		const bool towns = vm._game.platform == Common::kPlatformFMTowns;
		const int rows = twoByte ? height : rowsHeld(chr, width, height);
		// The FM-Towns banner is drawn on its screen directly, at text scale. Elsewhere text that
		// ignores the mask, or lies on a screen without a back buffer, goes straight to that
		// screen. All other text goes to the text surface, placed by _top and not by drawTop.
		if (towns && vs->number == kBannerStrip) {
			Graphics::Surface view;
			vs->viewInto(view);
			drawBits1(view, _left * m, drawTop * m, src, drawTop, width, rows);
		} else if (!towns && (ignoreCharsetMask || !vs->hasBackBuffer)) {
			Graphics::Surface view;
			vs->viewInto(view);
			drawBits1(view, _left, drawTop, src, drawTop, width, rows);
		} else {
			drawBits1(vm._textSurface, _left * m, _top * m, src, drawTop, width, rows);
		}
	}

	// These sizes are in text surface pixels while the pen counts game pixels: at a multiplier of
	// 2, a 16-pixel character moves it by 8.
	if (twoByte && m > 1) {
		width /= m;
		height /= m;
	}
	_str.left = (int16)MIN<int>(_str.left, _left);
	_left += width;
	if (_str.right < _left) {
		_str.right = (int16)_left;
		if (_shadowMode)
			_str.right++;
	}
	if (_str.bottom < _top + height + e)
		_str.bottom = (int16)(_top + height + e);
}

// Draws on the caller's surface without touching the pen, the text box or the mask. The caller
// makes sure the character fits, as redefineBuiltinCursorFromChar() does for the width.
void CharsetRendererV3::drawChar(int chr, Graphics::Surface &s, int x, int y) {
	const QuarnEngine &vm = *_vm;
	const bool twoByte = vm._useCJKMode && (isKoreanMode() ? chr > 255 : chr > 127);
	const byte *src = twoByte ? _vm->get2byteCharPtr(chr) : glyph(chr);
	int width = getDrawWidthIntern((uint16)chr), height = getDrawHeightIntern((uint16)chr);
	if (twoByte && isKoreanMode()) {
		width = vm._2byteWidth;
		height = vm._2byteHeight;
	}
	setDrawCharIntern((uint16)chr);
	if (src || (twoByte && vm._cjkFont))
		drawBits1(s, x, y, src, y, width, twoByte ? height : rowsHeld(chr, width, height));
}

namespace {

struct GlyphPair {
	byte code;  // the character that takes the glyph
	byte glyph; // its index in the glyph table
};

// The replacements of each language, as (character, glyph) pairs.
const GlyphPair kCatalanMap[] = {{34, 32},  {36, 33},  {37, 37},  {38, 41},  {39, 2},  {47, 38}, {59, 39},
                                 {60, 40},  {61, 16},  {62, 30},  {91, 20},  {92, 19}, {93, 31}, {95, 22},
                                 {123, 29}, {124, 34}, {125, 35}, {126, 36}, {127, 18}};
const GlyphPair kGermanV0Map[] = {{36, 11}, {42, 12}, {43, 13}, {60, 4}, {62, 7}, {91, 5}, {93, 14}, {94, 15}};
const GlyphPair kGermanSpanishMap[] = {{36, 0}, {37, 1},  {39, 2},  {61, 3},  {91, 4},  {92, 5},
                                       {93, 6}, {123, 7}, {124, 8}, {125, 9}, {126, 10}};
const GlyphPair kFrenchMap[] = {{36, 0},  {37, 1},  {39, 2},  {60, 16},  {61, 17},  {62, 18},  {91, 19},
                                {92, 20}, {93, 21}, {95, 22}, {123, 23}, {124, 24}, {125, 25}, {126, 26}};
// Two characters may share a glyph: 62 and 92 both take glyph 20.
const GlyphPair kItalianMap[] = {{36, 0},  {37, 1},  {39, 2},  {60, 16},  {61, 27},  {62, 20},  {91, 19},
                                 {92, 20}, {93, 21}, {95, 22}, {123, 28}, {124, 29}, {125, 25}, {126, 26}};
// The indices run up to 239, so the Russian table must hold at least 240 glyphs. Codes 63, 64 and
// 95 have no entry and keep the base glyph.
const GlyphPair kRussianMap[] = {
    {60, 234},  {62, 158},  {65, 128},  {66, 129},  {67, 150},  {68, 132},  {69, 133},  {70, 148},  {71, 131},
    {72, 149},  {73, 136},  {74, 137},  {75, 138},  {76, 139},  {77, 140},  {78, 141},  {79, 142},  {80, 143},
    {81, 159},  {82, 144},  {83, 145},  {84, 146},  {85, 147},  {86, 134},  {87, 130},  {88, 156},  {89, 155},
    {90, 135},  {91, 152},  {92, 157},  {93, 153},  {94, 151},  {96, 238},  {97, 160},  {98, 161},  {99, 230},
    {100, 164}, {101, 165}, {102, 228}, {103, 163}, {104, 229}, {105, 168}, {106, 169}, {107, 170}, {108, 171},
    {109, 172}, {110, 173}, {111, 174}, {112, 175}, {113, 239}, {114, 224}, {115, 225}, {116, 226}, {117, 227},
    {118, 166}, {119, 162}, {120, 236}, {121, 235}, {122, 167}, {123, 232}, {124, 237}, {125, 233}, {126, 231}};
const GlyphPair kApostropheMap[] = {{39, 2}};

} // namespace

// The font pointer ends either on a built-in table or on _fontBuffer, a copy of the base font with
// some glyphs replaced. The copy keeps the shared table unchanged for other renderers.
CharsetRendererV2::CharsetRendererV2(QuarnEngine *vm, Common::Language language) : CharsetRendererV3(vm) {
	const GameSettings &game = vm->_game;
	_fontHeight = 8;
	_curId = 0;
	_numChars = kOldBaseFontChars;
	_fontPtr = kOldBaseFont;

	const byte *table = kOldLatinGlyphs;
	const GlyphPair *map = nullptr;
	size_t pairs = 0;
	// Only notes the choice; the copying waits until after the switch.
	auto use = [&](const byte *glyphs, const GlyphPair *m, size_t n) {
		table = glyphs;
		map = m;
		pairs = n;
	};
	switch (language) {
		case Common::kLangRussian:
			if (game.version == 2 && (game.id == GID_MANIAC || game.id == GID_ZAK)) {
				use(kOldRussianGlyphs, kRussianMap, ARRAYSIZE(kRussianMap));
			} else {
				// Here the Russian table serves as the whole font, with its own count. No map is
				// set, so nothing is patched.
				_fontPtr = kOldRussianGlyphs;
				_numChars = kOldRussianGlyphCount;
			}
			break;
		case Common::kLangCatalan:
			use(kOldLatinGlyphs, kCatalanMap, ARRAYSIZE(kCatalanMap));
			break;
		case Common::kLangGerman:
			if (game.version == 0)
				use(kOldLatinGlyphs, kGermanV0Map, ARRAYSIZE(kGermanV0Map));
			else
				use(kOldLatinGlyphs, kGermanSpanishMap, ARRAYSIZE(kGermanSpanishMap));
			break;
		case Common::kLangSpanish:
			use(kOldLatinGlyphs, kGermanSpanishMap, ARRAYSIZE(kGermanSpanishMap));
			break;
		case Common::kLangFrench:
			use(kOldLatinGlyphs, kFrenchMap, ARRAYSIZE(kFrenchMap));
			break;
		case Common::kLangItalian:
			use(kOldLatinGlyphs, kItalianMap, ARRAYSIZE(kItalianMap));
			break;
		case Common::kLangHebrew:
			table = kOldHebrewGlyphs;
			memcpy(_fontBuffer, kOldBaseFont, sizeof(_fontBuffer));
			// The Hebrew glyphs go in a row from character 65 on, the first at byte 520, so no map
			// is needed and the constructor returns from here.
			for (int i = 0; i < kOldHebrewGlyphCount; ++i)
				memcpy(_fontBuffer + (65 + i) * 8, table + i * 8, 8);
			_fontPtr = _fontBuffer;
			return;
		default:
			if (game.version == 1 && !(game.features & GF_DEMO))
				use(kOldLatinGlyphs, kApostropheMap, ARRAYSIZE(kApostropheMap));
			break;
	}
	// Without a map _fontPtr already points at a complete built-in table.
	if (!map)
		return;
	memcpy(_fontBuffer, kOldBaseFont, sizeof(_fontBuffer));
	// For example the pair {91, 4} copies bytes 32 to 39 of the table over bytes 728 to 735. The
	// highest code, 127, needs a buffer of 1024 bytes.
	for (size_t i = 0; i < pairs; ++i)
		memcpy(_fontBuffer + map[i].code * 8, table + map[i].glyph * 8, 8);
	_fontPtr = _fontBuffer;
}

} // namespace Quarn
