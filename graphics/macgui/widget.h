/*
 * Declares the state that widgets share and the hooks a window overrides. A widget keeps raw
 * pointers to its parent, its children and its compose surface, next to dirty and active flags
 * that are public, so drawing and event code can read and set them directly. BaseMacWindow adds an
 * id, a type, a visibility flag and one client callback, through which MacWindow reports events.
 */
#ifndef GRAPHICS_MACGUI_WIDGET_H
#define GRAPHICS_MACGUI_WIDGET_H

// The toolkit's widget tree: every visible element is a MacWidget with a rectangle relative
// to its parent and a surface of its own; BaseMacWindow is what the window manager stacks.

#include "common/array.h"
#include "common/events.h"
#include "common/rect.h"
#include "graphics/macgui/macgui_constants.h"
#include "graphics/managed_surface.h"

namespace Graphics {

class MacWindowManager;

class MacWidget {
public:
	MacWidget(MacWidget *parent, int x, int y, int w, int h, MacWindowManager *wm, bool focusable, uint16 border = 0,
	          uint16 gutter = 0, uint16 shadow = 0, uint32 fgcolor = 0, uint32 bgcolor = 0xFF);
	virtual ~MacWidget();

	virtual void setActive(bool active);
	virtual bool needsRedraw() { return _contentIsDirty; }
	virtual bool draw(ManagedSurface *g, bool forceRedraw = false);
	virtual bool draw(bool forceRedraw = false);
	virtual void blit(ManagedSurface *g, Common::Rect &dest);
	virtual bool processEvent(Common::Event &event);
	virtual bool hasAllFocus() { return _active; }
	virtual bool isEditable() { return _editable; }
	virtual void setColors(uint32 fg, uint32 bg);
	virtual void setBorderColor(uint32 color);
	// The base version stores the rectangle and nothing else; MacWindow overrides it because its
	// surfaces must follow the size.
	virtual void setDimensions(const Common::Rect &r) { _dims = r; }
	virtual ManagedSurface *getSurface() { return _composeSurface; }

	void removeWidget(MacWidget *child, bool del = true);
	MacWidget *findEventHandler(Common::Event &event, int dx, int dy);
	Common::Point getAbsolutePosition();
	Common::Rect getAbsoluteDimensions();
	void setSurface(ManagedSurface *surface, bool disposeAfterUse);
	const Common::Rect &getDimensions() const { return _dims; }
	bool isActive() const { return _active; }

	uint16 _border, _gutter, _shadow;
	uint32 _borderColor;
	uint32 _fgcolor, _bgcolor;
	ManagedSurface *_composeSurface;
	bool _composeSurfaceDisposal;
	bool _contentIsDirty;
	bool _focusable;
	bool _active;
	bool _editable;
	uint32 _priority;
	Common::Rect _dims;
	MacWindowManager *_wm;
	MacWidget *_parent;
	Common::Array<MacWidget *> _children;

private:
	// Copying is deleted because two widgets would then share the same raw child and surface
	// pointers.
	MacWidget(const MacWidget &) = delete;
	MacWidget &operator=(const MacWidget &) = delete;
};

class BaseMacWindow : public MacWidget {
public:
	BaseMacWindow(int id, bool editable, MacWindowManager *wm);

	// Answers from _windowEditable, not from the _editable field that MacWidget's version returns,
	// so changing _editable leaves a window's answer as it was.
	bool isEditable() override { return _windowEditable; }
	virtual void setVisible(bool visible, bool silent = false);
	bool isVisible() const { return _visible; }
	int getId() const { return _id; }
	MacGUIConstants::WindowType getType() const { return _type; }

	// The client's event hook: the part clicked, the event, and the client's data.
	void setCallback(bool (*callback)(MacGUIConstants::WindowClick, Common::Event &, void *), void *data) {
		// The data pointer is stored as given and handed back as the last argument of each call. A
		// null callback is allowed, because MacWindow tests the pointer before using it.
		_callback = callback;
		_dataPtr = data;
	}

	int32 _id;
	MacGUIConstants::WindowType _type;
	bool _windowEditable;
	bool (*_callback)(MacGUIConstants::WindowClick, Common::Event &, void *);
	void *_dataPtr;
	bool _visible;
	bool _draggable;
};

} // namespace Graphics

#endif
