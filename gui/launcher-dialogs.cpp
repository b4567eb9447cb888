/*
 * Sends each dialog request through a replaceable function pointer that starts out at the real
 * dialog, and counts it before the call.
 */
#include "gui/launcher-dialogs.h"

#include "gui/editgamedialog.h"
#include "gui/options-global.h"

namespace GUI {

namespace {

int editGame(Common::String &target) {
	EditGameDialog dialog(target);
	const int result = dialog.runModal();
	// OK may have renamed the game.
	target = dialog._domain;
	return result;
}

int globalOptions(LauncherDialog *launcher) {
	GlobalOptionsDialog dialog(launcher);
	return dialog.runModal();
}

EditGameResponder g_editGame = editGame;
GlobalOptionsResponder g_globalOptions = globalOptions;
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
	// The default is stored as a plain pointer, not as null, so the returned value can be handed
	// back later to restore exactly what was set.
	g_editGame = responder ? responder : editGame;
	return old;
}

GlobalOptionsResponder setGlobalOptionsResponder(GlobalOptionsResponder responder) {
	GlobalOptionsResponder old = g_globalOptions;
	g_globalOptions = responder ? responder : globalOptions;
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
