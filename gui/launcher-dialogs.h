#ifndef GUI_LAUNCHER_DIALOGS_H
#define GUI_LAUNCHER_DIALOGS_H

// The launcher's doors to the game options and global options dialogs. Until those dialogs
// exist each call is recorded and answered by a responder: by default the game options are
// accepted as they stand and the global options say that they are not available yet.

#include "common/str.h"

namespace GUI {

class LauncherDialog;

// 1 or more for OK; the responder may give the target another name.
typedef int (*EditGameResponder)(Common::String &target);
typedef int (*GlobalOptionsResponder)(LauncherDialog *launcher);

int runEditGameDialog(Common::String &target);
int runGlobalOptionsDialog(LauncherDialog *launcher);

// Null restores the default answer; each returns the previous responder.
EditGameResponder setEditGameResponder(EditGameResponder responder);
GlobalOptionsResponder setGlobalOptionsResponder(GlobalOptionsResponder responder);

// Calls since the last reset, for the tests.
int editGameCalls();
int globalOptionsCalls();
void resetLauncherDialogCalls();

} // namespace GUI

#endif
