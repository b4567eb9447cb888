#include "gui/launcher-dialogs.h"

#include "common/translation.h"
#include "gui/message.h"

namespace GUI {

namespace {

int acceptGame(Common::String &) {
	return 1;
}

int notYetAvailable(LauncherDialog *) {
	MessageDialog box(_("The global options are not available yet."));
	box.runModal();
	return 0;
}

EditGameResponder g_editGame = acceptGame;
GlobalOptionsResponder g_globalOptions = notYetAvailable;
int g_editCalls = 0;
int g_optionsCalls = 0;

} // namespace

int runEditGameDialog(Common::String &target) {
	++g_editCalls;
	return g_editGame(target);
}

int runGlobalOptionsDialog(LauncherDialog *launcher) {
	++g_optionsCalls;
	return g_globalOptions(launcher);
}

EditGameResponder setEditGameResponder(EditGameResponder responder) {
	EditGameResponder old = g_editGame;
	g_editGame = responder ? responder : acceptGame;
	return old;
}

GlobalOptionsResponder setGlobalOptionsResponder(GlobalOptionsResponder responder) {
	GlobalOptionsResponder old = g_globalOptions;
	g_globalOptions = responder ? responder : notYetAvailable;
	return old;
}

int editGameCalls() {
	return g_editCalls;
}
int globalOptionsCalls() {
	return g_optionsCalls;
}

void resetLauncherDialogCalls() {
	g_editCalls = 0;
	g_optionsCalls = 0;
}

} // namespace GUI
