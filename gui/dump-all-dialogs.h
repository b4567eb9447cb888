#ifndef GUI_DUMP_ALL_DIALOGS_H
#define GUI_DUMP_ALL_DIALOGS_H

// A developer's tool: pictures of the standard dialogs at five window sizes in every GUI
// language, written as BMP files into "snapshots" in the current folder, so that layouts
// and translations can be reviewed without clicking through the program.

#include "common/str.h"

namespace Graphics {
struct Surface;
}

namespace GUI {

class Dialog;
class LauncherDialog;

// The global options dialog over a launcher (the real one unless a test sets another), or null
// for none to photograph.
typedef Dialog *(*GlobalOptionsFactory)(LauncherDialog *launcher);
// Returns the previous factory.
GlobalOptionsFactory setGlobalOptionsFactory(GlobalOptionsFactory factory);

// The whole run; the number of pictures that could not be written.
int dumpAllDialogs(const Common::String &message);
int dumpDialogsForLanguage(const Common::String &message, const Common::String &lang);
// Each returns the number of pictures that could not be written.
int snapshotDialog(Dialog *dialog, const Common::String &filename, Graphics::Surface &surface);
int snapshotDialogTabs(Dialog *dialog, const Common::String &lang, const Common::String &baseName,
                       Graphics::Surface &surface);
bool writeSnapshot(const Graphics::Surface &surface, const Common::String &filename);

} // namespace GUI

#endif
