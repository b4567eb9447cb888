#ifndef GUI_COMMANDS_H
#define GUI_COMMANDS_H

// Four-character codes: commands sent between GUI objects and the widgets' type codes. The
// first character sits in the most significant byte, so 'clos' is 0x636C6F73 and a family of
// codes can be compared as a range.

#include "common/types.h"

namespace GUI {

constexpr uint32 fourCC(const char (&s)[5]) {
	return ((uint32)(uint8)s[0] << 24) | ((uint32)(uint8)s[1] << 16) | ((uint32)(uint8)s[2] << 8) | (uint32)(uint8)s[3];
}

// Commands every dialog understands.
constexpr uint32 kCloseCmd = fourCC("clos");
constexpr uint32 kCloseWithResultCmd = fourCC("clsr");
// Sent by the GUI manager to every open dialog when icon packs were loaded.
constexpr uint32 kIconsSetLoadedCmd = fourCC("icns");

// Message boxes: the default button, and kAltButtonCmd + n for the n-th alternative (n >= 1).
constexpr uint32 kDefaultButtonCmd = fourCC("DFLT");
constexpr uint32 kAltButtonCmd = fourCC("ALTB");

// Widget type codes.
constexpr uint32 kStaticTextWidget = fourCC("TEXT");
constexpr uint32 kButtonWidget = fourCC("BTTN");
constexpr uint32 kCheckboxWidget = fourCC("CHKB");
constexpr uint32 kRadiobuttonWidget = fourCC("RDBT");
constexpr uint32 kSliderWidget = fourCC("SLDE");
constexpr uint32 kGraphicsWidget = fourCC("GFXW");
constexpr uint32 kContainerWidget = fourCC("CTNR");
constexpr uint32 kScrollBarWidget = fourCC("SCRB");
constexpr uint32 kScrollContainerWidget = fourCC("SCTR");
constexpr uint32 kTabWidget = fourCC("TABW");
constexpr uint32 kEditTextWidget = fourCC("EDIT");
constexpr uint32 kPopUpWidget = fourCC("POPU");

} // namespace GUI

#endif
