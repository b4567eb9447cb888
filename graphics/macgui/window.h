/*
 * Gives content and border a dirty flag each, so that a change of title or highlight need not mark
 * the content. Clients reach the content through getSurface and can list changed areas with
 * addDirtyRect, while the frame's look and thickness come from the MacWindowBorder member. The
 * fields are public: code that sets a rectangle, title or flag directly must also update what is
 * derived from it, which the setters do on their own.
 */
#ifndef GRAPHICS_MACGUI_WINDOW_H
#define GRAPHICS_MACGUI_WINDOW_H

// The framed document window: a content surface the client draws into, a border surface
// drawn from its MacWindowBorder, and the mouse handling for activation, dragging, resizing
// and the close box. `_dims` is the outer rectangle, `_innerDims` the content, both in screen
// coordinates.

#include "common/list.h"
#include "common/str.h"
#include "graphics/macgui/widget.h"
#include "graphics/macgui/window_border.h"

namespace Common {
class SeekableReadStream;
}

namespace Graphics {

class Font;

class MacWindow : public BaseMacWindow {
public:
	MacWindow(int id, bool scrollable, bool resizable, bool editable, MacWindowManager *wm);
	~MacWindow() override;

	void setActive(bool active) override;
	bool draw(ManagedSurface *g, bool forceRedraw = false) override;
	bool draw(bool forceRedraw = false) override;
	void blit(ManagedSurface *g, Common::Rect &dest) override;
	bool processEvent(Common::Event &event) override;
	// True during a drag or resize, when the pointer may leave the window's rectangle before the
	// button is released.
	bool hasAllFocus() override { return _beingDragged || _beingResized; }
	void setDimensions(const Common::Rect &r) override;

	virtual ManagedSurface *getBorderSurface() { return &_borderSurface; }
	virtual const Common::Rect &getInnerDimensions() { return _innerDims; }
	virtual bool isDirty() { return _borderIsDirty || _contentIsDirty; }
	virtual void resize(int w, int h);
	virtual void resizeInner(int w, int h);
	virtual void setTitleVisible(bool visible);

	void move(int x, int y);
	void setInnerDimensions(const Common::Rect &r);
	void center(bool toCenter = true);
	void setTitle(const Common::String &title);
	const Common::String &getTitle() const { return _title; }
	bool isTitleVisible() const { return _isTitleVisible; }
	void setCloseable(bool closeable) { _closeable = closeable; }
	void setBorderType(int type);
	int getBorderType() const { return _borderType; }
	uint32 getBorderFlags() const;
	void loadInternalBorder(uint32 flags);
	// A thickness of -1 means not given. With all four left out, loadBorder does not replace the
	// offsets that the picture itself may have supplied.
	void loadBorder(Common::SeekableReadStream &file, uint32 flags, int lo = -1, int ro = -1, int to = -1, int bo = -1);
	void loadBorder(Common::SeekableReadStream &file, uint32 flags, const BorderOffsets &offsets);
	void setBorder(ManagedSurface *surface, uint32 flags, const BorderOffsets &offsets);
	void disableBorder();
	MacWindowBorder &getMacBorder() { return _macBorder; }
	void setBackgroundPattern(int pattern);
	void setHighlight(MacGUIConstants::WindowClick part);
	void setScroll(float scrollPos, float scrollSize);

	MacGUIConstants::WindowClick isInBorder(int x, int y);
	bool isInCloseButton(int x, int y);
	bool isInResizeButton(int x, int y);
	MacGUIConstants::WindowClick isInScroll(int x, int y);

	void addDirtyRect(const Common::Rect &r);
	void markAllDirty();
	void mergeDirtyRects();
	Common::Rect getDirtyRectsBounds();
	const Common::List<Common::Rect> &getDirtyRects() const { return _dirtyRects; }

	void drawBox(ManagedSurface *g, int x, int y, int w, int h);
	void fillRect(ManagedSurface *g, int x, int y, int w, int h, int color);
	const Font *getBigGuiMacFont();

	void updateOuterDims();
	void updateInnerDims();
	bool isBeingDragged() const { return _beingDragged; }
	bool isBeingResized() const { return _beingResized; }

	ManagedSurface _borderSurface;
	bool _borderIsDirty;
	// Must differ from _dims by the thickness of the frame; updateInnerDims and updateOuterDims
	// restore that, each from the other rectangle.
	Common::Rect _innerDims;
	// In content coordinates and clipped by addDirtyRect; entries can overlap, which
	// mergeDirtyRects reduces.
	Common::List<Common::Rect> _dirtyRects;
	bool _scrollBar;
	MacWindowBorder _macBorder;
	int32 _patternIndex;
	bool _hasPattern;
	bool _scrollable, _resizable, _closeable, _isTitleVisible;
	int32 _borderWidth;
	bool _beingDragged, _beingResized;
	// Pointer position at the last drag or resize step, in screen coordinates; it has meaning only
	// while one of the two flags above is set.
	int32 _draggedX, _draggedY;
	int32 _highlightedPart;
	// While the title is hidden, _title is empty and _shadowedTitle holds the text that
	// setTitleVisible(true) brings back.
	Common::String _title, _shadowedTitle;
	// Stays -1 until a type is chosen; drawBorder sets 255 when it finds no picture.
	int32 _borderType;

protected:
	void drawBorder();

private:
	void prepareBorderSurface();
	void rebuildSurfaces();
	void fillWithPattern();
	// Offsets for the hit tests: the border's, 17 for each one missing.
	BorderOffsets hitOffsets();

	bool _warnedNoBorder = false;
};

} // namespace Graphics

#endif
