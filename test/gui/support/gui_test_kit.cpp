/*
 * Feeds a GUI manager with scripted input and a test clock, so modal loops run without a window or
 * a real wait. Tests append steps to one queue, and pollEvent() takes them from the front as the
 * GUI polls; idle steps and the GUI manager read the same clock. GuiRig installs that clock before
 * it first asks for the manager, and on destruction takes down the singletons and settings while
 * the system still exists.
 */
#include "gui/support/gui_test_kit.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "graphics/cursorman.h"
#include "graphics/fontman.h"

namespace TestSupport {

ScriptedEventManager::ScriptedEventManager(GuiTestClock &clock)
    : _clock(clock), _keymapper(new Common::Keymapper(this)) {}

ScriptedEventManager::~ScriptedEventManager() {}

void ScriptedEventManager::push(const Common::Event &event) {
	Step s{Step::kEvent, event, 0, nullptr, false, 0};
	_script.push_back(s);
}

void ScriptedEventManager::key(Common::KeyCode code, uint16 ascii, byte flags) {
	Common::Event e;
	e.type = Common::EVENT_KEYDOWN;
	e.kbd = Common::KeyState(code, ascii, flags);
	push(e);
	e.type = Common::EVENT_KEYUP;
	push(e);
}

static Common::Event mouseEvent(Common::EventType type, int x, int y) {
	Common::Event e;
	e.type = type;
	e.mouse = Common::Point((int16)x, (int16)y);
	return e;
}

void ScriptedEventManager::move(int x, int y) {
	push(mouseEvent(Common::EVENT_MOUSEMOVE, x, y));
}

void ScriptedEventManager::down(int x, int y, int button) {
	push(mouseEvent(button == 1 ? Common::EVENT_LBUTTONDOWN : Common::EVENT_RBUTTONDOWN, x, y));
}

void ScriptedEventManager::up(int x, int y, int button) {
	push(mouseEvent(button == 1 ? Common::EVENT_LBUTTONUP : Common::EVENT_RBUTTONUP, x, y));
}

void ScriptedEventManager::click(int x, int y, int button) {
	move(x, y);
	down(x, y, button);
	up(x, y, button);
}

void ScriptedEventManager::wheel(int x, int y, int direction) {
	push(mouseEvent(direction < 0 ? Common::EVENT_WHEELUP : Common::EVENT_WHEELDOWN, x, y));
}

void ScriptedEventManager::endFrame() {
	_script.push_back(Step{Step::kEndFrame, Common::Event(), 0, nullptr, false, 0});
}

void ScriptedEventManager::idle(uint32 ms) {
	_script.push_back(Step{Step::kIdle, Common::Event(), ms, nullptr, false, 0});
}

void ScriptedEventManager::call(const std::function<void()> &step) {
	_script.push_back(Step{Step::kCall, Common::Event(), 0, step, false, 0});
}

bool ScriptedEventManager::pollEvent(Common::Event &event) {
	while (!_script.empty()) {
		Step &s = _script.front();
		switch (s.kind) {
			case Step::kEvent:
				event = s.event;
				// The position changes when a mouse event is delivered, not when it is queued, so
				// getMousePos() agrees with what the GUI has seen so far.
				if (event.type >= Common::EVENT_MOUSEMOVE && event.type <= Common::EVENT_WHEELDOWN)
					_mouse = event.mouse;
				_script.pop_front();
				return true;
			case Step::kEndFrame:
				_script.pop_front();
				return false;
			case Step::kIdle:
				// The wait starts when the step is first reached: idle(500) first polled at 10000
				// ends at 10500. Earlier polls return false and leave the step in front, so the
				// polling loop has to move the clock on.
				if (!s.started) {
					s.started = true;
					s.until = _clock.getMillis() + s.ms;
				}
				if (_clock.getMillis() < s.until)
					return false;
				_script.pop_front();
				break;
			case Step::kCall: {
				// Copied and popped before the call, because the function may run a nested loop
				// that polls this same queue; a step still in front would then run itself again.
				std::function<void()> fn = s.fn;
				_script.pop_front();
				fn();
				break;
			}
		}
	}
	// Nothing left to play: end the run the way a quit would, never loop for ever.
	if (!_quit) {
		// Counted once per quit: further polls add nothing until resetQuit(), and a quit already
		// requested does not count as exhaustion.
		_quit = true;
		_exhausted++;
	}
	return false;
}

GuiTestSystem::GuiTestSystem(int16 width, int16 height, const Graphics::PixelFormat &format)
    : ThemeTestSystem(format, width, height), _events(new ScriptedEventManager(_clock)) {
	_eventManager = _events.get();
	// Dialogs save what they change as the program does.
	keepSettingsInMemory = true;
}

GuiTestSystem::~GuiTestSystem() {
	// _events owns the manager and is gone before the base destructor runs, which must not find a
	// dangling pointer.
	_eventManager = nullptr;
}

void GuiTestSystem::setFeature(Feature f, bool on) {
	_features[(int)f] = on;
	ThemeTestSystem::setFeature(f, on);
}

bool GuiTestSystem::hasFeature(Feature f) {
	std::map<int, bool>::const_iterator it = _features.find((int)f);
	// A value set here wins over the base class, also when it is false.
	if (it != _features.end())
		return it->second;
	return ThemeTestSystem::hasFeature(f);
}

void GuiTestSystem::resizeOverlay(int16 width, int16 height) {
	Graphics::Surface &overlay = overlaySurface();
	const Graphics::PixelFormat format = overlay.format;
	overlay.free();
	overlay.create(width, height, format);
	setSafeArea(Common::Rect(0, 0, width, height));
	// Comes last, so that whoever notices the new ID finds the overlay and safe area already
	// resized.
	bumpScreenChange();
}

GuiRig::GuiRig(int16 width, int16 height, const Graphics::PixelFormat &format)
    : GuiRig(std::unique_ptr<GuiTestSystem>(new GuiTestSystem(width, height, format))) {}

GuiRig::GuiRig(std::unique_ptr<GuiTestSystem> system) : _system(std::move(system)), _debugLevel(g_debugLevel) {
	// The bare g_gui below creates the manager, so the clock has to be in place first.
	GUI::GuiManager::setClock(&_system->clock());
	g_gui;
	_system->clearLog();
}

GuiRig::~GuiRig() {
	GUI::GuiManager::destroy();
	GUI::GuiManager::setClock(nullptr);
	Graphics::CursorManager::instance().popAllCursors();
	Graphics::CursorManager::destroy();
	Graphics::FontManager::destroy();
	// The configuration manager outlives the rig, so settings left in either domain would carry
	// over into the next test.
	for (const char *key :
	     {"gui_scale", "guiRTL", "gui_theme", "gui_language", "tts_enabled", "gui_kinetic_scrolling"}) {
		ConfMan.removeKey(key, Common::ConfigManager::kTransientDomain);
		ConfMan.removeKey(key, Common::ConfigManager::kApplicationDomain);
	}
	g_debugLevel = _debugLevel;
}

void GuiRig::recreate() {
	// References taken from gui() earlier dangle after this.
	GUI::GuiManager::destroy();
	g_gui;
}

} // namespace TestSupport
