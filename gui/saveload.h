#ifndef GUI_SAVELOAD_H
#define GUI_SAVELOAD_H

// The one way to ask the user for a save slot of a target: picks the list or the grid form
// before every run, follows the user's switches between them within one call, and makes the
// default description of a new save.

#include "common/str.h"
#include "common/ustr.h"

class MetaEngine;

namespace GUI {

class SaveLoadChooserDialog;

class SaveLoadChooser {
public:
	SaveLoadChooser(const Common::U32String &title, const Common::U32String &buttonLabel, bool saveMode);
	// "Save game:"/"Save" or "Restore game:"/"Restore".
	explicit SaveLoadChooser(bool saveMode);
	~SaveLoadChooser();
	SaveLoadChooser(const SaveLoadChooser &) = delete;
	SaveLoadChooser &operator=(const SaveLoadChooser &) = delete;

	// The chosen slot, or -1 when the user cancelled.
	int runModalWithPluginAndTarget(const MetaEngine *metaEngine, const Common::String &target);
	// The same for the running game; ends the program when no engine runs.
	int runModalWithCurrentTarget();
	// UTF-8; needs a run before it.
	Common::String getResultString() const;
	// The local date and time; the slot does not enter it.
	Common::String createDefaultSaveDescription(int slot) const;

	bool isSaveMode() const { return _saveMode; }

	// Answers runModalWithPluginAndTarget in the choosers' place with a slot or -1, as a user
	// would; null shows them again. Returns the previous responder.
	typedef int (*Responder)(const MetaEngine *metaEngine, const Common::String &target, bool saveMode);
	static Responder setResponder(Responder responder);
	// The dialog of the last run, null before one.
	SaveLoadChooserDialog *dialog() const { return _impl; }

private:
	void pickChooserDialog(const MetaEngine *metaEngine, bool forceList);

	SaveLoadChooserDialog *_impl;
	Common::U32String _title;
	Common::U32String _buttonLabel;
	bool _saveMode;
};

} // namespace GUI

#endif
