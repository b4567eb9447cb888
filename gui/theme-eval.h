#ifndef GUI_THEME_EVAL_H
#define GUI_THEME_EVAL_H

// The layout evaluator of a loaded theme: its integer variables, the layout tree of every
// dialog (kept under "Dialog." + the dialog's name), and the answers to the widgets' questions
// for their geometry. Trees are built by a sequence of add and close calls:
//   eval.addDialog("Options", "screen_center", 300, 200, 8)
//       .addLayout(ThemeLayout::kLayoutVertical, -1, ThemeLayout::kItemAlignStart)
//       .addPadding(5, 5, 2, 2)
//       .addWidget("Ok", "Button")
//       .closeLayout()
//       .closeDialog();
// A building step that theme data can get wrong (a missing default spacing, a second child
// under a dialog) is refused: the tree stays sound, and the refusal waits in takeError for
// the theme reader to report.

#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/str.h"
#include "graphics/font.h"
#include "gui/theme-layout.h"

namespace GUI {

class Widget;

class ThemeEval {
public:
	ThemeEval();
	~ThemeEval();

	ThemeEval(const ThemeEval &) = delete;
	ThemeEval &operator=(const ThemeEval &) = delete;

	// The theme's variables, then the built-in ones; a name in neither ends the program.
	int getVar(const Common::String &name);
	int getVar(const Common::String &name, int defaultValue);
	void setVar(const Common::String &name, int value) { _vars[name] = value; }
	bool hasVar(const Common::String &name) const { return _vars.contains(name) || _builtin.contains(name); }

	void setScaleFactor(float scale) { _scaleFactor = scale; }
	float getScaleFactor() const { return _scaleFactor; }

	// Building. The steps between addDialog and closeDialog need an open dialog.
	ThemeEval &addDialog(const Common::String &name, const Common::String &overlays, int16 width = -1,
	                     int16 height = -1, int inset = 0);
	ThemeEval &addLayout(ThemeLayout::LayoutType type, int spacing = -1,
	                     ThemeLayout::ItemAlign itemAlign = ThemeLayout::kItemAlignStart);
	ThemeEval &addWidget(const Common::String &name, const Common::String &type, int w = -1, int h = -1,
	                     Graphics::TextAlign align = Graphics::kTextAlignStart, bool useRTL = true);
	ThemeEval &addSpace(int size = -1);
	// Left, right, top, bottom; positive values are scaled here.
	ThemeEval &addPadding(int16 left, int16 right, int16 top, int16 bottom);
	// The full key of a stored dialog layout, e.g. "Dialog.GlobalOptions_Audio".
	ThemeEval &addImportedLayout(const Common::String &name);
	ThemeEval &closeLayout();
	ThemeEval &closeDialog();

	// Whether a dialog is open for the building steps.
	bool hasOpenLayout() const { return !_curLayout.empty(); }

	// "Dialog.Launcher.GameList", "Launcher.GameList" and "Launcher" all ask for the launcher.
	bool hasDialog(const Common::String &name) const;

	void reflowDialogLayout(const Common::String &name, Widget *widgetChain);
	bool getWidgetData(const Common::String &widget, int16 &x, int16 &y, int16 &w, int16 &h);
	bool getWidgetData(const Common::String &widget, int16 &x, int16 &y, int16 &w, int16 &h, bool &useRTL);
	Graphics::TextAlign getWidgetTextHAlign(const Common::String &widget);

	// Forgets the theme: its variables and trees; the built-in variables and the scale stay.
	void reset();
	// The variables, trees and scale of a finished theme in place of this one's.
	void copyFrom(const ThemeEval &other);

	// The first building step refused since the last call, or empty; cleared by the call.
	Common::String takeError();

	// The stored tree of a dialog (by its name, without "Dialog."), or null.
	ThemeLayout *getDialogLayout(const Common::String &name);

private:
	typedef Common::HashMap<Common::String, int> VariablesMap;
	// Every tree is a dialog's main layout.
	typedef Common::HashMap<Common::String, ThemeLayoutMain *> LayoutsMap;

	void buildBuiltinVars();
	// Takes node under the innermost open layout; a refused node is kept aside until the next
	// reset, so that the steps below it still have somewhere to go.
	void attach(ThemeLayout *node);
	void refuse(const Common::String &message);
	// The dialog and widget parts of a name, after an optional "Dialog.".
	static void splitName(const Common::String &name, Common::String &dialog, Common::String &widget);

	VariablesMap _vars;
	VariablesMap _builtin;
	LayoutsMap _layouts;
	Common::Array<ThemeLayout *> _curLayout;
	Common::Array<ThemeLayout *> _refused;
	float _scaleFactor;
	Common::String _error;
};

} // namespace GUI

#endif
