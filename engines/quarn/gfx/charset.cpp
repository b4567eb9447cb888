// What every charset renderer shares: measuring a line, breaking a message, the render mode's
// text colours, the renderer's part of a save, selecting a charset resource, and the 1-bit
// glyphs with their shadows.

#include "engines/quarn/gfx/charset.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/palette_tables.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"

#include <cstring>

namespace Quarn {

namespace {

// Reads a message byte by byte, past escapes and double-byte characters, to find a line's width or
// to write breaks into it, and turns 1-bit glyphs into pixels with their shadows. Measuring and
// breaking both switch the current charset where the text does, through setCurID, and select the
// old one again at the end. Selecting a charset fills in the font pointer, depth, height and
// character count that glyph lookup later relies on. A colour goes through the render mode's table
// as it is set, and loading a save selects the charset and colour again.
bool isEscape(int chr) {
	// Every version this engine plays reads 254 as an escape too.
	return chr == 255 || chr == 254;
}

// A Korean syllable of the KS X 1001 set.
bool isKoreanSyllable(int lead, int trail) {
	// 25 lead bytes by 94 trail bytes give the set's 2350 syllables. Other double-byte characters,
	// such as symbols, fail the test and so offer no line break of their own.
	return lead >= 0xB0 && lead <= 0xC8 && trail >= 0xA1 && trail <= 0xFE;
}

// The bytes between the two ranges, 0xA0 to 0xDF, stand alone, as the half-width kana of Shift-JIS
// do, so getStringWidth measures them as single characters in its Japanese branches.
bool isJapaneseLead(int chr) {
	return (chr >= 0x80 && chr <= 0x9F) || (chr >= 0xE0 && chr <= 0xFD);
}

} // namespace

bool CharsetRenderer::isKoreanMode() const {
	return _vm->_useCJKMode && _vm->_language == Common::kLangKorean;
}

void CharsetRenderer::setColor(byte color, bool /*shadowFlag*/) {
	_color = color;
	translateColor();
}

// The mask keeps the index within sixteen entries: colour 0x1F reads entry 15. Versions before 3,
// and render modes other than these, keep the colour they were given.
void CharsetRenderer::translateColor() {
	if (_vm->_game.version < 3)
		return;
	const Common::RenderMode mode = _vm->_renderMode;
	if (mode == Common::kRenderCGA)
		_color = kCGATextColors[_color & 15];
	else if (mode == Common::kRenderHercG || mode == Common::kRenderHercA)
		_color = kHerculesTextColors[_color & 15];
}

int CharsetRenderer::getStringWidth(int arg, const byte *text, uint size) {
	const QuarnEngine &vm = *_vm;
	const GameSettings &game = vm._game;
	TextCursor in(text, size);
	int width = game.version >= 4 ? 1 : 0;
	// An escape 14 in the text changes the current charset while measuring, so the old one is kept
	// here and selected again before returning.
	const int oldId = _curId;
	const bool townsV3 = game.platform == Common::kPlatformFMTowns && game.version == 3;
	const bool townsJapanese = game.platform == Common::kPlatformFMTowns && vm._language == Common::kLangJapanese;

	for (;;) {
		int chr = in.next();
		if (chr == 0 || chr == 10 || chr == 13 || (vm._newLineCharacter && chr == vm._newLineCharacter))
			break;
		// An escape's last argument byte of 0 ends the line there.
		if (townsV3 && in.pos >= 2 && in.at(in.pos - 2) == 0)
			break;
		// '@' is filler without width; addLinebreaks writes it over spaces, and the classic
		// renderer's printChar skips it.
		if (chr == '@')
			continue;
		if (isEscape(chr)) {
			const int code = in.next();
			if (code == 1 || code == 2 || code == 3 || code == 9)
				break;
			if (code == 8) {
				if (arg == 1)
					break;
				// The verb on the next line: its spaces and first character are not measured.
				while (in.peek() == ' ')
					in.skip(1);
				// A 0 is left unread so that the next pass ends the line on it; skipping it would
				// carry the measuring on into the bytes behind the text.
				if (in.peek())
					in.skip(1);
				continue;
			}
			// These codes carry two argument bytes. Left in place they would be measured as
			// characters, and a 0 among them would end the line too early.
			if (code == 10 || code == 12 || code == 13 || code == 21) {
				in.skip(2);
				continue;
			}
			if (code == 14) {
				// The charset number is stored low byte first: 255, 14, 3, 0 selects charset 3,
				// and what follows is measured with its widths.
				setCurID(in.le16());
				continue;
			}
			width += getCharWidth((uint16)code);
			continue;
		}
		if (vm._useCJKMode) {
			if (vm._isIndy4Japanese) {
				if (isJapaneseLead(chr)) {
					width += 15;
					in.skip(1);
					continue;
				}
			} else if (townsJapanese) {
				if (isJapaneseLead(chr)) {
					width += getCharWidth((uint16)(chr * 256 + in.next()));
					continue;
				}
			} else if (game.platform == Common::kPlatformSegaCD && chr == 0xFD && in.peek() == 0xFA) {
				width += getCharWidth(' ');
				in.skip(1);
				continue;
			} else if (chr & 0x80) {
				width += vm._2byteWidth + (vm._language == Common::kLangKorean ? 1 : 0);
				in.skip(1);
				continue;
			}
		}
		width += getCharWidth((uint16)chr);
	}
	setCurID(oldId);
	return width;
}

void CharsetRenderer::addLinebreaks(int arg, byte *str, int pos, int maxwidth, uint size) {
	const QuarnEngine &vm = *_vm;
	const bool townsJapanese = vm._game.platform == Common::kPlatformFMTowns && vm._language == Common::kLangJapanese;
	const bool koreanBreaks = isKoreanMode() && !_center;
	const int newLine = vm._newLineCharacter;
	// Checked at both ends, because the Korean tests look back as far as pos - 3, which lies
	// before the buffer at the start of a text.
	auto at = [&](int i) -> int { return i >= 0 && (uint)i < size ? str[i] : 0; };

	int curw = 1, lastspace = -1, lastKoreanBreak = -1;
	int lineStart = pos; // a Korean break here would only push the line down again
	const int oldId = _curId;

	for (;;) {
		int chr = at(pos++);
		if (chr == 0)
			break;
		if (chr == '@')
			continue;
		if (isEscape(chr)) {
			chr = at(pos++);
			if (chr == 2 || chr == 3 || chr == 9)
				break;
			if (chr == 1) {
				curw = 1;
				continue;
			}
			if (chr == 8) {
				// With arg 1 this escape starts a new line, as it ends one in getStringWidth.
				// Otherwise the text runs on in the same line, and the spaces after the escape
				// become '@' so that they leave no gap.
				if (arg == 1)
					curw = 1;
				else
					while (at(pos) == ' ')
						str[pos++] = '@';
				continue;
			}
			if (chr == 10 || chr == 12 || chr == 13 || chr == 21) {
				pos += 2;
				continue;
			}
			if (chr == 14) {
				setCurID(at(pos) | at(pos + 1) << 8);
				pos += 2;
				continue;
			}
			curw += getCharWidth((uint16)chr);
		} else {
			if (chr == ' ' || (newLine && chr == newLine))
				lastspace = pos - 1;
			if (koreanBreaks) {
				const int before = at(pos - 2), before2 = at(pos - 3);
				if (isKoreanSyllable(chr, at(pos))) {
					// A syllable behind an opening mark that itself follows a space gives no
					// break, so the mark is not left alone at the line's end; the space already
					// serves as the place to break.
					const bool opens = before == '(' || before == '`' || before == '\'';
					if (!(opens && before2 == ' '))
						lastKoreanBreak = pos - 1;
				} else if (chr == '(' && pos >= 3 && isKoreanSyllable(at(pos - 3), before)) {
					lastKoreanBreak = pos - 1;
				}
			}
			if (newLine && chr == newLine && vm._useCJKMode) {
				// The new line takes no room.
			} else if (vm._useCJKMode && (chr & 0x80)) {
				if (townsJapanese && isJapaneseLead(chr))
					curw += getCharWidth((uint16)(chr * 256 + at(pos)));
				else
					curw += vm._2byteWidth + (vm._language == Common::kLangKorean ? 1 : 0);
				// The trail byte is passed together with its lead. Read by itself it could be
				// taken for a lead byte, and a break could then fall inside a character.
				++pos;
			} else {
				curw += getCharWidth((uint16)chr);
			}
		}

		// A word wider than maxwidth is not split: with no candidate yet the line grows on, and it
		// breaks at the first space that follows. With characters 8 wide and maxwidth 50, "HELLO
		// WORLD" reaches 49 at its space and 57 at the W, so the space at index 5 becomes 13.
		if ((lastspace == -1 && lastKoreanBreak == -1) || curw <= maxwidth)
			continue;
		int breakAt = -1;
		// The later candidate wins, as it keeps more text on the line. A space is overwritten, but
		// a Korean break has no byte to spare and must insert one.
		if (lastKoreanBreak > lastspace && lastKoreanBreak > lineStart) {
			// The rest moves one byte on for the break, when the buffer has room for it.
			int end = lastKoreanBreak;
			while ((uint)end < size && str[end])
				++end;
			if ((uint)end + 1 < size) {
				// The count takes in the terminating 0. With the break at 4 and the end at 10,
				// seven bytes move to 5 through 11, which needs a buffer of at least 12.
				memmove(str + lastKoreanBreak + 1, str + lastKoreanBreak, (size_t)(end - lastKoreanBreak + 1));
				str[lastKoreanBreak] = 13;
				breakAt = lastKoreanBreak;
			}
		}
		if (breakAt < 0 && lastspace != -1) {
			str[lastspace] = 13;
			breakAt = lastspace;
		}
		lastspace = lastKoreanBreak = -1;
		if (breakAt < 0)
			continue;
		// Reading resumes right behind the break, so the characters that did not fit are measured
		// again as the start of the new line.
		pos = lineStart = breakAt + 1;
		curw = 1;
	}
	setCurID(oldId);
}

void CharsetRenderer::saveLoadWithSerializer(Common::Serializer &s) {
	s.syncAsByte(_curId, 73, 73);
	s.syncAsSint32LE(_curId, 74);
	s.syncAsByte(_color, 73);
	if (!s.isLoading())
		return;
	// Such a save may name a charset the game does not have, which the range check in
	// selectCharset would refuse, so the default text charset takes its place.
	if (s.getVersion() < 80 && _curId >= _vm->_numCharsets)
		_curId = _vm->_string[0]._default.charset;
	setCurID(_curId);
	setColor(_color);
}

const byte *CharsetRendererCommon::selectCharset(int32 id, uint32 &size) {
	QuarnEngine &vm = *_vm;
	checkRange(0, id, vm._numCharsets - 1, "charset");
	_curId = id;
	const byte *res = vm.getResourceAddress(rtCharset, id);
	if (!res)
		error("CharsetRendererCommon::setCurID: charset %d not found", id);
	size = (uint32)vm.getResourceSize(rtCharset, id);
	return res;
}

void CharsetRendererCommon::setCurID(int32 id) {
	// _curId is -1 until a charset is selected, so restoring that value after measuring does
	// nothing.
	if (id == -1)
		return;
	QuarnEngine &vm = *_vm;
	uint32 size;
	const byte *res = selectCharset(id, size);
	const uint32 skip = vm._game.version == 4 ? 17 : 29;
	// Cleared before the size check, so that a charset too short for its header leaves a null
	// font, for which findGlyph returns no glyph, and not the previous charset's pointer under the
	// new id.
	_fontPtr = nullptr;
	_fontSize = 0;
	_bitsPerPixel = _fontHeight = _numChars = 0;
	if (size < skip + 4) {
		warning("Charset %d: its %u bytes hold no glyph table", id, size);
		return;
	}
	_fontPtr = res + skip;
	_fontSize = size - skip;
	_bitsPerPixel = _fontPtr[0];
	_fontHeight = _fontPtr[1];
	_numChars = READ_LE_UINT16(_fontPtr + 2);
	if (_bitsPerPixel != 1 && _bitsPerPixel != 2 && _bitsPerPixel != 4 && _bitsPerPixel != 8)
		warning("Charset %d: %d bits a pixel; its glyphs are not drawn", id, _bitsPerPixel);
	// Four header bytes come before offsets of four bytes each, so 1028 bytes hold 256 characters.
	// findGlyph reads the offset table after checking only against _numChars, so this limit keeps
	// that read inside the resource.
	const int held = (int)((_fontSize - 4) / 4);
	if (_numChars > held) {
		warning("Charset %d: %d characters, where its glyph table holds %d", id, _numChars, held);
		_numChars = held;
	}
	vm.selectKoreanFontSet(id, _fontHeight);
}

int CharsetRendererCommon::getFontHeight() {
	const QuarnEngine &vm = *_vm;
	if (vm._game.platform == Common::kPlatformSegaCD)
		return vm._msgHas2Byte ? vm._2byteHeight : _fontHeight;
	// Tested before the general double-byte rule, which would otherwise apply its own height to
	// this game too.
	if (vm._isIndy4Japanese)
		return vm._msgHas2Byte ? 14 : _fontHeight;
	if (vm._useCJKMode)
		return MAX(_fontHeight, vm._2byteHeight + 1);
	return _fontHeight;
}

void CharsetRendererPC::setShadowMode(int mode) {
	// The shadow colour goes back to 0 on each call, so any other colour has to be set after the
	// mode.
	_shadowColor = 0;
	_shadowMode = mode;
}

void CharsetRendererPC::drawBits1(Graphics::Surface &dest, int x, int y, const byte *src, int drawTop, int width,
                                  int height) {
	if (!src)
		return;
	if (isKoreanMode()) {
		drawBits1Korean(dest, x, y, src, drawTop, width, height);
		return;
	}
	const bool segaJapanese = _vm->_game.platform == Common::kPlatformSegaCD && _vm->_language == Common::kLangJapanese;
	const bool japaneseIndy4 = _vm->_isIndy4Japanese;
	const bool c64 = _vm->_game.platform == Common::kPlatformC64;
	const uint16 *palette16 = _vm->_16BitPalette;
	auto plot = [&](int px, int py, byte colour) {
		if (px < 0 || py < 0 || px >= dest.w || py >= dest.h)
			return;
		if (c64 && px * dest.format.bytesPerPixel >= dest.pitch)
			return;
		if (dest.format.bytesPerPixel == 2)
			WRITE_UINT16(dest.getBasePtr(px, py), palette16[colour]);
		else
			*(byte *)dest.getBasePtr(px, py) = colour;
	};

	// The outline reaches one pixel left of and above the glyph, so the glyph moves in by one:
	// drawn at x 10, its pixels start at 11 and the outline at 10.
	if (_shadowMode == 3) {
		++x;
		++y;
		++drawTop;
	}
	byte bits = 0, above = 0xFF;
	bool firstByte = true, leftEdge = false;
	for (int row = 0; row < height; ++row) {
		if (drawTop + row >= dest.h)
			break;
		const int py = y + row;
		for (int col = 0; col < width; ++col) {
			if ((col & 7) == 0) {
				// In a glyph up to 8 pixels wide the previous byte is the row above, kept
				// inverted. After a row of 0x18, a row of 0x3C gives 0xE7 & 0x3C = 0x24, so just
				// its two outer pixels get a shadow above them.
				above = firstByte ? 0xFF : (byte)~bits;
				firstByte = false;
				bits = *src++;
				leftEdge = true;
			}
			const byte mask = 0x80 >> (col & 7);
			const int px = x + col;
			if (!(bits & mask)) {
				leftEdge = true;
				if (segaJapanese && row < height - 1)
					plot(px, py, 0);
				continue;
			}
			// Rows above the surface are skipped only here, after their bytes have been read, so
			// that src stays in step with the rows.
			if (drawTop + row < 0)
				continue;
			switch (_shadowMode) {
				case 1:
					plot(px + 1, py, _shadowColor);
					plot(px + 1, py + 1, _shadowColor);
					if (!japaneseIndy4)
						plot(px, py + 1, _shadowColor);
					break;
				case 2:
					plot(px + 1, py, _shadowColor);
					break;
				case 3:
					plot(px, py + 1, _shadowColor);
					plot(px + 1, py + 1, _shadowColor);
					plot(px + 1, py, _shadowColor);
					// Shadows to the right and below are overwritten by glyph pixels drawn later,
					// but the pixel to the left is already done. It is shadowed only where it is
					// not known to be set.
					if (leftEdge)
						plot(px - 1, py, _shadowColor);
					if (above & mask)
						plot(px, py - 1, _shadowColor);
					leftEdge = false;
					break;
				default:
					break;
			}
			plot(px, py, _color);
		}
	}
}

void CharsetRendererPC::drawBits1Korean(Graphics::Surface &dest, int x, int y, const byte *src, int drawTop, int width,
                                        int height) {
	// The shadow passes first, the glyph itself last.
	static const int8 kOffsets[14][2] = {{-2, 0}, {-2, 1}, {-2, 2}, {-1, 2}, {0, 2}, {-1, -1}, {0, -1},
	                                     {1, -1}, {-1, 0}, {1, 0},  {-1, 1}, {0, 1}, {1, 1},   {0, 0}};
	const int shadow = _vm->_2byteShadow;
	// Type 1 draws the glyph alone, type 2 adds one copy down and to the right, type 3 runs
	// through all the offsets, and other values surround the glyph with its eight neighbours.
	const int first = shadow == 1 ? 13 : shadow == 2 ? 12 : shadow == 3 ? 0 : 5;
	const uint16 *palette16 = _vm->_16BitPalette;
	// The drawn box holds the shadow; the glyph's rows are those of the font.
	width = MIN(width, _vm->_2byteWidth);
	height = MIN(height, _vm->_2byteHeight);
	// Taken from the font's width and not from the narrowed one: a 16-pixel font drawn 8 wide
	// still has two bytes a row, and a step of one would mix the rows.
	const int bytesPerRow = (_vm->_2byteWidth + 7) / 8;
	for (int k = first; k < 14; ++k) {
		const byte colour = k == 13 ? _color : _shadowColor;
		const int dx = kOffsets[k][0], dy = kOffsets[k][1];
		for (int row = 0; row < height; ++row) {
			const byte *line = src + row * bytesPerRow;
			const int py = y + row + dy;
			if (drawTop + row + dy < 0 || py < 0 || py >= dest.h)
				continue;
			for (int col = 0; col < width; ++col) {
				if (!(line[col >> 3] & (0x80 >> (col & 7))))
					continue;
				const int px = x + col + dx;
				if (px < 0 || px >= dest.w)
					continue;
				if (dest.format.bytesPerPixel == 2)
					WRITE_UINT16(dest.getBasePtr(px, py), palette16[colour]);
				else
					*(byte *)dest.getBasePtr(px, py) = colour;
			}
		}
	}
}

} // namespace Quarn
