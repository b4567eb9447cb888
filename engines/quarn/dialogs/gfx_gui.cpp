// The building blocks of the games' own menus and banners: the table of controls, their
// drawing and hit test, the colour slots of each version, text in the game's font, the menu
// strings and slider bars, and the screens kept aside while a menu is up.

#include "engines/quarn/dialogs/dialogs.h"
#include "engines/quarn/dialogs/gui_strings.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v6.h"
#include "engines/quarn/util.h"

#include <cstring>

namespace Quarn {

namespace {

// Versions 0 to 4: colour slots 6 to 18, the second row in CGA.
const byte kOldBannerColors[2][13] = {
    {0, 1, 11, 3, 0, 11, 11, 3, 1, 0, 1, 11, 9},
    {0, 3, 11, 3, 0, 11, 11, 15, 3, 0, 11, 11, 5},
};

bool isSegaCD(const GameSettings &game) {
	return game.platform == Common::kPlatformSegaCD;
}

// These versions get their own label position in drawGuiControl.
bool isJapaneseAtlantis(const QuarnEngine &vm) {
	return vm._game.id == GID_ATLANTIS && vm._language == Common::kLangJapanese &&
	       (vm._game.platform == Common::kPlatformDOS || vm._game.platform == Common::kPlatformMacintosh);
}

// The menu's string number of an id in version 5 (also 0 to 4) and version 6; 0 for none.
int guiStringNumber(const QuarnEngine &vm, int id) {
	const GameSettings &game = vm._game;
	const bool v6 = game.version >= 6;
	const bool sega = isSegaCD(game);
	// The result is a number for InfoDialog::getPlainEngineString. An id without a text in the
	// game's version gives 0, which getGUIString turns into an empty string.
	switch (id) {
		case 0:
			return !v6 && sega ? 20 : 4;
		case 2:
			return v6 ? 31 : 25;
		case 3:
			return !v6 && sega ? 23 : 5;
		case 4:
			return 6;
		case 5:
		case 6:
		case 7:
		case 8:
		case 9:
		case 10:
			// Ids 5 to 10 give 7 to 12 and ids 11 to 17 give 14 to 20; the 13 between them belongs
			// to id 40.
			return id + 2;
		case 11:
		case 12:
		case 13:
		case 14:
		case 15:
		case 16:
		case 17:
			return id + 3;
		case 23:
			return v6 ? 29 : 23;
		case 24:
			return v6 ? 30 : 24;
		case 25:
			return v6 ? 28 : 22;
		case 27:
			return v6 ? 32 : 26;
		case 28:
			return v6 ? 33 : 0;
		case 29:
			return v6 ? 34 : 0;
		case 30:
			return v6 ? 35 : 27;
		case 32:
			return 21;
		case 33:
			return v6 ? 27 : 0;
		case 34:
		case 35:
		case 36:
			return v6 ? id - 10 : 0;
		case 37:
			return v6 ? 22 : 28;
		case 38:
			return v6 ? 23 : 0;
		case 40:
			return 13;
		case 41:
		case 42:
			if (v6)
				return 0;
			// Two neighbouring strings whose place depends on the version: in version 3, id 41
			// gives 30 and id 42 gives 31.
			return (game.version <= 2 ? 28 : game.version == 3 ? 30 : 32) + (id - 41);
		case 43:
			if (!v6)
				return 34;
			// The variant may be null, so it is tested before strcmp.
			return game.id == GID_SAMNMAX && game.variant && !strcmp(game.variant, "Floppy") ? 37 : 36;
		case 44:
			return v6 ? 38 : 35;
		case 56:
			// Up to version 5, ids 56 to 60 lead to the same strings as ids 24, 2, 30, 27 and 25.
			return v6 ? 0 : 24;
		case 57:
			return v6 ? 0 : 25;
		case 58:
			return v6 ? 0 : 27;
		case 59:
			return v6 ? 0 : 26;
		case 60:
			return v6 ? 0 : 22;
		case 61:
			return v6 ? 0 : 5;
		case 62:
			return v6 ? 39 : 0;
		default:
			// Eleven strings in a row: id 45 gives 36 and id 55 gives 46.
			if (id >= 45 && id <= 55 && !v6)
				return id - 9;
			return 0;
	}
}

} // namespace

int QuarnEngine::getBannerColor(int slot) {
	if (_game.version <= 4) {
		// The drafts screen asks for four slots the table lacks; they have fixed colours.
		switch (slot) {
			case 2:
				return 0;
			case 4:
				return 7;
			case 5:
				return 0;
			case 21:
				return 14;
			default:
				break;
		}
		// The table starts at slot 6, hence the subtraction below. Slot 18 reads entry 12, which
		// is 9, or 5 in CGA; slots outside the table give 0.
		if (slot < 6 || slot > 18)
			return 0;
		return kOldBannerColors[_renderMode == Common::kRenderCGA ? 1 : 0][slot - 6];
	}
	// Version 5: the game's own colour table is its string 21.
	if (slot < 0 || !_res || 21 >= (int)_res->_types[rtString].size())
		return 0;
	const byte *table = getResourceAddress(rtString, 21);
	// The table's length is that of the resource, so a slot past its end gives 0 and does not read
	// beyond it.
	if (!table || slot >= getResourceSize(rtString, 21))
		return 0;
	return table[slot];
}

int QuarnEngine_v6::getBannerColor(int slot) {
	// Version 6 keeps its colours in a script array, not in a string resource. A negative slot
	// gives 0 without touching the array.
	return slot >= 0 ? readArrayOr(110, 0, slot, 0) : 0;
}

void QuarnEngine::setUpGuiControl(int id, int fillColor, int textColor, int topEdgeColor, int bottomEdgeColor,
                                  int leftEdgeColor, int rightEdgeColor, int highlightTextColor, int highlightFillColor,
                                  int left, int top, int right, int bottom, const char *label, bool centerText,
                                  bool doubleFrame) {
	// The id indexes a table of fixed size, so it is checked before use.
	checkRange(0, id, kGuiControlCount - 1, "setUpGuiControl: control");
	GuiControl &c = _guiControls[id];
	c.fillColor = fillColor;
	c.textColor = textColor;
	c.topEdgeColor = topEdgeColor;
	c.bottomEdgeColor = bottomEdgeColor;
	c.leftEdgeColor = leftEdgeColor;
	c.rightEdgeColor = rightEdgeColor;
	c.highlightTextColor = highlightTextColor;
	c.highlightFillColor = highlightFillColor;
	c.left = left;
	c.top = top;
	// A negative right or bottom is a size, not a position: left 20 with right -50 ends at 70. A
	// left of -1 would make the control count as absent.
	c.right = right < 0 ? left - right : right;
	c.bottom = bottom < 0 ? top - bottom : bottom;
	c.label = label ? label : "";
	c.centerText = centerText;
	c.doubleFrame = doubleFrame;
}

// Returns the lowest id whose box holds the point, edges included, or -1. Where boxes overlap the
// lower id wins: on the drafts screen a click on the inner panel 27 finds 26.
int QuarnEngine::findGuiControlAt(int x, int y) const {
	for (int id = 0; id < kGuiControlCount; ++id) {
		const GuiControl &c = _guiControls[id];
		if (c.left != -1 && x >= c.left && x <= c.right && y >= c.top && y <= c.bottom)
			return id;
	}
	return -1;
}

void QuarnEngine::drawGuiControl(int id, bool highlighted) {
	checkRange(0, id, kGuiControlCount - 1, "drawGuiControl: control");
	const GuiControl &c = _guiControls[id];
	// An absent control is skipped, so callers may ask for ids the current menu does not use.
	if (c.left == -1)
		return;
	const int left = c.left, top = c.top, right = c.right, bottom = c.bottom;
	const int fill = highlighted ? c.highlightFillColor : c.fillColor;
	// Boxes are drawn with the view's top added to the control's rows, while lines take the rows
	// as they are. Mixing the two up would shift fills against their frames wherever the view's
	// top is not 0.
	const int screenTop = _viewTop;
	const bool rounded = _game.id == GID_DEMAKE || (_game.version == 4 && _game.id != GID_LOOM);
	// A one-pixel box in the rounded style, on the same rows as the lines.
	auto dot = [&](int x1, int y1, int x2, int y2, int color) {
		drawBox(x1, screenTop + y1, x2, screenTop + y2, color);
	};

	// The double frame is two pixels thick, and its outer ring leaves out the four corner pixels.
	// The fill comes first, because the inner ring is drawn over its border.
	if (c.doubleFrame) {
		drawBox(left + 1, screenTop + top + 1, right - 1, screenTop + bottom - 1, fill);
		if (!rounded) {
			drawLine(left + 1, top, right - 1, top, c.topEdgeColor);
			drawLine(left + 1, bottom, right - 1, bottom, c.bottomEdgeColor);
			drawLine(left, top + 1, left, bottom - 1, c.leftEdgeColor);
			drawLine(right, top + 1, right, bottom - 1, c.rightEdgeColor);
			drawLine(left + 1, top + 1, right - 1, top + 1, c.topEdgeColor);
			drawLine(left + 1, bottom - 1, right - 1, bottom - 1, c.bottomEdgeColor);
			drawLine(left + 1, top + 1, left + 1, bottom - 1, c.leftEdgeColor);
			drawLine(right - 1, top + 1, right - 1, bottom - 1, c.rightEdgeColor);
		} else {
			// The rounded style uses the top edge colour for all four sides. Its outer lines start
			// two pixels in, and one dot set diagonally at each corner joins them.
			const int e = c.topEdgeColor;
			dot(left + 2, top, right - 2, top, e);
			dot(left + 2, bottom, right - 2, bottom, e);
			dot(left, top + 2, left, bottom - 2, e);
			dot(right, top + 2, right, bottom - 2, e);
			dot(left + 1, top + 1, left + 1, top + 1, e);
			dot(right - 1, top + 1, right - 1, top + 1, e);
			dot(left + 1, bottom - 1, left + 1, bottom - 1, e);
			dot(right - 1, bottom - 1, right - 1, bottom - 1, e);
		}
	} else {
		// Here the fill covers the whole box and the edges go over it. At a shared corner the
		// later line wins, so the left and right colours take the corners.
		drawBox(left, screenTop + top, right, screenTop + bottom, fill);
		if (!rounded) {
			drawLine(left, top, right, top, c.topEdgeColor);
			drawLine(left, bottom, right, bottom, c.bottomEdgeColor);
			drawLine(left, top, left, bottom, c.leftEdgeColor);
			drawLine(right, top, right, bottom, c.rightEdgeColor);
		} else {
			dot(left, top, right, top, c.topEdgeColor);
			dot(left, bottom, right, bottom, c.bottomEdgeColor);
			dot(left, top, left, bottom, c.leftEdgeColor);
			dot(right, top, right, bottom, c.rightEdgeColor);
		}
	}

	// Without a charset the control is still drawn, but without its label.
	if (!_charset)
		return;
	const int32 savedCharset = _charset->_curId;
	const bool sega = isSegaCD(_game);
	if (_game.id == GID_LOOM)
		_charset->setCurID(_game.version == 4 ? 1 : 0);
	else
		_charset->setCurID(sega ? 6 : 1);

	// For centred text x is the middle of the box, otherwise it is two pixels inside the left
	// edge. The row assumes letters six pixels high: a box from 10 to 30 puts them at 17.
	int x = c.centerText ? left + (right - left) / 2 : left + 2;
	int y = top + (bottom - top - 6) / 2;
	if (sega) {
		x += 1;
		// These ids sit two pixels higher than the plain position; in Japanese the other controls
		// move up by four.
		const bool keyRow = (id >= 1 && id <= 10) || id == 16 || id == 17 || id == 22 || id == 23;
		y -= _language == Common::kLangJapanese && !keyRow ? 4 : 2;
	}
	if (isJapaneseAtlantis(*this)) {
		// This replaces the position worked out above instead of adjusting it. The two groups of
		// controls differ in how far above the middle row their text starts.
		x = c.centerText ? left + (right - left) / 2 : left + 2;
		y = top + (bottom - top) / 2 - ((id >= 1 && id <= 9) || id == 18 ? 3 : 7);
	}

	// 512 bytes with room for the typing cursor of the chosen save row.
	char text[512];
	// Controls 1 to 9 are the save rows. The typing cursor goes on the selected one, and only in
	// menu state 1.
	const bool slotRow = id >= 1 && id <= 9;
	const bool cursor = slotRow && _guiMenuState == 1 && _selectedSlotControl == id;
	// With a cursor the label is cut one byte earlier, to 510 characters. Otherwise a full buffer
	// would leave strlcat no room and a very long name would show no cursor.
	Common::strlcpy(text, c.label.c_str(), cursor ? sizeof(text) - 1 : sizeof(text));
	if (cursor)
		Common::strlcat(text, "_", sizeof(text));
	const int color = highlighted ? c.highlightTextColor : c.textColor;
	const Common::Rect box((int16)left, (int16)top, (int16)right, (int16)bottom);
	// Save rows pass their box so that the text's right limit is the box's edge and not the
	// screen's.
	drawGuiText(text, slotRow && !sega ? &box : nullptr, x, y, color, c.centerText);

	if (savedCharset != 0)
		_charset->setCurID(savedCharset);
}

// The height is that of the current charset whatever the text is, so the caller has to select the
// charset first, as drawDraftsScreen does.
int QuarnEngine::getGuiFontHeight(const char * /*text*/) {
	return _charset ? _charset->getFontHeight() : 0;
}

int QuarnEngine::getGuiStringWidth(const char *text) {
	// Without a charset or a text the width is 0, so text aligned by its width then starts at the
	// alignment edge itself.
	if (!_charset || !text)
		return 0;
	return _charset->getStringWidth(0, (const byte *)text, (uint)strlen(text) + 1);
}

void QuarnEngine::drawGuiText(const char *text, const Common::Rect *clip, int x, int y, int color, bool center) {
	// The text goes through string slot 5. Its position, colour, centring and charset are left
	// changed, and only the right limit is put back afterwards, so code that prints with this slot
	// must set the rest itself.
	StringTab &st = _string[5];
	st.xpos = (int16)x;
	st.ypos = (int16)y;
	st.color = (byte)color;
	st.center = center;
	st.charset = isSegaCD(_game) ? 6 : _game.version > 3 ? 1 : 0;
	const int16 savedRight = st.right;
	// Only the right edge of the clip box is used; without one the limit is the last column of the
	// screen.
	st.right = (int16)(clip ? clip->right : _screenWidth - 1);
	// The string printer converts into 270 bytes and ends the game past them, but a banner
	// holds 511 and a label 512: the text is cut to what it takes, a code whole or not at all.
	byte fits[270];
	size_t n = 0;
	for (const byte *p = (const byte *)(text ? text : ""); *p;) {
		// A code starts with 0xFF or 0xFE and is two bytes long for kinds 1 to 3 and 8, otherwise
		// four. A lead byte at the very end of the text counts as a plain character.
		const bool code = (*p == 0xFF || *p == 0xFE) && p[1];
		const size_t unit = !code ? 1 : (p[1] <= 3 || p[1] == 8) ? 2 : 4;
		// One byte is kept for the terminator: with 265 bytes used a four-byte code still fits,
		// with 266 it does not. A long code with a zero among its last two bytes also ends the
		// text, since that zero is where the string stops and copying on would read past it.
		if (n + unit >= sizeof(fits) || (code && unit == 4 && (!p[2] || !p[3])))
			break;
		memcpy(fits + n, p, unit);
		n += unit;
		p += unit;
	}
	fits[n] = 0;
	drawString(5, fits);
	st.right = savedRight;
}

Common::String QuarnEngine::getGUIString(int id) {
	// Up to version 2 the text speed line is fixed here and does not come from the string tables.
	if (id == 2 && _game.version <= 2)
		return "TextRate %d";
	const int number = guiStringNumber(*this, id);
	if (!number)
		return Common::String();
	// The dialog is built only to reach its string lookup and is not run. For id 4 in this one
	// game the built-in text is forced even where the game has its own.
	InfoDialog dialog(this, Common::U32String());
	return dialog.getPlainEngineString(number, id == 4 && _game.id == GID_INDY3);
}

void QuarnEngine::getSliderString(int id, int value, char *out, int outSize) {
	if (!out || outSize <= 0)
		return;
	// The buffer is ended before anything else, so each early return below leaves a valid, empty
	// string.
	out[0] = 0;
	if (_game.version <= 2) {
		// These versions have a text for the speed slider alone; other ids leave the result empty.
		if (id == 2)
			Common::strlcpy(out, formatGuiText("TextRate %d", {CLIP(value, 0, 9)}).c_str(), outSize);
		return;
	}
	char source[256];
	Common::strlcpy(source, getGUIString(id).c_str(), sizeof(source));
	Common::strlcpy(out, expandGuiMessage(source).c_str(), outSize);

	// The bar's place is the first '=' or, failing that, the first "xxx" of the expanded text. A
	// text with neither is returned without a bar.
	char *bar = strchr(out, '=');
	if (!bar)
		bar = strstr(out, "xxx");
	if (!bar)
		return;
	// The bar is ten segments for the text speed and nine for the volumes, the marker on one.
	const int segments = id == 2 ? 10 : 9;
	// The speed runs backwards: value 9 marks the first segment and 0 the last. Volumes are
	// divided by 15, so 64 marks segment 4 and 127 segment 8, the last of nine.
	const int marker = id == 2 ? 9 - CLIP(value, 0, 9) : CLIP(value, 0, 127) / 15;
	const int start = (int)(bar - out);
	// This has to be measured before the loop, which may overwrite the terminator. With the bar at
	// offset 10 and nine segments, a text of 13 characters ends inside the bar and needs a new end
	// at 19.
	const bool endsBefore = (int)strlen(out) < start + segments;
	// The buffer's last byte is left alone, so a bar near the end is cut short instead of running
	// over.
	for (int i = 0; i < segments && start + i < outSize - 1; ++i)
		bar[i] = (char)(i == marker ? 0x0C : 0x0B);
	if (endsBefore)
		out[MIN(start + segments, outSize - 1)] = 0;
}

// The same text as a string object, cut to 511 bytes by the buffer.
Common::String QuarnEngine::getSliderString(int id, int value) {
	char text[512];
	getSliderString(id, value, text, sizeof(text));
	return text;
}

Common::String QuarnEngine::expandGuiMessage(const char *msg) {
	// A name or string may be as long as its resource: the text is cut at 511 bytes, never
	// ended for not fitting.
	byte expanded[512];
	// The buffer holds a valid empty string before the conversion starts.
	expanded[0] = 0;
	convertMessageCut((const byte *)(msg ? msg : ""), expanded, sizeof(expanded));
	return (const char *)expanded;
}

void QuarnEngine::saveScreensBeforeGui() {
	// Versions 3 to 6 keep their screens aside here, except version 3 on the FM-Towns, whose
	// drafts screen makes its own copies. restoreScreensAfterGui must test the same condition, or
	// a saved screen would not come back.
	if (_game.version >= 3 && _game.version <= 6 && !(_game.version == 3 && _game.platform == Common::kPlatformFMTowns))
		copyScreensBeforeGui();
}

void QuarnEngine::restoreScreensAfterGui() {
	if (_game.version >= 3 && _game.version <= 6 && !(_game.version == 3 && _game.platform == Common::kPlatformFMTowns))
		copyScreensBackAfterGui();
}

void QuarnEngine::copyScreensBeforeGui() {
	// A second save while the first is held would replace the game's picture with the menu's, so
	// it is ignored.
	if (_guiScreensCopied)
		return;
	VirtScreen &main = _virtscr[kRoomScreen];
	VirtScreen &verbs = _virtscr[kLowerBand];
	const int width = MIN<int>(_screenWidth, main.w);
	auto copy = [](Common::Array<byte> &to, const byte *from, uint32 size) {
		// A surface without pixels leaves an empty copy, which the way back skips.
		to.resize(from ? size : 0);
		if (from && size)
			memcpy(to.data(), from, size);
	};
	copy(_guiTextCopy, (const byte *)_textSurface.getPixels(), (uint32)(_textSurface.h * _textSurface.pitch));
	// The room is copied row by row and only as wide as its visible part, so the copy has no
	// padding between rows. The text and lower screens are copied whole, with their pitch.
	_guiMainCopy.resize(main.getPixels() && width > 0 ? (uint32)(main.h * width) : 0);
	for (int y = 0; !_guiMainCopy.empty() && y < main.h; ++y)
		memcpy(&_guiMainCopy[(uint32)(y * width)], main.getPixels(0, y), (size_t)width);
	copy(_guiVerbCopy, (const byte *)verbs.getPixels(), (uint32)(verbs.h * verbs.pitch));
	// The copies are complete before the text is merged below, so restoring brings back the
	// picture and the text as separate layers.
	_guiScreensCopied = true;

	// Text on the screen becomes part of the picture under the menu.
	const bool keepTextApart = (_game.id == GID_LOOM && _game.version == 4) ||
	                           (_game.version == 5 && _game.platform == Common::kPlatformFMTowns);
	const int m = _textSurfaceMultiplier;
	if (!keepTextApart && _textSurface.getPixels() && main.getPixels()) {
		for (int y = 0; y < main.h; ++y) {
			// Each room pixel takes one sample of the text layer: with m = 2, column 10 reads text
			// column 20. Rows that fall outside the text surface are skipped.
			const int ty = (main.top + y - _viewTop) * m;
			if (ty < 0 || ty >= _textSurface.h)
				continue;
			const byte *text = (const byte *)_textSurface.getBasePtr(0, ty);
			byte *row = main.getPixels(0, y);
			for (int x = 0; x < width && x * m < _textSurface.w; ++x)
				if (text[x * m] != kTextTransparent)
					row[x] = text[x * m];
		}
	}
	if (_game.id == GID_LOOM && _game.version == 3 && _game.platform != Common::kPlatformFMTowns &&
	    _textSurface.getPixels()) {
		// In this version the text, now merged into the picture, is also wiped from its own layer
		// over the room's rows. The range is clamped to the surface because the room may lie
		// partly outside the view.
		const int from = MAX((main.top - _viewTop) * m, 0),
		          to = MIN((main.top + main.h - _viewTop) * m, (int)_textSurface.h);
		for (int ty = from; ty < to; ++ty)
			memset(_textSurface.getBasePtr(0, ty), kTextTransparent, (size_t)_textSurface.pitch);
	}
}

void QuarnEngine::copyScreensBackAfterGui() {
	// Without a matching save there is nothing to put back, so an extra call does no harm.
	if (!_guiScreensCopied)
		return;
	VirtScreen &main = _virtscr[kRoomScreen];
	VirtScreen &verbs = _virtscr[kLowerBand];
	const int width = MIN<int>(_screenWidth, main.w);
	// Each copy goes back only if its size still matches its surface; one that does not is
	// dropped, as writing it could run past the pixels.
	if (!_guiTextCopy.empty() && _textSurface.getPixels() &&
	    _guiTextCopy.size() == (uint32)(_textSurface.h * _textSurface.pitch))
		memcpy(_textSurface.getPixels(), _guiTextCopy.data(), _guiTextCopy.size());
	if (!_guiMainCopy.empty() && main.getPixels() && _guiMainCopy.size() == (uint32)(main.h * width))
		for (int y = 0; y < main.h; ++y)
			memcpy(main.getPixels(0, y), &_guiMainCopy[(uint32)(y * width)], (size_t)width);
	if (!_guiVerbCopy.empty() && verbs.getPixels() && _guiVerbCopy.size() == (uint32)(verbs.h * verbs.pitch))
		memcpy(verbs.getPixels(), _guiVerbCopy.data(), _guiVerbCopy.size());
	_guiTextCopy.clear();
	_guiMainCopy.clear();
	_guiVerbCopy.clear();
	// With the flag down the next menu can save again.
	_guiScreensCopied = false;
	if (_game.id != GID_LOOM)
		_forceCharsetBgRestore = true;
	// The pixels were written directly, so both screens are marked over their full height. The
	// picture shows once the caller draws the dirty parts, as showDraftsScreen does.
	main.setDirtyRange(0, main.h);
	verbs.setDirtyRange(0, verbs.h);
}

} // namespace Quarn
