// The engine base class's saving and loading through the save-file manager and the periodic
// autosave with its care for a user save in the autosave slot.
#include "common/config-manager.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "engines/engine-dialogs.h"
#include "engines/engine.h"
#include "engines/metaengine.h"
#include "engines/save_header.h"

namespace {

// A save is written under this name first, so a failed save never replaces a good one.
Common::String temporaryName(const Common::String &name) {
	return name + ".tmp";
}

} // namespace

Common::String Engine::getSaveStateName(int slot) const {
	return Common::String::format("%s.%03d", _targetName.c_str(), slot);
}

Common::Error Engine::saveGameStream(Common::WriteStream *, bool) {
	return Common::kWritingFailed;
}

Common::Error Engine::loadGameStream(Common::SeekableReadStream *) {
	return Common::kReadingFailed;
}

Common::Error Engine::saveGameState(int slot, const Common::String &desc, bool isAutosave) {
	if (!_saveFileMan)
		return Common::kWritingFailed;
	const Common::String name = getSaveStateName(slot);
	const Common::String temp = temporaryName(name);
	Common::OutSaveFile *out = _saveFileMan->openForSaving(temp, true);
	if (!out)
		return Common::kWritingFailed;
	Common::Error result = saveGameStream(out, isAutosave);
	if (result.getCode() == Common::kNoError) {
		if (_metaEngine)
			_metaEngine->writeExtendedHeader(out, getTotalPlayTime(), desc, isAutosave);
		out->finalize();
		// A header or a finish that did not reach the medium is no save.
		if (out->err())
			result = Common::kWritingFailed;
	}
	delete out;
	if (result.getCode() == Common::kNoError && !_saveFileMan->renameSavefile(temp, name, true))
		result = Common::kWritingFailed;
	if (result.getCode() != Common::kNoError)
		_saveFileMan->removeSavefile(temp);
	return result;
}

Common::Error Engine::loadGameState(int slot) {
	// The state being left goes to the autosave, unless that is the save being loaded.
	if (slot != getAutosaveSlot())
		saveAutosaveIfEnabled();
	if (!_saveFileMan)
		return Common::kReadingFailed;
	Common::InSaveFile *in = _saveFileMan->openForLoading(getSaveStateName(slot));
	if (!in)
		return Common::kReadingFailed;
	Common::Error result = loadGameStream(in);
	if (result.getCode() == Common::kNoError) {
		ExtendedSaveHeader header;
		if (MetaEngine::readExtendedHeader(in, &header, true))
			setTotalPlayTime(header.playtime);
	}
	delete in;
	return result;
}

void Engine::handleAutoSave() {
	const uint32 now = _system->getMillis();
	// In 64 bits: the period comes from the settings and may be large.
	if (_autosaveInterval != 0 && (int64)_autosaveInterval * 1000 < (int64)(int32)(now - _lastAutosaveTime))
		saveAutosaveIfEnabled();
}

void Engine::saveAutosaveIfEnabled() {
	if (_autosaving || _autosaveInterval == 0)
		return;
	const int slot = getAutosaveSlot();
	if (slot < 0)
		return;
	_autosaving = true;
	const bool canSave = canSaveAutosaveCurrently();
	const Common::String desc = _("Autosave").encode();
	bool saved = false;
	if (canSave && warnBeforeOverwritingAutosave()) {
		if (saveGameState(slot, desc, true).getCode() == Common::kNoError) {
			_lastAutosaveTime = _system->getMillis();
			saved = true;
		} else {
			_system->displayMessageOnOSD(_("Error occurred making autosave"));
		}
	}
	// Refused or failed: the next attempt comes in 300 seconds, whatever the period.
	if (!saved)
		_lastAutosaveTime = _system->getMillis() + (uint32)((300 - (int64)_autosaveInterval) * 1000);
	_autosaving = false;
}

bool Engine::warnBeforeOverwritingAutosave() {
	if (!_metaEngine)
		return true;
	const int slot = getAutosaveSlot();
	const SaveStateDescriptor desc = _metaEngine->querySaveMetaInfos(_targetName.c_str(), slot);
	if (!desc.isValid() || desc.isAutosave())
		return true;

	const Common::U32String text = Common::U32String::format(
	    _("WARNING: The autosave slot contains a saved game named %s, and an autosave is pending.\n"
	      "Please move this saved game to a new slot, or delete it if it's no longer needed.\n"
	      "Alternatively, you can skip the autosave (will prompt again in 5 minutes)."),
	    desc.getDescription().c_str());
	Common::Array<Common::U32String> alternatives;
	alternatives.push_back(_("Delete"));
	alternatives.push_back(_("Skip autosave"));
	EngineDialogs *dialogs = EngineDialogs::installed();
	if (!dialogs)
		return false;
	GUI::Dialog *dialog = dialogs->makeMessage(text, _("Move"), alternatives, nullptr);
	const int choice = runDialog(*dialog);
	dialogs->deleteDialog(dialog);
	const Common::String file = _metaEngine->getSavegameFile(slot, _targetName.c_str());
	if (choice == 0) {
		if (!_metaEngine->copySaveFileToFreeSlot(_targetName.c_str(), slot)) {
			showEngineMessage(_("ERROR: Could not copy the savegame to a new slot"));
			return false;
		}
		_saveFileMan->removeSavefile(file);
		return true;
	}
	if (choice == 1) {
		_saveFileMan->removeSavefile(file);
		return true;
	}
	return false;
}

int Engine::runDialog(GUI::Dialog &dialog) {
	PauseToken token = pauseEngine();
	EngineDialogs *dialogs = EngineDialogs::installed();
	return dialogs ? dialogs->runModal(dialog) : -1;
}
