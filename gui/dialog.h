#ifndef GUI_DIALOG_H
#define GUI_DIALOG_H

// A modal window of the GUI on the GUI manager's stack: it routes input to its widgets,
// tracks focus, hover, drag and tickles, and answers a result from runModal.

#include "common/events.h"
#include "common/keyboard.h"
#include "gui/object.h"
#include "gui/theme-engine.h"

namespace GUI {

class Widget;

class Dialog : public GuiObject {
	friend class GuiManager;

public:
	Dialog(int x, int y, int w, int h, bool scale = false);
	explicit Dialog(const Common::String &name);
	~Dialog() override;

	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	bool isVisible() const override { return _visible; }
	void reflowLayout() override;
	void removeWidget(Widget *widget) override;
	void handleMouseWheel(int x, int y, int direction) override;
	void releaseFocus() override;
	void registerTickleWidget(Widget *widget) override;
	void unregisterTickleWidget(Widget *widget) override;

	virtual int runModal();
	virtual void lostFocus();
	virtual void receivedFocus(int x = -1, int y = -1);
	virtual void open();
	virtual void close();
	virtual void drawDialog(DrawLayer layer, bool resetClip = true);
	virtual void handleTickle();
	virtual void handleMouseDown(int x, int y, int button, int clickCount);
	virtual void handleMouseUp(int x, int y, int button, int clickCount);
	virtual void handleKeyDown(Common::KeyState state);
	virtual void handleKeyUp(Common::KeyState state);
	virtual void handleMouseMoved(int x, int y, int button);
	virtual void handleMouseLeft(int) {}
	virtual void handleOtherEvent(const Common::Event &evt);

	void setFocusWidget(Widget *widget);
	Widget *getFocusWidget() const { return _focusedWidget; }
	Widget *getMouseWidget() const { return _mouseWidget; }
	Widget *getDragWidget() const { return _dragWidget; }
	Widget *getCaptureWidget() const { return _captureWidget; }
	Widget *getTickleWidget() const { return _tickleWidget; }
	void setDefaultFocusedWidget();

	void drawWidgets();
	void markWidgetsAsDirty();
	Common::Rect getBackgroundArea() const;

	Widget *findWidget(int x, int y);
	Widget *findWidget(const char *name);
	Widget *findWidgetByType(uint32 type);

	void setResult(int result) { _result = result; }
	int getResult() const { return _result; }
	void setBackground(ThemeEngine::DialogBackground kind) { _backgroundType = kind; }

protected:
	// For the engine's dialogs that are not drawn yet and run through their own runModal.
	Dialog() : Dialog(0, 0, 0, 0) {}

	// Sizes the dialog (at least 1 x 1) and centres it on the overlay, pushed inside the
	// usable area when that is large enough for it.
	void centreOnOverlay(int w, int h);

	// The position of a widget relative to this dialog's origin.
	int relX(const Widget *w) const;
	int relY(const Widget *w) const;

	Widget *_mouseWidget;
	Widget *_focusedWidget;
	Widget *_dragWidget;
	Widget *_captureWidget;
	Widget *_tickleWidget;
	bool _visible;
	ThemeEngine::DialogBackground _backgroundType;
	int _result;
	bool _inMouseWheel;
};

} // namespace GUI

#endif
