// The print slots and the text drawn at once through one of them (the verbs, the scripts'
// immediate prints) and the charset a script chooses.

#include "common/debug.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"

#include <cstring>

namespace Quarn {

// Draws a message at once through a print slot and leaves the pen position behind for the next
// print. drawString converts the message into a local buffer, loads the shared charset renderer
// from the slot, then walks the bytes, obeying escapes and handing characters to printChar. The
// active colour map is shared state: useCharset and setCharsetColorMap keep it in step with the
// per-charset table, and drawString reloads its first four bytes from there.
bool isDoubleByteLead(const QuarnEngine &vm, int c) {
	if (!vm._useCJKMode)
		return false;
	switch (vm._language) {
		case Common::kLangJapanese:
			return (c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFD);
		case Common::kLangKorean:
			return c >= 0xB0 && c <= 0xD0;
		default:
			return (c & 0x80) != 0;
	}
}

void QuarnEngine::resetTextSlots() {
	for (StringTab &st : _string) {
		st.xpos = _game.version == 3 ? 0 : 2;
		st.ypos = _game.version == 3 ? 0 : 5;
		st.right = (int16)(_screenWidth - 1);
		st.color = 0xF;
		st.center = false;
		// Comes last, so that the defaults take the values just set; charset, height and the other
		// fields are saved as they stand.
		st.saveDefault();
	}
}

void QuarnEngine::useCharset(int charset) {
	if (charset < 0 || charset >= (int)ARRAYSIZE(_charsetData)) {
		warning("useCharset: charset %d is beyond the charset colour table", charset);
		return;
	}
	if (!_res->isResourceLoaded(rtCharset, (ResId)charset))
		loadCharset(charset);
	// Only the defaults of slots 0 and 1 change here; their current charset follows when the
	// defaults are next loaded.
	_string[0]._default.charset = _string[1]._default.charset = (byte)charset;
	memcpy(_charsetColorMap, _charsetData[charset], sizeof(_charsetColorMap));
}

void QuarnEngine::setCharsetColorMap(const byte *colors) {
	memcpy(_charsetColorMap, colors, sizeof(_charsetColorMap));
	// The colours are also written to the table entry of slot 1's default charset, so a later
	// useCharset of that number brings them back.
	const int charset = _string[1]._default.charset;
	if (charset < (int)ARRAYSIZE(_charsetData))
		memcpy(_charsetData[charset], _charsetColorMap, sizeof(_charsetColorMap));
}

void QuarnEngine::drawString(int slot, const byte *msg) {
	checkRange(0, slot, kNumStringSlots - 1, "drawString: slot");
	// As the message printer: an engine without its renderer yet draws nothing.
	if (!_charset)
		return;
	CharsetRenderer &cs = *_charset;
	StringTab &st = _string[slot];
	byte buf[270];
	int len = convertMessageToString(msg, buf, sizeof(buf));
	if (_isRTL) {
		fakeBidiString(buf, false, sizeof(buf));
		len = (int)strnlen((const char *)buf, sizeof(buf));
	}

	cs._top = st.ypos + _viewTop;
	cs._startLeft = cs._left = st.xpos;
	cs._right = st.right;
	cs._center = st.center;
	cs.setColor(st.color);
	cs._disableOffsX = cs._firstChar = true;
	cs.setCurID(st.charset);
	const VirtScreen *textScreen = findVirtScreen(cs._top);
	const bool onRoomScreen = textScreen && textScreen->number == kRoomScreen;
	if (_game.version >= 5 && cs._curId >= 0 && cs._curId < (int)ARRAYSIZE(_charsetData))
		memcpy(_charsetColorMap, _charsetData[cs._curId], 4);
	const int fontHeight = cs.getFontHeight();

	// Trailing spaces go before the width is taken, or they would push a centred text to the left.
	if (_game.version >= 4 && _game.heversion < 70)
		while (len > 0 && buf[len - 1] == ' ')
			buf[--len] = 0;
	if (cs._center) {
		cs._left -= cs.getStringWidth(slot, buf, sizeof(buf)) / 2;
	} else if (_isRTL && _game.id != GID_MANIAC && _game.id != GID_SAMNMAX) {
		// Atlantis marks the prints it wants turned round with a byte 127.
		const bool marked = buf[0] == 127;
		if (marked)
			buf[0] = ' ';
		if (marked || _game.id != GID_ATLANTIS)
			cs._left = _screenWidth - cs._startLeft - cs.getStringWidth(1, buf, sizeof(buf));
	}

	if (!buf[0]) {
		// Before version 5 an empty text draws nothing but still leaves an empty rectangle at the
		// pen; later versions print one space instead and take the normal path.
		if (_game.version < 5) {
			cs._str.left = cs._str.right = (int16)cs._left;
			cs._str.top = cs._str.bottom = (int16)cs._top;
			st.xpos = cs._str.right;
			return;
		}
		buf[0] = ' ';
		buf[1] = 0;
	}

	const bool townsV3 = _game.platform == Common::kPlatformFMTowns && _game.version == 3;
	TextCursor in(buf, sizeof(buf));
	for (;;) {
		int c = in.next();
		if (!c)
			break;
		if (c == 255 || c == 254) {
			c = in.next();
			if (c == 1 || c == 8) {
				const uint rest = in.pos < sizeof(buf) ? sizeof(buf) - in.pos : 0;
				const byte *restText = buf + MIN<uint>(in.pos, sizeof(buf));
				if (cs._center)
					cs._left = cs._startLeft - cs.getStringWidth(slot, restText, rest);
				else if (_isRTL)
					cs._left = _screenWidth - cs._startLeft - cs.getStringWidth(1, restText, rest);
				else
					cs._left = cs._startLeft;
				if (_game.platform != Common::kPlatformFMTowns && _string[0].height)
					_nextTop += _string[0].height;
				else
					cs._top += fontHeight;
			} else if (c == 12) {
				const int color = in.le16();
				cs.setColor(color == 0xFF ? st.color : (byte)color, onRoomScreen);
			} else if (c == 9 || c == 10 || c == 13 || c == 14) {
				// Steps over the two argument bytes, which would otherwise print as text.
				in.skip(2);
			}
			continue;
		}
		if (isDoubleByteLead(*this, c)) {
			if (townsV3 && !in.peek())
				break;
			// The trail byte becomes the high half: lead 0x88 and trail 0x9F give 0x9F88.
			c += in.next() * 256;
		}
		if (_game.version == 6 && slot == 1 && !_string[1].no_talk_anim)
			cs._blitAlso = true;
		cs.printChar(c, true);
		cs._blitAlso = false;
	}

	if (slot == 0) {
		_nextLeft = cs._left;
		_nextTop = cs._top;
	}
	if (_isIndy4Japanese)
		writeVar(78, cs._left);
	// The slot moves to the right edge of what was drawn, so a following print without a new
	// position continues there.
	st.xpos = cs._str.right;
	if (_game.heversion) {
		st._default.xpos = st.xpos;
		st._default.ypos = st.ypos;
	}
}

} // namespace Quarn
