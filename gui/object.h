#ifndef GUI_OBJECT_H
#define GUI_OBJECT_H

// The base of every GUI element, dialogs and widgets alike: a rectangle, a layout name, a chain
// of child widgets it owns, and the command channel through which elements talk.

#include "common/rect.h"
#include "common/str.h"
#include "gui/commands.h"

namespace GUI {

class Widget;
class CommandSender;

class CommandReceiver {
public:
	virtual ~CommandReceiver() {}
	virtual void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) = 0;
};

class CommandSender {
public:
	explicit CommandSender(CommandReceiver *target = nullptr) : _target(target) {}
	virtual ~CommandSender() {}

	void setTarget(CommandReceiver *target) { _target = target; }
	CommandReceiver *getTarget() const { return _target; }

	// Handled before this returns: the receiver may close or trash things meanwhile.
	virtual void sendCommand(uint32 cmd, uint32 data) {
		if (_target && cmd)
			_target->handleCommand(this, cmd, data);
	}

protected:
	CommandReceiver *_target;
};

class GuiObject : public CommandReceiver {
public:
	// Positive values are scaled by the GUI scale factor when scale is set; sentinels of 0 or
	// less stay as they are.
	GuiObject(int x, int y, int w, int h, bool scale = false);
	// Placed by the theme layout at the next reflow.
	explicit GuiObject(const Common::String &name);
	~GuiObject() override;

	GuiObject(const GuiObject &) = delete;
	GuiObject &operator=(const GuiObject &) = delete;

	void handleCommand(CommandSender *, uint32, uint32) override {}

	virtual void setTextDrawableArea(const Common::Rect &r) { _textDrawableArea = r; }
	virtual void resize(int x, int y, int w, int h, bool scale = true);
	// The caller takes over the old chain.
	virtual Widget *setFirstWidget(Widget *w) {
		Widget *old = _firstWidget;
		_firstWidget = w;
		return old;
	}
	Widget *getFirstWidget() const { return _firstWidget; }

	virtual int16 getRelX() const { return _x; }
	virtual int16 getRelY() const { return _y; }
	virtual int16 getAbsX() const { return _x; }
	virtual int16 getAbsY() const { return _y; }
	virtual int16 getChildX() const { return getAbsX(); }
	virtual int16 getChildY() const { return getAbsY(); }
	virtual uint16 getWidth() const { return _w; }
	virtual uint16 getHeight() const { return _h; }

	virtual bool isVisible() const = 0;
	virtual void reflowLayout();
	// Unlinks without deleting.
	virtual void removeWidget(Widget *widget);
	// Half-open, in the parent's coordinates.
	virtual bool isPointIn(int x, int y) const { return x >= _x && x < _x + _w && y >= _y && y < _y + _h; }
	virtual Common::Rect getRect() const {
		return Common::Rect(getAbsX(), getAbsY(), getAbsX() + getWidth(), getAbsY() + getHeight());
	}

	virtual void handleMouseWheel(int x, int y, int direction) = 0;
	virtual void releaseFocus() = 0;
	virtual void registerTickleWidget(Widget *widget) = 0;
	virtual void unregisterTickleWidget(Widget *) {}

	const Common::String &getName() const { return _name; }
	bool useRTL() const { return _useRTL; }

	Common::Rect _textDrawableArea;
	int16 _x, _y;
	uint16 _w, _h;

protected:
	bool _useRTL;
	Common::String _name;
	Widget *_firstWidget;
};

// The value scaled by the GUI scale factor when it is positive.
int scaleValue(int value);

} // namespace GUI

#endif
