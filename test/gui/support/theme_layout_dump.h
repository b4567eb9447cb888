#ifndef TEST_GUI_SUPPORT_THEME_LAYOUT_DUMP_H
#define TEST_GUI_SUPPORT_THEME_LAYOUT_DUMP_H

// A dialog's layout tree written back as one line, every value resolved:
//   dialog screen_center inset 8 size 484x334 | V[sp 8; pad 16,16,16,16; center](
//   W Title 210x16 start rtl=yes, S -1, T TabWidget -1x-1 start, C Container -1x-1 start)
// V and H are stacked layouts, W a widget, T a tab widget, C a scroll container, S a spacer.
// The tests compare it with the same form made from the layout notation files.

#include "gui/theme-layout.h"

#include <string>

namespace TestSupport {

std::string dumpDialogLayout(const GUI::ThemeLayout &main);
std::string dumpLayoutNode(const GUI::ThemeLayout &node);

} // namespace TestSupport

#endif
