#ifndef TEST_GUI_SUPPORT_GUI_TEST_KIT_H
#define TEST_GUI_SUPPORT_GUI_TEST_KIT_H

// What the toolkit's tests share: a system object with an in-memory overlay, a test clock, a
// clipboard and a feature table; an event manager that plays a script of events, idle spans
// and end-of-frame marks (an exhausted script asks to quit, so a loop never hangs); a recorder
// of the commands a dialog receives; and a rig that makes a fresh GUI manager over the
// built-in theme and leaves no singleton behind.
//
//   TestSupport::GuiRig rig;
//   GUI::MessageDialog box(Common::U32String("Hello"));
//   rig.events().key(Common::KEYCODE_RETURN, 13);
//   EXPECT_EQ(box.runModal(), 0);

#include "backends/keymapper/keymapper.h"
#include "common/events.h"
#include "common/savefile.h"
#include "gui/dialog.h"
#include "gui/gui-manager.h"
#include "gui/support/theme_test_kit.h"
#include "gui/widget.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace TestSupport {

class GuiTestClock : public GUI::GuiClock {
public:
	uint32 getMillis() override { return _now; }
	void delayMillis(uint ms) override { _now += ms; }
	void advance(uint32 ms) { _now += ms; }
	void set(uint32 now) { _now = now; }

private:
	uint32 _now = 10000;
};

class ScriptedEventManager : public Common::EventManager {
public:
	explicit ScriptedEventManager(GuiTestClock &clock);
	~ScriptedEventManager() override;

	// --- the script ---
	void push(const Common::Event &event);
	void key(Common::KeyCode code, uint16 ascii, byte flags = 0);
	void move(int x, int y);
	void down(int x, int y, int button = 1);
	void up(int x, int y, int button = 1);
	void click(int x, int y, int button = 1);
	void wheel(int x, int y, int direction);
	// The rest of this frame's polling finds no event.
	void endFrame();
	// Frames without events until the clock has gone ms further.
	void idle(uint32 ms);
	// Runs at its place in the script, between two events.
	void call(const std::function<void()> &step);
	bool scriptDone() const { return _script.empty(); }
	void requestQuit() { _quit = true; }

	bool pollEvent(Common::Event &event) override;
	void pushEvent(const Common::Event &event) override { push(event); }
	void purgeMouseEvents() override {}
	void purgeKeyboardEvents() override {}
	Common::Point getMousePos() const override { return _mouse; }
	int getButtonState() const override { return 0; }
	int getModifierState() const override { return _modifiers; }
	// The Ctrl, Alt and Shift flags clicks see from now on.
	void setModifierState(int flags) { _modifiers = flags; }
	int shouldQuit() const override { return _quit ? 1 : 0; }
	int shouldReturnToLauncher() const override { return _rtl ? 1 : 0; }
	void resetReturnToLauncher() override { _rtl = false; }
	void resetQuit() override { _quit = false; }
	Common::Keymapper *getKeymapper() override { return _keymapper.get(); }
	// From now on as a backend without a key mapper.
	void dropKeymapper() { _keymapper.reset(); }
	Common::Keymap *getGlobalKeymap() override { return nullptr; }

	int quitsForExhaustion() const { return _exhausted; }

private:
	struct Step {
		enum Kind { kEvent, kEndFrame, kIdle, kCall } kind;
		Common::Event event;
		uint32 ms;
		std::function<void()> fn;
		bool started;
		uint32 until;
	};
	GuiTestClock &_clock;
	std::deque<Step> _script;
	bool _quit = false, _rtl = false;
	int _modifiers = 0;
	int _exhausted = 0;
	Common::Point _mouse;
	std::unique_ptr<Common::Keymapper> _keymapper;
};

class GuiTestSystem : public ThemeTestSystem {
public:
	GuiTestSystem(int16 width, int16 height,
	              const Graphics::PixelFormat &format = Graphics::PixelFormat::createFormatRGB565());
	~GuiTestSystem() override;

	void setFeature(Feature f, bool on);
	bool hasFeature(Feature f) override;
	bool getFeatureState(Feature f) override { return hasFeature(f); }
	bool openUrl(const Common::String &url) override {
		_openedUrls.push_back(url.c_str());
		return true;
	}
	const std::vector<std::string> &openedUrls() const { return _openedUrls; }
	int getScreenChangeID() const override { return _screenChangeId; }
	void bumpScreenChange() { ++_screenChangeId; }
	// A window of another size: the overlay follows and the GUI sees a screen change.
	void resizeOverlay(int16 width, int16 height);
	void setDisplayScale(float f) { _displayScale = f; }
	float getDisplayScaleFactor() const override { return _displayScale; }
	uint32 getMillis(bool = false) override { return _clock.getMillis(); }
	// Each update counts; one that waits for the display takes presentMillis of the clock.
	void updateScreen() override {
		++_updates;
		_clock.advance(_presentMillis);
	}
	void setPresentMillis(uint32 ms) { _presentMillis = ms; }
	// The system owns the manager, as a backend's own.
	void installSaves(Common::SaveFileManager *saves) {
		delete _savefileManager;
		_savefileManager = saves;
	}
	int updates() const { return _updates; }

	GuiTestClock &clock() { return _clock; }
	ScriptedEventManager &events() { return *_events; }

private:
	GuiTestClock _clock;
	std::unique_ptr<ScriptedEventManager> _events;
	std::map<int, bool> _features;
	std::vector<std::string> _openedUrls;
	int _screenChangeId = 0;
	float _displayScale = 1.0f;
	uint32 _presentMillis = 0;
	int _updates = 0;
};

// What a receiver got, in order.
struct RecordedCommand {
	uint32 cmd, data;
	bool operator==(const RecordedCommand &o) const { return cmd == o.cmd && data == o.data; }
};

class CommandRecorder : public GUI::CommandReceiver {
public:
	void handleCommand(GUI::CommandSender *, uint32 cmd, uint32 data) override { commands.push_back({cmd, data}); }
	std::vector<RecordedCommand> commands;
};

// A dialog placed by coordinates that records its commands before the base handles them.
class RecordingDialog : public GUI::Dialog {
public:
	RecordingDialog(int x = 0, int y = 0, int w = 300, int h = 200) : GUI::Dialog(x, y, w, h) {}
	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override {
		commands.push_back({cmd, data});
		GUI::Dialog::handleCommand(sender, cmd, data);
	}
	std::vector<RecordedCommand> commands;
};

// A widget that logs the calls it gets.
class ProbeWidget : public GUI::Widget {
public:
	ProbeWidget(GuiObject *boss, int x, int y, int w, int h, int flags = GUI::kWidgetEnabled)
	    : GUI::Widget(boss, x, y, w, h) {
		setFlags(flags);
	}
	void handleMouseDown(int x, int y, int b, int c) override { log("down", x, y, b, c); }
	void handleMouseUp(int x, int y, int b, int c) override { log("up", x, y, b, c); }
	void handleMouseMoved(int x, int y, int b) override { log("moved", x, y, b); }
	void handleMouseEntered(int) override { calls.push_back("entered"); }
	void handleMouseLeft(int) override { calls.push_back("left"); }
	void handleMouseWheel(int x, int y, int d) override {
		if (usesWheel)
			log("wheel", x, y, d);
		else
			GUI::Widget::handleMouseWheel(x, y, d);
	}
	bool handleChildMouseEvent(GUI::Widget *, int kind, int x, int y, int) override {
		log("child", kind, x, y);
		return takeOverOnMove && kind == GUI::kChildMouseMoved;
	}
	void handleDragCancel() override { calls.push_back("dragCancel"); }
	void handleTickleCancel() override { calls.push_back("tickleCancel"); }
	void drawWidget() override { calls.push_back("draw"); }
	// Children are found like a container's.
	GUI::Widget *findWidget(int x, int y) override {
		GUI::Widget *w = findWidgetInChainAt(_firstWidget, x, y);
		return w ? w : this;
	}

	std::vector<std::string> calls;
	bool usesWheel = false;
	bool takeOverOnMove = false;

private:
	void log(const char *what, int a, int b, int c, int d = -99) {
		std::string s = std::string(what) + " " + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c);
		if (d != -99)
			s += "," + std::to_string(d);
		calls.push_back(s);
	}
};

// A fresh GUI manager over the built-in theme on an in-memory overlay.
class GuiRig {
public:
	explicit GuiRig(int16 width = 640, int16 height = 480,
	                const Graphics::PixelFormat &format = Graphics::PixelFormat::createFormatRGB565());
	// Over a system of the test's own (a backend that records what it is asked, say).
	explicit GuiRig(std::unique_ptr<GuiTestSystem> system);
	~GuiRig();
	GuiRig(const GuiRig &) = delete;
	GuiRig &operator=(const GuiRig &) = delete;

	GuiTestSystem &system() { return *_system; }
	ScriptedEventManager &events() { return _system->events(); }
	GuiTestClock &clock() { return _system->clock(); }
	GUI::GuiManager &gui() { return g_gui; }
	// Drops the manager; the next use makes a new one from the settings as they are then.
	void recreate();
	std::vector<std::string> warnings() const { return warningTexts(*_system); }
	int warningsContaining(const char *text) const {
		int n = 0;
		for (const std::string &w : warnings())
			n += w.find(text) != std::string::npos;
		return n;
	}

private:
	std::unique_ptr<GuiTestSystem> _system;
	int _debugLevel;
};

} // namespace TestSupport

#endif
