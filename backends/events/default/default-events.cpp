/*
 * Turns the sources' raw input into the events the program polls. A dispatch brings new events to
 * notifyEvent, which queues them; pollEvent takes one from the front and passes it to
 * handleGlobalEvent, which updates the mouse and modifier state, runs the global actions and
 * decides whether the caller sees the event. Both exit requests meet in handleExitRequest, and a
 * flag set there stays set until its reset method is called. The state getters follow events that
 * were polled or purged, not those still queued.
 */
#include "backends/events/default/default-events.h"

#include "backends/events/default/virtual-mouse.h"
#include "backends/keymapper/action.h"
#include "backends/keymapper/keymap.h"
#include "backends/keymapper/keymapper.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "common/translation.h"
#include "engines/running-engine.h"

#include <cassert>

using namespace Common;

bool ArtificialEventSource::pollEvent(Event &event) {
	if (_artificialEventQueue.empty())
		return false;
	event = _artificialEventQueue.front();
	_artificialEventQueue.pop_front();
	return true;
}

// A boolean setting that nothing sets reads as off.
static bool settingIsOn(const Common::ConfigKey &key) {
	// getBool is asked only about a key that has a value or a default.
	if (!ConfMan.hasKey(key) && !ConfMan.hasDefault(key))
		return false;
	return ConfMan.getBool(key);
}

DefaultEventManager::DefaultEventManager(EventSource *boss)
    : _virtualMouse(nullptr), _keymapper(nullptr), _buttonState(0), _modifierState(0), _shouldQuit(false),
      _shouldReturnToLauncher(false), _confirmExitDialogActive(false), _confirmation(nullptr) {
	assert(boss && "boss");
	_dispatcher.registerSource(boss, false);
	_dispatcher.registerSource(&_artificialEventSource, false);
	_dispatcher.registerObserver(this, 0, false);

	// The virtual mouse registers itself with this manager's dispatcher, so it needs no
	// registration here.
	_virtualMouse = new VirtualMouse(this);

	_keymapper = new Keymapper(this);
	_dispatcher.registerMapper(_keymapper, true);
}

DefaultEventManager::~DefaultEventManager() {
	// Its destructor unregisters it as source and observer, so the dispatcher must still exist at
	// this point.
	delete _virtualMouse;
	_dispatcher.unregisterObserver(this);
}

// The event is not handled here: it waits in the artificial source until a later dispatch. Only a
// decided quit blocks another one; two quits pushed before the first is polled both get through,
// and handleExitRequest then passes the second without asking.
void DefaultEventManager::pushEvent(const Event &event) {
	// However often it is asked, one quit is enough.
	if (event.type == EVENT_QUIT && _shouldQuit)
		return;
	_artificialEventSource.addEvent(event);
}

bool DefaultEventManager::notifyEvent(const Event &ev) {
	_eventQueue.push_back(ev);
	return true;
}

// Only moves and the left and right buttons count; any other event leaves position and button bits
// as they were.
void DefaultEventManager::trackMouse(const Event &event) {
	switch (event.type) {
		case EVENT_MOUSEMOVE:
			_mousePos = event.mouse;
			break;
		case EVENT_LBUTTONDOWN:
			_mousePos = event.mouse;
			_buttonState |= LBUTTON;
			break;
		case EVENT_LBUTTONUP:
			_mousePos = event.mouse;
			_buttonState &= ~LBUTTON;
			break;
		case EVENT_RBUTTONDOWN:
			_mousePos = event.mouse;
			_buttonState |= RBUTTON;
			break;
		case EVENT_RBUTTONUP:
			_mousePos = event.mouse;
			_buttonState &= ~RBUTTON;
			break;
		default:
			break;
	}
}

// False means either an empty queue or that the event taken was dropped, so more events may still
// be waiting after it. The autosave check runs on every call, with or without an event.
bool DefaultEventManager::pollEvent(Event &event) {
	_dispatcher.dispatch();

	if (g_runningEngine)
		g_runningEngine->handleAutoSave();

	if (_eventQueue.empty())
		return false;
	event = _eventQueue.front();
	_eventQueue.pop_front();

	// The type changes before handleGlobalEvent, so that the launcher's flag and question are used
	// instead of those for quitting.
	if (event.type == EVENT_QUIT) {
		if (g_system->hasFeature(OSystem::kFeatureNoQuit) ||
		    (settingIsOn(Settings::kGuiReturnToLauncherAtExit) && g_runningEngine &&
		     g_runningEngine->hasFeature(RunningEngine::kSupportsReturnToLauncher)))
			event.type = EVENT_RETURN_TO_LAUNCHER;
	}
	return handleGlobalEvent(event);
}

// Looks without taking: the events stay queued and pollEvent still delivers them. Requests already
// decided show in the flags, not here.
bool DefaultEventManager::exitRequestPending() {
	_dispatcher.dispatch();
	for (const Event &event : _eventQueue)
		if (event.type == EVENT_QUIT || event.type == EVENT_RETURN_TO_LAUNCHER)
			return true;
	return false;
}

bool DefaultEventManager::confirmExit(const char *message, const char *defaultButton) {
	_confirmExitDialogActive = true;
	// Kept in a local so that the engine resumed is the one that was paused, even if the global
	// pointer changes during the question.
	RunningEngine *engine = g_runningEngine;
	if (engine)
		engine->pauseEngine();
	const bool confirmed = _confirmation ? _confirmation->confirm(_(message), _(defaultButton), _("Cancel")) : true;
	if (engine)
		engine->resumeEngine();
	_confirmExitDialogActive = false;
	return confirmed;
}

// The flag is _shouldQuit or _shouldReturnToLauncher. The result tells pollEvent whether to
// deliver the event, so a cancelled request never reaches the caller.
bool DefaultEventManager::handleExitRequest(bool &flag, const char *message, const char *defaultButton) {
	// Decided already: one close of the window makes two requests, asked once.
	if (flag)
		return true;
	RunningEngine *engine = g_runningEngine;
	// Nothing is asked without an engine, with one that has its own quit dialog feature, or with
	// the setting off.
	if (!engine || engine->hasFeature(RunningEngine::kSupportsQuitDialogOverride) ||
	    !settingIsOn(Settings::kConfirmExit)) {
		flag = true;
		return true;
	}
	// A second request while the question is open is dropped.
	if (_confirmExitDialogActive)
		return false;
	flag = confirmExit(message, defaultButton);
	return flag;
}

bool DefaultEventManager::handleGlobalEvent(Event &event) {
	RunningEngine *engine = g_runningEngine;
	switch (event.type) {
		case EVENT_KEYDOWN:
			_modifierState = event.kbd.flags;
			if (event.kbd.keycode == KEYCODE_BACKSPACE)
				event.kbd.ascii = 8;
			return true;
		case EVENT_KEYUP:
			_modifierState = event.kbd.flags;
			return true;
		case EVENT_MOUSEMOVE:
		case EVENT_LBUTTONDOWN:
		case EVENT_LBUTTONUP:
		case EVENT_RBUTTONDOWN:
		case EVENT_RBUTTONUP:
			trackMouse(event);
			return true;
		case EVENT_QUIT:
			return handleExitRequest(_shouldQuit, _s("Do you really want to quit?\nAny unsaved progress will be lost."),
			                         _s("Quit"));
		case EVENT_RETURN_TO_LAUNCHER:
			return handleExitRequest(
			    _shouldReturnToLauncher,
			    _s("Do you really want to return to the Launcher?\nAny unsaved progress will be lost."), _s("Yes"));
		// The menu can lead to an exit while it is open. The event then takes on that type, so the
		// caller that polled a menu request learns of the exit at once.
		case EVENT_MAINMENU:
			if (engine && !engine->isPaused())
				engine->openMainMenuDialog();
			if (_shouldQuit)
				event.type = EVENT_QUIT;
			else if (_shouldReturnToLauncher)
				event.type = EVENT_RETURN_TO_LAUNCHER;
			return true;
		case EVENT_MUTE:
			if (engine)
				engine->flipMute();
			return true;
		case EVENT_VIRTUAL_KEYBOARD:
			if (g_system->hasFeature(OSystem::kFeatureVirtualKeyboard))
				g_system->setFeatureState(OSystem::kFeatureVirtualKeyboard,
				                          !g_system->getFeatureState(OSystem::kFeatureVirtualKeyboard));
			return true;
		case EVENT_DEBUGGER:
			// Dropped only when the engine did open its debugger; otherwise the caller gets it.
			return !(engine && engine->openDebugger());
		case EVENT_INPUT_CHANGED:
			_keymapper->registerHardwareInputSet(g_system->getHardwareInputSet(),
			                                     g_system->getKeymapperDefaultBindings());
			return true;
		// Handled here entirely: the caller never sees these two, whether or not the setting is
		// on.
		case EVENT_HOTSPOTS_ON:
		case EVENT_HOTSPOTS_OFF:
			if (engine && settingIsOn(Settings::kEnableHotspots))
				engine->toggleHotspots(event.type == EVENT_HOTSPOTS_ON);
			return false;
		default:
			return true;
	}
}

// The dispatch comes first so that events still waiting in the sources are purged too. Other
// events, such as a quit, keep their place and order.
void DefaultEventManager::purgeMouseEvents() {
	_dispatcher.dispatch();
	List<Event>::iterator it = _eventQueue.begin();
	while (it != _eventQueue.end()) {
		if (isMouseEvent(*it)) {
			// A purged press or release still changes the buttons.
			trackMouse(*it);
			it = _eventQueue.erase(it);
		} else {
			++it;
		}
	}
}

void DefaultEventManager::purgeKeyboardEvents() {
	_dispatcher.dispatch();
	List<Event>::iterator it = _eventQueue.begin();
	while (it != _eventQueue.end()) {
		if (it->type == EVENT_KEYDOWN || it->type == EVENT_KEYUP) {
			// The last purged key leaves its modifiers, so a Ctrl release thrown away here does
			// not leave Ctrl looking held.
			_modifierState = it->kbd.flags;
			it = _eventQueue.erase(it);
		} else {
			++it;
		}
	}
}

Keymap *DefaultEventManager::getGlobalKeymap() {
	Keymap *globalKeymap = new Keymap(Keymap::kKeymapTypeGlobal, "global", _("Global"));

	Action *act = new Action("MENU", _("Global Main Menu"));
	act->addDefaultInputMapping("C+F5");
	act->addDefaultInputMapping("JOY_START");
	act->setEvent(EVENT_MAINMENU);
	globalKeymap->addAction(act);

	if (g_system->hasFeature(OSystem::kFeatureVirtualKeyboard)) {
		act = new Action("VIRT", _("Display keyboard"));
		act->addDefaultInputMapping("C+F7");
		act->addDefaultInputMapping("JOY_BACK");
		act->setEvent(EVENT_VIRTUAL_KEYBOARD);
		globalKeymap->addAction(act);
	}

	act = new Action("MUTE", _("Toggle mute"));
	act->addDefaultInputMapping("C+u");
	act->setEvent(EVENT_MUTE);
	globalKeymap->addAction(act);

	// A platform that cannot quit gets no key for it.
	if (!g_system->hasFeature(OSystem::kFeatureNoQuit)) {
		act = new Action("QUIT", _("Quit"));
		act->addDefaultInputMapping("C+q");
		act->setEvent(EVENT_QUIT);
		globalKeymap->addAction(act);
	}

	act = new Action("DEBUGGER", _("Open Debugger"));
	act->addDefaultInputMapping("C+A+d");
	act->setEvent(EVENT_DEBUGGER);
	globalKeymap->addAction(act);

	_virtualMouse->addActionsToKeymap(globalKeymap);
	return globalKeymap;
}
