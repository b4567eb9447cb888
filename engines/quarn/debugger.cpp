/*
 * Implements the engine's console commands, which act on the running game through _vm. The
 * constructor ties variable and command names to engine fields and handler methods; the base
 * console then calls a handler with the typed words, argv[0] being the command itself. Handlers
 * parse numbers with readNumber, check them against the engine's limits and answer bad input with
 * a printed line, because many engine calls take an index as it stands. Returning true keeps the
 * console open, false lets the game go on. Object and box listings also draw outlines, taking
 * their colours from one shared cursor.
 */
#include "engines/quarn/debugger.h"

#include "common/config-manager.h"
#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/savefile.h"
#include "common/system.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/imuse/imuse.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace Quarn {

namespace {

// Indexed by draft number: entry i names the draft held in variable base + 2 * i of cmdPrintDraft,
// so the order is fixed by the game's variables.
const char *const kDraftNames[16] = {"Opening",  "Straw Into Gold", "Dyeing",   "Night Vision", "Twisting",   "Sleep",
                                     "Emptying", "Invisibility",    "Terror",   "Sharpening",   "Reflection", "Healing",
                                     "Silence",  "Shaping",         "Unmaking", "Transcendence"};

} // namespace

// Accepts a text only when all of it is one decimal number that fits an int: "12" gives 12, while
// "12x", "" and null fail. On failure out is left untouched, so callers must test the result
// before using it.
bool QuarnDebugger::readNumber(const char *text, int &out) {
	if (!text || !*text)
		return false;
	char *end = nullptr;
	// strtol sets errno on overflow but never clears it, so a value left by an earlier call would
	// make a good number fail.
	errno = 0;
	const long v = strtol(text, &end, 10);
	// The two range tests cover both sizes of long: "3000000000" exceeds INT_MAX where long has 64
	// bits, and raises ERANGE where it has 32.
	if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
		return false;
	out = (int)v;
	return true;
}

// Prints when the channel is enabled or the global debug level is above 8. The text is formatted
// into a fixed buffer, so anything past 1023 characters is cut.
void debugChannel(uint32 channel, const char *format, ...) {
	if (!DebugMan.isDebugChannelEnabled(channel, true) && g_debugLevel <= 8)
		return;
	char buf[1024];
	va_list va;
	va_start(va, format);
	vsnprintf(buf, sizeof(buf), format, va);
	va_end(va);
	// The finished text goes through "%s" because a percent sign in it would otherwise be read as
	// a new format.
	debug("%s", buf);
}

// The console keeps pointers into the engine, so the engine must outlive it. The game's id,
// version and variable count are read here, and so must be set before the console is built.
QuarnDebugger::QuarnDebugger(QuarnEngine *vm) : _vm(vm) {
	for (int i = 0; i < kNumDebugColors; i++)
		_debugColors[i] = i + 1;

	registerVar("quarn_speed", &_vm->_fastMode);
	// The base matches a word by each name's length in this order: the longer name first, or
	// "quarn_roomresource" would reach "quarn_room".
	registerVar("quarn_roomresource", &_vm->_roomResource);
	registerVar("quarn_room", &_vm->_currentRoom);
	// The address of the array pointer is passed rather than the array, while the count is the one
	// known at this moment.
	registerVar("quarn_vars", &_vm->_quarnVars, _vm->_numVariables);

	registerCmd("continue", this, &QuarnDebugger::cmdLeave);
	registerCmd("restart", this, &QuarnDebugger::cmdRestart);
	registerCmd("actor", this, &QuarnDebugger::cmdActor);
	registerCmd("actors", this, &QuarnDebugger::cmdPrintActor);
	registerCmd("box", this, &QuarnDebugger::cmdPrintBox);
	registerCmd("matrix", this, &QuarnDebugger::cmdPrintBoxMatrix);
	registerCmd("camera", this, &QuarnDebugger::cmdCamera);
	registerCmd("room", this, &QuarnDebugger::cmdRoom);
	registerCmd("objects", this, &QuarnDebugger::cmdPrintObjects);
	registerCmd("object", this, &QuarnDebugger::cmdObject);
	registerCmd("script", this, &QuarnDebugger::cmdScript);
	registerCmd("scr", this, &QuarnDebugger::cmdScript);
	registerCmd("cosdump", this, &QuarnDebugger::cmdCosDump);
	registerCmd("scripts", this, &QuarnDebugger::cmdPrintScripts);
	registerCmd("importres", this, &QuarnDebugger::cmdImportRes);
	// The two game-specific commands are registered for their own game alone; their handlers test
	// the game id again before touching any variable.
	if (_vm->_game.id == GID_LOOM)
		registerCmd("drafts", this, &QuarnDebugger::cmdPrintDraft);
	if (_vm->_game.id == GID_INDY3)
		registerCmd("grail", this, &QuarnDebugger::cmdPrintGrail);
	registerCmd("loadgame", this, &QuarnDebugger::cmdLoadGame);
	registerCmd("savegame", this, &QuarnDebugger::cmdSaveGame);
	registerCmd("debug", this, &QuarnDebugger::cmdDebug);
	registerCmd("show", this, &QuarnDebugger::cmdShow);
	registerCmd("hide", this, &QuarnDebugger::cmdHide);
	if (_vm->_game.version < 7)
		registerCmd("imuse", this, &QuarnDebugger::cmdImuse);
	registerCmd("resetcursors", this, &QuarnDebugger::cmdResetCursors);
}

// Runs when the console closes and works the debug mode out afresh, as the level may have been
// changed from the console: a nonzero boot parameter or a level of 0 or more turns it on.
void QuarnDebugger::postEnter() {
	_vm->_debugMode = _vm->_bootParam != 0 || g_debugLevel >= 0;
}

// Hands out the palette in a ring, wrapping to the first colour after the last. The cursor is not
// reset between commands, so a second listing goes on where the first stopped.
int QuarnDebugger::nextDebugColor() {
	const int color = _debugColors[_debugColorCursor];
	_debugColorCursor = (_debugColorCursor + 1) % kNumDebugColors;
	return color;
}

// Never returns null, since the result is passed straight to "%s" formats.
const char *QuarnDebugger::nameOf(int object) {
	const byte *name = _vm->getObjOrActorName(object);
	return name ? (const char *)name : "(null)";
}

// Gives 0 where there is no class word to read: in version 0, before the table exists, or for an
// id outside it. The listings can therefore pass an id without checking it.
uint32 QuarnDebugger::classBitsOf(int object) const {
	if (_vm->_game.version == 0 || !_vm->_classData || object < 0 || object >= _vm->_numGlobalObjects)
		return 0;
	return _vm->_classData[object];
}

// Returns the actor number held in the ego variable, or -1 after printing why there is none, so a
// caller just returns on a negative result. 0xFF marks a variable the game lacks. The number
// itself is not checked against the actor table.
int QuarnDebugger::egoActor() {
	if (_vm->VAR_EGO == 0xFF || !_vm->_quarnVars || _vm->VAR_EGO >= _vm->_numVariables) {
		debugPrintf("This game has no ego variable\n");
		return -1;
	}
	return _vm->_quarnVars[_vm->VAR_EGO];
}

// ---- Leaving the console ----

bool QuarnDebugger::cmdLeave(int, const char **) {
	detach();
	return false;
}

bool QuarnDebugger::cmdRestart(int, const char **) {
	_vm->restart();
	detach();
	return false;
}

bool QuarnDebugger::cmdLoadGame(int argc, const char **argv) {
	int slot;
	if (argc < 2 || !readNumber(argv[1], slot) || slot < 0) {
		debugPrintf("Syntax: loadgame <slotnum>\n");
		return true;
	}
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	// The save is opened just to learn whether it exists, so that an empty slot gets a reply here
	// instead of a failed load later. The stream belongs to this method and is deleted before the
	// load is requested.
	Common::InSaveFile *in = saves ? saves->openForLoading(_vm->makeSavegameName(slot, false)) : nullptr;
	if (!in) {
		debugPrintf("Slot %d holds no save\n", slot);
		return true;
	}
	delete in;
	_vm->requestLoad(slot);
	detach();
	return false;
}

bool QuarnDebugger::cmdSaveGame(int argc, const char **argv) {
	int slot;
	if (argc < 3 || !readNumber(argv[1], slot) || slot < 0) {
		debugPrintf("Syntax: savegame <slotnum> <name>\n");
		return true;
	}
	// The name is the third word alone; later words are not read. The console stays open after the
	// request.
	_vm->requestSave(slot, argv[2]);
	return true;
}

bool QuarnDebugger::cmdResetCursors(int, const char **) {
	_vm->resetCursors();
	detach();
	return false;
}

// ---- Rooms, scripts and resources ----

bool QuarnDebugger::cmdRoom(int argc, const char **argv) {
	if (argc < 2) {
		debugPrintf("Current room: %d [%d] - use 'room <roomnum>' to switch\n", _vm->_currentRoom, _vm->_roomResource);
		return true;
	}
	int room;
	if (!readNumber(argv[1], room)) {
		debugPrintf("Syntax: room <roomnum>\n");
		return true;
	}
	if (room < 0 || room >= _vm->_numRooms) {
		debugPrintf("Room %d is out of range (range: 0 - %d)\n", room, _vm->_numRooms - 1);
		return true;
	}
	// The ego is looked up before anything changes, so a game without that variable keeps its
	// room, sounds and scripts as they were.
	const int ego = egoActor();
	if (ego < 0)
		return true;
	// The ego is moved first, so that startScene already finds it in the new room. An ego of 0, or
	// one without an actor, does not stop the switch.
	if (ego > 0 && ego < _vm->_numActors && _vm->_actors && _vm->_actors[ego])
		_vm->_actors[ego]->_room = (byte)room;
	_vm->_sound->stopAllSounds();
	_vm->startScene(room, nullptr, 0);
	_vm->_fullRedraw = true;
	return false;
}

// Takes one number for global and local scripts alike: local ones follow the globals. With 200
// global scripts, 203 is local script 3, while 199 gives -1 and is global.
bool QuarnDebugger::cmdScript(int argc, const char **argv) {
	int script;
	if (argc < 3 || !readNumber(argv[1], script)) {
		debugPrintf("Syntax: script <scriptnum> <command>\n");
		return true;
	}
	const char *command = argv[2];
	const bool kill = !strcmp(command, "kill") || !strcmp(command, "stop");
	const bool run = !strcmp(command, "run") || !strcmp(command, "start");
	if (!kill && !run) {
		debugPrintf("Unknown script command '%s'\nUse <kill/stop | run/start> as command\n", command);
		return true;
	}
	const int local = script - _vm->_numGlobalScripts;
	if (script < 1 || local >= kNumLocalScriptOffsets) {
		debugPrintf("Script %d is out of range (range: 1 - %d)\n", script,
		            _vm->_numGlobalScripts + kNumLocalScriptOffsets - 1);
		return true;
	}
	// Stopping needs no code to be present, so it comes before the presence test that starting a
	// script requires.
	if (kill) {
		_vm->stopScript(script);
		return true;
	}
	// A global script counts as present when its resource has an address, a local one when the
	// room's offset table holds a nonzero offset. The table pointer and the count are tested
	// before the entry is read.
	const bool present =
	    local < 0 ? _vm->getResourceAddress(rtScript, script) != nullptr
	              : _vm->_localScriptOffsets && local < _vm->_numLocalScripts && _vm->_localScriptOffsets[local] != 0;
	if (!present) {
		debugPrintf("Script %d has no code here\n", script);
		return true;
	}
	_vm->runScript(script, false, false, nullptr);
	return false;
}

bool QuarnDebugger::cmdPrintScripts(int, const char **) {
	const char *const rule = "+-----------------------------------+\n";
	debugPrintf("%s", rule);
	debugPrintf("|# | num|offst|sta|typ|fr|rec|fc|cut|\n");
	debugPrintf("+--+----+-----+---+---+--+---+--+---+\n");
	for (int i = 0; i < NUM_SCRIPT_SLOT; i++) {
		const ScriptSlot &s = _vm->_slots[i];
		// A script number of 0 marks a free slot.
		if (s.number == 0)
			continue;
		debugPrintf("|%2d|%4d|%05x|%3d|%3d|%2d|%3d|%2d|%3d|\n", i, s.number, s.offset, s.status, s.where,
		            s.freezeResistant, s.recursive, s.freezeCount, s.cutsceneOverride);
	}
	debugPrintf("%s", rule);
	return true;
}

bool QuarnDebugger::showOrHide(int argc, const char **argv, bool on) {
	const char *const verb = on ? "show" : "hide";
	if (argc != 2) {
		debugPrintf("Syntax: %s <parameter>\n", verb);
		return true;
	}
	// "hex" must match in full, but "sta" needs just its three letters, so "stack" works as well.
	if (!strcmp(argv[1], "hex")) {
		_vm->_hexdumpScripts = on;
		debugPrintf("Script hex dumping %s\n", on ? "on" : "off");
	} else if (!strncmp(argv[1], "sta", 3)) {
		_vm->_showStack = on;
		debugPrintf("Stack tracing %s\n", on ? "on" : "off");
	} else if (on) {
		debugPrintf("Unknown show parameter '%s'\nParameters are 'hex' for hex dumping and 'sta' for stack tracing\n",
		            argv[1]);
	} else {
		debugPrintf("Unknown hide parameter '%s'\nParameters are 'hex' to turn off hex dumping and 'sta' to turn off "
		            "stack tracing\n",
		            argv[1]);
	}
	return true;
}

bool QuarnDebugger::cmdShow(int argc, const char **argv) {
	return showOrHide(argc, argv, true);
}

bool QuarnDebugger::cmdHide(int argc, const char **argv) {
	return showOrHide(argc, argv, false);
}

// Replaces a script resource with the contents of a file that still carries its resource header.
// The type is matched by its first three letters, so "script" is accepted like "scr".
bool QuarnDebugger::cmdImportRes(int argc, const char **argv) {
	int number;
	if (argc != 4 || !readNumber(argv[3], number)) {
		debugPrintf("Syntax: importres <restype> <filename> <resnum>\n");
		return true;
	}
	if (strncmp(argv[1], "scr", 3) != 0) {
		debugPrintf("Unknown importres type '%s'\n", argv[1]);
		return true;
	}
	if (number < 0 || number >= _vm->_numScripts) {
		debugPrintf("Script %d is out of range (range: 0 - %d)\n", number, _vm->_numScripts - 1);
		return true;
	}
	Common::File file;
	if (!file.open(Common::Path(argv[2], '/'))) {
		debugPrintf("Could not open file %s\n", argv[2]);
		return true;
	}
	// A small header is 6 bytes and starts with a 16-bit little-endian length; the other kind is 8
	// bytes, a tag followed by a 32-bit big-endian length.
	const bool small = (_vm->_game.features & GF_SMALL_HEADER) != 0;
	const uint32 header = small ? 6 : 8;
	const int64 fileSize = file.size();
	uint32 length = 0;
	if (fileSize >= header) {
		if (small) {
			length = file.readUint16LE();
		} else {
			file.readUint32BE();
			length = file.readUint32BE();
		}
	}
	// Back to the start, because the header is part of the resource and is copied with the rest.
	file.seek(0);
	// The stored length counts the header too. For a 100-byte file with an 8-byte header, 90 is
	// accepted and the last 10 bytes are ignored, while 120 and 4 are refused. A file shorter than
	// its header leaves the length at 0.
	if (fileSize < header || length < header || length > fileSize) {
		debugPrintf("The length of %s does not fit the file\n", argv[2]);
		return true;
	}
	byte *data = _vm->_res->createResource(rtScript, number, length);
	if (!data || file.read(data, length) != length) {
		// The resource exists before it is filled, so a short read must drop it, or the engine
		// would find a partly filled script.
		_vm->_res->nukeResource(rtScript, number);
		debugPrintf("Could not read %s\n", argv[2]);
	}
	return true;
}

// ---- Actors and objects ----

bool QuarnDebugger::cmdPrintActor(int, const char **) {
	debugPrintf("+----------------------------------------------------------------------------+\n");
	debugPrintf("|# |    name    |  x |  y | w | h |elev|cos|box|mov| zp|frm|scl|dir|   cls   |\n");
	debugPrintf("+--+------------+----+----+---+---+----+---+---+---+---+---+---+---+---------+\n");
	for (int i = 1; i < _vm->_numActors; i++) {
		const Actor *a = _vm->_actors[i];
		if (!a || !a->_visible)
			continue;
		// Names and class bits are looked up by object id, so the actor number is turned into one
		// first.
		const int object = _vm->makeObjectId(i);
		debugPrintf("|%2d|%-12.12s|%4d|%4d|%3d|%3d|%4d|%3d|%3d|%3d|%3d|%3d|%3d|%3d|$%08x|\n", i, nameOf(object),
		            a->_pos.x, a->_pos.y, a->_width, a->_bottom - a->_top, a->_elevation, a->_costume, a->_walkbox,
		            a->_moving, a->_forceClip, a->_frame, a->_scalex, a->_facing, classBitsOf(object));
	}
	debugPrintf("\n");
	return true;
}

bool QuarnDebugger::cmdActor(int argc, const char **argv) {
	int number;
	if (argc < 3 || !readNumber(argv[1], number)) {
		debugPrintf("Syntax: actor <actornum> <command> <parameter>\n");
		debugPrintf("Valid commands: animvar|anim|condmask|costume|_elevation|ignoreboxes|name|x|y\n");
		return true;
	}
	if (number < 0 || number >= _vm->_numActors || !_vm->_actors[number]) {
		debugPrintf("Actor %d is out of range (range: 1 - %d)\n", number, _vm->_numActors);
		return true;
	}
	// A parameter left out counts as 0: "actor 1 x" puts actor 1 at x 0. Both parameters are
	// parsed before the command is known, so a word that is no number is refused for every
	// command.
	int value = 0, value2 = 0;
	if ((argc > 3 && !readNumber(argv[3], value)) || (argc > 4 && !readNumber(argv[4], value2))) {
		debugPrintf("Syntax: actor <actornum> <command> <parameter>\n");
		return true;
	}
	Actor &a = *_vm->_actors[number];
	const char *command = argv[2];
	// These commands take an index or a number from 0 up, whereas coordinates and the elevation
	// may be negative.
	const bool takesCount = !strcmp(command, "animvar") || !strcmp(command, "anim") || !strcmp(command, "costume");
	if (takesCount && (value < 0 || (!strcmp(command, "animvar") && value2 < 0))) {
		debugPrintf("Parameters of %s cannot be negative\n", command);
		return true;
	}
	if (!strcmp(command, "animvar")) {
		// The actor's own check is fatal: a typed number past its variables only gets a reply.
		const int last = (int)ARRAYSIZE(a._animVariable) - 1;
		if (value > last) {
			debugPrintf("Animation variable %d is out of range (range: 0 - %d)\n", value, last);
			return true;
		}
		a.setAnimVar((byte)value, value2);
		debugPrintf("Actor[%d].animVar[%d] = %d\n", number, value, a.getAnimVar((byte)value));
	} else if (!strcmp(command, "anim")) {
		a.animateActor(value);
		debugPrintf("Actor[%d].animateActor(%d)\n", number, value);
	} else if (!strcmp(command, "ignoreboxes")) {
		a._ignoreBoxes = value > 0;
		debugPrintf("Actor[%d].ignoreBoxes = %d\n", number, a._ignoreBoxes ? 1 : 0);
	} else if (!strcmp(command, "x") || !strcmp(command, "y")) {
		const bool x = command[0] == 'x';
		// putActor takes the whole position, so the axis not named is passed on as it stands. The
		// reply prints the position afterwards, which shows where the actor really ended up.
		a.putActor(x ? value : a._pos.x, x ? a._pos.y : value, a._room);
		debugPrintf("Actor[%d].%s = %d\n", number, command, x ? a._pos.x : a._pos.y);
		_vm->_fullRedraw = true;
	} else if (!strcmp(command, "_elevation")) {
		if (a._elevation != value) {
			a._elevation = value;
			a._needRedraw = true;
		}
		// From this version on, the redraw and the background reset are asked for even when the
		// elevation did not change.
		if (_vm->_game.heversion >= 70) {
			a._needRedraw = true;
			a._needBgReset = true;
		}
		debugPrintf("Actor[%d]._elevation = %d\n", number, value);
		_vm->_fullRedraw = true;
	} else if (!strcmp(command, "costume")) {
		if (value < _vm->_numCostumes) {
			a.setActorCostume(value);
			_vm->_fullRedraw = true;
			debugPrintf("Actor[%d].costume = %d\n", number, a._costume);
		} else {
			debugPrintf("Costume not changed as %d exceeds max of %d\n", value, _vm->_numCostumes);
		}
	} else if (!strcmp(command, "name")) {
		debugPrintf("Name of actor %d: %s\n", number, nameOf(_vm->makeObjectId(number)));
	} else if (!strcmp(command, "condmask")) {
		// Without a parameter the mask is just shown. A negative number wraps when cast, so -1
		// sets all 32 bits.
		if (argc != 3)
			a._heCondMask = (uint32)value;
		debugPrintf("Actor[%d]._heCondMask = 0x%X\n", number, a._heCondMask);
	} else {
		debugPrintf("Unknown actor command '%s'\n", command);
	}
	return true;
}

bool QuarnDebugger::cmdPrintObjects(int, const char **) {
	debugPrintf("Objects in current room\n");
	debugPrintf("+-------------------------------------------------------------------------------+\n");
	debugPrintf("|num |    name    |  x |  y |width|height|state|fl|   cls   | obimoff | obcdoff |\n");
	debugPrintf("+----+------------+----+----+-----+------+-----+--+---------+---------+---------+\n");
	// Slot n of the room's objects is entry n - 1 of the list.
	const int count = MIN<int>(_vm->_numLocalObjects, (int)_vm->_roomObjects.size() + 1);
	// Slots start at 1 and the bound is exclusive: a list of 3 entries gives slots 1 to 3, unless
	// the local-object count is lower.
	for (int slot = 1; slot < count; slot++) {
		const RoomObject &o = _vm->_roomObjects[slot - 1];
		if (o.number == 0)
			continue;
		debugPrintf("|%4d|%-12.12s|%4d|%4d|%5d|%6d|%5d|%2d|$%08x|$%08x|$%08x|\n", o.number, nameOf(o.number), o.xPos,
		            o.yPos, o.width, o.height, o.state, o.drawFlags, classBitsOf(o.number), o.obimOffset, o.obcdOffset);
		drawRect(o.xPos, o.yPos, o.width, o.height, nextDebugColor());
	}
	debugPrintf("\n");
	return true;
}

bool QuarnDebugger::cmdObject(int argc, const char **argv) {
	int object;
	if (argc < 3 || !readNumber(argv[1], object)) {
		debugPrintf("Syntax: object <objectnum> <command> <parameter>\n");
		return true;
	}
	if (object < 1 || object >= _vm->_numGlobalObjects) {
		debugPrintf("Object %d is out of range (range: 1 - %d)\n", object, _vm->_numGlobalObjects);
		return true;
	}
	const char *command = argv[2];
	if (!strcmp(command, "pickup")) {
		int room = _vm->_currentRoom;
		if (argc > 3 && (!readNumber(argv[3], room) || room < 0 || room >= _vm->_numRooms)) {
			debugPrintf("Syntax: object <objectnum> pickup <room>\n");
			return true;
		}
		const int ego = egoActor();
		if (ego < 0)
			return true;
		// An object already carried just changes owner and has its script run; adding it again
		// would give it a second inventory entry.
		for (int i = 0; i < _vm->_numInventory; i++) {
			if (_vm->_inventory[i] == object) {
				_vm->putOwner(object, ego);
				_vm->runInventoryScript(object);
				return true;
			}
		}
		// The inventory script runs last, so that it sees the new entry, owner, class and state.
		_vm->addObjectToInventory(object, room);
		_vm->putOwner(object, ego);
		_vm->putClass(object, 32, true);
		_vm->putState(object, 1);
		_vm->markObjectRectAsDirty(object);
		_vm->clearDrawObjectQue();
		_vm->runInventoryScript(object);
	} else if (!strcmp(command, "state")) {
		int state;
		// Exactly one parameter sets the state and has the background redrawn; any other count
		// prints the current state.
		if (argc == 4) {
			if (!readNumber(argv[3], state)) {
				debugPrintf("Syntax: object <objectnum> state <state>\n");
				return true;
			}
			_vm->putState(object, state);
			_vm->_bgNeedsRedraw = true;
		} else {
			debugPrintf("State of object %d: %d\n", object, _vm->getState(object));
		}
	} else if (!strcmp(command, "name")) {
		debugPrintf("Name of object %d: %s\n", object, nameOf(object));
	} else {
		debugPrintf("Unknown object command '%s'\nUse <pickup | state | name> as command\n", command);
	}
	return true;
}

// ---- Walk boxes and camera ----

void QuarnDebugger::printBox(int box) {
	// The range check lives here, so the caller may pass whatever number was typed.
	if (box < 0 || box >= _vm->getNumBoxes()) {
		debugPrintf("%d is not a valid box!\n", box);
		return;
	}
	const BoxCoords c = _vm->getBoxCoordinates(box);
	debugPrintf("%d: [%d x %d] [%d x %d] [%d x %d] [%d x %d], flags=0x%02x, mask=%d, scale=%d\n", box, c.ul.x, c.ul.y,
	            c.ll.x, c.ll.y, c.ur.x, c.ur.y, c.lr.x, c.lr.y, _vm->getBoxFlags(box), _vm->getMaskFromBox(box),
	            _vm->getBoxScale(box));
	drawBox(box, nextDebugColor());
}

bool QuarnDebugger::cmdPrintBox(int argc, const char **argv) {
	if (argc < 2) {
		debugPrintf("\nWalk boxes:\n");
		const int count = _vm->getNumBoxes();
		for (int i = 0; i < count; i++)
			printBox(i);
		return true;
	}
	// Words are handled one by one: a bad one gets the syntax line and the rest are still printed.
	for (int i = 1; i < argc; i++) {
		int box;
		if (readNumber(argv[i], box))
			printBox(box);
		else
			debugPrintf("Syntax: box <boxnum> ...\n");
	}
	return true;
}

bool QuarnDebugger::cmdPrintBoxMatrix(int, const char **) {
	debugPrintf("Walk matrix:\n");
	const byte *end = nullptr;
	// The call also sets end, the limit of the matrix data; without it, damaged data would lead
	// the loops past the block.
	const byte *p = _vm->getBoxMatrixBaseAddr(&end);
	const int count = _vm->getNumBoxes();
	// Up to version 2, one byte per box stands before the matrix itself. With 3 boxes, 3 bytes are
	// skipped and the next 9 are printed, three to a row.
	if (p && _vm->_game.version <= 2)
		p += count;
	for (int i = 0; i < count; i++) {
		debugPrintf("%d: ", i);
		if (p && _vm->_game.version <= 2) {
			for (int j = 0; j < count && p < end; j++)
				debugPrintf("[%d] ", *p++);
		} else if (p) {
			// Later versions store a row as three-byte entries closed by 0xFF. The bytes 0, 2, 1,
			// 0xFF print "[0-2=>1]" and end the row.
			while (p < end && *p != 0xFF) {
				// An incomplete entry at the end of the data moves p to the end, so the remaining
				// rows print empty.
				if (end - p < 3) {
					p = end;
					break;
				}
				debugPrintf("[%d-%d=>%d] ", p[0], p[1], p[2]);
				p += 3;
			}
			// Steps over the closing 0xFF, which is there only if the row did not stop at the end
			// of the data.
			if (p < end)
				p++;
		}
		debugPrintf("\n");
	}
	return true;
}

bool QuarnDebugger::cmdCamera(int, const char **) {
	const Camera &c = _vm->_camera;
	debugPrintf("Camera: cur (%d,%d) - dest (%d,%d) - accel (%d,%d) -- last (%d,%d)\n", c.curX, c.curY, c.destX,
	            c.destY, c.accelX, c.accelY, c.lastX, c.lastY);
	return true;
}

// ---- Music and debug channels ----

bool QuarnDebugger::cmdImuse(int argc, const char **argv) {
	// The iMuse engine is preferred, and the general music engine stands in where there is none.
	MusicEngine *music = _vm->_imuse ? _vm->_imuse : _vm->_musicEngine;
	if (!music) {
		debugPrintf("No iMuse engine is active.\n");
		return true;
	}
	// With no word typed, the empty text matches no command and the help is printed.
	const char *command = argc > 1 ? argv[1] : "";
	int number = 0;
	if (!strcmp(command, "panic")) {
		music->stopAllSounds();
		debugPrintf("AAAIIIEEEEEE!\n");
		debugPrintf("Shutting down all music tracks\n");
	} else if (!strcmp(command, "play")) {
		const bool random = argc > 2 && !strcmp(argv[2], "random");
		if (!random && (argc < 3 || !readNumber(argv[2], number) || number == 0)) {
			debugPrintf("Specify a music resource # from 1-255.\n");
			return true;
		}
		if (random) {
			debugPrintf("Selecting from %d songs...\n", _vm->_numSounds);
			// The sounds are numbered 1 to the count minus 1.
			number = _vm->_numSounds > 1 ? (int)_vm->_rnd.getRandomNumberRng(1, _vm->_numSounds - 1) : 0;
		}
		// A number without a loaded sound is not started, though the reply is printed either way.
		if (number > 0 && _vm->getResourceAddress(rtSound, number))
			music->startSound(number);
		debugPrintf("Attempted to start music %d.\n", number);
	} else if (!strcmp(command, "stop")) {
		const bool all = argc > 2 && !strcmp(argv[2], "all");
		if (!all && (argc < 3 || !readNumber(argv[2], number) || number == 0)) {
			debugPrintf("Specify a music resource # or \"all\".\n");
			return true;
		}
		if (all) {
			music->stopAllSounds();
			debugPrintf("Shutting down all music tracks.\n");
		} else {
			music->stopSound(number);
			debugPrintf("Attempted to stop music %d.\n", number);
		}
	} else {
		debugPrintf("Available iMuse commands:\n");
		debugPrintf("  panic - Stop all music tracks\n");
		debugPrintf("  play # - Play a music resource\n");
		debugPrintf("  stop # - Stop a music resource\n");
	}
	return true;
}

bool QuarnDebugger::cmdDebug(int argc, const char **argv) {
	if (argc < 2) {
		debugPrintf("Available debug channels:\n");
		for (const Common::DebugManager::DebugChannel &c : DebugMan.getDebugChannels()) {
			const bool on = DebugMan.isDebugChannelEnabled(c.channel, true);
			debugPrintf("%c%s - %s (%s)\n", on ? '+' : ' ', c.name.c_str(), c.description.c_str(),
			            on ? "enabled" : "disabled");
		}
		return true;
	}
	const char sign = argv[1][0];
	if (sign == '+' || sign == '-') {
		const Common::String name(argv[1] + 1);
		// A name the debug manager does not know makes this false, and the usage text follows.
		const bool done = sign == '+' ? DebugMan.enableDebugChannel(name) : DebugMan.disableDebugChannel(name);
		if (done) {
			debugPrintf("%s %s\n", sign == '+' ? "Enabled" : "Disabled", name.c_str());
			return true;
		}
	}
	debugPrintf("Usage: debug [+CHANNEL|-CHANNEL]\n");
	debugPrintf("Enables or disables the given debug channel.\n");
	debugPrintf("When used without parameters, lists all available debug channels and their status.\n");
	return true;
}

// ---- Game-specific commands ----

bool QuarnDebugger::cmdPrintGrail(int, const char **) {
	if (_vm->_game.id != GID_INDY3) {
		debugPrintf("Command only works with Indy3\n");
		return true;
	}
	if (_vm->_currentRoom != 86) {
		debugPrintf("Command only works in room 86\n");
		return true;
	}
	// Too few variables give 0, which lies outside 1 to 10 and so leads to the "not found" reply.
	const int grail = _vm->_quarnVars && _vm->_numVariables > 253 ? _vm->_quarnVars[253] : 0;
	if (grail >= 1 && grail <= 10)
		debugPrintf("Real Grail is Grail #%d\n", grail);
	else
		debugPrintf("Couldn't find the Grail number\n");
	return true;
}

bool QuarnDebugger::cmdPrintDraft(int argc, const char **argv) {
	if (_vm->_game.id != GID_LOOM) {
		debugPrintf("Command only works with Loom/LoomCD\n");
		return true;
	}
	int base = 50;
	// The version is tested before the Macintosh platform, so a version 4 game uses 100 on any
	// platform.
	if (_vm->_game.version == 4 || _vm->_game.platform == Common::kPlatformPCEngine)
		base = 100;
	else if (_vm->_game.platform == Common::kPlatformMacintosh)
		base = 55;
	const bool learn = argc == 2 && !strcmp(argv[1], "learn");
	// Learning also sets the count of notes known, 72 past the base.
	const int last = learn ? base + 72 : base + 30;
	// The highest variable touched decides. With base 50, listing reads up to 80, the sixteenth
	// draft at 50 + 2 * 15, while learning writes up to 122.
	if (!_vm->_quarnVars || last >= _vm->_numVariables) {
		debugPrintf("The game has only %d variables\n", _vm->_numVariables);
		return true;
	}
	int32 *vars = _vm->_quarnVars;
	if (learn) {
		for (int i = 0; i < 16; i++)
			vars[base + 2 * i] |= 0x2000;
		vars[base + 72] = 8;
		debugPrintf("Learned all drafts and notes.\n");
		return true;
	}
	const char *const notes = "cdefgabC";
	for (int i = 0; i < 16; i++) {
		// The low 12 bits hold four notes of 3 bits, the first one lowest; 0x2000 marks a known
		// draft. A value of 0x2688 gives notes 0, 1, 2 and 3 and prints "cdef K".
		const int v = vars[base + 2 * i];
		debugPrintf("%d %-15s %c%c%c%c %c%c\n", base + 2 * i, kDraftNames[i], notes[v & 7], notes[(v >> 3) & 7],
		            notes[(v >> 6) & 7], notes[(v >> 9) & 7], (v & 0x2000) ? 'K' : ' ', (v & 0x4000) ? 'U' : ' ');
	}
	return true;
}

} // namespace Quarn
