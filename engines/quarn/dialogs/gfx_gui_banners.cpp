// The games' own banners and prompts: a box or strip drawn over the paused game in the game's
// font, held until a key, a click or its time, then taken away with the screen as it was. Each
// entry notes itself for the tests of the keys that open them.

#include "common/config-manager.h"
#include "common/system.h"
#include "engines/engine.h"
#include "engines/quarn/dialogs/gui_strings.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/quarn.h"

#include <cctype>
#include <cstring>

namespace Quarn {

namespace {

// What a banner does before it draws: the screens put aside, the last message's text taken off
// the room, shaking stopped; the engine stays paused while the token lives.
PauseToken beginBanner(QuarnEngine &vm, bool copyScreens, bool removeText) {
	// This is only half of a pair: a caller that passes true must call copyScreensBackAfterGui on
	// the same condition once the banner is done.
	if (copyScreens)
		vm.copyScreensBeforeGui();
	if (removeText && vm._currentRoom && vm._charset && vm._charset->_hasMask &&
	    vm._charset->_textScreenID == kRoomScreen && !(vm._game.id == GID_LOOM && vm._game.version == 4))
		vm.restoreCharsetBg();
	// The shake state goes into a member, not the token, because clearBanner puts it back, and
	// that can happen long after the token is gone.
	vm._savedShakeState = vm._shakeEnabled;
	vm.setShake(false);
	return vm.pauseEngine();
}

// Accepts the yes key in either case, or Ctrl+C or Alt+X. The zero test comes first so that an
// answer without a character never counts as yes. The masked flags must equal Ctrl or Alt alone,
// so a second modifier within the mask spoils the shortcut.
bool isYes(const Common::KeyState &answer, char yesKey) {
	const int mods = answer.flags & 0x8F;
	if (answer.ascii && tolower(answer.ascii) == tolower((byte)yesKey))
		return true;
	return (answer.keycode == Common::KEYCODE_c && mods == Common::KBD_CTRL) ||
	       (answer.keycode == Common::KEYCODE_x && mods == Common::KBD_ALT);
}

// A prompt's text: its last character is the yes key and is not shown.
char takeYesKey(Common::String &text) {
	// "Quit? (Y/N)Y" is shown as "Quit? (Y/N)" and gives 'Y'. Both callers return early on an
	// empty text, so there is a character to take.
	const char key = text.lastChar();
	text.chop();
	return key;
}

} // namespace

// Draws the boxed banner and returns the key that ended the wait, or an empty key state if none
// did. With a waitTime of 0 it returns at once and leaves the box up; clearBanner must then be
// called to take it away.
Common::KeyState QuarnEngine::showBannerAndPause(int bannerId, int32 waitTime, const char *text,
                                                 std::initializer_list<GuiTextArg> args) {
	_bannerShowing = true;
	Common::String expanded = expandGuiMessage(text);
	// Outside demos the first backslash and 'n' pair is overwritten with the two bytes 0x0A and
	// 0x0D. The length stays the same, and since this runs before the values are filled in, a
	// typed backslash and 'n' is not touched.
	if (!(_game.features & GF_DEMO)) {
		const char *newline = strstr(expanded.c_str(), "\\n");
		if (newline) {
			const uint32 at = (uint32)(newline - expanded.c_str());
			expanded.setChar('\x0A', at);
			expanded.setChar('\x0D', at + 1);
		}
	}
	const Common::String message = formatGuiText(expanded.c_str(), args, 511);
	_lastBannerText = message;

	const bool towns = _game.platform == Common::kPlatformFMTowns;
	// Text is taken off the room under this condition alone, while the screens are copied only
	// from version 3 on.
	const bool aside = _game.version <= 6 && !_inGuiMenu && !towns;
	PauseToken pause = beginBanner(*this, aside && _game.version >= 3, aside);

	int fill, textColor, topEdge, bottomEdge, leftEdge, rightEdge;
	if (_game.version == 4) {
		fill = 7;
		textColor = 0;
		topEdge = leftEdge = 15;
		bottomEdge = rightEdge = 8;
	} else if (_game.id == GID_MONKEY && _game.platform == Common::kPlatformSegaCD) {
		fill = getBannerColor(4);
		textColor = getBannerColor(2);
		topEdge = getBannerColor(13);
		bottomEdge = getBannerColor(14);
		leftEdge = getBannerColor(15);
		rightEdge = getBannerColor(16);
	} else {
		// Each banner has six consecutive colors starting at 25: banner 2 gives n = 12 and uses 37
		// to 42. Version 5 on the Macintosh keeps the bottom and left edges in swapped places.
		const int n = 6 * bannerId;
		const bool macV5 = _game.version == 5 && _game.platform == Common::kPlatformMacintosh;
		textColor = getBannerColor(n + 25);
		fill = getBannerColor(n + 26);
		topEdge = getBannerColor(n + 27);
		bottomEdge = getBannerColor(macV5 ? n + 29 : n + 28);
		leftEdge = getBannerColor(macV5 ? n + 28 : n + 29);
		rightEdge = getBannerColor(n + 30);
	}

	const int32 savedCharset = _charset ? _charset->_curId : 0;
	if (_charset)
		_charset->setCurID(1);
	const bool japaneseAtlantis = _game.id == GID_ATLANTIS && _language == Common::kLangJapanese;
	const int fontHeight = japaneseAtlantis ? 14 : getGuiFontHeight(message.c_str());
	const int width = getGuiStringWidth(message.c_str()) + (japaneseAtlantis ? 32 : 0);
	// The box is centered on 160 with four pixels to spare on each side and is never narrower than
	// for a text of 100. A text 200 wide gives x1 = 56 and x2 = 264; one 60 wide gives 106 and
	// 214. A font 8 high gives y2 = 92.
	const int d = MAX(width, 100);
	const int x1 = 156 - d / 2, x2 = 164 + d / 2;
	const int y1 = 80, y2 = japaneseAtlantis ? 98 : 80 + fontHeight + 4;

	// The rows under the box, from two above it to its last, clipped to the room's screen; one
	// copy serves banners shown while an earlier one is still up.
	VirtScreen &main = _virtscr[kRoomScreen];
	_bannerSaveTop = 78;
	if (_bannerSavedRows.empty() && main.getPixels()) {
		// The row width is cut to what is left of the pitch after scrolling, so that the copy does
		// not run past the end of a row.
		const int rowBytes = MIN<int>(_screenWidth + 8, main.pitch - main.scrollX);
		_bannerSavedRowWidth = MAX(rowBytes, 0);
		// Turns the view row into a row of the room's screen: with _viewTop 0 and main.top 16 the
		// first row is 78 - 16 = 62, and a box ending at 92 needs 92 - 78 + 1 = 15 rows, 62 to 76.
		_bannerSavedFirstRow = _viewTop + _bannerSaveTop - main.top;
		const int first = MAX(_bannerSavedFirstRow, 0);
		const int last = MIN(_bannerSavedFirstRow + (y2 - _bannerSaveTop + 1), (int)main.h);
		_bannerSavedFirstRow = first;
		// The buffer is filled only when there is something to keep. A buffer that is not empty
		// therefore implies a positive row width, which clearBanner divides by.
		if (last > first && _bannerSavedRowWidth > 0) {
			_bannerSavedRows.resize((uint32)((last - first) * _bannerSavedRowWidth));
			for (int y = first; y < last; ++y)
				memcpy(&_bannerSavedRows[(uint32)((y - first) * _bannerSavedRowWidth)], main.getPixels(0, y),
				       (size_t)_bannerSavedRowWidth);
		}
	}

	if (towns && _game.id == GID_MONKEY) {
		// The left edge is rounded down to a multiple of 8 and the right edge up to the last pixel
		// of a block of 8. A width of 100 gives 102 and 218, which become 96 and 223.
		const int tx1 = (152 - width / 2) & ~7, tx2 = (width / 2 + 168) | 7;
		drawBox(tx1 + 1, _viewTop + 81, tx2 - 1, _viewTop + 90, fill);
		drawLine(tx1 + 1, 80, tx2 - 1, 80, topEdge);
		drawLine(tx1 + 1, 91, tx2 - 1, 91, bottomEdge);
		drawLine(tx1, 81, tx1, 90, leftEdge);
		drawLine(tx2, 81, tx2, 90, rightEdge);
		drawGuiText(message.c_str(), nullptr, 160, 82, textColor, true);
	} else {
		setUpGuiControl(0, fill, textColor, topEdge, bottomEdge, leftEdge, rightEdge, 0, 0, x1, y1, x2, y2,
		                message.c_str(), true, true);
		drawGuiControl(0, false);
	}
	drawDirtyScreenParts();

	Common::KeyState key;
	if (waitTime != 0) {
		bool leftClick = false, rightClick = false;
		waitForGuiInput(waitTime, &key, &leftClick, &rightClick, false);
		clearBanner();
	}
	// This must match the condition given to beginBanner, and it runs after clearBanner has put
	// the room's rows back.
	if (aside && _game.version >= 3)
		copyScreensBackAfterGui();

	pause.clear();
	clearInputState();
	if (_charset && savedCharset != 0)
		_charset->setCurID(savedCharset);
	_guiControls[0].left = -1;
	_bannerShowing = false;
	return key;
}

// Puts back the rows saved under the box and the shake state. With no rows saved it only restores
// the shaking.
void QuarnEngine::clearBanner() {
	VirtScreen &main = _virtscr[kRoomScreen];
	if (!_bannerSavedRows.empty()) {
		// The row count is not stored but follows from the size: 4920 bytes at 328 a row are 15
		// rows. The loop also checks the screen's present height.
		const int rows = (int)(_bannerSavedRows.size() / (uint32)_bannerSavedRowWidth);
		for (int i = 0; i < rows && _bannerSavedFirstRow + i < main.h; ++i)
			memcpy(main.getPixels(0, _bannerSavedFirstRow + i), &_bannerSavedRows[(uint32)(i * _bannerSavedRowWidth)],
			       (size_t)_bannerSavedRowWidth);
		main.setDirtyRange(0, main.h);
		drawDirtyScreenParts();
		_system->updateScreen();
		// An empty buffer is the sign that no box is up; without this the next banner would not
		// save its own rows.
		_bannerSavedRows.clear();
	}
	setShake(_savedShakeState);
}

// Picks the banner by game: Loom version 4 gets the box and Macintosh screens their own banner,
// both without the color; the others get the strip.
Common::KeyState QuarnEngine::showOldStyleBannerAndPause(const char *msg, int color, int32 waitTime) {
	if (_game.id == GID_LOOM && _game.version == 4)
		return showBannerAndPause(0, waitTime, msg);
	if (_macScreen)
		return mac_showBannerAndPause(msg, waitTime);
	return drawOldStyleBanner(msg, color, waitTime);
}

// Draws into the separate strip screen instead of the room's pixels, so no rows are saved: the
// strip is removed by showing the room under it again. A waitTime of 0 leaves it up.
Common::KeyState QuarnEngine::drawOldStyleBanner(const char *msg, int color, int32 waitTime) {
	_bannerShowing = true;
	const Common::String message = formatGuiText(expandGuiMessage(msg).c_str(), {}, 511);
	_lastBannerText = message;
	const bool towns = _game.platform == Common::kPlatformFMTowns;
	const bool copies = !_inGuiMenu && _game.version >= 3 && !(_game.version == 3 && towns);
	PauseToken pause = beginBanner(*this, copies, !_inGuiMenu);
	const int32 savedCharset = _charset ? _charset->_curId : 0;
	if (_charset)
		_charset->setCurID(_game.version > 3 ? 1 : 0);

	VirtScreen &strip = _virtscr[kBannerStrip];
	const int m = _textSurfaceMultiplier;
	const int textY = strip.top + 2 / m;
	int textX = _screenWidth / 2;
	bool center = true;
	// On FM Towns the text is placed by its left edge: a text 150 wide on a screen of 320 starts
	// at 85. For double-byte text Indy3 widens the measure by a quarter, up to the screen less 10,
	// and other games move 8 to the left.
	if (towns) {
		const int textWidth = getGuiStringWidth(message.c_str());
		int widest = MAX(textWidth, 100);
		const bool doubleByte = _useCJKMode;
		if (_game.id == GID_INDY3) {
			if (doubleByte)
				widest = MIN(_screenWidth - 10, widest * 10 / 8);
			textX = (_screenWidth - widest) / 2;
		} else {
			textX = (_screenWidth - widest) / 2 - (doubleByte ? 8 : 0);
		}
		center = false;
	}
	if (strip.getPixels()) {
		const int width = MIN<int>(strip.pitch - strip.scrollX, _screenWidth * m);
		// The whole strip is filled first, then its first and last rows are drawn over as lines in
		// the text's color. A negative width is raised to 0 because as a size_t it would become
		// huge.
		for (int y = 0; y < strip.h; ++y)
			memset(strip.getPixels(0, y), towns ? 8 : 0, (size_t)MAX(width, 0));
		if (strip.h > 0 && width > 0) {
			memset(strip.getPixels(0, 0), color, (size_t)width);
			memset(strip.getPixels(0, strip.h - 1), color, (size_t)width);
		}
		strip.setDirtyRange(0, strip.h);
	}
	// No row finds the strip: its text reaches it only while it is forced, else the text went to
	// the room under the strip and the banner showed empty.
	_forceBannerScreen = true;
	drawGuiText(message.c_str(), nullptr, textX, textY - _viewTop, color, center);
	_forceBannerScreen = false;
	if (towns) {
		// The same call shows the strip and, after the wait, takes it away, so the two must stay
		// paired.
		towns_swapVirtScreenArea(&strip);
	} else {
		drawDirtyScreenParts();
		updateDirtyScreen(kBannerStrip);
	}

	Common::KeyState key;
	if (waitTime != 0) {
		bool leftClick = false, rightClick = false;
		waitForGuiInput(waitTime, &key, &leftClick, &rightClick, false);
		if (towns) {
			towns_swapVirtScreenArea(&strip);
		} else {
			if (strip.getPixels())
				for (int y = 0; y < strip.h; ++y)
					memset(strip.getPixels(0, y), 0, (size_t)MAX<int>(strip.pitch - strip.scrollX, 0));
			strip.clearDirty();
			updateDirtyScreen(kBannerStrip);
			VirtScreen &main = _virtscr[kRoomScreen];
			// The strip's rows are turned into rows of the room and clipped to it: a strip at 40,
			// 16 high, over a room starting at 16 marks rows 24 to 40, the last one excluded.
			const int from = MAX(strip.top - main.top, 0), to = MIN(strip.top + strip.h - main.top, (int)main.h);
			if (to > from)
				markRectAsDirty(kRoomScreen, 0, main.w, from, to);
			updateDirtyScreen(kRoomScreen);
		}
	}
	if (copies)
		copyScreensBackAfterGui();
	pause.clear();
	clearInputState();
	if (_charset && savedCharset != 0)
		_charset->setCurID(savedCharset);
	_bannerShowing = false;
	_guiControls[0].left = -1;
	return key;
}

// Shows a message without a box, either on the sentence line through string slot 2 or as speech
// through slot 0. The text skips expandGuiMessage and formatGuiText, and a null msg counts as
// empty.
Common::KeyState QuarnEngine::printMessageAndWait(const char *msg, int color, int32 waitTime, bool onSentenceLine) {
	_bannerShowing = true;
	PauseToken pause = pauseEngine();
	const Common::Platform platform = _game.platform;
	const int o = platform == Common::kPlatformC64 ? 1 : 0;
	const bool nes = platform == Common::kPlatformNES;
	_lastBannerText = msg ? msg : "";
	Common::KeyState key;

	if (onSentenceLine) {
		buildCursorImage();
		const VirtScreen &verbs = _virtscr[kLowerBand];
		StringTab &slot = _string[2];
		slot.charset = 1;
		slot.xpos = (int16)(nes ? 16 : o);
		slot.ypos = (int16)(verbs.top + o);
		slot.right = (int16)(o + verbs.w - 1);
		if (platform == Common::kPlatformC64)
			slot.color = 16;
		else if (platform == Common::kPlatformApple2GS)
			slot.color = enhancementEnabled(8) ? 16 : 1;
		else
			slot.color = nes ? 0 : 13;

		// At most 40 characters (60 on the NES), at signs not counted; the NES breaks after 30.
		byte line[128];
		// length counts bytes written and counted the characters shown. One round writes at most
		// three bytes, so stopping at length 125 leaves room for a last round from 124 to 127 and
		// the closing zero.
		int length = 0, counted = 0;
		const int limit = nes ? 60 : 40;
		for (const char *p = msg ? msg : ""; *p && counted < limit && length < (int)sizeof(line) - 3; ++p) {
			line[length++] = (byte)*p;
			if (*p != '@' && ++counted == 30 && nes) {
				line[length++] = 0xFF;
				line[length++] = 0x08;
			}
		}
		line[length] = 0;

		const Common::Rect sentence =
		    nes ? Common::Rect(16, (int16)verbs.top, (int16)(verbs.w - 1), (int16)(verbs.top + 16))
		        : Common::Rect((int16)o, (int16)(verbs.top + o), (int16)(verbs.w + o - 1), (int16)(verbs.top + o + 8));
		restoreBackground(sentence);
		drawString(2, line);
		drawDirtyScreenParts();
		if (waitTime != 0) {
			bool leftClick = false, rightClick = false;
			waitForGuiInput(waitTime, &key, &leftClick, &rightClick, false);
		}
		setBuiltinCursor(0);
		restoreBackground(sentence);
		if (!(_game.id == GID_MANIAC && _game.version <= 1))
			drawSentence();
	} else {
		StringTab &slot = _string[0];
		// Only the StringSlot part is saved and put back. The slot and the actor number are
		// borrowed just for the actorTalk call and restored before the wait.
		const StringSlot saved = slot;
		const int savedActor = _actorToPrintStrFor;
		slot.xpos = (int16)o;
		slot.ypos = 0;
		slot.right = (int16)(o + _screenWidth - 1);
		slot.color = (byte)color;
		_actorToPrintStrFor = 255;
		actorTalk((const byte *)(msg ? msg : ""));
		static_cast<StringSlot &>(slot) = saved;
		_actorToPrintStrFor = savedActor;
		if (waitTime != 0) {
			drawDirtyScreenParts();
			bool leftClick = false, rightClick = false;
			waitForGuiInput(waitTime, &key, &leftClick, &rightClick, false);
			stopTalk();
		}
	}
	pause.clear();
	clearInputState();
	_bannerShowing = false;
	return key;
}

// Shows the banner again after each key with the text so far. The text goes in as a value, so a
// typed '%' is not read as a conversion; prompt should hold no %s of its own, since that one would
// take the text.
bool QuarnEngine::queryTextInBanner(int bannerId, const char *prompt, Common::String &text, int maxLength) {
	text.clear();
	const Common::String format = Common::String(prompt ? prompt : "") + "%s";
	while (!shouldQuit()) {
		const Common::KeyState key = showBannerAndPause(bannerId, -1, format.c_str(), {text.c_str()});
		const uint16 c = key.ascii;
		if (c == 8 || c == 127) {
			if (!text.empty())
				text.chop();
		} else if (c == 13) {
			// Enter on an empty text counts as a refusal. Escape also returns false but leaves the
			// typed letters in text, so callers must go by the result.
			return !text.empty();
		} else if (c == 27) {
			return false;
		} else if (c >= 32 && c <= 126 && (int)text.size() < maxLength) {
			text += (char)c;
		}
	}
	return false;
}

void QuarnEngine::queryQuitPrompt(bool toLauncher) {
	if (_quitByScript) {
		// The game asked to quit itself: nothing is left to ask.
		_quitByScript = false;
		carryOutQuitRequest(toLauncher);
		return;
	}
	Common::String text = expandGuiMessage(getGUIString(4).c_str());
	if (text.empty())
		return;
	// This text ends in a carriage return after its yes key. It has to go first, or takeYesKey
	// would take the return as the key and leave the 'J' on show.
	if (_game.id == GID_LOOM && _game.platform == Common::kPlatformFMTowns && enhancementEnabled(2) &&
	    text.contains("(J oder N)J\r"))
		text.chop();
	const char yesKey = takeYesKey(text);

	Common::KeyState answer;
	if (ConfMan.getBool(Settings::kConfirmExit) && ChainedGamesMan.empty()) {
		_system->setFeatureState(OSystem::kFeatureVirtualKeyboard, true);
		if (_game.version > 4)
			answer = showBannerAndPause(0, -1, text.c_str());
		else if (_game.version >= 3)
			answer = showOldStyleBannerAndPause(text.c_str(), 12, -1);
		else
			answer = printMessageAndWait(text.c_str(), 0, -1, true);
		_system->setFeatureState(OSystem::kFeatureVirtualKeyboard, false);
	} else {
		// With no question to ask, the yes key itself becomes the answer and passes the test
		// below.
		answer.ascii = (byte)yesKey;
	}
	if (isYes(answer, yesKey))
		carryOutQuitRequest(toLauncher);
}

void QuarnEngine::queryRestartPrompt() {
	Common::String text = expandGuiMessage(getGUIString(3).c_str());
	if (text.empty())
		return;
	const char yesKey = takeYesKey(text);
	_system->setFeatureState(OSystem::kFeatureVirtualKeyboard, true);
	Common::KeyState answer;
	if (_game.version > 4)
		answer = showBannerAndPause(0, -1, text.c_str());
	else if (_game.version <= 2)
		answer = printMessageAndWait(text.c_str(), 4, -1, false);
	else
		answer = showOldStyleBannerAndPause(text.c_str(), 12, -1);
	_system->setFeatureState(OSystem::kFeatureVirtualKeyboard, false);
	// Stricter than the quit prompt: Ctrl+C and Alt+X do not restart, and neither does an answer
	// without a character.
	if (!answer.ascii || tolower(answer.ascii) != tolower((byte)yesKey))
		return;

	int effect = 0;
	switch (_game.id) {
		case GID_INDY3:
		case GID_MANIAC:
		case GID_ZAK:
			effect = 1;
			break;
		case GID_MONKEY_EGA:
		case GID_MONKEY_VGA:
			effect = 128;
			break;
		case GID_ATLANTIS:
		case GID_MONKEY:
		case GID_MONKEY2:
		case GID_SAMNMAX:
		case GID_TENTACLE:
			effect = 134;
			break;
		case GID_LOOM:
			effect = _game.version == 4 ? 134 : 0;
			break;
		default:
			// This compares game ids by their order, so moving an id across GID_ZAK in the
			// enumeration changes its effect. An effect of 0 means no fade.
			effect = (_game.id == GID_PASS || _game.id > GID_ZAK) ? 129 : 0;
			break;
	}
	if (_game.version <= 4)
		restoreCharsetBg();
	if (effect)
		fadeOut(effect);
	restart();
}

} // namespace Quarn
