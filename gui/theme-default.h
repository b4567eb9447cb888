#ifndef GUI_THEME_DEFAULT_H
#define GUI_THEME_DEFAULT_H

namespace GUI {

// The built-in theme's text, without the XML header: what the GUI draws with when no theme
// file is chosen or none loads.
const char *defaultThemeText();

} // namespace GUI

#endif
