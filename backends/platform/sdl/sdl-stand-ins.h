#ifndef BACKENDS_PLATFORM_SDL_SDL_STAND_INS_H
#define BACKENDS_PLATFORM_SDL_SDL_STAND_INS_H

// The window, event source and event manager that the system object runs on until the
// real SDL window, SDL event source and default event manager are installed. Each is the
// least that keeps the program running: no window, no input, pushed events queued.

#include "common/events.h"
#include "common/list.h"
#include "common/ustr.h"

#include <SDL.h>

// No SDL window is created: the first video mode of a real graphics output creates it.
class StandInSdlWindow {
public:
	virtual ~StandInSdlWindow() {}
	void setupIcon() {}
	void setWindowCaption(const Common::String & /*caption*/) {}
	SDL_Window *getSDLWindow() const { return nullptr; }
};

// Takes SDL's quit request, so that closing the program from outside still ends it.
class StandInSdlEventSource : public Common::EventSource {
public:
	bool pollEvent(Common::Event &event) override {
		SDL_Event ev;
		while (SDL_PollEvent(&ev)) {
			if (ev.type == SDL_QUIT) {
				event.type = Common::EVENT_QUIT;
				return true;
			}
		}
		return false;
	}
	void setEngineRunning(bool /*running*/) {}
	bool isJoystickConnected() const { return false; }
};

// Queues what the program pushes and what the source delivers; a quit event raises the
// quit flag.
class StandInEventManager : public Common::EventManager, private Common::EventObserver {
public:
	explicit StandInEventManager(Common::EventSource *source) : _shouldQuit(false), _shouldReturnToLauncher(false) {
		_dispatcher.registerSource(source, false);
		_dispatcher.registerObserver(this, 0, false);
	}
	~StandInEventManager() override { _dispatcher.unregisterObserver(this); }

	bool pollEvent(Common::Event &event) override {
		_dispatcher.dispatch();
		if (_queue.empty())
			return false;
		event = _queue.front();
		_queue.pop_front();
		if (event.type == Common::EVENT_QUIT)
			_shouldQuit = true;
		else if (event.type == Common::EVENT_RETURN_TO_LAUNCHER)
			_shouldReturnToLauncher = true;
		return true;
	}
	void pushEvent(const Common::Event &event) override { _queue.push_back(event); }
	void purgeMouseEvents() override { purge(true); }
	void purgeKeyboardEvents() override { purge(false); }
	Common::Point getMousePos() const override { return Common::Point(); }
	int getButtonState() const override { return 0; }
	int getModifierState() const override { return 0; }
	int shouldQuit() const override { return _shouldQuit; }
	int shouldReturnToLauncher() const override { return _shouldReturnToLauncher; }
	void resetReturnToLauncher() override { _shouldReturnToLauncher = false; }
	void resetQuit() override { _shouldQuit = false; }
	Common::Keymapper *getKeymapper() override { return nullptr; }
	Common::Keymap *getGlobalKeymap() override { return nullptr; }

private:
	bool notifyEvent(const Common::Event &event) override {
		_queue.push_back(event);
		return true;
	}
	void purge(bool mouse) {
		for (Common::List<Common::Event>::iterator i = _queue.begin(); i != _queue.end();) {
			const bool isKey = i->type == Common::EVENT_KEYDOWN || i->type == Common::EVENT_KEYUP;
			if (mouse ? Common::isMouseEvent(*i) : isKey)
				i = _queue.erase(i);
			else
				++i;
		}
	}

	Common::List<Common::Event> _queue;
	bool _shouldQuit;
	bool _shouldReturnToLauncher;
};

#endif
