// The version-6 instructions that create, configure, park, bring back and delete the verbs on
// screen and look them up; and the verb-slot work they share with the version-5 ones.

#include "common/array.h"
#include "common/textconsole.h"
#include "engines/quarn/input/verbs.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v6.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"

namespace Quarn {

// Fills, parks, brings back and frees the entries of _verbs, and runs the version-6 instructions
// that drive this work. An entry with verbid 0 is free; a used one is live while its saveid is 0
// and parked otherwise. Slot 0 stands for no such verb, so free entries are sought from slot 1.
// Sub-operation 196 of o6_verbOps picks a verb and its slot, and the later sub-operations work on
// that stored choice, so it has to come before them. A new verb takes over the live slot of its id
// if there is one, and starts as hidden text.
int QuarnEngine::newVerbSlot(int verb) {
	int slot = getVerbSlot(verb, 0);
	if (slot == 0) {
		for (slot = 1; slot < (int)_verbs.size(); ++slot)
			if (_verbs[slot].verbid == 0)
				break;
		if (slot >= (int)_verbs.size())
			error("Too many verbs");
	}
	VerbSlot &vs = _verbs[slot];
	vs.verbid = (uint16)verb;
	vs.color = 2;
	vs.hicolor = _game.version == 3 ? 14 : 0;
	vs.dimcolor = 8;
	vs.type = kTextVerbType;
	vs.curmode = kVerbHidden;
	vs.charset = (byte)verbCanvas().defaultCharset(0);
	vs.saveid = 0;
	vs.key = 0;
	vs.center = false;
	vs.imgindex = 0;
	return slot;
}

// Parks the live verbs of an id range, both ends included. With a non-zero saveid the entry is no
// longer the live one for its id, so a new verb may use the same id meanwhile.
void QuarnEngine::saveVerbs(int first, int last, int saveId) {
	for (int id = first; id <= last; ++id) {
		const int slot = getVerbSlot(id, 0);
		if (slot && _verbs[slot].saveid == 0) {
			_verbs[slot].saveid = (uint16)saveId;
			drawVerb(slot, false);
			verbMouseOver(0);
		}
	}
}

void QuarnEngine::restoreVerbs(int first, int last, int saveId) {
	for (int id = first; id <= last; ++id) {
		const int slot = getVerbSlot(id, saveId);
		if (!slot)
			continue;
		// A live verb of the same id has to go first, or two live entries would share the id once
		// saveid is cleared below.
		if (const int live = getVerbSlot(id, 0))
			killVerb(live);
		_verbs[slot].saveid = 0;
		drawVerb(slot, false);
		verbMouseOver(0);
	}
}

// A saveId of 0 deletes live verbs, any other value those parked under it; ids without such an
// entry are passed over.
void QuarnEngine::deleteVerbs(int first, int last, int saveId) {
	for (int id = first; id <= last; ++id)
		if (const int slot = getVerbSlot(id, saveId))
			killVerb(slot);
}

void QuarnEngine_v6::o6_verbOps() {
	const int sub = fetchScriptByte();
	if (sub == 196) {
		_verbOpsVerb = pop();
		// The slot is 0 when the verb does not exist yet. That passes the check, and sub-operation
		// 132 can then create the verb.
		_verbOpsSlot = getVerbSlot(_verbOpsVerb, 0);
		checkRange(0, _verbOpsSlot, (int)_verbs.size() - 1, "new verb slot");
		return;
	}
	// A slot chosen before the verbs were resized, or never, is not written through.
	checkRange(0, _verbOpsSlot, (int)_verbs.size() - 1, "new verb slot");
	const int slot = _verbOpsSlot;
	VerbSlot &vs = _verbs[slot];
	switch (sub) {
		case 124: {
			const int object = pop();
			if (slot) {
				grabVerbImageFromObject(_roomResource, object, slot);
				_verbs[slot].type = kImageVerbType;
				if (_game.heversion >= 61)
					_verbs[slot].imgindex = (uint16)object;
			}
			break;
		}
		case 125:
			storeStringResource(rtVerb, slot, nullptr);
			_verbs[slot].type = kTextVerbType;
			// Clearing imgindex lets a later sub-operation 139 load the same object's image again
			// instead of taking it as already shown.
			_verbs[slot].imgindex = 0;
			break;
		case 126:
			vs.color = (byte)pop();
			break;
		case 127:
			vs.hicolor = (byte)pop();
			break;
		case 128: {
			// Operands come off the stack in reverse: the script pushed left, then top.
			const int top = pop();
			const int left = pop();
			vs.curRect.top = (int16)top;
			vs.curRect.left = (int16)left;
			vs.origLeft = (int16)left;
			break;
		}
		case 129:
			vs.curmode = kVerbActive;
			break;
		case 130:
			vs.curmode = kVerbHidden;
			break;
		case 131:
			// From 60 on the verb to delete is an operand of its own; below that the chosen slot
			// goes and nothing is popped.
			if (_game.heversion >= 60)
				killVerb(getVerbSlot(pop(), 0));
			else
				killVerb(slot);
			break;
		case 132:
			// The choice moves to the new entry, so that the sub-operations that follow configure
			// it and not the slot found earlier.
			_verbOpsSlot = newVerbSlot(_verbOpsVerb);
			break;
		case 133:
			vs.dimcolor = (byte)pop();
			break;
		case 134:
			vs.curmode = kVerbDimmed;
			break;
		case 135:
			vs.key = (byte)pop();
			break;
		case 136:
			vs.center = true;
			break;
		case 137: {
			const int array = pop();
			// The name is copied out of the array, ended within it, whatever the array holds.
			Common::Array<byte> text;
			if (array != 0) {
				const byte *h = array > 0 && array <= 0xFFFF ? getResourceAddress(rtString, array) : nullptr;
				const int size = h ? (int)getResourceSize(rtString, array) : 0;
				if (!h || size < 6)
					warning("o6_verbOps: string array %d holds no text", array);
				// The text starts at byte 6 and ends at a zero byte or the end of the resource: 10
				// bytes hold at most four characters. Array 0 gives an empty text without a
				// warning.
				for (int i = 6; h && i < size && h[i]; ++i)
					text.push_back(h[i]);
			}
			// Room for an escape cut short at the end to read as ended.
			for (int i = 0; i < 4; ++i)
				text.push_back(0);
			storeStringResource(rtVerb, slot, text.data());
			_verbs[slot].type = kTextVerbType;
			_verbs[slot].imgindex = 0;
			break;
		}
		case 139: {
			const int room = pop();
			const int object = pop();
			// Both operands are already popped, so the stack stays balanced when slot 0 or an
			// unchanged object makes this a no-op.
			if (slot && object != _verbs[slot].imgindex) {
				grabVerbImageFromObject(room, object, slot);
				_verbs[slot].type = kImageVerbType;
				_verbs[slot].imgindex = (uint16)object;
			}
			break;
		}
		case 140:
			vs.bkcolor = (byte)pop();
			break;
		case 255:
			drawVerb(slot, false);
			verbMouseOver(0);
			break;
		default:
			error("o6_verbops: default case %d", sub);
	}
}

void QuarnEngine_v6::o6_saveRestoreVerbs() {
	const int saveId = pop();
	const int last = pop();
	const int first = pop();
	const int sub = fetchScriptByte();
	switch (sub) {
		case 141:
			saveVerbs(first, last, saveId);
			break;
		case 142:
			restoreVerbs(first, last, saveId);
			break;
		case 143:
			deleteVerbs(first, last, saveId);
			break;
		default:
			error("o6_saveRestoreVerbs: default case");
	}
}

void QuarnEngine_v6::o6_getVerbFromXY() {
	const int y = pop();
	const int x = pop();
	const int slot = findVerbAtPos(x, y);
	push(slot > 0 && slot < (int)_verbs.size() ? _verbs[slot].verbid : 0);
}

void QuarnEngine_v6::o6_getVerbEntrypoint() {
	const int entry = pop();
	const int object = pop();
	push(getVerbEntrypoint(object, entry));
}

} // namespace Quarn
