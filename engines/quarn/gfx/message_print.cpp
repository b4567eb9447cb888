// The message printer: a talking actor's text appears a few characters a game step, paced by
// the talk delay, with the escapes that wait for the next part, keep the text, start speech
// and animations, or change colour and charset. Also the version-6 print dispatcher, debug
// messages and the scripts' message dialogs.

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/textconsole.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/he/sound_he.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/sound/sound.h"

#include <cstring>

namespace Quarn {

namespace {

// Shows the message held in _charsetBuffer one part at a time. displayDialog places the text and
// loads the renderer, returns while _talkDelay is nonzero, then lays out the rest of the buffer
// and draws the characters that handleNextCharsetCode hands it until a code ends the part.
// _charsetBufPos keeps the place between calls, while _haveMsg and _keepText decide whether the
// next call ends the talk, erases the old text or adds to it. printString sends other kinds of
// print to drawString, the debug output or a dialog.
bool isEscapeByte(int b) {
	return b == 255 || b == 254;
}

// The four escapes of a voice sample from start: the argument words of the first and third
// are the low halves of its offset and length, those of the second and fourth the high ones.
void readVoiceEscapes(const TextCursor &in, uint start, uint32 &offset, uint32 &length) {
	// Each escape takes four bytes, 255, 10 and a little-endian word, so the words lie at 2, 6, 10
	// and 14. With 0x1234 at 2 and 0x0005 at 6 the offset is 0x00051234.
	auto word = [&](uint at) { return (uint32)in.at(start + at) | (uint32)in.at(start + at + 1) << 8; };
	offset = word(2) | word(6) << 16;
	length = word(10) | word(14) << 16;
}

// The talk delays of some lines of one game, whose speech outlasts the delay its scripts give.
struct TalkDelayRow {
	// The start of a line, compared byte for byte in the game's own character codes; the first row
	// that matches wins.
	const char *text;
	int16 delay;
};

const TalkDelayRow kDelaysEnglish[] = {
    {"It's just that", 100}, {"you're TOO nice", 90}, {"^unpredictable.", 170},  {"Yikes!", 120}, {"Huh?", 90},
    {"Why do you", 110},     {"Maybe we can", 75},    {"Mind if I drive?", 160},
};
const TalkDelayRow kDelaysGermanFloppy[] = {
    {"Und daf\x81r^", 110},
    {"Es ist blo\xE1^", 120},
    {"Hey.", 50},
    {"Klasse Schlag!", 30},
    {"Uiii!", 80},
    {"H\x84h?", 60},
    {"Kann ich seine", 110},
    {"Warum, glaubst", 110},
    {"La\xE1 uns von", 220},
    {"Vielleicht", 90},
    {"Kann ich fahren?", 220},
};
// The row of "Uiii!" also changes the actors' animations.
const char kGermanAnimatedRow[] = "Uiii!";
const TalkDelayRow kDelaysGermanOther[] = {
    {"Und daf\x81r^", 110}, {"Es ist blo\xE1^", 120},  {"Hey.", 130},           {"Klasse Schlag!", 150},
    {"Uiii!", 185},         {"H\x84h?", 150},          {"Kann ich seine", 110}, {"Warum, glaubst", 110},
    {"Vielleicht", 90},     {"Kann ich fahren?", 240},
};
const TalkDelayRow kDelaysFrenchFloppy[] = {
    {"Et pour me", 120},       {"C'est que^euh^", 100},   {"vous \x88tes", 65},
    {"^impr\x82visible", 170}, {"Pourquoi est-ce", 100},  {"Filons de cet", 190},
    {"Nous pourrons", 65},     {"Je peux conduire", 170}, {"Je n'oublierai", 90},
};
const TalkDelayRow kDelaysFrenchOther[] = {
    {"Oh.", 85},           {"H\x82, pas mal.", 80},   {"Yiik!", 110}, {"Je peux garder", 130}, {"Pourquoi est-ce", 120},
    {"Nous pourrons", 80}, {"Je peux conduire", 220},
};
const TalkDelayRow kDelaysItalianFloppy[] = {
    {"E per questo^", 140},  {"E' che^ecco^", 100},   {"^imprevedibile.", 170}, {"Huh?", 110},
    {"Perch\x82 pensi", 90}, {"Andiamocene da", 230}, {"Forse possiamo", 75},   {"Ti dispiace", 160},
};
const TalkDelayRow kDelaysItalianOther[] = {
    {"E per questo^", 120},
    {"Forse sei", 75},
    {"^imprevedibile.", 170},
    {"Oh.", 20},
    {"Ehi, bel colpo.", 30},
    {"Yikes!", 90},
    {"Huh?", 50},
    {"Posso tenere", 100},
    {"Perch\x82 pensi", 120},
    {"Andiamocene", 250},
    {"Forse possiamo", 90},
    {"Ti dispiace", 200},
};
const TalkDelayRow kDelaysSpanish[] = {
    {"Y por eso^", 130},     {"es simplemente", 100}, {"eres DEMASIADO", 90},  {"\xA8Hug?", 110},
    {"\xA8Por qu\x82", 110}, {"Tal vez podamos", 75}, {"\xA8Te importa", 160},
};

struct TalkDelayTable {
	const TalkDelayRow *rows;
	size_t count;
};

// The row count comes from the array's type, so rows can be added without keeping a number in
// step.
template<size_t N>
TalkDelayTable tableOf(const TalkDelayRow (&rows)[N]) {
	return {rows, N};
}

// The floppy flag matters for German, French and Italian only; a language without a table of its
// own gets the English rows.
TalkDelayTable talkDelayTableFor(Common::Language language, bool floppy) {
	switch (language) {
		case Common::kLangGerman:
			return floppy ? tableOf(kDelaysGermanFloppy) : tableOf(kDelaysGermanOther);
		case Common::kLangFrench:
			return floppy ? tableOf(kDelaysFrenchFloppy) : tableOf(kDelaysFrenchOther);
		case Common::kLangItalian:
			return floppy ? tableOf(kDelaysItalianFloppy) : tableOf(kDelaysItalianOther);
		case Common::kLangSpanish:
			return tableOf(kDelaysSpanish);
		default:
			return tableOf(kDelaysEnglish);
	}
}

bool startsWith(const byte *text, size_t size, const char *prefix) {
	const size_t n = strlen(prefix);
	// The length is tested first, so that memcmp stays inside the text.
	return n <= size && !memcmp(text, prefix, n);
}

} // namespace

// Yields the next thing to draw: true with a character, 13 for a new line or 0 for the end; false
// with 2 or 3 where the part stops. Other escapes take effect here and the loop reads on. Each
// exit stores _charsetBufPos, so the next call resumes after what was consumed.
bool QuarnEngine::handleNextCharsetCode(Actor *a, int *code) {
	TextCursor in(_charsetBuffer, sizeof(_charsetBuffer));
	in.pos = (uint)MAX(_charsetBufPos, 0);
	for (;;) {
		const int c = in.next();
		if (!isEscapeByte(c)) {
			_charsetBufPos = (int32)in.pos;
			*code = c;
			// A plain 2 or 3 stops the caller's loop as the escapes do, but leaves _haveMsg and
			// _keepText alone.
			return c != 2 && c != 3;
		}
		const uint codeAt = in.pos;
		const int esc = in.next();
		if (codeAt >= sizeof(_charsetBuffer) || esc == 0) {
			// An escape with nothing after it: the text ends there.
			warning("handleNextCharsetCode: the message ends in an escape");
			// Steps back onto the escape byte and ends the text there, so that a later call finds
			// the end again instead of reading past it.
			_charsetBufPos = (int32)(codeAt - 1);
			_charsetBuffer[_charsetBufPos] = 0;
			*code = 0;
			return true;
		}
		// Tested before the switch, so this character takes precedence over an escape code of the
		// same number; 0 turns the test off.
		if (_newLineCharacter && esc == _newLineCharacter) {
			_charsetBufPos = (int32)in.pos;
			*code = 13;
			return true;
		}
		switch (esc) {
			case 1:
				_msgCount = (uint8)_screenWidth;
				_charsetBufPos = (int32)in.pos;
				*code = 13;
				return true;
			case 2:
				// With _haveMsg at 0 displayDialog does nothing more, and _keepText makes a
				// following message join the text on screen.
				_haveMsg = 0;
				_keepText = true;
				_charsetBufPos = (int32)in.pos;
				*code = 2;
				return false;
			case 3:
				// A value that is neither 0 nor 1 lets displayDialog go on with the next part once
				// the delay is over, and the cleared _keepText makes it erase this one first.
				_haveMsg = 0xFF;
				_keepText = false;
				_msgCount = 0;
				_charsetBufPos = (int32)in.pos;
				// Needs the position stored above: it compares the text after this escape, and a
				// match replaces the delay that the part has built up.
				if (_game.id == GID_SAMNMAX)
					applyTalkDelayCorrection();
				*code = 3;
				return false;
			case 8:
				break;
			case 9: {
				const int anim = in.le16();
				if (a)
					a->startAnimActor(anim);
				break;
			}
			case 10: {
				const uint start = codeAt - 1;
				uint32 offset, length;
				readVoiceEscapes(in, start, offset, length);
				// Passes all four escapes at once: if the first 255 is at 20, reading resumes at
				// 36.
				in.pos = start + 16;
				// The HE games copy the line into a sound resource and queue it like any sound.
				if (_sound && _game.heversion)
					static_cast<SoundHE *>(_sound)->playVoice(offset, length);
				else if (_sound)
					_sound->queueTalkSound(offset, length, 2, 0);
				_haveActorSpeechMsg = false;
				break;
			}
			case 12: {
				// Colour 0xFF goes back to _charsetColor, the colour displayDialog starts each
				// part with.
				const int color = in.le16();
				if (_charset)
					_charset->setColor(color == 0xFF ? _charsetColor : (byte)color);
				break;
			}
			case 13:
				debug(0, "handleNextCharsetCode: Unknown opcode 13 %d", in.le16());
				break;
			case 14: {
				// A charset number and a byte that is not read: the four bytes the conversion
				// copies and the measuring reads.
				const int charset = in.next();
				in.skip(1);
				if (!_charset)
					break;
				const int oldHeight = _charset->getFontHeight();
				_charset->setCurID(charset);
				const int id = _charset->_curId;
				if (id >= 0 && id < (int)ARRAYSIZE(_charsetData))
					memcpy(_charsetColorMap, _charsetData[id], 4);
				// Keeps the bottom of the line level when the font changes: going from height 8 to
				// 12 moves the top up by 4.
				_nextTop -= _charset->getFontHeight() - oldHeight;
				break;
			}
			default:
				error("handleNextCharsetCode: invalid code %d", esc);
		}
		_charsetBufPos = (int32)in.pos;
	}
}

// Runs for script 65 with its enhancement on. It looks up the text at _charsetBufPos and changes
// nothing when no row matches; a game without a variant name counts as not floppy.
void QuarnEngine::applyTalkDelayCorrection() {
	if (!enhancementEnabled(0x20) || runningScriptNumber() != 65)
		return;
	const bool floppy = _game.variant && !strcmp(_game.variant, "Floppy");
	const TalkDelayTable table = talkDelayTableFor(_language, floppy);
	const size_t at = (size_t)_charsetBufPos;
	// A position at or past the end gives an empty text, which matches no row.
	const byte *text = _charsetBuffer + MIN(at, sizeof(_charsetBuffer));
	const size_t size = at < sizeof(_charsetBuffer) ? sizeof(_charsetBuffer) - at : 0;
	for (size_t i = 0; i < table.count; ++i) {
		if (!startsWith(text, size, table.rows[i].text))
			continue;
		_talkDelay = (uint16)table.rows[i].delay;
		if (_language == Common::kLangGerman && !floppy && !strcmp(table.rows[i].text, kGermanAnimatedRow)) {
			if (Actor *a = derefActorSafe(2, "handleNextCharsetCode")) {
				a->_animSpeed = 2;
				a->_animProgress = 0;
			}
			for (int n : {3, 10})
				if (Actor *a = derefActorSafe(n, "handleNextCharsetCode")) {
					a->startAnimActor(a->_standFrame);
					a->startAnimActor(249);
				}
		}
		return;
	}
}

// Moves the pen to the next line, whose left edge depends on the width of the text still to come.
// In version 0 it returns false before moving down, and displayDialog then ends its loop.
bool QuarnEngine::newLine() {
	CharsetRenderer &cs = *_charset;
	const StringTab &st = _string[0];
	const uint at = (uint)MIN<int32>(MAX<int32>(_charsetBufPos, 0), (int32)sizeof(_charsetBuffer));
	const byte *rest = _charsetBuffer + at;
	const uint restSize = (uint)sizeof(_charsetBuffer) - at;
	_nextLeft = st.xpos;
	if (cs._center) {
		const int width = cs.getStringWidth(0, rest, restSize);
		// A centre of 160 and a width of 100 give a left edge of 110; a line too wide for its
		// centre starts at 0.
		_nextLeft = MAX(_nextLeft - width / 2, 0);
		if (_game.platform == Common::kPlatformSegaCD) {
			// On a 320 pixel screen a line of 120 starting at 200 would end at 320, beyond 304, so
			// it moves to 184. The left margin of 16 is applied last and wins.
			if (_nextLeft + width >= _screenWidth - 15)
				_nextLeft = _screenWidth - width - 16;
			_nextLeft = MAX<int32>(_nextLeft, 16);
		}
	} else if (_isRTL) {
		placeRightToLeft(cs.getStringWidth(0, rest, restSize));
	}
	if (_game.version == 0)
		return false;
	int lineHeight;
	if (_game.platform == Common::kPlatformFMTowns) {
		// The version-5 releases measure the line without their double-byte font.
		const bool keepCJK = _game.version != 5 || (_game.id == GID_ATLANTIS && _language == Common::kLangJapanese);
		const bool cjk = _useCJKMode;
		if (!keepCJK)
			_useCJKMode = false;
		lineHeight = cs.getFontHeight();
		// Put back at once, because isDoubleByteLead reads the same flag for the rest of the
		// message.
		_useCJKMode = cjk;
	} else {
		lineHeight = st.height ? st.height : cs.getFontHeight();
	}
	_nextTop += lineHeight;
	if (_game.version >= 4)
		cs._disableOffsX = true;
	return true;
}

// Mirrors the left edge for the games and charsets named here: on 320 pixels a text 100 wide at 20
// moves to 200, leaving 20 free on its right. Other games keep _nextLeft.
void QuarnEngine::placeRightToLeft(int width) {
	const CharsetRenderer &cs = *_charset;
	if (_game.id == GID_MANIAC || ((_game.id == GID_MONKEY || _game.id == GID_MONKEY2) && cs._curId == 4))
		_nextLeft = _screenWidth - width - _nextLeft;
	else if (_game.id == GID_MONKEY2 && cs._curId == 5)
		_nextLeft += _screenWidth - width - 210;
}

// Called again and again while a message is up. The position, colour and charset are renewed on
// each call that gets that far, even while the delay still holds back the next part.
void QuarnEngine::displayDialog() {
	if (_game.heversion && _haveMsg == 3) {
		stopTalk();
		return;
	}
	if (!_haveMsg || !_charset)
		return;
	CharsetRenderer &cs = *_charset;
	StringTab &st = _string[0];

	_msgHas2Byte = false;
	// Text waits for the camera to rest: destination and position must share an 8 pixel strip, as
	// 167 and 160 do, and the last step must not have moved it.
	if (_game.version >= 4 && _game.version <= 6 &&
	    (_camera.destX / 8 != _camera.curX / 8 || _camera.curX != _camera.lastX))
		return;

	const bool hasTalker = VAR_TALK_ACTOR != 0xFF ||
	                       (_game.id == GID_MANIAC && _game.version <= 1 && _game.platform != Common::kPlatformNES);
	const int talker = hasTalker ? getTalkingActor() : 255;
	// Only 1 to 127 are looked up as actors; any other number leaves the text at the slot's own
	// position.
	Actor *a = talker > 0 && talker < 128 ? derefActorSafe(talker, "displayDialog") : nullptr;

	if (a && st.overhead) {
		// Up to version 2 actor positions count units of 8 by 2 pixels, so 20, 30 stands for 160,
		// 60.
		const bool oldUnits = _game.version <= 2;
		int x = a->_pos.x * (oldUnits ? 8 : 1) - _virtscr[kRoomScreen].scrollX;
		int y = a->_pos.y * (oldUnits ? 2 : 1) - _viewTop - a->_elevation;
		if (_game.version == 6) {
			// The offset ends halfway between its scaled and its full size, so text over a small
			// actor does not sink all the way: -80 at scale 127 scales to -39 and yields -59.
			const int tx = a->_talkPosX * a->_scalex / 255, ty = a->_talkPosY * a->_scaley / 255;
			x += tx + (a->_talkPosX - tx) / 2;
			y += ty + (a->_talkPosY - ty) / 2;
			y = MIN(y, _screenHeight - 40);
		} else if (_game.version == 4 || _game.version == 5) {
			const int v = VAR(VAR_V5_TALK_STRING_Y);
			// Zero or more is a fixed screen line; a negative value is an offset from the actor,
			// which version 5 also takes halfway to its scaled size.
			if (v >= 0) {
				y = v;
			} else if (_game.version == 4) {
				y = v + a->_elevation + a->_pos.y;
			} else {
				const int ty = v * a->_scaley / 255;
				y += ty + (v - ty) / 2;
			}
		}
		// Stored in the slot, since newLine starts later lines from xpos. On a 320 pixel screen x
		// stays within 80 to 240.
		st.xpos = (int16)CLIP(x, 80, _screenWidth - 80);
		st.ypos = (int16)MAX(y, 1);
	}

	cs._top = st.ypos + _viewTop;
	cs._startLeft = cs._left = st.xpos;
	cs._right = st.right;
	cs._center = st.center;
	cs.setColor(_charsetColor);
	// An actor's own charset goes before the slot's; 0 means it has none.
	cs.setCurID(a && a->_charset ? a->_charset : st.charset);
	if (_game.version >= 5 && cs._curId >= 0 && cs._curId < (int)ARRAYSIZE(_charsetData))
		memcpy(_charsetColorMap, _charsetData[cs._curId], 4);

	// Other prints share this renderer between parts, so the rectangle saved when the last part
	// ended is put back before it is extended or erased.
	if (_game.platform == Common::kPlatformFMTowns && (_keepText || _haveMsg == 0xFF))
		cs._str = _townsSavedStr;

	if (_talkDelay)
		return;

	// The whole text has been shown and its delay is over; the talk ends only when the speech has
	// ended too, or at once without sound.
	if (_haveMsg == 1) {
		const bool speaking =
		    _game.heversion ? (_sound && _sound->isSoundRunning(1)) : (_sound && (_sound->_sfxFlags & 2));
		if (!speaking)
			stopTalk();
		return;
	}

	const uint startAt = (uint)MIN<int32>(MAX<int32>(_charsetBufPos, 0), (int32)sizeof(_charsetBuffer));
	// Outside FM-Towns, Loom starts no talk animation when there is no text left to say.
	if (a && !st.no_talk_anim &&
	    (_game.id != GID_LOOM || _game.platform == Common::kPlatformFMTowns ||
	     (startAt < sizeof(_charsetBuffer) && _charsetBuffer[startAt]))) {
		runTalkStartAnimation(a);
		_useTalkAnims = true;
	}

	// Versions up to 6 have no variable for the default talk delay.
	const int defaultDelay = 60;
	// The base to which each character adds: ten characters with VAR_CHARINC at 4 make 100.
	_talkDelay = defaultDelay;

	if (!_keepText) {
		if (_game.platform == Common::kPlatformFMTowns)
			towns_restoreSavedTextRect();
		else
			restoreCharsetBg();
		_msgCount = 0;
	} else if (_game.version <= 2) {
		// Kept text counts again, as it must be read with the new: 20 characters at speed 2 start
		// the delay at 100.
		_talkDelay = (uint16)(_msgCount * _defaultTextSpeed + defaultDelay);
	}

	const uint at = startAt;
	byte *rest = _charsetBuffer + at;
	const uint restSize = (uint)sizeof(_charsetBuffer) - at;
	const bool segaCentred = _game.platform == Common::kPlatformSegaCD && cs._center;
	if (_game.version >= 4) {
		if (segaCentred) {
			wrapSegaCentred(rest, restSize);
		} else {
			int maxwidth = cs._right - st.xpos - 1;
			if (_game.platform == Common::kPlatformSegaCD)
				maxwidth = cs._right - st.xpos - 16;
			else if (cs._center)
				maxwidth = 2 * MIN<int>(maxwidth, _nextLeft);
			cs.addLinebreaks(0, _charsetBuffer, (int)at, maxwidth, sizeof(_charsetBuffer));
		}
	}
	// wrapSegaCentred has already set the left edge of its first line.
	if (!segaCentred) {
		if (cs._center) {
			_nextLeft = MAX<int32>(_nextLeft - cs.getStringWidth(0, rest, restSize) / 2, 0);
		} else if (_isRTL) {
			placeRightToLeft(cs.getStringWidth(0, rest, restSize));
		}
	}

	cs._firstChar = cs._disableOffsX = !_keepText;
	// Turned only after wrapping and measuring, so the line breaks are chosen on the text in its
	// stored order.
	if (_isRTL)
		fakeBidiString(rest, true, (int)restSize);

	if (_sound && _sound->useRemasteredAudio()) {
		// Counts the wait escapes already passed, which tells the parts of one message apart: 0
		// for the first, 2 after two waits.
		int waits = 0;
		for (uint i = 0; i < at; ++i)
			if (isEscapeByte(_charsetBuffer[i])) {
				if (i + 1 < at && _charsetBuffer[i + 1] == 3)
					++waits;
				++i;
			}
		const int talkVar = VAR_TALK_ACTOR != 0xFF ? VAR(VAR_TALK_ACTOR) : 0;
		// The rest of the buffer, ended inside it whatever it holds.
		const Common::String part((const char *)rest, (uint32)strnlen((const char *)rest, restSize));
		_sound->queueRemasteredTalkSound(part.c_str(), (uint16)_currentRoom, (uint16)talkVar, (uint16)waits);
	}

	const bool macIndy3 = _game.id == GID_INDY3 && _macGui;
	// Taken before the loop, because escapes 2 and 3 change _keepText while it runs.
	const bool firstOfPart = !_keepText;
	int c = 0;
	while (handleNextCharsetCode(a, &c)) {
		if (c == 0) {
			// The next call that finds the delay over takes the branch that ends the talk.
			_haveMsg = 1;
			_keepText = false;
			_msgCount = 0;
			break;
		}
		if (c == 13) {
			if (!newLine())
				break;
			continue;
		}
		// Version 3 holds the pen at the right edge, while versions up to 2 break the line there.
		if (_game.version == 3)
			_nextLeft = MIN<int32>(_nextLeft, _screenWidth);
		else if (_game.version <= 2 && _nextLeft >= _screenWidth && !newLine())
			break;

		// newLine and a charset change move _nextLeft and _nextTop, printChar moves the renderer's
		// pen, so the two are copied across before and after each character.
		cs._left = _nextLeft;
		cs._top = _nextTop;
		if (macIndy3 && firstOfPart && cs._firstChar) {
			_macGui->initTextAreaForActor(talker, cs.getColor());
		}

		if (isDoubleByteLead(*this, c)) {
			// The trail byte is taken straight from the buffer, so a value of 254 or 255 is not
			// read as an escape. A lead in the last byte gets a trail of 0.
			const uint trailAt = (uint)_charsetBufPos;
			const int trail = trailAt < sizeof(_charsetBuffer) ? _charsetBuffer[trailAt] : 0;
			if (trailAt < sizeof(_charsetBuffer))
				++_charsetBufPos;
			c += trail * 256;
			if (!(_game.platform == Common::kPlatformSegaCD && c == 0xFAFD))
				_msgHas2Byte = true;
		}

		if (_game.version <= 3) {
			cs.printChar(c, false);
			++_msgCount;
		} else {
			// With subtitles off, a character is left undrawn when one of these signs of speech
			// holds. The delay still grows, so the part lasts as long as if it were shown.
			const bool voiceOnly = !ConfMan.getBool(Settings::kSubtitles) &&
			                       ((_game.heversion && _sound && _sound->isSoundInUse(1)) ||
			                        (_game.id == GID_LOOM && _sound && _sound->pollCD()) || !_haveActorSpeechMsg ||
			                        (_sound && _sound->isTalkSoundPlaying()));
			if (voiceOnly)
				cs._left += cs.getCharWidth((uint16)c); // the pen moves on as if it drew
			else
				cs.printChar(c, false);
		}
		_nextLeft = cs._left;
		_nextTop = cs._top;

		if (_game.version <= 2) {
			_talkDelay = (uint16)(_talkDelay + _defaultTextSpeed);
			VAR(VAR_CHARCOUNT)++;
		} else {
			_talkDelay = (uint16)(_talkDelay + VAR(VAR_CHARINC));
		}
	}
	if (macIndy3)
		mac_showIndy3TextBox();

	if (_game.platform == Common::kPlatformFMTowns && (c == 0 || c == 2 || c == 3))
		_townsSavedStr = cs._str;
}

// Wraps the text from rest on and sets the left edge of its first line. The lines get 16 pixels
// less room on the right if the slot is in the right half of the screen or a trial wrap comes too
// near the edge.
void QuarnEngine::wrapSegaCentred(byte *rest, uint restSize) {
	CharsetRenderer &cs = *_charset;
	const StringTab &st = _string[0];
	const int at = (int)(rest - _charsetBuffer);
	auto wrapWidth = [&](int e) { return 2 * MIN<int>(_nextLeft, cs._right - st.xpos - e); };

	int e = 0;
	if (st.xpos >= _screenWidth / 2) {
		e = 16;
	} else {
		// A trial wrap of a copy: does any centred line reach the right edge?
		byte trial[sizeof(_charsetBuffer)];
		// addLinebreaks writes into the text it is given, so the trial needs a copy to leave the
		// real text unbroken for the final wrap.
		memcpy(trial, _charsetBuffer, sizeof(trial));
		cs.addLinebreaks(0, trial, at, wrapWidth(0), sizeof(trial));
		uint pos = (uint)at;
		while (pos < sizeof(trial) && trial[pos]) {
			const int width = cs.getStringWidth(0, trial + pos, (uint)sizeof(trial) - pos);
			// Placed as newLine would place it: around 155 a line of 300 starts at 16 and reaches
			// 316, which is 305 or more on a 320 pixel screen, so the margin is needed.
			const int left = MAX(_nextLeft - width / 2, 16);
			if (left + width >= _screenWidth - 15) {
				e = 16;
				break;
			}
			// An escape and its code are passed as a pair, so that code 13 is not taken for a line
			// break.
			while (pos < sizeof(trial) && trial[pos] && trial[pos] != 13)
				pos += isEscapeByte(trial[pos]) ? 2 : 1;
			if (pos < sizeof(trial) && trial[pos] == 13)
				++pos;
		}
	}
	cs.addLinebreaks(0, _charsetBuffer, at, wrapWidth(e), sizeof(_charsetBuffer));
	const int width = cs.getStringWidth(0, rest, restSize);
	// The right limit is applied before the left one, so a line too wide for both margins starts
	// at 16.
	_nextLeft = MAX(MIN<int32>(_nextLeft - width / 2, _screenWidth - width - 16), (int32)16);
}

void QuarnEngine::runTalkStartAnimation(Actor *a) {
	a->runActorTalkScript(a->_talkStartFrame);
}

void QuarnEngine::printString(int kind, const byte *msg) {
	switch (kind) {
		case 0: {
			if (!msg)
				return;
			const bool forActor = _actorToPrintStrFor != 255;
			if (_game.id == GID_MONKEY2 && enhancementEnabled(2) && _roomResource == 19 &&
			    runningScriptNumber() == 203 && forActor && msg[0] == ' ' && msg[1] == 0 && VAR_EGO != 0xFF &&
			    getObjectOwner(200) == VAR(VAR_EGO) && VAR(VAR_HAVE_MSG) != 0)
				return; // a blank line that would cut the line before it short
			if (_game.id == GID_SAMNMAX && enhancementEnabled(0x20) && runningScriptNumber() == 65 &&
			    !(_game.variant && !strcmp(_game.variant, "Floppy"))) {
				// The comparison stays within the bytes held from msg; 8 are enough for these
				// four-letter beginnings.
				const size_t held = MIN<size_t>(bytesHeldFrom(msg), 8);
				if (_language == Common::kLangGerman && startsWith(msg, held, "Ohh!")) {
					if (Actor *a = derefActorSafe(2, "printString")) {
						a->_animSpeed = 3;
						a->_animProgress = 0;
					}
				} else if (_language == Common::kLangItalian && startsWith(msg, held, "Ooh.")) {
					for (int n : {3, 10})
						if (Actor *a = derefActorSafe(n, "printString")) {
							a->_animSpeed = 2;
							a->_animProgress = 0;
						}
				}
			}
			// Reached with or without the animation changes above, which only prepare actors for
			// the line.
			actorTalk(msg);
			break;
		}
		case 1:
			drawString(1, msg);
			break;
		case 2:
			debugMessage(msg);
			break;
		case 3:
			showMessageDialog(msg);
			break;
		default:
			break;
	}
}

void QuarnEngine::debugMessage(const byte *msg) {
	byte buf[500];
	convertMessageToString(msg, buf, sizeof(buf));
	// A message that begins with a voice escape is a sample to play: it goes to the sound queue
	// and is never printed.
	if (buf[0] == 255 && buf[1] == 10) {
		uint32 offset, length;
		readVoiceEscapes(TextCursor(buf, sizeof(buf)), 0, offset, length);
		int channel = 0;
		if (_game.id == GID_SAMNMAX) {
			channel = VAR(VAR_V6_SOUNDMODE);
			// In this game a sound mode of 2 drops the sample.
			if (channel == 2)
				return;
		}
		if (_sound)
			_sound->queueTalkSound(offset, length, 1, channel);
		return;
	}
	if (_debugMode)
		debug(0, "DEBUG: %s", (const char *)buf);
}

void QuarnEngine::showMessageDialog(const byte *msg) {
	byte buf[500];
	convertMessageToString(msg, buf, sizeof(buf));
	StringTab &st = _string[3];
	// The replacement colour is written to the slot, so later dialogs use it too.
	if (st.color == 0)
		st.color = 4;
	int key = 0;
	if (isUsingOriginalGUI()) {
		// No time-out: the banner waits for its key.
		if (_game.version >= 5)
			showBannerAndPause(0, -1, "%s", {(const char *)buf});
		else
			showOldStyleBannerAndPause((const char *)buf, st.color, -1);
	} else {
		// This calls the overload that takes a Common::String, not this method again.
		key = showMessageDialog(Common::String((const char *)buf).decode(getDialogCodePage()));
	}
	// Written in both cases: the original-style banners leave 0 here, the other dialog its result.
	VAR(VAR_KEYPRESS) = key;
}

} // namespace Quarn
