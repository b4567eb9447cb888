// The version-1 and version-2 verb buttons, sentences and the sentence line, as the scripts
// build and drive them.

#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v2.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/script/vars.h"
#include "engines/quarn/util.h"

#include <cstring>

namespace Quarn {

// Builds the verb buttons and collects the sentences that the player's choices form. A verb
// instruction deletes a button, changes its mode or defines it anew, and then redraws that slot.
// o2_doSentence fills the next entry of _sentence, and its sub-opcode decides whether the entry
// stays queued, is run at once as an object script, or only goes to the sentence line.
// _sentenceNum counts the queued entries and is shared with the waits and cutscenes.
void QuarnEngine_v2::o2_verbOps() {
	const int verb = fetchScriptByte();
	const int numSlots = MIN<int>(_numVerbs, (int)_verbs.size());
	int slot;
	switch (verb) {
		case 0:
			slot = getVarOrDirectByte(0x80) + 1;
			// Script slots count from 0 and the table's from 1, so slot 0 is outside the range
			// here.
			checkRange(1, slot, numSlots - 1, "new verb slot");
			killVerb(slot);
			break;
		case 0xFF: {
			const int id = fetchScriptByte();
			const int mode = fetchScriptByte();
			slot = getVerbSlot(id, 0);
			checkRange(1, slot, numSlots - 1, "new verb slot");
			_verbs[slot].curmode = (byte)mode;
			break;
		}
		default: {
			// The operands are read in the order in which the script holds them: position, slot,
			// preposition and then the name as inline text.
			const int x = fetchScriptByte() * 8;
			const int y = fetchScriptByte() * 8;
			const int s = getVarOrDirectByte(0x80);
			slot = s + 1;
			const int prep = fetchScriptByte();
			checkRange(1, slot, numSlots - 1, "new verb slot");

			const Common::Platform platform = _game.platform;
			VerbSlot &vs = _verbs[slot];
			int left = x, top = y;
			if (platform == Common::kPlatformNES)
				left += 8;
			if (_game.id == GID_MANIAC && _game.version == 1)
				top += 8;
			vs.verbid = (uint16)verb;
			if (platform == Common::kPlatformNES) {
				vs.color = vs.hicolor = vs.dimcolor = 1;
			} else if (platform == Common::kPlatformC64) {
				vs.color = 5;
				vs.hicolor = 7;
				vs.dimcolor = 11;
			} else {
				vs.color = (_game.id == GID_MANIAC && (_game.features & GF_DEMO)) ? 13 : 2;
				vs.hicolor = _highlightColor;
				vs.dimcolor = 8;
			}
			vs.type = kTextVerbType;
			vs.charset = _string[0].charset;
			vs.curmode = 1;
			vs.saveid = 0;
			vs.key = 0;
			vs.center = false;
			vs.imgindex = 0;
			vs.prep = (byte)prep;
			vs.curRect.left = vs.origLeft = (int16)left;
			// The Italian release puts one verb far below the screen.
			if (_game.id == GID_MANIAC && _game.version == 2 && _language == Common::kLangItalian && slot == 15 &&
			    top == 1600 && enhancementEnabled(0x04))
				top = 168;
			vs.curRect.top = (int16)top;

			static const char kKeys[] = "qwertasdfgzxcvb";
			// One key for each button in slot order, laid out as rows of the keyboard. Script slot
			// 4 gets t here but a on the NES, whose rows are four wide; slots beyond the row of
			// letters get no key.
			static const char kNESKeys[] = "qwerasdfzxcv";
			if (platform == Common::kPlatformNES)
				vs.key = s >= 0 && s < 12 ? (byte)kNESKeys[s] : 0;
			else
				vs.key = s >= 0 && s < 15 ? (byte)kKeys[s] : 0;

			int len;
			// The text's place is kept as an offset, which still holds if storing the name moves
			// the script's code; a pointer would not.
			const uint32 at = codeOffset();
			const byte *name = inlineScriptText(len);
			storeStringResource(rtVerb, slot, name);
			stepOverInlineText(at, len);
			break;
		}
	}
	drawVerb(slot, false);
	verbMouseOver(0);
}

void QuarnEngine_v2::o2_doSentence() {
	const int verb = getVarOrDirectByte(0x80);
	// 0xFC and 0xFB are commands without further operands, so these branches must return before
	// the object operands and the sub-opcode are read.
	if (verb == 0xFC) {
		_sentenceNum = 0;
		stopScript(2);
		return;
	}
	if (verb == 0xFB) {
		resetSentence();
		return;
	}
	if (_sentenceNum >= NUM_SENTENCE)
		checkRange(0, _sentenceNum, NUM_SENTENCE - 1, "sentence");
	// The entry counts as queued from here on. Sub-opcodes 1 and 2 take the count back and use st
	// only as a place to hold the values.
	Sentence &st = _sentence[_sentenceNum++];
	st.verb = (byte)verb;
	st.objectA = (uint16)getVarOrDirectWord(0x40);
	st.objectB = (uint16)getVarOrDirectWord(0x20);
	st.preposition = st.objectB != 0;
	st.freezeCount = 0;

	_opcode = fetchScriptByte();
	switch (_opcode) {
		case 0:
			break;
		case 1: {
			--_sentenceNum;
			if (st.verb == 254) {
				stopObjectScript(st.objectA);
				break;
			}
			bool freezeResistant = false, recursive = false;
			// 250 and 253 both run verb 253 as a recursive script, and 250 also makes it freeze
			// resistant. Neither touches the active verb and object variables.
			if (st.verb == 250 || st.verb == 253) {
				freezeResistant = st.verb == 250;
				recursive = true;
				st.verb = 253;
			} else {
				VAR(VAR_ACTIVE_VERB) = st.verb;
				VAR(VAR_ACTIVE_OBJECT1) = st.objectA;
				VAR(VAR_ACTIVE_OBJECT2) = st.objectB;
			}
			// A slot that already holds this object's script with the same flags is handed to
			// runObjectScript; -1 says that there is none.
			int slot = -1;
			for (int i = 0; i < NUM_SCRIPT_SLOT; ++i) {
				const ScriptSlot &ss = _slots[i];
				if (ss.number == st.objectA && ss.freezeResistant == freezeResistant && ss.recursive == recursive &&
				    (ss.where == WIO_INVENTORY || ss.where == WIO_ROOM || ss.where == WIO_FLOBJECT)) {
					slot = i;
					break;
				}
			}
			runObjectScript(st.objectA, st.verb, freezeResistant, recursive, nullptr, slot, 0);
			break;
		}
		case 2:
			--_sentenceNum;
			VAR(VAR_SENTENCE_VERB) = st.verb;
			VAR(VAR_SENTENCE_OBJECT1) = st.objectA;
			VAR(VAR_SENTENCE_OBJECT2) = st.objectB;
			drawSentence();
			break;
		default:
			error("o2_doSentence: unknown subopcode %d", _opcode);
	}
}

void QuarnEngine_v2::o2_drawSentence() {
	drawSentence();
}

void QuarnEngine_v2::runInventoryScript(int item) {
	(void)item;
	redrawV2Inventory();
}

} // namespace Quarn
