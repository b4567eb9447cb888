#ifndef GRAPHICS_MACGUI_MACGUI_CONSTANTS_H
#define GRAPHICS_MACGUI_MACGUI_CONSTANTS_H

// The values the Macintosh-style toolkit and its clients share: mode bits, fill patterns,
// cursor types, window kinds and the parts of a window a click can land on.

#include "common/types.h"

namespace Graphics {

namespace MacGUIConstants {

// Mode bits of the window manager.
enum {
	kWMModeNoDesktop = 0x1,         // a full refresh draws no desktop
	kWMModeAutohideMenu = 0x2,      // the menu bar appears after a rest in the hot zone
	kWMModalMenuMode = 0x4,         // the menu runs a loop of its own over a saved screen
	kWMModeForceBuiltinFonts = 0x8, // the font manager keeps to its built-in fonts
	kWMModeUnicode = 0x10,
	kWMModeManualDrawWidgets = 0x20,
	kWMModeFullscreen = 0x40, // no menu bar is drawn
	kWMModeButtonDialogStyle = 0x80,
	kWMNoVantrelWallpaper = 0x100, // the bundle's wallpaper is not used
	kWMModeWin95 = 0x200,
	kWMModeNoCursorOverride = 0x800 // the manager leaves the cursor alone at construction
};

// Fill patterns, the 1-based index of the built-in set.
enum {
	kPatternSolid = 1,
	kPatternStripes = 2,
	kPatternCheckers = 3,
	kPatternCheckers2 = 4,
	kPatternLightGray = 5,
	kPatternDarkGray = 6
};

enum MacCursorType {
	kMacCursorArrow = 0,
	kMacCursorBeam = 1,
	kMacCursorCrossHair = 2,
	kMacCursorCrossPlus = 3,
	kMacCursorWatch = 4,
	kMacCursorCustom = 5,
	kMacCursorOff = 6
};

enum WindowType { kWindowNone = 0, kWindowWindow = 1, kWindowMenu = 2 };

enum WindowClick {
	kBorderNone = 0,
	kBorderScrollUp = 1,
	kBorderScrollDown = 2,
	kBorderScrollLeft = 3,
	kBorderScrollRight = 4,
	kBorderCloseButton = 5,
	kBorderInner = 6,
	kBorderBorder = 7,
	kBorderResizeButton = 8,
	kBorderActivate = 9,
	kBorderDeactivate = 10,
	kBorderDragged = 11,
	kBorderResized = 12
};

// Border flags: the index (0 to 7) of a border image.
enum { kWindowBorderActive = 1, kWindowBorderTitle = 2, kWindowBorderScrollbar = 4, kWindowBorderMaxFlag = 8 };

} // namespace MacGUIConstants

} // namespace Graphics

#endif
