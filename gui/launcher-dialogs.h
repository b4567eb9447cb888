#ifndef GUI_LAUNCHER_DIALOGS_H
#define GUI_LAUNCHER_DIALOGS_H

// The launcher's doors to the game options and global options dialogs. Each call is counted
// and answered by a responder: by default the real dialogs; the launcher's tests script
// their own answers.

#include "common/str.h"

namespace GUI {

class LauncherDialog;

// 1 or more for OK; the game options may give the target another name.
typedef int (*EditGameResponder)(Common::String &target);
typedef int (*GlobalOptionsResponder)(LauncherDialog *launcher);

int runEditGameDialog(Common::String &target);
int runGlobalOptionsDialog(LauncherDialog *launcher);

// Null restores the real dialog; each returns the previous responder.
EditGameResponder setEditGameResponder(EditGameResponder responder);
GlobalOptionsResponder setGlobalOptionsResponder(GlobalOptionsResponder responder);

// Calls since the last reset, for the tests.
int editGameCalls();
int globalOptionsCalls();
void resetLauncherDialogCalls();

} // namespace GUI

#endif
