/*
 * Asks the user for a save slot of a target and hands back the answer. pickChooserDialog keeps one
 * dialog in _impl and replaces it when the wanted form changes; runModalWithPluginAndTarget makes
 * the target the active config domain, runs the dialog, and picks and runs again as long as the
 * user switches forms. The dialog outlives the run, because getResultString reads the description
 * from it.
 */
#include "gui/saveload.h"

#include "common/config-manager.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "engines/engine.h"
#include "gui/saveload-dialog.h"

#include <cassert>

namespace GUI {

SaveLoadChooser::SaveLoadChooser(const Common::U32String &title, const Common::U32String &buttonLabel, bool saveMode)
    : _impl(nullptr), _title(title), _buttonLabel(buttonLabel), _saveMode(saveMode) {}

SaveLoadChooser::SaveLoadChooser(bool saveMode)
    : SaveLoadChooser(saveMode ? _("Save game:") : _("Restore game:"), saveMode ? _("Save") : _("Restore"), saveMode) {}

SaveLoadChooser::~SaveLoadChooser() {
	delete _impl;
}

// A dialog that already has the wanted form is kept and used again. Otherwise the old one is
// deleted, so a pointer got from dialog() before a change of form must not be used after it.
void SaveLoadChooser::pickChooserDialog(const MetaEngine *metaEngine, bool forceList) {
	const SaveLoadChooserType wanted = forceList ? kChooserList : requestedChooserType(metaEngine);
	if (_impl && _impl->getChooserType() == wanted)
		return;
	delete _impl;
	_impl = nullptr;
	if (wanted == kChooserGrid)
		_impl = new SaveLoadChooserGrid(_title, _saveMode);
	else
		_impl = new SaveLoadChooserSimple(_title, _buttonLabel, _saveMode);
}

namespace {
SaveLoadChooser::Responder g_responder = nullptr;
}

SaveLoadChooser::Responder SaveLoadChooser::setResponder(Responder responder) {
	Responder previous = g_responder;
	g_responder = responder;
	return previous;
}

int SaveLoadChooser::runModalWithPluginAndTarget(const MetaEngine *metaEngine, const Common::String &target) {
	if (g_responder)
		return g_responder(metaEngine, target, _saveMode);
	pickChooserDialog(metaEngine, false);
	if (!_impl)
		return -1;
	// The caller's domain is remembered here and put back after the loop, on a cancel as on a
	// choice.
	const Common::String oldDomain = ConfMan.getActiveDomainName();
	ConfMan.setActiveDomain(target);
	bool listOnly = false;
	int result;
	do {
		_impl->setListOnly(listOnly);
		result = _impl->runForTarget(target, metaEngine);
		if (result == kResultSwitchChooser) {
			// A grid with no room for a save gives way to the list for the rest of this call.
			const SaveLoadChooserGrid *grid = dynamic_cast<const SaveLoadChooserGrid *>(_impl);
			listOnly = listOnly || (grid && grid->lacksRoom());
			pickChooserDialog(metaEngine, listOnly);
		}
	} while (result < -1);
	// The same dialog can serve the next call, which has to start from the user's setting again.
	_impl->setListOnly(false);
	ConfMan.setActiveDomain(oldDomain);
	return result;
}

int SaveLoadChooser::runModalWithCurrentTarget() {
	if (!g_engine)
		error("No engine is currently active");
	return runModalWithPluginAndTarget(g_engine->getMetaEngine(), ConfMan.getActiveDomainName());
}

Common::String SaveLoadChooser::getResultString() const {
	assert(_impl);
	return _impl->getResultString();
}

Common::String SaveLoadChooser::createDefaultSaveDescription(int) const {
	TimeDate t;
	g_system->getTimeAndDate(t);
	return Common::String::format("%04d-%02d-%02d / %02d:%02d:%02d", 1900 + t.tm_year, 1 + t.tm_mon, t.tm_mday,
	                              t.tm_hour, t.tm_min, t.tm_sec);
}

} // namespace GUI
