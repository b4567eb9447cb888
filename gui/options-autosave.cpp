// Switching autosave on while ordinary saves sit in an engine's autosave slot: the user may
// move them to free slots, disable autosave again or ignore the danger.
#include "base/plugins.h"
#include "common/config-manager.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/translation.h"
#include "engines/metaengine.h"
#include "gui/message.h"
#include "gui/options-global.h"

namespace GUI {

namespace {

// One line per save, "target: description", without the last line break.
Common::U32String saveLines(const Common::Array<ExistingSave> &saves) {
	Common::String text;
	for (const ExistingSave &s : saves)
		text += s._target + ": " + s._desc.getDescription() + "\n";
	if (!text.empty())
		text.chop(1);
	return Common::U32String(text);
}

// Copies the save to the target's first free slot and removes the original only once the
// copy reads back with the same description.
bool moveSave(const ExistingSave &save) {
	const Plugin *plugin = PluginMan.findEnginePlugin(save._engineId);
	if (!plugin)
		return false;
	const MetaEngine &meta = plugin->get<MetaEngine>();
	const char *target = save._target.c_str();
	const int slot = save._desc.getSaveSlot();
	const int free = meta.findFreeSaveSlot(target);
	if (free < 0 || !meta.copySaveFileToFreeSlot(target, slot))
		return false;
	const SaveStateDescriptor copy = meta.querySaveMetaInfos(target, free);
	if (copy.getSaveSlot() != free || copy.getDescription() != save._desc.getDescription())
		return false;
	return g_system->getSavefileManager()->removeSavefile(meta.getSavegameFile(slot, target));
}

} // namespace

bool GlobalOptionsDialog::checkAutosaveSlots(int period) {
	const int oldPeriod = ConfMan.getInt(Settings::kAutosavePeriod);
	if (!(oldPeriod == 0 && period > 0))
		return true;

	Common::Array<ExistingSave> saves;
	bool more = false;
	const Common::ConfigManager::DomainMap &domains = ConfMan.getGameDomains();
	for (Common::ConfigManager::DomainMap::const_iterator it = domains.begin(); it != domains.end(); ++it) {
		const Common::String engineId =
		    it->_value.contains(Settings::kEngineid) ? it->_value.getVal(Settings::kEngineid) : "";
		if (engineId.empty())
			continue;
		const Plugin *plugin = PluginMan.findEnginePlugin(engineId);
		if (!plugin)
			continue;
		const MetaEngine &meta = plugin->get<MetaEngine>();
		const int slot = meta.getAutosaveSlot();
		if (slot < 0)
			continue;
		const SaveStateDescriptor desc = meta.querySaveMetaInfos(it->_key.c_str(), slot);
		if (desc.getSaveSlot() == -1 || desc.getDescription().empty() || desc.isAutosave())
			continue;
		if (saves.size() >= kMaxListedSaves) {
			more = true;
			break;
		}
		saves.push_back(ExistingSave{engineId, it->_key, desc});
	}
	if (saves.empty())
		return true;

	Common::U32String warningText =
	    _("WARNING: Autosave was enabled. Some of your games have existing saved games on the autosave slot. You can "
	      "either move the existing saves to new slots, disable autosave, or ignore (you will be prompted when "
	      "autosave is about to overwrite a save).\nList of games:\n");
	warningText += saveLines(saves);
	if (more)
		warningText += _("\nAnd more...");

	Common::Array<Common::U32String> alternatives;
	alternatives.push_back(_("Ignore"));
	alternatives.push_back(_("Disable autosave"));
	MessageDialog question(warningText, _("Move"), alternatives, Graphics::kTextAlignLeft);
	const int answer = question.runModal();

	if (answer == 0) {
		Common::Array<ExistingSave> failures;
		for (const ExistingSave &save : saves)
			if (!moveSave(save))
				failures.push_back(save);
		if (!failures.empty()) {
			MessageDialog error(_("ERROR: Failed to move the following saved games:\n") + saveLines(failures));
			error.runModal();
		}
		return true;
	}
	// Disable autosave; Ignore (and Escape) leave the saves where they are.
	return answer != 2;
}

} // namespace GUI
