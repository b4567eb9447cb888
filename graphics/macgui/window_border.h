/*
 * Holds a window frame's pictures, offsets, title and scroll position and declares the calls that
 * load, measure and draw them. The inline setters only store their arguments, so a new value shows
 * once a later call reads it. The data members are public, so other classes can also change them
 * without going through a setter.
 */
#ifndef GRAPHICS_MACGUI_WINDOW_BORDER_H
#define GRAPHICS_MACGUI_WINDOW_BORDER_H

// The frame of a window: up to eight nine-patch pictures, one per combination of the border
// flags, the offsets that place content, title, close and resize boxes and scroll bar, the
// title and the scroll-bar thumb.

#include "common/array.h"
#include "common/rect.h"
#include "common/str.h"
#include "graphics/macgui/macgui_constants.h"

namespace Common {
class SeekableReadStream;
}

namespace Graphics {

class ManagedSurface;
class MacWindow;
class MacWindowManager;
class NinePatchBitmap;

// Edges and box positions start at -1, which stays distinct from a real offset of 0; sizes,
// padding and titlePos start at 0.
struct BorderOffsets {
	int left = -1;
	int right = -1;
	int top = -1;
	int bottom = -1;
	int titleTop = -1;
	int titleBottom = -1;
	bool dark = false;
	int titlePos = 0;
	int closeButtonTop = -1;
	int closeButtonLeft = -1;
	int closeButtonWidth = 0;
	int resizeButtonTop = -1;
	int resizeButtonHeight = 0;
	int upperScrollHeight = 0;
	int lowerScrollHeight = 0;
	int titlePadding = 0;
};

class MacWindowBorder {
public:
	MacWindowBorder();
	~MacWindowBorder();

	bool hasBorder(uint32 flags);
	bool hasOffsets() const;
	void setBorder(ManagedSurface *surface, uint32 flags, int titlePos = 0);
	void loadBorder(ManagedSurface *surface, uint32 flags, const BorderOffsets &offsets);
	void loadBorder(ManagedSurface *surface, uint32 flags, int lo, int ro, int to, int bo);
	void loadBorder(Common::SeekableReadStream &file, uint32 flags, const BorderOffsets &offsets);
	void loadBorder(Common::SeekableReadStream &file, uint32 flags, int lo, int ro, int to, int bo);
	void setBorderType(int type);
	void loadInternalBorder(uint32 flags);
	void disableBorder();

	void setOffsets(int left, int right, int top, int bottom);
	void setOffsets(const Common::Rect &offsets);
	void setOffsets(const BorderOffsets &offsets) { _borderOffsets = offsets; }
	// Hands out the live member, not a copy: a write through this reference changes the border's
	// own offsets at once.
	BorderOffsets &getOffset() { return _borderOffsets; }
	int getMinWidth(uint32 flags) const;
	int getMinHeight(uint32 flags) const;

	void setTitle(const Common::String &title, int width);
	void blitBorderInto(ManagedSurface &destination, uint32 flags, bool solid = false, uint32 color = 0);
	void drawScrollBar(ManagedSurface *g);
	void setWindow(MacWindow *window) { _window = window; }
	void setWindowManager(MacWindowManager *wm) { _wm = wm; }
	// Stores both numbers as given, with no clamping and no redraw.
	void setScroll(int scrollPos, int scrollSize) {
		_scrollPos = scrollPos;
		_scrollSize = scrollSize;
	}

	int _scrollPos;
	int _scrollSize;
	Common::String _title;
	Common::Array<NinePatchBitmap *> _border;
	MacWindow *_window;
	MacWindowManager *_wm;
	BorderOffsets _borderOffsets;
	bool _useInternalBorder;
	int _borderType;

private:
	void drawTitle(ManagedSurface *g, int titleOffset, int minWidth);
	void markWindowChanged();

	// _border holds raw picture pointers, so a member-wise copy would leave two objects pointing
	// at the same pictures.
	MacWindowBorder(const MacWindowBorder &) = delete;
	MacWindowBorder &operator=(const MacWindowBorder &) = delete;
};

} // namespace Graphics

#endif
