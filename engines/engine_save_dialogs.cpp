// The engine base class's chooser flows: the GUI's save and load chooser with the engine
// paused, and the error of a failed save or load.
#include "common/system.h"
#include "common/translation.h"
#include "engines/engine.h"
#include "gui/message.h"
#include "gui/saveload.h"

bool Engine::runLoadDialog() {
	if (!canLoadGameStateCurrently()) {
		_system->displayMessageOnOSD(_("Loading game is currently unavailable"));
		return false;
	}
	int slot;
	{
		// The block ends the lives of the chooser and the pause token before loadGameState runs,
		// so the load itself is not done under this pause.
		GUI::SaveLoadChooser chooser(false);
		PauseToken token = pauseEngine();
		slot = chooser.runModalWithCurrentTarget();
	}
	if (slot < 0)
		return false;
	const Common::Error result = loadGameState(slot);
	if (result.getCode() != Common::kNoError) {
		GUI::MessageDialog(result.getDesc()).runModal();
		return false;
	}
	return true;
}

bool Engine::runSaveDialog() {
	if (!canSaveGameStateCurrently()) {
		_system->displayMessageOnOSD(_("Saving game is currently unavailable"));
		return false;
	}
	int slot;
	Common::String desc;
	{
		GUI::SaveLoadChooser chooser(true);
		PauseToken token = pauseEngine();
		slot = chooser.runModalWithCurrentTarget();
		// The typed description has to be copied out here because the chooser is destroyed at the
		// end of the block. An empty one is replaced by a default made for the slot.
		desc = chooser.getResultString();
		if (desc.empty())
			desc = chooser.createDefaultSaveDescription(slot);
	}
	if (slot < 0)
		return false;
	// The false marks the save as the user's own, which warnBeforeOverwritingAutosave later looks
	// at before it lets an autosave replace it.
	const Common::Error result = saveGameState(slot, desc, false);
	if (result.getCode() != Common::kNoError) {
		GUI::MessageDialog(result.getDesc()).runModal();
		return false;
	}
	return true;
}
