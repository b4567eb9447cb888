#ifndef GUI_THEME_VERSION_H
#define GUI_THEME_VERSION_H

namespace GUI {

// The version text a theme's THEMERC header must carry to be read.
constexpr const char kThemeVersion[] = "VANTREL_STX0.9.24";

} // namespace GUI

#endif
