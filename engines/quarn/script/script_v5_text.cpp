// The version-5 text instructions: printing for an actor or the ego with the text sub-opcodes,
// the string resources the scripts use as buffers, and the width of their text. The version-3
// and version-4 tables keep them.

#include "common/config-manager.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v5.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"

#include <cstring>

namespace Quarn {

namespace {

// Runs the version-5 text instructions and the script strings. A print instruction picks one of
// four string slots from the actor number, loads its defaults and reads sub-opcodes that change
// it, until 0xFF saves them as the new defaults or sub-opcode 15 prints. Printing copies the text
// out of the script, lets correctScriptText swap the text or the slot's colour, and then steps
// over the bytes the script itself holds. The string instructions work on the rtString resources,
// which o5_getStringWidth measures. Texts are handled as byte arrays with explicit sizes, since
// they carry control codes and zero bytes.
const uint32 kSpecialEditionTalkie = 0x40000;

typedef Common::Array<byte> Text;

Text bytesOf(const char *s, size_t n) {
	Text t;
	t.resize((uint)n);
	memcpy(t.data(), s, n);
	return t;
}

// sizeof counts the closing zero of the literal, hence the minus one. Zero bytes inside the
// literal are kept, which strlen would not do. It needs a literal: given a pointer, sizeof would
// yield the pointer's size.
#define TEXT(lit) bytesOf(lit, sizeof(lit) - 1)

// The size is tested before memcmp runs, so a short text gives false instead of a read past its
// end. Looking for the six bytes of "pregod" from 16 needs at least 22 bytes.
bool startsWith(const Text &t, size_t from, const Text &prefix) {
	return t.size() >= from + prefix.size() && memcmp(t.data() + from, prefix.data(), prefix.size()) == 0;
}

// Position of needle in t, or -1.
int find(const Text &t, const Text &needle) {
	if (needle.size() > t.size())
		return -1;
	// The sum stays on the left because size_t is unsigned and a difference could wrap around.
	for (size_t i = 0; i + needle.size() <= t.size(); ++i)
		if (memcmp(t.data() + i, needle.data(), needle.size()) == 0)
			return (int)i;
	return -1;
}

Text join(const Text &a, const Text &b) {
	Text t = a;
	for (byte c : b)
		t.push_back(c);
	return t;
}

// n must not exceed t.size(), as nothing checks it here. Callers first establish it through
// startsWith or find.
Text head(const Text &t, size_t n) {
	Text h;
	h.resize((uint)n);
	memcpy(h.data(), t.data(), n);
	return h;
}

// The lines of the Monkey Island ship's figure-head, by the language tag that stands in for them.
struct StoredLine {
	// Eight characters long; correctScriptText compares exactly that many.
	const char *tag;
	Text line;
};

// The table is built on the first call and lives until the program ends, so pointers into it stay
// valid. The pointer carries no count: the loop in correctScriptText has to match the four
// entries.
const StoredLine *storedLines() {
	// Some literals are broken off right after \x03 because a hex escape swallows all hex digits
	// that follow: joined to "Einfach", it would be read as \x03E.
	static const StoredLine lines[] = {
	    {"/LH.ENG/", TEXT("Oooh, that's nice.\xFF\x03Simple.  Just like one of mine.\xFF\x03"
	                      "And little.  Like mine.")},
	    {"/LH.DEU/", TEXT("Oooh, das ist nett.\xFF\x03"
	                      "Einfach.  Wie eines von meinen.\xFF\x03Und klein.  Wie meine.")},
	    {"/LH.ITA/", TEXT("Oooh, che bello.\xFF\x03Semplice.  Proprio come uno dei miei.\xFF\x03"
	                      "E piccolo.  Come il mio.")},
	    {"/LH.ESP/",
	     TEXT("Oooh, qu\x82 bonito.\xFF\x03Simple.  Como uno de los m\xA1os.\xFF\x03Y peque\xA4o, como los m\xA1os.")},
	};
	return lines;
}

// The variant may be null, so it is tested before strcmp.
bool isFloppy(const GameSettings &g) {
	return g.variant && !strcmp(g.variant, "Floppy");
}

} // namespace

// Tells the remastered sound which script is about to speak and from where. The offset is made
// relative to the script's start, so the script's place inside its resource is taken off again.
// Without remastered audio or a running script nothing is changed.
void QuarnEngine_v5::printSpeechCue() {
	if (!_sound || !_sound->useRemasteredAudio() || _currentScript == 0xFF)
		return;
	const ScriptSlot &s = _slots[_currentScript];
	int offset = (int)s.offset;
	if (s.where == WIO_GLOBAL) {
		offset -= 8;
	} else {
		// Local scripts are numbered after the global ones: with 200 globals, script 205 has index
		// 5. The low 16 bits of its table entry are subtracted; an index outside 0 to 56 leaves
		// the offset as it is.
		const int local = s.number - _numGlobalScripts;
		if (_localScriptOffsets && local >= 0 && local <= 56)
			offset -= (int)(_localScriptOffsets[local] & 0xFFFF);
	}
	if (_sound->_soundSE) {
		_sound->_soundSE->_currentScriptNumber = s.number;
		_sound->_soundSE->_currentScriptOffset = offset;
	}
}

void QuarnEngine_v5::o5_print() {
	// Taken before any operand is read, so that the rewind goes back to a point from which the
	// whole instruction can be read again.
	const uint32 after = codeOffset();
	if (_game.id == GID_MONKEY && (_game.features & kSpecialEditionTalkie) && _currentRoom == 25 &&
	    currentSlotNumber() == 205 && VAR(VAR_HAVE_MSG) != 0) {
		rewindAndBreak(after);
		return;
	}
	printSpeechCue();
	_actorToPrintStrFor = getVarOrDirectByte(0x80);
	decodeParseString();
}

void QuarnEngine_v5::o5_printEgo() {
	printSpeechCue();
	_actorToPrintStrFor = (int)VAR(VAR_EGO);
	decodeParseString();
}

// Both print instructions end here, with _actorToPrintStrFor already set. Text ends the stream, so
// that path returns without saveDefault and its settings do not become defaults, apart from what
// printScriptText keeps for versions up to 3.
void QuarnEngine_v5::decodeParseString() {
	int slot = 0;
	// 254, 253 and 252 select slots 1, 2 and 3. Other numbers, 255 included, share slot 0.
	switch ((byte)_actorToPrintStrFor) {
		case 252:
			slot = 3;
			break;
		case 253:
			slot = 2;
			break;
		case 254:
			slot = 1;
			break;
		default:
			break;
	}
	StringTab &st = _string[slot];
	st.loadDefault();
	// The end mark has to be tested on the whole byte: masked with 0xF, 0xFF would become 15 and
	// be taken for text.
	while ((_opcode = fetchScriptByte()) != 0xFF) {
		// The low four bits select, and the high bits describe the operands: 0x81 is case 1 with
		// bit 0x80 set for its operand. This is why the byte is kept in _opcode.
		switch (_opcode & 0xF) {
			case 0:
				st.xpos = (int16)getVarOrDirectWord(0x80);
				st.ypos = (int16)getVarOrDirectWord(0x40);
				st.overhead = false;
				break;
			case 1:
				st.color = (byte)getVarOrDirectByte(0x80);
				correctTextColor(st);
				break;
			case 2:
				st.right = (int16)getVarOrDirectWord(0x80);
				break;
			case 3: {
				const int a = getVarOrDirectWord(0x80);
				const int b = getVarOrDirectWord(0x40);
				error("QuarnEngine_v5::decodeParseString: Unhandled case 3: %d, %d", a, b);
			}
			case 4:
				st.center = true;
				st.overhead = false;
				break;
			case 6:
				// Version 3 has an operand here, the later versions have none. Reading it wrongly
				// would make the next sub-opcode start at the wrong byte.
				if (_game.version == 3) {
					st.height = (int16)getVarOrDirectWord(0x80);
				} else {
					st.center = false;
					st.overhead = false;
				}
				break;
			case 7:
				st.overhead = true;
				break;
			case 8:
				loomCDSpeech();
				break;
			case 15:
				printScriptText(slot);
				return;
			default:
				error("QuarnEngine_v5::decodeParseString: Unhandled case %d", _opcode & 0xF);
		}
	}
	st.saveDefault();
}

// Called as soon as a colour is read, so a replaced colour is also the one that is printed or
// saved. The tests name the script and the old colour, which leaves other texts alone.
void QuarnEngine_v5::correctTextColor(StringTab &st) {
	const int slotNr = currentSlotNumber();
	if (_game.id == GID_INDY3 && _game.platform == Common::kPlatformMacintosh && slotNr == 134 && st.color == 143) {
		st.color = 135;
	} else if (_game.id == GID_MONKEY && _game.platform != Common::kPlatformFMTowns &&
	           _game.platform != Common::kPlatformMacintosh && _game.platform != Common::kPlatformSegaCD &&
	           !(_game.features & kSpecialEditionTalkie) && _currentRoom == 36 && slotNr == 201 && st.color == 2 &&
	           enhancementEnabled(0x8)) {
		// The green of the other lines of that conversation.
		st.color = (byte)findBestPaletteColor(_currentPalette, 256, 0, 171, 0);
	}
}

// Plays a stretch of CD track 1 as speech. A CD has 75 frames a second, so the factor 7.5 turns
// tenths of a second into frames.
void QuarnEngine_v5::loomCDSpeech() {
	const int offset = getVarOrDirectWord(0x80);
	const int delay = getVarOrDirectWord(0x40);
	if (!(_game.id == GID_LOOM && _game.version == 4))
		error("QuarnEngine_v5::decodeParseString: Unhandled case 8");
	// Two zero operands are the request to stop the speech.
	if ((uint16)offset == 0 && (uint16)delay == 0) {
		VAR(VAR_MUSIC_TIMER) = 0;
		if (_sound) {
			_sound->_soundCD->stopCD();
			_sound->_soundCD->stopCDTimer();
		}
		return;
	}
	// An offset of 4000 gives 30000 - 22500 - 150 = 7350.
	int start = (int)(offset * 7.5 - 22500 - 150);
	if (ConfMan.hasKey(Settings::kLoomPlaybackAdjustment)) {
		// The setting is scaled by 75/100: 100 moves the start by 75 frames. An adjusted start
		// below zero becomes 0.
		start += ConfMan.getInt(Settings::kLoomPlaybackAdjustment) * 75 / 100;
		if (start < 0)
			start = 0;
	}
	// A delay of 20 gives 155 frames; the cast drops fractions.
	const int duration = (int)(delay * 7.5 + 5);
	// The CD player zeroes the music timer as it starts its own.
	VAR(VAR_MUSIC_TIMER) = 0;
	// It starts the CD timer as well.
	if (_sound)
		_sound->_soundCD->playCDTrack(1, 1, start, duration);
}

// len stays the length of the text in the script. The corrected text may be longer or shorter, so
// stepping over it must not use the size of _inlineText.
void QuarnEngine_v5::printScriptText(int slot) {
	int len = 0;
	{
		const byte *copy = inlineScriptText(len);
		Text text;
		text.resize((uint)len);
		// An empty text has no buffer to copy into.
		if (len > 0)
			memcpy(text.data(), copy, (size_t)len);
		// The corrected text is held in a member, so the pointer given to printString outlives
		// this method, until the next text replaces it. The zeros added behind it end the text.
		_inlineText = correctScriptText(slot, text);
		for (int i = 0; i < kInlineTextEnd; ++i)
			_inlineText.push_back(0);
	}
	const uint32 at = codeOffset();
	printString(slot, _inlineText.data());
	stepOverInlineText(at, len);
	// Up to version 3, the position, height and colour of a printed text become the slot's
	// defaults; right, center and overhead do not.
	if (_game.version <= 3) {
		StringTab &st = _string[slot];
		st._default.xpos = st.xpos;
		st._default.ypos = st.ypos;
		st._default.height = st.height;
		st._default.color = st.color;
	}
}

// Returns the text to print and may change the slot's colour on the way. Text that meets no
// condition comes back unchanged.
Common::Array<byte> QuarnEngine_v5::correctScriptText(int slot, const Common::Array<byte> &text) {
	StringTab &st = _string[slot];
	const int slotNr = currentSlotNumber();
	const int len = (int)text.size();
	const bool narrator = _actorToPrintStrFor == 0xFF;
	const bool towns = _game.platform == Common::kPlatformFMTowns;

	if (_game.id == GID_LOOM && _game.version == 4) {
		if (_language == Common::kLangEnglish && slotNr == 95 && enhancementEnabled(0x4) && text == TEXT("I am Choas."))
			return TEXT("I am Chaos.");
		if (_roomResource == 90 && slotNr == 203 && st.color == 15 && enhancementEnabled(0x40))
			st.color = 10;
	} else if (_game.id == GID_INDY3) {
		if (towns && _roomResource == 80 && slotNr == 201 && enhancementEnabled(0x40))
			st.color = (find(text, TEXT("\xFF\x03")) >= 0 || find(text, TEXT("Junior")) >= 0) ? 10 : 14;
	} else if (_game.id == GID_ATLANTIS) {
		// The first 16 bytes are kept and the rest is replaced. The length of 24 makes byte 22
		// valid: '8' there gives ^18^, anything else ^19^.
		if (_roomResource == 23 && slotNr == 167 && len == 24 && enhancementEnabled(0x4) &&
		    startsWith(text, 16, TEXT("pregod")))
			return join(head(text, 16), text[22] == '8' ? TEXT("^18^") : TEXT("^19^"));
		if (_language == Common::kLangEnglish && _roomResource == 10 && slotNr == 209 && _actorToPrintStrFor == 4 &&
		    len == 81 && !isFloppy(_game) && enhancementEnabled(0x40) &&
		    startsWith(text, 16, TEXT("Fritz^ Fantastic\x10news!\xFF\x03I think we've found the treasure we\x10seek.")))
			return join(head(text, 16),
			            TEXT("Dr. Ubermann^ Fantastic\x10news!\xFF\x03We've found the treasure we\x10seek."));
		if (slotNr == 161 && _actorToPrintStrFor == 2 && _game.platform != Common::kPlatformAmiga && !isFloppy(_game) &&
		    enhancementEnabled(0x10) &&
		    startsWith(text, 0, TEXT("\xFF\x0A\x5D\x8E\xFF\x0A\x63\x08\xFF\x0A\x0E\x00\xFF\x0A\x00\x00"))) {
			// Old and new beginning are both 16 bytes, so the copy fits in place and what follows
			// them is kept.
			Text t = text;
			const Text sample = TEXT("\xFF\x0A\xCE\x3B\xFF\x0A\x01\x05\xFF\x0A\x0E\x00\xFF\x0A\x00\x00");
			memcpy(t.data(), sample.data(), sample.size());
			return t;
		}
	} else if (_game.id == GID_MONKEY_EGA) {
		if (_roomResource == 30 && slotNr == 411 && enhancementEnabled(0x4)) {
			const Text placeholder = TEXT("NCREDIT-NOTE-AMOUNT");
			const int at = find(text, placeholder);
			// The text is rebuilt around the placeholder of 19 bytes: found at 10, bytes 0 to 9
			// stay, 5000 follows, and the remainder is taken from 29 on.
			if (at >= 0) {
				Text t = join(head(text, (size_t)at), TEXT("5000"));
				for (size_t i = (size_t)at + placeholder.size(); i < text.size(); ++i)
					t.push_back(text[i]);
				return t;
			}
		}
	} else if (_game.id == GID_MONKEY) {
		if (!(_game.features & kSpecialEditionTalkie) && _game.platform != Common::kPlatformSegaCD &&
		    enhancementEnabled(0x40) && narrator) {
			// Actor 10 matters for room 45 alone. Its number is checked first, since not every
			// game need have that many actors.
			bool inRoom10 = false;
			if (isValidActorSlot(10))
				if (Actor *a = derefActorSafe(10, "decodeParseString"))
					inRoom10 = a->isInCurrentRoom();
			if (((_roomResource == 78 && slotNr == 201) || (_roomResource == 45 && slotNr == 200 && inRoom10)) &&
			    st.color != 15)
				st.color = towns ? 10 : 249;
			else if ((slotNr == 294 || slotNr == 140) && st.color == 6)
				st.color = towns ? 12 : 234;
		}
		// A tag at the start is enough: the stored line replaces the whole text, including
		// anything after the tag.
		if (_roomResource == 25 && slotNr == 205)
			for (int i = 0; i < 4; ++i)
				if (startsWith(text, 0, bytesOf(storedLines()[i].tag, 8)))
					return storedLines()[i].line;
	}
	return text;
}

void QuarnEngine_v5::o5_stringOps() {
	_opcode = fetchScriptByte();
	switch (_opcode & 0x1F) {
		case 1: {
			const int s = getVarOrDirectByte(0x80);
			const uint32 at = codeOffset();
			storeStringResource(rtString, s, nullptr);
			// A string number the table refuses stores nothing; its text is still passed over.
			if (codeOffset() == at)
				_scriptPointer += resourceStringLength(nullptr) + 1;
			break;
		}
		case 2: {
			const int a = getVarOrDirectByte(0x80);
			const int b = getVarOrDirectByte(0x40);
			// The target is freed before the source is looked up, so copying a string onto itself
			// would lose it.
			if (a == b)
				error("Assertion failed: a != b (string %d)", a);
			// If the source does not exist, string a is left without a resource.
			_res->nukeResource(rtString, (ResId)a);
			if (const byte *src = getResourceAddress(rtString, b))
				storeStringResource(rtString, a, src);
			break;
		}
		case 3: {
			const int s = getVarOrDirectByte(0x80);
			const int pos = getVarOrDirectByte(0x40);
			const int value = getVarOrDirectByte(0x20);
			byte *ptr = getResourceAddress(rtString, s);
			if (!ptr)
				error("String %d does not exist", s);
			const int n = getResourceSize(rtString, s);
			// Two bytes past the size are still accepted. With size 10, positions 0 to 11 are
			// written, 10 and 11 with a debug note, and 12 is refused.
			if (pos < 0 || pos > n + 1) {
				warning("o5_stringOps: Denying OOB write string-%d[%d] = %d (size %d)", s, pos, value, n);
				break;
			}
			if (pos >= n)
				debug(0, "o5_stringOps: Allowing OOB write string%d[%d] = %d (size %d) (within safety area)", s, pos,
				      value, n);
			ptr[pos] = (byte)value;
			break;
		}
		case 4: {
			// The result's place comes before the operands in the script, so it has to be read
			// first.
			getResultPos();
			const int s = getVarOrDirectByte(0x80);
			const int pos = getVarOrDirectByte(0x40);
			const byte *ptr = getResourceAddress(rtString, s);
			if (!ptr)
				error("String %d does not exist", s);
			const int n = getResourceSize(rtString, s);
			if (pos < 0 || pos > n + 1) {
				warning("o5_stringOps: Denying OOB read string-%d[%d] (size %d)", s, pos, n);
				// A refused read still sets the result, so the script does not go on with an old
				// value.
				setResult(0);
				break;
			}
			if (pos >= n)
				debug(0, "o5_stringOps: Allowing OOB read string-%d[%d] (size %d) (within safety area)", s, pos, n);
			setResult(ptr[pos]);
			break;
		}
		case 5: {
			const int s = getVarOrDirectByte(0x80);
			const int size = getVarOrDirectByte(0x40);
			// The old contents are lost in either case; size 0 just deletes the string.
			_res->nukeResource(rtString, (ResId)s);
			if (size != 0)
				_res->createResource(rtString, (ResId)s, (uint32)size);
			break;
		}
		default:
			break;
	}
}

void QuarnEngine_v5::o5_getStringWidth() {
	getResultPos();
	const int s = getVarOrDirectByte(0x80);
	const byte *ptr = getResourceAddress(rtString, s);
	if (!ptr)
		error("Assertion failed: ptr (string %d)", s);
	// The two zero bytes past a string's size belong to it.
	setResult(_charset->getStringWidth(0, ptr, (uint)getResourceSize(rtString, s) + 2));
}

} // namespace Quarn
