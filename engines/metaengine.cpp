/*
 * Manages an engine's save files and supplies its default keymap, option settings and achievement
 * lookup. For saves, getSavegameFile turns a target and slot into a file name, or into a pattern
 * that finds all of them. Listing reads the slot back from each name, opens the file and keeps it
 * only if its extended header can be read. Lists come out in slot order, and listing, querying and
 * removing do nothing without the extended-saves feature. Engine calls the query and the copy to a
 * free slot when a user's save occupies the autosave slot.
 */
#include "engines/metaengine.h"

#include "backends/keymapper/action.h"
#include "backends/keymapper/keymap.h"
#include "common/algorithm.h"
#include "common/config-manager.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/translation.h"
#include "engines/engine-dialogs.h"
#include "engines/engine.h"
#include "engines/save_header.h"
#include "graphics/thumbnail.h"

#include <cctype>

namespace {

bool bySlot(const SaveStateDescriptor &a, const SaveStateDescriptor &b) {
	return a.getSaveSlot() < b.getSaveSlot();
}

// The slot a save-file name ends in: two digits, or three when the third-last is a digit.
int slotOfName(const Common::String &name) {
	const uint n = name.size();
	// The cast matters because isdigit is undefined for negative char values. A name with fewer
	// than two final digits, such as "game.s7", has no slot.
	if (n < 2 || !isdigit((byte)name[n - 1]) || !isdigit((byte)name[n - 2]))
		return -1;
	int slot = (name[n - 2] - '0') * 10 + (name[n - 1] - '0');
	// "game.s07" stops at two digits and gives 7, while "game.120" adds 1 * 100 to 20 and gives
	// 120.
	if (n >= 3 && isdigit((byte)name[n - 3]))
		slot += (name[n - 3] - '0') * 100;
	return slot;
}

} // namespace

Common::String escapeQuotedString(const char *s) {
	Common::String out;
	// A null pointer gives an empty string. Each quote or backslash gets a backslash in front, so
	// a text of one quote comes out as two characters.
	for (; s && *s; ++s) {
		if (*s == '"' || *s == '\\')
			out += '\\';
		out += *s;
	}
	return out;
}

bool MetaEngine::createThumbnail(Graphics::Surface &thumb) {
	return Graphics::createScreenThumbnail(thumb);
}

ExtraGuiOptions MetaEngine::getExtraGuiOptions(const Common::String & /*target*/) const {
	return ExtraGuiOptions();
}

void MetaEngine::deleteInstance(Engine *engine, const DetectedGame & /*gameDescriptor*/,
                                const void * /*meDescriptor*/) {
	delete engine;
}

int MetaEngine::getMaximumSaveSlot() const {
	// The upper limit of 99 is the largest slot that fits the two digits of the "s" name form.
	return hasFeature(kMetaFeatureExtendedSaves) ? 99 : 0;
}

Common::String MetaEngine::getSavegameFile(int saveGameIdx, const char *target) const {
	// A null target falls back to the engine's own name.
	if (!target)
		target = getName();
	const bool simple = hasFeature(kMetaFeatureSimpleSaveNames);
	// The pattern must keep the shape of the names made below, or listSaves would miss files. Slot
	// 7 of target "game" is "game.007" in the simple form and "game.s07" in the other.
	if (saveGameIdx == kSaveFilePatternSlot)
		return Common::String::format(simple ? "%s.###" : "%s.s##", target);
	return Common::String::format(simple ? "%s.%03d" : "%s.s%02d", target, saveGameIdx);
}

SaveStateList MetaEngine::listSaves(const char *target) const {
	SaveStateList saves;
	if (!hasFeature(kMetaFeatureExtendedSaves))
		return saves;
	const Common::StringArray names =
	    g_system->getSavefileManager()->listSavefiles(getSavegameFile(kSaveFilePatternSlot, target));
	for (const Common::String &name : names) {
		const int slot = slotOfName(name);
		// A name can match the pattern and still lie outside the range, such as slot 120 with a
		// maximum of 99, and is then passed over.
		if (slot < 0 || slot > getMaximumSaveSlot())
			continue;
		SaveStateDescriptor desc = querySaveMetaInfos(target, slot);
		// Slot -1 is the mark of a query that failed, so a file without a readable header stays
		// out of the list.
		if (desc.getSaveSlot() != -1)
			saves.push_back(desc);
	}
	Common::sort(saves.begin(), saves.end(), bySlot);
	return saves;
}

bool MetaEngine::removeSaveState(const char *target, int slot) const {
	if (!hasFeature(kMetaFeatureExtendedSaves))
		return false;
	return g_system->getSavefileManager()->removeSavefile(getSavegameFile(slot, target));
}

SaveStateDescriptor MetaEngine::querySaveMetaInfos(const char *target, int slot) const {
	if (!hasFeature(kMetaFeatureExtendedSaves))
		return SaveStateDescriptor();
	Common::InSaveFile *in = g_system->getSavefileManager()->openForLoading(getSavegameFile(slot, target));
	if (!in)
		return SaveStateDescriptor();
	ExtendedSaveHeader header;
	SaveStateDescriptor desc;
	// The thumbnail is used below, hence false here, where loadGameState passes true because it
	// needs just the play time.
	if (readExtendedHeader(in, &header, false)) {
		// The slot is set only once the header has been read; until then desc is the empty
		// descriptor that callers take for no save.
		desc = SaveStateDescriptor(this, slot);
		applyExtendedHeader(header, desc);
		desc.setThumbnail(header.thumbnail);
		// Engine's autosave check relies on this flag to tell an autosave, which it may overwrite,
		// from a user's save.
		desc.setAutosave(header.isAutosave);
	}
	delete in;
	return desc;
}

SaveStateList MetaEngine::listSavesWithAutosave(const char *target, bool forSaving) const {
	SaveStateList saves = listSaves(target);
	const int autosave = getAutosaveSlot();
	// The placeholder is of use only when choosing where to save, as there is nothing in it to
	// load.
	if (!forSaving || autosave == -1)
		return saves;
	for (const SaveStateDescriptor &d : saves) {
		// A real file in the autosave slot is shown as it is, and no second entry for that slot is
		// added.
		if (d.getSaveSlot() == autosave)
			return saves;
	}
	SaveStateDescriptor placeholder(this, autosave,
	                                ConfMan.getInt(Settings::kAutosavePeriod) ? _("Autosave on") : _("Autosave off"));
	// No file stands behind the placeholder, so it cannot be deleted, and the write protection
	// marks the slot as not open to a user's save.
	placeholder.setDeletableFlag(false);
	placeholder.setWriteProtectedFlag(true);
	saves.push_back(placeholder);
	// The placeholder was added at the end, so the list needs sorting again: with autosave slot 0
	// it moves to the front.
	Common::sort(saves.begin(), saves.end(), bySlot);
	return saves;
}

int MetaEngine::findFreeSaveSlot(const char *target) const {
	const int maximum = getMaximumSaveSlot();
	const int autosave = getAutosaveSlot();
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	for (int slot = 0; slot <= maximum; ++slot) {
		// The autosave slot is passed over even when empty, so a copied save does not land where
		// the next autosave goes. With a maximum of 99 and autosave slot 0, the search covers 1 to
		// 99.
		if (slot != autosave && !saves->exists(getSavegameFile(slot, target)))
			return slot;
	}
	return -1;
}

// The source file stays in place. The caller removes it, and only after true, so a full set of
// slots or a failed copy does not lose the save.
bool MetaEngine::copySaveFileToFreeSlot(const char *target, int slot) const {
	const int free = findFreeSaveSlot(target);
	if (free < 0)
		return false;
	return g_system->getSavefileManager()->copySavefile(getSavegameFile(slot, target), getSavegameFile(free, target),
	                                                    true);
}

Common::Keymap *MetaEngine::createDefaultKeymap() {
	using namespace Common;
	struct Row {
		const char *id, *description;
		EventType type; // key presses carry the key below
		KeyCode key;
		uint16 ascii; // the character value the key press carries
		const char *inputs[2];
		bool repeat;
	};
	// A null input is an empty place: "PIND" has two and so starts without a default binding. The
	// mouse clicks alone do not repeat while held.
	static const Row kRows[] = {
	    {"LCLK", "Left click", EVENT_LBUTTONDOWN, KEYCODE_INVALID, 0, {"MOUSE_LEFT", "JOY_A"}, false},
	    {"MCLK", "Middle click", EVENT_MBUTTONDOWN, KEYCODE_INVALID, 0, {"MOUSE_MIDDLE", nullptr}, false},
	    {"RCLK", "Right click", EVENT_RBUTTONDOWN, KEYCODE_INVALID, 0, {"MOUSE_RIGHT", "JOY_B"}, false},
	    {"PAUSE", "Pause", EVENT_KEYDOWN, KEYCODE_SPACE, ' ', {"SPACE", nullptr}, true},
	    {"MENU", "Game menu", EVENT_KEYDOWN, KEYCODE_F5, 319, {"F5", "JOY_LEFT_SHOULDER"}, true},
	    {"SKIP", "Skip", EVENT_KEYDOWN, KEYCODE_ESCAPE, 27, {"ESCAPE", "JOY_Y"}, true},
	    {"SKLI", "Skip line", EVENT_KEYDOWN, KEYCODE_PERIOD, '.', {"PERIOD", "JOY_X"}, true},
	    {"PIND", "Predictive input dialog", EVENT_PREDICTIVE_DIALOG, KEYCODE_INVALID, 0, {nullptr, nullptr}, true},
	    {"RETURN", "Confirm", EVENT_KEYDOWN, KEYCODE_RETURN, 13, {"RETURN", nullptr}, true},
	    {"UP", "Up", EVENT_KEYDOWN, KEYCODE_KP8, 264, {"JOY_UP", nullptr}, true},
	    {"DOWN", "Down", EVENT_KEYDOWN, KEYCODE_KP2, 258, {"JOY_DOWN", nullptr}, true},
	    {"LEFT", "Left", EVENT_KEYDOWN, KEYCODE_KP4, 260, {"JOY_LEFT", nullptr}, true},
	    {"RIGHT", "Right", EVENT_KEYDOWN, KEYCODE_KP6, 262, {"JOY_RIGHT", nullptr}, true},
	};
	Keymap *keymap = new Keymap(Keymap::kKeymapTypeGame, "engine-default", _("Default game keymappings"));
	keymap->setPartialMatchAllowed(false);
	for (const Row &row : kRows) {
		Action *action = new Action(row.id, _(row.description));
		// A key press needs its key and character value, while the other rows are complete with
		// the event type alone.
		if (row.type == EVENT_KEYDOWN)
			action->setKeyEvent(KeyState(row.key, row.ascii));
		else
			action->setEvent(row.type);
		for (const char *input : row.inputs) {
			if (input)
				action->addDefaultInputMapping(input);
		}
		action->triggerOnKeyRepeat = row.repeat;
		keymap->addAction(action);
	}
	return keymap;
}

Common::KeymapArray MetaEngine::initKeymaps(const char * /*target*/) const {
	Common::KeymapArray keymaps;
	keymaps.push_back(createDefaultKeymap());
	return keymaps;
}

void MetaEngine::registerDefaultSettings(const Common::String & /*target*/) const {
	// The options are asked for with an empty target, so the registered defaults are the same for
	// every target.
	const ExtraGuiOptions options = getExtraGuiOptions(Common::String());
	for (uint i = 0; i < options.size(); ++i)
		ConfMan.registerDefault(options[i].configKey, options[i].defaultState);
}

GUI::OptionsContainerWidget *MetaEngine::buildEngineOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
                                                                  const Common::String &target) const {
	const ExtraGuiOptions options = getExtraGuiOptions(target);
	// Null means that there is nothing to show, either because the engine has no extra options or
	// because no dialogs are installed, so the caller has to allow for it.
	if (options.empty())
		return nullptr;
	EngineDialogs *dialogs = EngineDialogs::installed();
	return dialogs ? dialogs->makeExtraOptionsWidget(boss, name, target, options) : nullptr;
}

AchievementsGameInfo MetaEngine::initAchievements(const Common::String &target) const {
	AchievementsGameInfo info;
	const AchievementsGameEntry *row = getAchievementsInfo();
	// Without a table, or without a matching row, the caller gets a default-constructed info.
	if (!row)
		return info;
	const Common::String gameid = ConfMan.get(Settings::kGameid, target);
	const int platform = getAchievementsPlatform(target);
	for (; row->gameId; ++row) {
		// Both id and platform must match, so one game can have a row per platform. The comparison
		// respects case, unlike the id lookups in findGameID.
		if (gameid == row->gameId && row->platform == platform) {
			info.platform = platform;
			info.appId = row->appId;
			break;
		}
	}
	return info;
}

int MetaEngine::getAchievementsPlatform(const Common::String &target) const {
	const Common::String extra = ConfMan.get(Settings::kExtra, target);
	// The order decides when the text holds both names: the first test wins and gives 1. Case
	// matters, and a text with neither name gives -1.
	if (extra.contains("GOG"))
		return 1;
	if (extra.contains("Steam"))
		return 0;
	return -1;
}

bool MetaEngine::hasFeature(MetaEngineFeature f) const {
	// This is a range test on the enumerators, so it depends on their order: each feature declared
	// from the first to the last of these two counts as present, including one inserted between
	// them later.
	return f >= kMetaFeatureListSaves && f <= kMetaFeatureExtendedSaves;
}
