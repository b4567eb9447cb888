// The sentence line of versions 1 and 2: the verb, its object, a preposition and the second
// object, printed in the verb band above the verbs.

#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/quarn_v2.h"
#include "engines/quarn/resource/resource.h"

#include <cstring>

namespace Quarn {

namespace {

// The prepositions by language row; column 0 is a single space.
const char *const kPrepositions[8][5] = {
    {" ", " in", " with", " on", " to"},      // 0: English and the rest
    {" ", " mit", " mit", " mit", " zu"},     // 1: German
    {" ", " dans", " avec", " sur", " \x3C"}, // 2: French
    {" ", " in", " con", " su", " a"},        // 3: Italian
    {" ", " en", " con", " en", " a"},        // 4: Spanish
    {" ", " \x7F", " \x7F", " na", " \x7F"},  // 5: Russian; 0x7F is a glyph of the font
    {" ", " B", " SN", " SM", " M"},          // 6: Hebrew
    {" ", " en", " amb", " en", " a"},        // 7: Catalan
};

int prepositionRow(Common::Language language) {
	switch (language) {
		case Common::kLangGerman:
			return 1;
		case Common::kLangFrench:
			return 2;
		case Common::kLangItalian:
			return 3;
		case Common::kLangSpanish:
			return 4;
		case Common::kLangRussian:
			return 5;
		case Common::kLangHebrew:
			return 6;
		case Common::kLangCatalan:
			return 7;
		default:
			return 0;
	}
}

// Appends a text of the engine's memory up to its 0, or to the end of the bytes it is held in.
void appendText(Common::String &out, const byte *text, uint32 held) {
	for (uint32 i = 0; text && i < held && text[i]; ++i)
		out += (char)text[i];
}

// Copies at most limit characters of the sentence into text, the '@' fillers copied but not
// counted, and never more than the buffer holds.
int copySentenceLine(const Common::String &sentence, byte *text, int size, int limit) {
	int n = 0, counted = 0;
	for (uint i = 0; i < sentence.size() && counted < limit && n + 1 < size; ++i) {
		const byte c = (byte)sentence[i];
		text[n++] = c;
		if (c != '@')
			++counted;
	}
	text[n] = 0;
	return n;
}

} // namespace

Common::String QuarnEngine_v2::getPrepositionText(int num) {
	if (_game.platform != Common::kPlatformNES) {
		if (num < 0 || num > 4)
			return Common::String();
		return kPrepositions[prepositionRow(_language)][num];
	}
	// The NES release keeps them in a costume resource, eight bytes apiece.
	const byte *res = getResourceAddress(rtCostume, 78);
	Common::String text;
	if (!res)
		return text;
	const uint32 size = (uint32)getResourceSize(rtCostume, 78);
	const uint32 at = 8 * (uint32)VAR(VAR_SENTENCE_PREPOSITION) + 2;
	if (at < size)
		appendText(text, res + at, size - at);
	return text;
}

void QuarnEngine_v2::drawSentence() {
	const bool nes = _game.platform == Common::kPlatformNES;
	if (!(_userState & (nes ? 0xE0 : 0x20)))
		return;

	const int slot = getVerbSlot(VAR(VAR_SENTENCE_VERB), 0);
	const byte *verb = slot ? getResourceAddress(rtVerb, slot) : nullptr;
	if (!verb)
		return;
	Common::String sentence;
	appendText(sentence, verb, bytesHeldFrom(verb));

	const int object1 = VAR(VAR_SENTENCE_OBJECT1);
	if (object1 > 0) {
		if (const byte *name = getObjOrActorName(object1)) {
			sentence += " ";
			appendText(sentence, name, bytesHeldFrom(name));
		}
		if (_game.id == GID_MANIAC && _game.version == 1 && !nes && VAR(VAR_SENTENCE_PREPOSITION) == 0) {
			int prep = _verbs[slot].prep;
			if (prep == 0xFF) {
				// The object says which preposition it takes.
				uint32 size = 0;
				const byte *code = getOBCDFromObject(object1, true, &size);
				if (code && size > 12) {
					prep = code[12] >> 5;
				} else {
					warning("drawSentence: object %d has no code to take its preposition from", object1);
					prep = 0;
				}
			}
			VAR(VAR_SENTENCE_PREPOSITION) = prep;
		}
	}
	const int prep = VAR(VAR_SENTENCE_PREPOSITION);
	if (prep >= 1 && prep <= 4)
		sentence += getPrepositionText(prep);
	const int object2 = VAR(VAR_SENTENCE_OBJECT2);
	if (object2 > 0)
		if (const byte *name = getObjOrActorName(object2)) {
			sentence += " ";
			appendText(sentence, name, bytesHeldFrom(name));
		}

	const bool c64 = _game.platform == Common::kPlatformC64;
	const VirtScreen &band = _virtscr[kLowerBand];
	StringTab &st = _string[2];
	st.charset = 1;
	st.xpos = c64 ? 1 : 0;
	st.ypos = (int16)(band.top + st.xpos);
	st.right = (int16)(c64 ? band.w : band.w - 1);
	st.color = c64 ? 16 : 13;
	if (nes) {
		st.xpos = 16;
		st.color = 0;
	}

	// At most 40 characters (60 on the NES, whose line breaks after the 30th); '@' fills and
	// is not counted.
	const int limit = nes ? 60 : 40;
	byte text[80];
	int n = 0, counted = 0;
	for (uint i = 0; i < sentence.size() && counted < limit; ++i) {
		const byte c = (byte)sentence[i];
		if (n + 3 >= (int)sizeof(text))
			break;
		text[n++] = c;
		if (c == '@')
			continue;
		if (++counted == 30 && nes) {
			text[n++] = 255;
			text[n++] = 8;
		}
	}
	text[n] = 0;

	// Set field by field: a band narrower than the line gives an empty area, not a bad one.
	Common::Rect area;
	area.left = nes ? 16 : st.xpos;
	area.top = nes ? (int16)band.top : st.ypos;
	area.right = nes ? (int16)(band.w - 1) : st.right;
	area.bottom = (int16)(area.top + (nes ? 16 : 8));
	restoreBackground(area);
	drawString(2, text);
}

void QuarnEngine_v0::sentenceLineText(const char *sentence, byte (&text)[88]) {
	copySentenceLine(sentence, text, (int)sizeof(text), 40);
}

// Version 0: the verb and objects the player is building, in the verb screen's top line.
void QuarnEngine_v0::drawSentenceLine() {
	_redrawSentenceLine = false;
	if (!(_userState & 0x20))
		return;

	const int c64 = _game.platform == Common::kPlatformC64 ? 1 : 0;
	const VirtScreen &band = _virtscr[kLowerBand];
	const int top = band.top, width = band.w;
	Common::Rect area;
	area.left = (int16)c64;
	area.top = (int16)(top + c64);
	area.right = (int16)(width - 1 + c64);
	area.bottom = (int16)(top + c64 + 8);
	restoreBackground(area, 0);

	Common::String sentence;
	if (_activeVerb == kVerbNewKid) {
		for (int var = 97; var <= 99; ++var) {
			const int kid = readVar(var);
			Common::String name = " ";
			if (kid != 0) {
				name.clear();
				if (const byte *text = derefActor(kid, "drawSentenceLine")->getActorName())
					appendText(name, text, bytesHeldFrom(text));
			}
			sentence += Common::String::format("%-13s", name.c_str());
		}
	} else {
		if (_activeVerb == 0)
			_activeVerb = kVerbWalkTo;
		const byte *verb = getResourceAddress(rtVerb, _activeVerb);
		if (verb)
			appendText(sentence, verb, bytesHeldFrom(verb));
		else
			warning("drawSentenceLine: verb %d has no text", (int)_activeVerb);
		if (_activeObject) {
			sentence += " ";
			if (const byte *name = getObjOrActorName(_activeObject))
				appendText(sentence, name, bytesHeldFrom(name));
			const int prep = activeVerbPrep();
			if (prep) {
				sentence += getPrepositionText(prep);
				if (_activeObject2)
					if (const byte *name = getObjOrActorName(_activeObject2)) {
						sentence += " ";
						appendText(sentence, name, bytesHeldFrom(name));
					}
			}
		}
	}

	Common::strlcpy(_sentenceBuf, sentence.c_str(), sizeof(_sentenceBuf));
	byte text[kSentenceLineBufferSize];
	sentenceLineText(sentence.c_str(), text);
	StringTab &st = _string[2];
	st.xpos = (int16)c64;
	st.ypos = (int16)(top + c64);
	st.right = (int16)(width - 1 + c64);
	st.charset = 1;
	st.color = _game.platform == Common::kPlatformApple2GS && !enhancementEnabled(8) ? 1 : 16;
	drawString(2, text);
}

} // namespace Quarn
