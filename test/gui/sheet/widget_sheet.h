#ifndef TEST_GUI_SHEET_WIDGET_SHEET_H
#define TEST_GUI_SHEET_WIDGET_SHEET_H

// One picture of every widget state the theme engine draws: buttons, drop-down buttons (both
// directions), check boxes, radio buttons, sliders, pop-ups, scroll bars, tabs, the dialog and
// widget backgrounds, texts in every colour and inversion, the caret and the separator. The
// cells follow from the area's size, so the same sheet is drawn at 640 x 480 and 320 x 200.
// The in-process goldens and the program drawn under Xvfb share it.

#include "common/rect.h"

namespace GUI {
class ThemeEngine;
}

namespace TestSupport {

// Draws the sheet with the engine's active layer (the caller runs the layers in turn).
void drawWidgetSheet(GUI::ThemeEngine &engine, const Common::Rect &area);

} // namespace TestSupport

#endif
