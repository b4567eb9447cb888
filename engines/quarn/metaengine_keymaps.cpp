// The adventure engine's keymaps: the default one, and the controls of the three games that
// are not played with the mouse alone.
#include "backends/keymapper/action.h"
#include "backends/keymapper/keymap.h"
#include "common/config-manager.h"
#include "common/platform.h"
#include "common/translation.h"
#include "engines/quarn/metaengine.h"

#include <cstring>

namespace {

using namespace Common;

// Builds keymaps from tables in which a row describes one action: its id, its label, what it
// triggers and its default inputs. initKeymaps takes the base class's list, empties the default
// keymap for the two shooting games, then appends a table's keymap when the game id calls for one.
// makeKeymap walks such a table and has makeAction turn each row into an Action, with the kind
// deciding how the row's number is read. Targets with other game ids get the base list unchanged.
enum Kind { kEngineAction, kAxisAction, kKeyPress };

// A row may list fewer than three inputs. The rest of the array is then null by aggregate
// initialisation, and makeAction skips those entries.
struct ActionRow {
	const char *id, *description;
	Kind kind;
	uint32 number; // engine or axis action; the escape key for kKeyPress
	const char *inputs[3];
};

// SKIP is the one row here that sends a key press instead of an engine action. The straight
// directions 7, 2, 4 and 5 carry the same numbers in all three tables, so renumbering one means
// changing the others too.
const ActionRow kBikeFight[] = {
    {"DOWNLEFT", "Down left", kEngineAction, 1, {"KP1", "END"}},
    {"DOWN", "Down", kEngineAction, 2, {"DOWN", "KP2", "JOY_DOWN"}},
    {"DOWNRIGHT", "Down right", kEngineAction, 3, {"KP3", "PAGEDOWN"}},
    {"LEFT", "Left", kEngineAction, 4, {"LEFT", "KP4", "JOY_LEFT"}},
    {"RIGHT", "Right", kEngineAction, 5, {"RIGHT", "KP6", "JOY_RIGHT"}},
    {"UPLEFT", "Up left", kEngineAction, 6, {"KP7", "INSERT"}},
    {"UP", "Up", kEngineAction, 7, {"UP", "KP8", "JOY_UP"}},
    {"UPRIGHT", "Up right", kEngineAction, 8, {"KP9", "PAGEUP"}},
    {"ATTACK", "Attack", kEngineAction, 9, {"RETURN", "JOY_A"}},
    {"SWITCH", "Switch weapon", kEngineAction, 10, {"TAB", "JOY_B"}},
    {"SKIP", "Skip cutscene", kKeyPress, 27, {"ESCAPE", "JOY_Y"}},
    {"CHEAT", "Win the bike fight cheat", kEngineAction, 11, {"S+v"}},
};

// A stick direction is one half of an axis, so up and down are two rows with their own numbers.
// 11000 to 11003 must stay apart from the 11004 to 11007 of the next table.
const ActionRow kRebel1[] = {
    {"RA1UP", "Aim up / menu up", kEngineAction, 7, {"JOY_UP"}},
    {"RA1DOWN", "Aim down / menu down", kEngineAction, 2, {"JOY_DOWN"}},
    {"RA1LEFT", "Aim left / menu left", kEngineAction, 4, {"JOY_LEFT"}},
    {"RA1RIGHT", "Aim right / menu right", kEngineAction, 5, {"JOY_RIGHT"}},
    {"RA1STICKUP", "Stick up", kAxisAction, 11000, {"JOY_LEFT_STICK_Y-", "JOY_RIGHT_STICK_Y-", "JOY_HAT_Y-"}},
    {"RA1STICKDOWN", "Stick down", kAxisAction, 11001, {"JOY_LEFT_STICK_Y+", "JOY_RIGHT_STICK_Y+", "JOY_HAT_Y+"}},
    {"RA1STICKLEFT", "Stick left", kAxisAction, 11002, {"JOY_LEFT_STICK_X-", "JOY_RIGHT_STICK_X-", "JOY_HAT_X-"}},
    {"RA1STICKRIGHT", "Stick right", kAxisAction, 11003, {"JOY_LEFT_STICK_X+", "JOY_RIGHT_STICK_X+", "JOY_HAT_X+"}},
    {"RA1FIRE", "Fire / select", kEngineAction, 9, {"MOUSE_LEFT", "JOY_A"}},
    {"RA1CANCEL", "Walk / menu back", kEngineAction, 10, {"JOY_B"}},
    {"RA1SKIP", "Skip / menu back", kEngineAction, 13, {"JOY_X"}},
    {"RA1BACK", "Menu", kEngineAction, 12, {"ESCAPE", "JOY_START", "AC_BACK"}},
};

// The id RA2COVER must match the one in kRebel2CoverPSX, because the replacement is found by
// comparing ids.
const ActionRow kRebel2[] = {
    {"RA2UP", "Aim up / menu up", kEngineAction, 7, {"JOY_UP"}},
    {"RA2DOWN", "Aim down / menu down", kEngineAction, 2, {"JOY_DOWN"}},
    {"RA2LEFT", "Aim left / menu left", kEngineAction, 4, {"JOY_LEFT"}},
    {"RA2RIGHT", "Aim right / menu right", kEngineAction, 5, {"JOY_RIGHT"}},
    {"RA2STICKUP", "Stick up", kAxisAction, 11004, {"JOY_LEFT_STICK_Y-", "JOY_RIGHT_STICK_Y-", "JOY_HAT_Y-"}},
    {"RA2STICKDOWN", "Stick down", kAxisAction, 11005, {"JOY_LEFT_STICK_Y+", "JOY_RIGHT_STICK_Y+", "JOY_HAT_Y+"}},
    {"RA2STICKLEFT", "Stick left", kAxisAction, 11006, {"JOY_LEFT_STICK_X-", "JOY_RIGHT_STICK_X-", "JOY_HAT_X-"}},
    {"RA2STICKRIGHT", "Stick right", kAxisAction, 11007, {"JOY_LEFT_STICK_X+", "JOY_RIGHT_STICK_X+", "JOY_HAT_X+"}},
    {"RA2FIRE", "Fire / select", kEngineAction, 9, {"JOY_A"}},
    {"RA2COVER", "Cover", kEngineAction, 10, {"JOY_X", "JOY_Y"}},
    {"RA2SKIP", "Skip / back", kEngineAction, 13, {"JOY_B", "JOY_RIGHT_TRIGGER", "AC_BACK"}},
    {"RA2BACK", "Skip / menu", kEngineAction, 12, {"ESCAPE", "JOY_START"}},
};

// The PlayStation release changes the view where the others take cover.
const ActionRow kRebel2CoverPSX = {"RA2COVER", "Change view", kEngineAction, 10, {"TAB", "JOY_Y", "JOY_BACK"}};

// The caller receives a newly allocated action; makeKeymap hands it straight to the keymap.
Action *makeAction(const ActionRow &row) {
	// The tables hold untranslated text. Translating here means the label follows the language in
	// use when the keymap is built.
	Action *action = new Action(row.id, _(row.description));
	switch (row.kind) {
		case kEngineAction:
			action->setCustomEngineActionEvent(row.number);
			break;
		case kAxisAction:
			action->setCustomBackendActionAxisEvent(row.number);
			break;
		case kKeyPress:
			// The number serves as both key code and character, which suits keys where the two
			// agree: 27 is Escape in both.
			action->setKeyEvent(KeyState((KeyCode)row.number, (uint16)row.number));
			break;
	}
	for (const char *input : row.inputs) {
		if (input)
			action->addDefaultInputMapping(input);
	}
	action->triggerOnKeyRepeat = false;
	return action;
}

// The table is passed by reference to an array, so its length N is deduced and no end marker is
// needed. A replacement row takes the position of the row with the same id; if no id matches, it
// is ignored.
template<size_t N>
Keymap *makeKeymap(const char *id, const U32String &description, const ActionRow (&rows)[N],
                   const ActionRow *replace = nullptr) {
	Keymap *keymap = new Keymap(Keymap::kKeymapTypeGame, id, description);
	for (const ActionRow &row : rows)
		keymap->addAction(makeAction(replace && !strcmp(replace->id, row.id) ? *replace : row));
	return keymap;
}

} // namespace

Common::KeymapArray QuarnMetaEngine::initKeymaps(const char *target) const {
	KeymapArray keymaps = MetaEngine::initKeymaps(target);
	// Games are told apart by the configured game id, since a target's name can be chosen freely.
	const String gameid = ConfMan.get(Settings::kGameid, target);

	// The shooting games keep the default keymap's place, without its actions.
	if (gameid == "rebel1" || gameid == "rebel2") {
		for (uint i = 0; i < keymaps.size(); ++i) {
			if (keymaps[i]->getId() == "engine-default") {
				// The array holds plain pointers, so the old keymap is deleted before its slot is
				// overwritten. The new one takes the same id and slot, which leaves the order of
				// the list unchanged.
				delete keymaps[i];
				keymaps[i] = new Keymap(Keymap::kKeymapTypeGame, "engine-default", _("Default game keymappings"));
				keymaps[i]->setPartialMatchAllowed(false);
			}
		}
	}
	if (gameid == "ft")
		keymaps.push_back(makeKeymap("quarn-insane", U32String("QUARN - Bike Fights"), kBikeFight));
	if (gameid == "rebel1")
		keymaps.push_back(makeKeymap("quarn-rebel1", _("Rebel Assault controls"), kRebel1));
	if (gameid == "rebel2") {
		// With any other platform, or none configured, the pointer passed below is null and the
		// table is used as it stands.
		const bool psx = parsePlatform(ConfMan.get(Settings::kPlatform, target)) == kPlatformPSX;
		keymaps.push_back(
		    makeKeymap("quarn-rebel2", _("Rebel Assault II controls"), kRebel2, psx ? &kRebel2CoverPSX : nullptr));
	}
	return keymaps;
}
