#ifndef GUI_THEME_DEFAULT_LAYOUTS_H
#define GUI_THEME_DEFAULT_LAYOUTS_H

namespace GUI {

// The built-in theme's two "layout_info" texts, one for base heights of 400 and more and one
// for smaller ones; the parser keeps the one whose resolution holds.
const char *defaultLayoutText();

} // namespace GUI

#endif
