#ifndef ENGINES_QUARN_VARS_H
#define ENGINES_QUARN_VARS_H

// The role variables, and the per-version layout tables that give each role its number.

#include "common/types.h"

namespace Quarn {

class QuarnEngine;

// One field per role: the number of the role's variable in the running version, 0xFF where
// the version has none.
struct RoleVars {
	// The roles the frame loop reads; the engine's constructor sets them to 0xFF.
	byte VAR_KEYPRESS, VAR_EGO, VAR_CAMERA_POS_X, VAR_HAVE_MSG, VAR_ROOM, VAR_OVERRIDE, VAR_MACHINE_SPEED;
	byte VAR_TMR_1, VAR_TMR_2, VAR_TMR_3, VAR_MUSIC_TIMER, VAR_TIMER_NEXT, VAR_VIRT_MOUSE_X, VAR_VIRT_MOUSE_Y;
	byte VAR_ROOM_RESOURCE, VAR_LAST_SOUND, VAR_MOUSE_X, VAR_MOUSE_Y, VAR_TIMER, VAR_TIMER_TOTAL, VAR_DEBUGMODE;
	byte VAR_QUIT_SCRIPT, VAR_CURSORSTATE;
	// Names the string whose bytes replace the AKOS scale table; no version run here has one.
	byte VAR_COSTUME_SCALE_TABLE = 0xFF;
	// The others.
	byte VAR_CUTSCENE_EXIT_KEY = 0xFF, VAR_TALK_ACTOR = 0xFF, VAR_CAMERA_FAST_X = 0xFF;
	byte VAR_ACTOR_RANGE_MIN = 0xFF, VAR_ACTOR_RANGE_MAX = 0xFF, VAR_CAMERA_MIN_X = 0xFF, VAR_CAMERA_MAX_X = 0xFF;
	byte VAR_ENTRY_SCRIPT = 0xFF, VAR_ENTRY_SCRIPT2 = 0xFF, VAR_EXIT_SCRIPT = 0xFF, VAR_EXIT_SCRIPT2 = 0xFF;
	byte VAR_VERB_SCRIPT = 0xFF, VAR_SENTENCE_SCRIPT = 0xFF, VAR_INVENTORY_SCRIPT = 0xFF;
	byte VAR_CUTSCENE_START_SCRIPT = 0xFF, VAR_CUTSCENE_END_SCRIPT = 0xFF, VAR_CHARINC = 0xFF, VAR_WALKTO_OBJ = 0xFF;
	byte VAR_HEAPSPACE = 0xFF, VAR_RESTART_KEY = 0xFF, VAR_PAUSE_KEY = 0xFF, VAR_SOUNDCARD = 0xFF, VAR_VIDEOMODE = 0xFF;
	byte VAR_MAINMENU_KEY = 0xFF, VAR_SCROLL_SCRIPT = 0xFF, VAR_FIXEDDISK = 0xFF, VAR_USERPUT = 0xFF;
	byte VAR_SOUNDRESULT = 0xFF, VAR_TALKSTOP_KEY = 0xFF, VAR_FADE_DELAY = 0xFF, VAR_SOUNDPARAM = 0xFF;
	byte VAR_SOUNDPARAM2 = 0xFF, VAR_INPUTMODE = 0xFF, VAR_ROOM_FLAG = 0xFF, VAR_SAVELOAD_RESULT = 0xFF;
	byte VAR_NEW_ROOM = 0xFF, VAR_CURRENT_LIGHTS = 0xFF, VAR_V5_TALK_STRING_Y = 0xFF, VAR_NOSUBTITLES = 0xFF;
	byte VAR_ROOM_WIDTH = 0xFF, VAR_ROOM_HEIGHT = 0xFF, VAR_V6_EMSSPACE = 0xFF, VAR_LEFTBTN_HOLD = 0xFF;
	byte VAR_RIGHTBTN_HOLD = 0xFF, VAR_RANDOM_NR = 0xFF, VAR_TIMEDATE_YEAR = 0xFF, VAR_TIMEDATE_MONTH = 0xFF;
	byte VAR_TIMEDATE_DAY = 0xFF, VAR_TIMEDATE_HOUR = 0xFF, VAR_TIMEDATE_MINUTE = 0xFF, VAR_TIMEDATE_SECOND = 0xFF;
	byte VAR_VOICE_MODE = 0xFF, VAR_BEFORE_SAVELOAD_SCRIPT = 0xFF, VAR_AFTER_SAVELOAD_SCRIPT = 0xFF;
	byte VAR_V6_SOUNDMODE = 0xFF, VAR_ERROR_FLAG = 0xFF, VAR_NUM_SOUND_CHANNELS = 0xFF, VAR_SOUND_CHANNEL = 0xFF;
	byte VAR_TALK_CHANNEL = 0xFF, VAR_SOUND_RATE_FACTOR = 0xFF;
	// Versions 1 and 2.
	byte VAR_CHARCOUNT = 0xFF, VAR_ACTIVE_VERB = 0xFF, VAR_ACTIVE_OBJECT1 = 0xFF, VAR_ACTIVE_OBJECT2 = 0xFF;
	byte VAR_VERB_ALLOWED = 0xFF;
};

// A role and its number in a layout table.
struct RoleNumber {
	const char *name;
	byte number;
};

// The role fields by name, for the layout tables and the debugger; null for an unknown name.
byte *roleField(QuarnEngine &vm, const char *name);

} // namespace Quarn

#endif
