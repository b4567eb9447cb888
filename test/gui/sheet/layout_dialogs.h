#ifndef TEST_GUI_SHEET_LAYOUT_DIALOGS_H
#define TEST_GUI_SHEET_LAYOUT_DIALOGS_H

// The launcher and the global options (its audio tab open) as the built-in layouts place
// them: every entry is a widget named by its layout name, of the toolkit's own class. The
// options dialog overlays the launcher's game list,
// so it is opened over the launcher. The program drawn under Xvfb and the redraw benchmark
// share them.

#include "gui/commands.h"
#include "gui/dialog.h"
#include "gui/widget.h"

namespace TestSupport {

// What a tab widget draws of its row: the height, the widths of the visible tabs and the
// active one among them.
struct TabRow {
	int height;
	Common::Array<int> widths;
	int active;
};
TabRow tabRowOf(const GUI::Widget &tab);

class LauncherLayoutDialog : public GUI::Dialog {
public:
	LauncherLayoutDialog();
};

class GlobalOptionsLayoutDialog : public GUI::Dialog {
public:
	GlobalOptionsLayoutDialog();
	~GlobalOptionsLayoutDialog() override;

private:
	GUI::RadiobuttonGroup *_subtitles;
};

} // namespace TestSupport

#endif
