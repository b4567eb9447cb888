#ifndef TEST_GUI_SHEET_LAYOUT_DIALOGS_H
#define TEST_GUI_SHEET_LAYOUT_DIALOGS_H

// The launcher and the global options (its audio tab open) as the built-in layouts place
// them: every entry is a widget named by its layout name, of the toolkit's own class where the
// toolkit has one, otherwise a stand-in that draws with the theme's operation of its kind
// (list, edit field, pop-up, tab strip). The options dialog overlays the launcher's game list,
// so it is opened over the launcher. The program drawn under Xvfb and the redraw benchmark
// share them.

#include "gui/commands.h"
#include "gui/dialog.h"
#include "gui/widget.h"

namespace TestSupport {

// The type codes of the stand-ins (a tab strip is GUI::kTabWidget, an edit field
// GUI::kEditTextWidget).
constexpr uint32 kListStandIn = GUI::fourCC("LIST");
constexpr uint32 kPopUpStandIn = GUI::fourCC("POPU");

// What the tab stand-in draws: its strip's height, the widths of its tabs and the active one.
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
