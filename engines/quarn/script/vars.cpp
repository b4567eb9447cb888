// Script variables: the decoding of variable references, reading and writing them, and the
// per-version layout of the role variables with their reset values.

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/sound/sound.h"
#include "engines/quarn/util.h"

#include <cstring>

namespace Quarn {

// Gives each role variable its number for the running version, stores the starting values, and
// reads and writes variables through encoded references. Layout tables name roles as strings;
// roleField turns a name into the engine's field, and setupQuarnVars fills these fields. It has to
// run before resetQuarnVars and rebuildDirectVars, which find their cells through them, with 0xFF
// meaning that a role is absent. readVar and writeVar handle plain globals themselves and pass bit
// and local references to their OtherKinds partners. Some globals are tied to user settings or to
// game-specific corrections, and rebuildDirectVars marks these so that the fast instruction forms
// leave them to the ordinary route.
enum { kDebugVars = 4 };

namespace {

// A pointer to a member rather than to a byte, so that one constant table serves whichever engine
// object it is applied to.
typedef byte QuarnEngine::*RoleMember;

struct RoleName {
	const char *name;
	RoleMember field;
};

// The string and the member pointer come from the same token, so a name cannot drift apart from
// its field.
#define ROLE(x)                                                                                                        \
	{ #x, &QuarnEngine::x }
const RoleName kRoles[] = {
    ROLE(VAR_KEYPRESS),
    ROLE(VAR_EGO),
    ROLE(VAR_CAMERA_POS_X),
    ROLE(VAR_HAVE_MSG),
    ROLE(VAR_ROOM),
    ROLE(VAR_OVERRIDE),
    ROLE(VAR_MACHINE_SPEED),
    ROLE(VAR_TMR_1),
    ROLE(VAR_TMR_2),
    ROLE(VAR_TMR_3),
    ROLE(VAR_MUSIC_TIMER),
    ROLE(VAR_TIMER_NEXT),
    ROLE(VAR_VIRT_MOUSE_X),
    ROLE(VAR_VIRT_MOUSE_Y),
    ROLE(VAR_ROOM_RESOURCE),
    ROLE(VAR_LAST_SOUND),
    ROLE(VAR_MOUSE_X),
    ROLE(VAR_MOUSE_Y),
    ROLE(VAR_TIMER),
    ROLE(VAR_TIMER_TOTAL),
    ROLE(VAR_DEBUGMODE),
    ROLE(VAR_QUIT_SCRIPT),
    ROLE(VAR_CURSORSTATE),
    ROLE(VAR_CUTSCENE_EXIT_KEY),
    ROLE(VAR_TALK_ACTOR),
    ROLE(VAR_CAMERA_FAST_X),
    ROLE(VAR_ACTOR_RANGE_MIN),
    ROLE(VAR_ACTOR_RANGE_MAX),
    ROLE(VAR_CAMERA_MIN_X),
    ROLE(VAR_CAMERA_MAX_X),
    ROLE(VAR_ENTRY_SCRIPT),
    ROLE(VAR_ENTRY_SCRIPT2),
    ROLE(VAR_EXIT_SCRIPT),
    ROLE(VAR_EXIT_SCRIPT2),
    ROLE(VAR_VERB_SCRIPT),
    ROLE(VAR_SENTENCE_SCRIPT),
    ROLE(VAR_INVENTORY_SCRIPT),
    ROLE(VAR_CUTSCENE_START_SCRIPT),
    ROLE(VAR_CUTSCENE_END_SCRIPT),
    ROLE(VAR_CHARINC),
    ROLE(VAR_WALKTO_OBJ),
    ROLE(VAR_HEAPSPACE),
    ROLE(VAR_RESTART_KEY),
    ROLE(VAR_PAUSE_KEY),
    ROLE(VAR_SOUNDCARD),
    ROLE(VAR_VIDEOMODE),
    ROLE(VAR_MAINMENU_KEY),
    ROLE(VAR_SCROLL_SCRIPT),
    ROLE(VAR_FIXEDDISK),
    ROLE(VAR_USERPUT),
    ROLE(VAR_SOUNDRESULT),
    ROLE(VAR_TALKSTOP_KEY),
    ROLE(VAR_FADE_DELAY),
    ROLE(VAR_SOUNDPARAM),
    ROLE(VAR_SOUNDPARAM2),
    ROLE(VAR_INPUTMODE),
    ROLE(VAR_ROOM_FLAG),
    ROLE(VAR_SAVELOAD_RESULT),
    ROLE(VAR_NEW_ROOM),
    ROLE(VAR_CURRENT_LIGHTS),
    ROLE(VAR_V5_TALK_STRING_Y),
    ROLE(VAR_NOSUBTITLES),
    ROLE(VAR_ROOM_WIDTH),
    ROLE(VAR_ROOM_HEIGHT),
    ROLE(VAR_V6_EMSSPACE),
    ROLE(VAR_LEFTBTN_HOLD),
    ROLE(VAR_RIGHTBTN_HOLD),
    ROLE(VAR_RANDOM_NR),
    ROLE(VAR_TIMEDATE_YEAR),
    ROLE(VAR_TIMEDATE_MONTH),
    ROLE(VAR_TIMEDATE_DAY),
    ROLE(VAR_TIMEDATE_HOUR),
    ROLE(VAR_TIMEDATE_MINUTE),
    ROLE(VAR_TIMEDATE_SECOND),
    ROLE(VAR_VOICE_MODE),
    ROLE(VAR_BEFORE_SAVELOAD_SCRIPT),
    ROLE(VAR_AFTER_SAVELOAD_SCRIPT),
    ROLE(VAR_V6_SOUNDMODE),
    ROLE(VAR_ERROR_FLAG),
    ROLE(VAR_NUM_SOUND_CHANNELS),
    ROLE(VAR_SOUND_CHANNEL),
    ROLE(VAR_TALK_CHANNEL),
    ROLE(VAR_SOUND_RATE_FACTOR),
    ROLE(VAR_CHARCOUNT),
    ROLE(VAR_ACTIVE_VERB),
    ROLE(VAR_ACTIVE_OBJECT1),
    ROLE(VAR_ACTIVE_OBJECT2),
    ROLE(VAR_VERB_ALLOWED),
};
#undef ROLE

#define ROLE2(x)                                                                                                       \
	{ #x, static_cast < RoleMember>(&QuarnEngine_v2::x) }
// The cast turns a pointer to a derived-class member into one for the base. It may only be applied
// to an object that really has that member, which is why roleField looks here only for versions 0
// to 2.
const RoleName kRolesV2[] = {
    ROLE2(VAR_SENTENCE_VERB), ROLE2(VAR_SENTENCE_OBJECT1), ROLE2(VAR_SENTENCE_OBJECT2), ROLE2(VAR_SENTENCE_PREPOSITION),
    ROLE2(VAR_BACKUP_VERB),   ROLE2(VAR_CLICK_AREA),       ROLE2(VAR_CLICK_VERB),       ROLE2(VAR_CLICK_OBJECT),
};
#undef ROLE2

// The version-0 class's own fields, which shadow the base's of the same names.
#define ROLE0(x)                                                                                                       \
	{ #x, static_cast < RoleMember>(&QuarnEngine_v0::x) }
const RoleName kRolesV0[] = {ROLE0(VAR_ACTIVE_OBJECT2), ROLE0(VAR_IS_SOUND_RUNNING), ROLE0(VAR_ACTIVE_VERB)};
#undef ROLE0

// The base layout from version 3 on. Tables applied after it add roles, and may also replace a
// number given here.
const RoleNumber kCommonTable[] = {
    {"VAR_KEYPRESS", 0},
    {"VAR_EGO", 1},
    {"VAR_CAMERA_POS_X", 2},
    {"VAR_HAVE_MSG", 3},
    {"VAR_ROOM", 4},
    {"VAR_OVERRIDE", 5},
    {"VAR_MACHINE_SPEED", 6},
    {"VAR_TMR_1", 11},
    {"VAR_TMR_2", 12},
    {"VAR_TMR_3", 13},
    {"VAR_MUSIC_TIMER", 14},
    {"VAR_ACTOR_RANGE_MIN", 15},
    {"VAR_ACTOR_RANGE_MAX", 16},
    {"VAR_CAMERA_MIN_X", 17},
    {"VAR_CAMERA_MAX_X", 18},
    {"VAR_TIMER_NEXT", 19},
    {"VAR_VIRT_MOUSE_X", 20},
    {"VAR_VIRT_MOUSE_Y", 21},
    {"VAR_ROOM_RESOURCE", 22},
    {"VAR_LAST_SOUND", 23},
    {"VAR_CUTSCENE_EXIT_KEY", 24},
    {"VAR_TALK_ACTOR", 25},
    {"VAR_CAMERA_FAST_X", 26},
    {"VAR_ENTRY_SCRIPT", 28},
    {"VAR_ENTRY_SCRIPT2", 29},
    {"VAR_EXIT_SCRIPT", 30},
    {"VAR_EXIT_SCRIPT2", 31},
    {"VAR_VERB_SCRIPT", 32},
    {"VAR_SENTENCE_SCRIPT", 33},
    {"VAR_INVENTORY_SCRIPT", 34},
    {"VAR_CUTSCENE_START_SCRIPT", 35},
    {"VAR_CUTSCENE_END_SCRIPT", 36},
    {"VAR_CHARINC", 37},
    {"VAR_WALKTO_OBJ", 38},
    {"VAR_HEAPSPACE", 40},
    {"VAR_RESTART_KEY", 42},
    {"VAR_PAUSE_KEY", 43},
    {"VAR_MOUSE_X", 44},
    {"VAR_MOUSE_Y", 45},
    {"VAR_TIMER", 46},
    {"VAR_TIMER_TOTAL", 47},
    {"VAR_SOUNDCARD", 48},
    {"VAR_VIDEOMODE", 49},
};
const RoleNumber kCommonV4[] = {
    {"VAR_SCROLL_SCRIPT", 27}, {"VAR_DEBUGMODE", 39},   {"VAR_MAINMENU_KEY", 50},
    {"VAR_FIXEDDISK", 51},     {"VAR_CURSORSTATE", 52}, {"VAR_USERPUT", 53},
};
const RoleNumber kCommonV5[] = {
    {"VAR_SOUNDRESULT", 56}, {"VAR_TALKSTOP_KEY", 57},    {"VAR_FADE_DELAY", 59},
    {"VAR_SOUNDPARAM", 64},  {"VAR_SOUNDPARAM2", 65},     {"VAR_INPUTMODE", 67},
    {"VAR_ROOM_FLAG", 70},   {"VAR_SAVELOAD_RESULT", 71}, {"VAR_NEW_ROOM", 72},
};
const RoleNumber kV6Additions[] = {
    {"VAR_ROOM_WIDTH", 41},    {"VAR_ROOM_HEIGHT", 54},    {"VAR_V6_EMSSPACE", 76},      {"VAR_LEFTBTN_HOLD", 74},
    {"VAR_RIGHTBTN_HOLD", 75}, {"VAR_RANDOM_NR", 118},     {"VAR_TIMEDATE_YEAR", 119},   {"VAR_TIMEDATE_MONTH", 129},
    {"VAR_TIMEDATE_DAY", 128}, {"VAR_TIMEDATE_HOUR", 125}, {"VAR_TIMEDATE_MINUTE", 126},
};
// Number 60 is VAR_VOICE_MODE only in this layout; from 60 on setupQuarnVars gives it to
// VAR_NOSUBTITLES instead, so the two do not share a cell.
const RoleNumber kV6BeforeHE60[] = {
    {"VAR_VOICE_MODE", 60},
    {"VAR_BEFORE_SAVELOAD_SCRIPT", 61},
    {"VAR_AFTER_SAVELOAD_SCRIPT", 62},
};
// VAR_MUSIC_TIMER is withdrawn with 0xFF because its number from the common table, 14, now belongs
// to VAR_SOUND_CHANNEL.
const RoleNumber kHE70Additions[] = {
    {"VAR_MUSIC_TIMER", 0xFF}, {"VAR_ERROR_FLAG", 8},    {"VAR_NUM_SOUND_CHANNELS", 9},
    {"VAR_SOUND_CHANNEL", 14}, {"VAR_TALK_CHANNEL", 10}, {"VAR_SOUND_RATE_FACTOR", 66},
};
// A complete layout for versions 1 and 2, applied without the common table. The same role can have
// another number here: VAR_EGO is 0, not 1.
const RoleNumber kTableV2[] = {
    {"VAR_EGO", 0},
    {"VAR_CAMERA_POS_X", 2},
    {"VAR_HAVE_MSG", 3},
    {"VAR_ROOM", 4},
    {"VAR_OVERRIDE", 5},
    {"VAR_MACHINE_SPEED", 6},
    {"VAR_CHARCOUNT", 7},
    {"VAR_ACTIVE_VERB", 8},
    {"VAR_ACTIVE_OBJECT1", 9},
    {"VAR_ACTIVE_OBJECT2", 10},
    {"VAR_CURRENT_LIGHTS", 12},
    {"VAR_MUSIC_TIMER", 17},
    {"VAR_VERB_ALLOWED", 18},
    {"VAR_ACTOR_RANGE_MIN", 19},
    {"VAR_ACTOR_RANGE_MAX", 20},
    {"VAR_CURSORSTATE", 21},
    {"VAR_CAMERA_MIN_X", 23},
    {"VAR_CAMERA_MAX_X", 24},
    {"VAR_TIMER_NEXT", 25},
    {"VAR_SENTENCE_VERB", 26},
    {"VAR_SENTENCE_OBJECT1", 27},
    {"VAR_SENTENCE_OBJECT2", 28},
    {"VAR_SENTENCE_PREPOSITION", 29},
    {"VAR_VIRT_MOUSE_X", 30},
    {"VAR_VIRT_MOUSE_Y", 31},
    {"VAR_CLICK_AREA", 32},
    {"VAR_CLICK_VERB", 33},
    {"VAR_CLICK_OBJECT", 35},
    {"VAR_ROOM_RESOURCE", 36},
    {"VAR_LAST_SOUND", 37},
    {"VAR_BACKUP_VERB", 38},
    {"VAR_KEYPRESS", 39},
    {"VAR_CUTSCENE_EXIT_KEY", 40},
    {"VAR_TALK_ACTOR", 41},
};
const RoleNumber kTableV0[] = {
    {"VAR_EGO", 0},
    {"VAR_CAMERA_POS_X", 2},
    {"VAR_HAVE_MSG", 3},
    {"VAR_ROOM", 4},
    {"VAR_ACTIVE_OBJECT2", 5},
    {"VAR_OVERRIDE", 6},
    {"VAR_IS_SOUND_RUNNING", 8},
    {"VAR_ACTIVE_VERB", 9},
    {"VAR_CHARCOUNT", 10},
};

// Writes a table's numbers into the role fields. The array is taken by reference so that its
// length is deduced. A name that roleField does not know is a mistake in the table and stops the
// engine before anything is written through the null pointer.
template<size_t N>
void apply(QuarnEngine &vm, const RoleNumber (&table)[N]) {
	for (const RoleNumber &r : table) {
		byte *field = roleField(vm, r.name);
		if (!field)
			error("Unknown variable role %s", r.name);
		*field = r.number;
	}
}

} // namespace

// Searches from the most specific table to the general one. VAR_ACTIVE_VERB, for instance, is in
// both kRolesV0 and kRoles; in version 0 the first match has to win, as that class has its own
// field of this name. The returned pointer leads into vm and lives as long as it does.
byte *roleField(QuarnEngine &vm, const char *name) {
	const int version = vm._game.version;
	if (version == 0)
		for (const RoleName &r : kRolesV0)
			if (!strcmp(r.name, name))
				return &(vm.*r.field);
	if (version <= 2)
		for (const RoleName &r : kRolesV2)
			if (!strcmp(r.name, name))
				return &(vm.*r.field);
	for (const RoleName &r : kRoles)
		if (!strcmp(r.name, name))
			return &(vm.*r.field);
	return nullptr;
}

// Sets only the roles that the version has; fields not named in an applied table keep their value.
// The order of the calls matters, since a later table overrides an earlier one.
void QuarnEngine::setupQuarnVars() {
	const int version = _game.version;
	if (version == 0) {
		apply(*this, kTableV0);
		return;
	}
	if (version <= 2) {
		apply(*this, kTableV2);
		return;
	}
	apply(*this, kCommonTable);
	// kCommonV4 holds the same number but is applied only from version 4 on, so this edition gets
	// the role by itself.
	if (_game.id == GID_LOOM && _game.platform == Common::kPlatformPCEngine)
		VAR_MAINMENU_KEY = 50;
	if (version >= 4)
		apply(*this, kCommonV4);
	if (version >= 5)
		apply(*this, kCommonV5);
	// Versions 3 to 5 end here; what follows is for version 6 and up.
	if (version <= 5) {
		VAR_CURRENT_LIGHTS = 9;
		if (version >= 4)
			VAR_V5_TALK_STRING_Y = 54;
		if (version == 5 || (version == 4 && _game.id == GID_LOOM))
			VAR_NOSUBTITLES = 60;
		return;
	}
	apply(*this, kV6Additions);
	if (_game.heversion < 60)
		apply(*this, kV6BeforeHE60);
	else
		VAR_NOSUBTITLES = 60;
	if (_game.id == GID_SAMNMAX)
		VAR_V6_SOUNDMODE = 9;
	if (_game.heversion >= 70)
		apply(*this, kHE70Additions);
}

namespace {

// Maps the music type to the number that scripts find in VAR_SOUNDCARD. Some types give a
// different number by game, platform or sound setting.
int soundCardValue(const QuarnEngine &vm, int musicType) {
	const GameSettings &g = vm._game;
	switch (musicType) {
		case 0:
		case 1:
			return 0;
		case 2:
			return 2;
		case 4:
			return 1;
		case 8:
			return 3;
		case 0x4000:
			if (g.id == GID_LOOM) {
				if (!ConfMan.hasKey(Settings::kMacSndQuality))
					return 11;
				const int q = ConfMan.getInt(Settings::kMacSndQuality);
				// Settings 1 to 3 give 10; 0, 4 or a missing key give 11.
				return (q > 0 && q <= 3) ? 10 : 11;
			}
			if (g.id == GID_MONKEY)
				return 0xFFFF;
			if (g.id == GID_INDY3)
				return ConfMan.getBool(Settings::kMacV3LowQualityMusic) ? 10 : 11;
			return g.version < 6 ? 4 : 0;
		default:
			if (g.platform == Common::kPlatformDOS &&
			    (g.id == GID_MONKEY_EGA || g.id == GID_MONKEY_VGA || (g.id == GID_LOOM && g.version == 3)))
				return 4;
			return 3;
	}
}

// The three platform tests come first, so the render mode counts only for the platforms they let
// through.
int videoModeValue(const QuarnEngine &vm) {
	const GameSettings &g = vm._game;
	if (g.platform == Common::kPlatformFMTowns)
		return 42;
	if (g.platform == Common::kPlatformMacintosh && g.version == 3)
		return 50;
	if (g.platform == Common::kPlatformAmiga)
		return 82;
	switch (vm._renderMode) {
		case Common::kRenderEGA:
			return g.version <= 5 ? 13 : 19;
		case Common::kRenderCGA:
		case Common::kRenderCGAComp:
			return 4;
		case Common::kRenderHercG:
		case Common::kRenderHercA:
			return 30;
		case Common::kRenderCGA_BW:
			return 6;
		default:
			return 19;
	}
}

} // namespace

int QuarnEngine::soundCardSetting() const {
	// Without a sound object the music type counts as 0, which gives the value 0. resetQuarnVars
	// works out its value in the same way.
	return soundCardValue(*this, _sound ? _sound->_musicType : 0);
}

int QuarnEngine::videoModeSetting() const {
	return videoModeValue(*this);
}

// Needs the numbers from setupQuarnVars. Roles that a version may lack are either tested against
// 0xFF or written under the version condition that gave them a number; without that, the write
// would go to cell 255.
void QuarnEngine::resetQuarnVars() {
	const int version = _game.version;
	if (version == 0) {
		// The sentence line belongs to the version-0 handlers.
		VAR(VAR_EGO) = 3;
		// The cast holds because version 0 runs on this engine class, which keeps the light state
		// in its own field.
		static_cast<QuarnEngine_v0 *>(this)->_currentLights = 11;
		return;
	}
	if (version <= 2) {
		if (_game.id == GID_ZAK)
			VAR(VAR_MACHINE_SPEED) = 0x7FFF;
		return;
	}
	// From 70 on this whole group is skipped, and the block at the end sets the machine speed and
	// the sound channels instead.
	if (_game.heversion <= 69) {
		if (VAR_SOUNDCARD != 0xFF)
			VAR(VAR_SOUNDCARD) = soundCardValue(*this, _sound ? _sound->_musicType : 0);
		if (VAR_VIDEOMODE != 0xFF)
			VAR(VAR_VIDEOMODE) = videoModeValue(*this);
		// Number 39 has a role only from version 4 on, VAR_DEBUGMODE, so in version 3 the cell is
		// reached by its bare number.
		if (_game.platform == Common::kPlatformMacintosh && (_game.features & GF_OLD_BUNDLE))
			_quarnVars[39] = 320;
		if (_game.platform == Common::kPlatformDOS && _game.id == GID_LOOM && version == 3)
			_quarnVars[39] = 80;
		if (_game.id == GID_LOOM || version >= 4) {
			if (VAR_HEAPSPACE != 0xFF)
				VAR(VAR_HEAPSPACE) = 1400;
		}
		if (version >= 4)
			VAR(VAR_FIXEDDISK) = 1;
		if (version >= 5)
			VAR(VAR_INPUTMODE) = 3;
		if (version == 6)
			VAR(VAR_V6_EMSSPACE) = 10000;
		if (_game.heversion >= 60) {
			VAR(VAR_MACHINE_SPEED) = 2;
			VAR(VAR_SOUNDPARAM) = 1;
			VAR(VAR_SOUNDPARAM2) = 1;
		}
	}
	// Both roles come from the version-6 additions; earlier versions have 0xFF here and skip this.
	if (VAR_ROOM_WIDTH != 0xFF && VAR_ROOM_HEIGHT != 0xFF) {
		VAR(VAR_ROOM_WIDTH) = _screenWidth;
		VAR(VAR_ROOM_HEIGHT) = _screenHeight;
	}
	if (VAR_DEBUGMODE != 0xFF)
		VAR(VAR_DEBUGMODE) = _debugMode ? 1 : 0;
	if (VAR_FADE_DELAY != 0xFF)
		VAR(VAR_FADE_DELAY) = 3;
	VAR(VAR_CHARINC) = 4;
	// The talking actor belongs to the actor code, which clears it on its own reset.

	if (version <= 5) {
		if (version >= 4)
			VAR(VAR_V5_TALK_STRING_Y) = -80;
		VAR(VAR_CURRENT_LIGHTS) = 11;
		if (_game.id == GID_MONKEY)
			_quarnVars[74] = 1225;
	}
	// These channel roles get their numbers from kHE70Additions, applied under this same
	// condition. The speed of 13 applies here, where 60 to 69 use 2.
	if (_game.heversion >= 70) {
		VAR(VAR_MACHINE_SPEED) = 13;
		VAR(VAR_NUM_SOUND_CHANNELS) = 8;
		VAR(VAR_SOUND_CHANNEL) = 1;
		VAR(VAR_TALK_CHANNEL) = 2;
	}
}

namespace {

// The range check of a variable number, with the call made only when it fails.
inline void checkVar(int value, int max, const char *desc) {
	// The upper bound is itself allowed, so callers pass a count less one.
	if (value < 0 || value > max)
		checkRange(0, value, max, desc);
}

} // namespace

// The rare paths of readVar and writeVar live apart, so that the common one (a plain global
// variable) runs without a stack frame.
namespace {

#define COLD_PATH __attribute__((noinline, cold))

COLD_PATH void traceRead(uint var) {
	debugChannel(kDebugVars, "readvar(%d)", var);
}

COLD_PATH void traceWrite(uint var, int value) {
	debugChannel(kDebugVars, "writeVar(%d, %d)", var, value);
}

// The setting says that subtitles are on and the variable that they are off, so the value is
// inverted.
COLD_PATH int subtitlesOffValue() {
	return ConfMan.getBool(Settings::kSubtitles) ? 0 : 1;
}

// Indexes _slots with the current script, so the caller has to make sure that one is running.
// Script numbers from 100 on are printed together with the room.
COLD_PATH void watchWrite(const QuarnEngine &vm, uint var, int value) {
	const int number = vm._slots[vm._currentScript].number;
	if (number < 100)
		debug(1, "vars[%d] = %d (via script-%d)", var, value, number);
	else
		debug(1, "vars[%d] = %d (via room-%d-%d)", var, value, vm._currentRoom, number);
}

} // namespace

// Returns the value behind a reference. For an indexed one it also consumes a word from the
// script, so it must be called exactly once per operand and in operand order.
int QuarnEngine::readVar(uint var) {
	if (scriptDebugOn(kDebugVars))
		traceRead(var);

	// The index has to be added before the kind is tested, as the flag 0x2000 lies inside the mask
	// 0xF000. From version 6 on the flag is not resolved, and a global carrying it ends as an
	// illegal reference.
	if ((var & 0x2000) && _game.version <= 5)
		var = addScriptIndex(var);

	if (!(var & 0xF000)) {
		// The answer comes from the setting and not from the cell, so a change made outside the
		// scripts is seen at once.
		if (VAR_NOSUBTITLES != 0xFF && var == VAR_NOSUBTITLES)
			return subtitlesOffValue();
		if (_game.id == GID_MONKEY2 && _game.platform == Common::kPlatformMacintosh && var == VAR_MACHINE_SPEED &&
		    enhancementEnabled(0x80))
			return 2;
		checkVar((int)var, _numVariables - 1, "variable (reading)");
		return _quarnVars[var];
	}
	return readVarOtherKinds(var);
}

uint QuarnEngine::addScriptIndex(uint number) {
	// Only the engine's own banners convert their texts cut to fit, and no instruction's
	// operands follow such a text: there is no index word to read.
	if (_messageCutWhenFull) {
		warning("Variable %u is indexed where no instruction is read; index 0 is taken", number & ~0x2000u);
		return number & ~0x2000;
	}
	const uint i = fetchScriptWord();
	// The index is either the low 12 bits of the word or, with 0x2000 set, the value of another
	// variable. Reference 0x2064 with word 0x2003 and variable 3 holding 7 gives 0x6B, variable
	// 107. The flag is removed before the nested read, so that read fetches no further word.
	if (i & 0x2000)
		number += readVar(i & ~0x2000);
	else
		number += i & 0xFFF;
	return number & ~0x2000;
}

// The flag 0x8000 is tested before 0x4000, so a reference with both is a bit reference.
// writeVarOtherKinds keeps the same precedence.
int QuarnEngine::readVarOtherKinds(uint var) {
	if (var & 0x8000) {
		if (usesBitVariables()) {
			var &= 0x7FFF;
			checkVar((int)var, _numBitVariables - 1, "variable (reading)");
			// Bits are packed eight to a byte, lowest first: reference 0x800D is bit 13, found in
			// byte 1 at position 5.
			return (_bitVars[var >> 3] >> (var & 7)) & 1;
		}
		// Without separate bit variables, the low four bits pick a bit and the next eight a
		// global: 0x8123 is bit 3 of variable 0x12, that is 18.
		const int bit = var & 0xF;
		var = (var >> 4) & 0xFF;
		checkVar((int)var, _numVariables - 1, "variable (reading)");
		return (_quarnVars[var] >> bit) & 1;
	}

	if (var & 0x4000) {
		// The flag decides how many bits form the index. The bound of 20 matters for the wide
		// mask, as four bits reach only 15.
		var &= (_game.features & GF_FEW_LOCALS) ? 0xF : 0xFFF;
		checkVar((int)var, 20, "local variable (reading)");
		if (_currentScript >= NUM_SCRIPT_SLOT)
			error("Local variable %d read with no script running", var);
		return _localVars[_currentScript][var];
	}

	error("Illegal varbits (r)");
}

// Unlike readVar this resolves no index, so an indexed reference needs addScriptIndex before it
// gets here.
void QuarnEngine::writeVar(uint var, int value) {
	if (scriptDebugOn(kDebugVars))
		traceWrite(var, value);

	if (var & 0xF000) {
		writeVarOtherKinds(var, value);
		return;
	}

	checkVar((int)var, _numVariables - 1, "variable (writing)");

	// These variables may have their value replaced or passed on to a setting first, so the cell
	// receives the adjusted value.
	if ((VAR_NOSUBTITLES != 0xFF && var == VAR_NOSUBTITLES) || (VAR_CHARINC != 0xFF && var == VAR_CHARINC) ||
	    (timerNextIsWatched() && var == VAR_TIMER_NEXT))
		value = settingsVarValue(var, value);

	_quarnVars[var] = value;

	// A _varWatch of 0 watches every global. The test against 0xFF protects the slot lookup in
	// watchWrite.
	if ((_varWatch == 0 || _varWatch == (int)var) && _currentScript != 0xFF && g_debugLevel >= 1 &&
	    debugLevelEnabled(1))
		watchWrite(*this, var, value);
}

// Returns the value to store, after any side effect on the settings or on an actor. A variable
// that gets a new special case here also has to be let through by the condition in writeVar, or
// the case is not reached.
int QuarnEngine::settingsVarValue(uint var, int value) {
	if (VAR_NOSUBTITLES != 0xFF && var == VAR_NOSUBTITLES) {
		// Only 0 and 1 mean anything; any other value counts as subtitles off.
		value = value ? 1 : 0;
		ConfMan.setBool(Settings::kSubtitles, !value);
	}
	if (VAR_CHARINC != 0xFF && var == VAR_CHARINC) {
		// In room 0 a talk speed set for this game wins over the script's value. Elsewhere, or
		// without one, a value from 0 to 9 updates the setting. The scales run in opposite
		// directions: a value of 4 is talk speed 5. Values outside the range are stored but not
		// passed on.
		if (_currentRoom == 0 && ConfMan.hasKey(Settings::kTalkspeed, _targetName)) {
			value = 9 - getTalkSpeed();
		} else if (value >= 0 && value <= 9) {
			setTalkSpeed(9 - value);
		}
	}
	// The 0xFF test comes before the slot is indexed, since a write may happen with no script
	// running.
	if (_game.id == GID_SAMNMAX && VAR_TIMER_NEXT != 0xFF && var == VAR_TIMER_NEXT && _currentScript != 0xFF &&
	    _slots[_currentScript].number == 65 && enhancementEnabled(0x20)) {
		if (value == 1 && _language == Common::kLangGerman)
			value = 4;
		else if (value == 2 && _language == Common::kLangItalian)
			value = 3;
	}
	if (_game.id == GID_LOOM && _game.version == 3 && !(_game.features & GF_DEMO) && VAR_TIMER_NEXT != 0xFF &&
	    var == VAR_TIMER_NEXT && _currentScript != 0xFF && _slots[_currentScript].number == 44 &&
	    enhancementEnabled(0x20)) {
		// Script 44 changes the game's pace; actor 4's animation is paced to match it.
		if (Actor *a = derefActorSafe(4, "writeVar")) {
			a->_animProgress = 0;
			// Only the actor is changed; the timer value itself is stored as the script gave it.
			a->_animSpeed = value == 0 ? 6 : 0;
		}
	}
	return value;
}

// Each global variable that readVar or writeVar treats otherwise than as its array cell (when
// no trace is on) is taken out here: a correction or a setting added to either belongs here too.
void QuarnEngine::rebuildDirectVars() {
	_directVarsKey = directVarsKey();
	// A negative variable count becomes 0 and a large one is cut to the table's size. Numbers past
	// the count keep no access bits, so the fast forms leave them to the handlers, whose range
	// check then applies.
	const int count = _numVariables < 0 ? 0 : MIN<int>(_numVariables, kDirectVarRange);
	memset(_directVars, 0, sizeof(_directVars));
	memset(_directVars, kDirectRead | kDirectWrite, (size_t)count);
	// Removes access bits from one role's entry. An absent role, 0xFF, must not be taken for
	// variable 255.
	const auto keepOff = [&](byte var, byte access) {
		if (var != 0xFF && var < count)
			_directVars[var] &= (byte)~access;
	};
	keepOff(VAR_NOSUBTITLES, kDirectRead | kDirectWrite);
	// The enhancement bit may change while the game runs; the variable stays off either way.
	if (_game.id == GID_MONKEY2 && _game.platform == Common::kPlatformMacintosh)
		keepOff(VAR_MACHINE_SPEED, kDirectRead);
	// Only writing has a side effect; readVar returns this cell unchanged, so direct reads stay
	// allowed.
	keepOff(VAR_CHARINC, kDirectWrite);
	if (timerNextIsWatched())
		keepOff(VAR_TIMER_NEXT, kDirectWrite);
}

void QuarnEngine::writeVarOtherKinds(uint var, int value) {
	// The local case is tried first here, so it has to exclude 0x8000 explicitly to agree with the
	// reading side.
	if ((var & 0x4000) && !(var & 0x8000)) {
		var &= (_game.features & GF_FEW_LOCALS) ? 0xF : 0xFFF;
		checkVar((int)var, 20, "local variable (writing)");
		// Locals belong to a slot; outside a script's turn there is none to hold them.
		if (_currentScript >= NUM_SCRIPT_SLOT)
			error("Local variable %d written with no script running", var);
		_localVars[_currentScript][var] = value;
		return;
	}

	if (var & 0x8000) {
		if (usesBitVariables()) {
			var &= 0x7FFF;
			checkVar((int)var, _numBitVariables - 1, "bit variable (writing)");
			// Any non-zero value sets the bit, so 2 reads back as 1. The neighbouring bits of the
			// byte are kept.
			if (value)
				_bitVars[var >> 3] |= (byte)(1 << (var & 7));
			else
				_bitVars[var >> 3] &= (byte) ~(1 << (var & 7));
			return;
		}
		// The same split as in readVarOtherKinds; only the chosen bit of the global changes.
		const int bit = var & 0xF;
		var = (var >> 4) & 0xFF;
		checkVar((int)var, _numVariables - 1, "variable (writing)");
		if (value)
			_quarnVars[var] |= (1 << bit);
		else
			_quarnVars[var] &= ~(1 << bit);
		return;
	}

	// Reached when neither 0x8000 nor 0x4000 is set, leaving only 0x1000 or 0x2000.
	error("Illegal varbits (w)");
}

} // namespace Quarn
