// The instructions HE 70 adds to the HE table: sound requests built from sub-ops, resources with
// room images and images, string lengths, system services and the scripts' own settings.

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/textconsole.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/he/sound_he.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"

#include <cstring>

namespace Quarn {

namespace {

// Ties an opcode byte to the method that runs it and to the name stored with it. The byte is the
// index into _opcodes, so the order of the table's rows does not matter.
struct HE70Opcode {
	byte op;
	const char *name;
	void (QuarnEngine_v70he::*proc)();
};

const HE70Opcode kHE70Opcodes[] = {
    {0x74, "o70_soundOps", &QuarnEngine_v70he::o70_soundOps},                 // a sound request, sub-op by sub-op
    {0x84, "o70_pickupObject", &QuarnEngine_v70he::o70_pickupObject},         // the room from the stack
    {0x8C, "o70_getActorRoom", &QuarnEngine_v70he::o70_getActorRoom},         // an object's room past the actors
    {0x9B, "o70_resourceRoutines", &QuarnEngine_v70he::o70_resourceRoutines}, // room images and images too
    {0xAE, "o70_systemOps", &QuarnEngine_v70he::o70_systemOps},               // restart, quit, programs
    {0xEE, "o70_getStringLen", &QuarnEngine_v70he::o70_getStringLen},         // length of an array's text
    {0xF2, "o70_isResourceLoaded", &QuarnEngine_v70he::o70_isResourceLoaded}, // always loaded
    {0xF3, "o70_readINI", &QuarnEngine_v70he::o70_readINI},                   // a setting, number or text
    {0xF4, "o70_writeINI", &QuarnEngine_v70he::o70_writeINI},                 // a setting, in memory
    {0xF9, "o70_createDirectory", &QuarnEngine_v70he::o70_createDirectory},   // saves keep one folder
    {0xFA, "o70_setSystemMessage", &QuarnEngine_v70he::o70_setSystemMessage}, // window titles, logged
};

// Bounds the option names and texts of the two INI instructions. In o70_readINI() it leaves room
// for 255 characters and the terminating zero.
enum { kINIBufferSize = 256 };

// A script reaches only its game's own settings: the keys the program reads as paths or as its
// own settings stay the user's. Warns when the key is refused.
bool gameMayWrite(const char *option) {
	if (Settings::gameMaySet(option))
		return true;
	warning("o70_writeINI: the setting \"%s\" is not the game's to change", option);
	return false;
}

} // namespace

// The HE 60 table goes in first, so that where both define an opcode byte the row from here stays.
// In the opposite order the inherited instruction would win.
void QuarnEngine_v70he::setupOpcodes() {
	QuarnEngine_v60he::setupOpcodes();
	for (const HE70Opcode &e : kHE70Opcodes) {
		// The cast turns a pointer to a method of this class into the table's general type, so the
		// entry may only be called on an object that really is a QuarnEngine_v70he.
		_opcodes[e.op].proc = static_cast<OpcodeProc>(e.proc);
		_opcodes[e.op].desc = e.name;
	}
}

// A script builds one request over several calls: each fetches a sub-op that sets part of the
// _heSnd fields, and 255 queues the result. With the flags at 0, sub-op 232 with sound 40, then
// 245, then 255 queues sound 40 at offset 0, on the channel in VAR_SOUND_CHANNEL, with flags 1.
void QuarnEngine_v70he::o70_soundOps() {
	const int sub = fetchScriptByte();
	switch (sub) {
		// The flag sub-ops add their bits, so 9 and 56 together give 12; the bits last until 255
		// clears them.
		case 9:
			_heSndFlags |= 4;
			break;
		case 23: {
			// The arguments come off the stack in reverse: the value was pushed last, the sound
			// first. The write takes effect at once and does not wait for 255.
			const int value = pop();
			const int var = pop();
			_heSndSoundId = (uint32)pop();
			static_cast<SoundHE *>(_sound)->setSoundVar((int)_heSndSoundId, var, value);
			break;
		}
		// Queues at once with fixed arguments. The pending offset, channel and flags are neither
		// used nor changed, but the pending sound number is replaced.
		case 25: {
			const int volume = pop();
			_heSndSoundId = (uint32)pop();
			_sound->addSoundToQueue((int)_heSndSoundId, 0, 0, 32, 1024, 64, volume);
			break;
		}
		case 56:
			_heSndFlags |= 8;
			break;
		case 164:
			_heSndFlags |= 2;
			break;
		case 222:
			break;
		case 224:
			_heSndFrequency = pop();
			break;
		case 230:
			_heSndChannel = (uint32)pop();
			break;
		case 231:
			_heSndOffset = (uint32)pop();
			break;
		// Naming the sound resets the offset, the frequency and the channel, so 224, 230 and 231
		// count only when they come after it. Flags set earlier carry over.
		case 232:
			_heSndSoundId = (uint32)pop();
			_heSndOffset = 0;
			_heSndFrequency = 11025;
			_heSndChannel = (uint32)VAR(VAR_SOUND_CHANNEL);
			break;
		case 245:
			_heSndFlags |= 1;
			break;
		case 255:
			_sound->addSoundToQueue((int)_heSndSoundId, (int)_heSndOffset, (int)_heSndChannel, (int)_heSndFlags, 1024,
			                        64, 255);
			// Only the flags are cleared. A second 255 straight afterwards would queue the same
			// sound at the same offset and channel, but with flags 0.
			_heSndFlags = 0;
			break;
		default:
			error("o70_soundOps invalid case %d", sub);
	}
}

void QuarnEngine_v70he::o70_pickupObject() {
	int room = pop();
	const int object = pop();
	// Room 0 stands for the room the object is in, which is looked up before the owner changes.
	if (room == 0)
		room = getObjectRoom(object);
	addObjectToInventory(object, room);
	putOwner(object, VAR(VAR_EGO));
	putClass(object, 32, true);
	putState(object, 1);
	markObjectRectAsDirty(object);
	clearDrawObjectQue();
	// Runs last, so that the script finds the new owner, class and state in place.
	runInventoryScript(object);
}

// Numbers from 0 to _numActors - 1 are actors; all others, negative ones included, are looked up
// as objects.
void QuarnEngine_v70he::o70_getActorRoom() {
	const int a = pop();
	if (a >= 0 && a < _numActors)
		push(derefActor(a, "o70_getActorRoom")->_room);
	else
		push(getObjectRoom(a));
}

// The two switches differ in what they take from the stack: 116 and 239 pop nothing, 119, 233 and
// 235 pop an object, and the rest share one pop. That is why 120 to 123 and 203, which do nothing,
// stand in the second switch: their number still has to leave the stack.
void QuarnEngine_v70he::o70_resourceRoutines() {
	const int sub = fetchScriptByte();
	switch (sub) {
		case 116:
		case 239:
			return;
		case 119: {
			const int object = pop();
			loadFlObject(object, getObjectRoom(object));
			return;
		}
		case 233:
		case 235: {
			const int index = getObjectIndex(pop());
			if (index != -1) {
				const ResId fl = _roomObjects[index - 1].flObjectIndex; // the index counts from 1
				if (sub == 233)
					_res->lock(rtFlObject, fl);
				else
					_res->unlock(rtFlObject, fl);
			}
			return;
		}
		default:
			break;
	}
	const int n = pop();
	// Cases 111 and 115 use the mapped room, the others the number itself: 130 locks the room in
	// _resourceMapper[2], while 103 passes on 130 unchanged.
	const ResId id = (ResId)n;
	// A room above 127 names the entry of the room mapper.
	const ResId room = (ResId)(n > 127 ? _resourceMapper[n & 0x7F] : n);
	switch (sub) {
		case 100:
			ensureResourceLoaded(rtScript, n);
			break;
		case 101:
			ensureResourceLoaded(rtSound, n);
			break;
		case 102:
			ensureResourceLoaded(rtCostume, n);
			break;
		// A room consists of two resources here, so loading, dropping, locking and unlocking each
		// handle both; treating only one would leave the pair out of step.
		case 103:
			ensureResourceLoaded(rtRoomImage, n);
			ensureResourceLoaded(rtRoom, n);
			break;
		case 104:
			_res->nukeResource(rtScript, id);
			break;
		case 105:
			_res->nukeResource(rtSound, id);
			break;
		case 106:
			_res->nukeResource(rtCostume, id);
			break;
		case 107:
			_res->nukeResource(rtRoom, id);
			_res->nukeResource(rtRoomImage, id);
			break;
		case 108:
			// Only global scripts are locked or unlocked. A number outside their range is passed
			// over without an error.
			if (n >= 0 && n < _numGlobalScripts)
				_res->lock(rtScript, id);
			break;
		case 109:
			_res->lock(rtSound, id);
			break;
		case 110:
			_res->lock(rtCostume, id);
			break;
		case 111:
			_res->lock(rtRoom, room);
			_res->lock(rtRoomImage, room);
			break;
		case 112:
			if (n >= 0 && n < _numGlobalScripts)
				_res->unlock(rtScript, id);
			break;
		case 113:
			_res->unlock(rtSound, id);
			break;
		case 114:
			_res->unlock(rtCostume, id);
			break;
		case 115:
			_res->unlock(rtRoom, room);
			_res->unlock(rtRoomImage, room);
			break;
		case 117:
			loadCharset(n);
			break;
		case 118:
			nukeCharset(n);
			break;
		case 120:
		case 121:
		case 122:
		case 123:
		case 203:
			break;
		case 159:
			_res->unlock(rtImage, id);
			break;
		case 192:
			_res->nukeResource(rtImage, id);
			break;
		case 201:
			ensureResourceLoaded(rtImage, n);
			break;
		case 202:
			_res->lock(rtImage, id);
			break;
		default:
			error("o70_resourceRoutines: default case %d", sub);
	}
}

// The sub-ops for programs and games only log the name and start nothing: 250 and 253 take it from
// a string array on the stack, 251 and 252 from the text in the script.
void QuarnEngine_v70he::o70_systemOps() {
	const int sub = fetchScriptByte();
	char text[256];
	switch (sub) {
		case 158:
			restart();
			break;
		case 160:
			confirmExitDialog();
			break;
		case 244:
			quitGame();
			break;
		case 250:
		case 253: {
			// At most the buffer's text, and never past the array's bytes.
			const int n = pop();
			const byte *s = getStringAddress(n & 0xFFFF);
			// The size less 6 is the number of bytes from s on, so a resource of 10 bytes gives at
			// most 4 characters. A missing array gives 0 and an empty text.
			const int held = s ? getResourceSize(rtString, n & 0xFFFF) - 6 : 0;
			int len = 0;
			while (len < held && len < (int)sizeof(text) - 1 && s[len])
				++len;
			// With a missing array s is null, and memcpy must not get a null pointer even for zero
			// bytes.
			if (len)
				memcpy(text, s, (size_t)len);
			text[len] = 0;
			debug(0, sub == 250 ? "Start executable (%s)" : "Start game (%s)", text);
			break;
		}
		case 251:
		case 252: {
			const InlineText s = expandInlineText(256);
			debug(0, sub == 251 ? "Start executable (%s)" : "Start game (%s)", s.c_str());
			break;
		}
		default:
			error("o70_systemOps invalid case %d", sub);
	}
}

// A missing array is an error here, where o70_systemOps() takes it for an empty text. The MAX
// keeps the end from falling before s when the resource is shorter than 6 bytes.
void QuarnEngine_v70he::o70_getStringLen() {
	const int n = pop();
	const byte *s = getStringAddress(n & 0xFFFF);
	if (!s)
		error("o70_getStringLen: Reference to zeroed array pointer (%d)", n);
	// Never past the array's bytes, whatever the script wrote into them.
	push(resourceStringLength(s, s + MAX<int>(0, getResourceSize(rtString, n & 0xFFFF) - 6)));
}

void QuarnEngine_v70he::o70_isResourceLoaded() {
	const int sub = fetchScriptByte();
	const int n = pop();
	ResType type;
	switch (sub) {
		case 18:
			type = rtImage;
			break;
		case 226:
			type = rtRoom;
			break;
		case 227:
			type = rtCostume;
			break;
		case 228:
			type = rtSound;
			break;
		case 229:
			type = rtScript;
			break;
		default:
			error("o70_isResourceLoaded: default case %d", sub);
	}
	debug(7, "o70_isResourceLoaded(%d,%d)", (int)type, n);
	// The answer is 100 whatever the resource; the sub-op only selects the type for the debug
	// line, though an unknown one is still an error.
	push(100);
}

void QuarnEngine_v70he::o70_readINI() {
	const InlineText option = expandInlineText(kINIBufferSize);
	const int type = pop();
	switch (type) {
		case 1:
			// NoPrinting and TextOn are answered without looking up a setting of that name: the
			// first is 0, the second follows the user's subtitles.
			if (option == "NoPrinting")
				push(0);
			else if (option == "TextOn")
				push(ConfMan.getBool(Settings::kSubtitles) ? 1 : 0);
			else
				push(ConfMan.getInt(option));
			break;
		case 2: {
			// The text, as the script's buffer would hold it (on the stack: defining the array
			// may end the game).
			char value[kINIBufferSize];
			Common::strlcpy(value, ConfMan.get(option).c_str(), sizeof(value));
			// Variable 0 carries the result: defineArray() is given it as the array's variable,
			// and what it holds afterwards is pushed for the script.
			writeVar(0, 0);
			const int len = (int)strlen(value);
			// len is the highest index, not the count, which leaves room for the zero: "abc" has
			// len 3 and fills elements 0 to 3.
			byte *data = defineArray(0, kStringArray, 0, len);
			memcpy(data, value, (size_t)len);
			data[len] = 0;
			push(readVar(0));
			break;
		}
		default:
			error("o70_readINI: default type %d", type);
	}
	debug(1, "o70_readINI: Option %s", option.c_str());
}

void QuarnEngine_v70he::o70_writeINI() {
	const int type = pop();
	// Popped for both types to keep the stack in step; type 2 does not use it.
	int value = pop();
	const InlineText option = expandInlineText(kINIBufferSize);
	switch (type) {
		case 1:
			debug(1, "o70_writeINI: Option %s Value %d", option.c_str(), value);
			if (!gameMayWrite(option.c_str()))
				break;
			// A setting the program knows gets the number clamped to its range; any other is
			// stored as given.
			if (const Common::ConfigKey *key = Settings::findKey(option.c_str()))
				value = Settings::clampToRange(*key, value);
			ConfMan.setInt(option, value);
			break;
		case 2: {
			// Taken from the script before the permission test, so that a refused write still
			// moves past the text to the next instruction.
			const InlineText text = expandInlineText(kINIBufferSize);
			debug(1, "o70_writeINI: Option %s String %s", option.c_str(), text.c_str());
			if (!gameMayWrite(option.c_str()))
				break;
			ConfMan.set(option, text);
			break;
		}
		default:
			error("o70_writeINI: default type %d", type);
	}
}

void QuarnEngine_v70he::o70_createDirectory() {
	// No directory is made, but the name must still be taken out of the script.
	const InlineText name = expandInlineText(100);
	debug(1, "stub o70_createDirectory(%s)", name.c_str());
}

void QuarnEngine_v70he::o70_setSystemMessage() {
	const int sub = fetchScriptByte();
	const InlineText text = expandInlineText(255);
	switch (sub) {
		case 240:
		case 241:
		case 242:
			debug(1, "o70_setSystemMessage: (%d) %s", sub, text.c_str());
			break;
		case 243:
			break;
		default:
			error("o70_setSystemMessage: default case %d", sub);
	}
}

} // namespace Quarn
