#ifndef BACKENDS_EVENTS_DEFAULT_DEFAULT_EVENTS_H
#define BACKENDS_EVENTS_DEFAULT_DEFAULT_EVENTS_H

#include "common/events.h"
#include "common/list.h"
#include "common/ustr.h"

namespace Common {
class Keymap;
class Keymapper;
class VirtualMouse;

// Events the program pushes itself; they skip the keymapper.
class ArtificialEventSource : public EventSource {
public:
	bool pollEvent(Event &event) override;
	bool mayBeMapped() const override { return false; }
	void addEvent(const Event &ev) { _artificialEventQueue.push_back(ev); }

private:
	List<Event> _artificialEventQueue;
};
} // namespace Common

// The question asked before the program quits or returns to the launcher, answered with
// true when the user confirms (the GUI's message dialog, once it exists).
class ExitConfirmation {
public:
	virtual ~ExitConfirmation() {}
	virtual bool confirm(const Common::U32String &message, const Common::U32String &defaultButton,
	                     const Common::U32String &otherButton) = 0;
};

// The backend's event queue: the platform source and the pushed events pass the
// keymapper and the observers, then the global actions are handled here.
class DefaultEventManager : public Common::EventManager, public Common::EventObserver {
public:
	// boss: the platform's event source, not owned.
	explicit DefaultEventManager(Common::EventSource *boss);
	~DefaultEventManager() override;

	bool pollEvent(Common::Event &event) override;
	void pushEvent(const Common::Event &event) override;
	void purgeMouseEvents() override;
	void purgeKeyboardEvents() override;
	Common::Point getMousePos() const override { return _mousePos; }
	int getButtonState() const override { return _buttonState; }
	int getModifierState() const override { return _modifierState; }
	int shouldQuit() const override { return _shouldQuit; }
	int shouldReturnToLauncher() const override { return _shouldReturnToLauncher; }
	void resetReturnToLauncher() override { _shouldReturnToLauncher = false; }
	void resetQuit() override { _shouldQuit = false; }
	bool exitRequestPending() override;
	Common::Keymapper *getKeymapper() override { return _keymapper; }
	// A new keymap of the global actions; the caller owns it.
	Common::Keymap *getGlobalKeymap() override;

	bool notifyEvent(const Common::Event &ev) override;

	// Not owned; without one every request is taken as confirmed.
	void setExitConfirmation(ExitConfirmation *confirmation) { _confirmation = confirmation; }
	ExitConfirmation *getExitConfirmation() const { return _confirmation; }

private:
	// False when the event is dropped.
	bool handleGlobalEvent(Common::Event &event);
	bool confirmExit(const char *message, const char *defaultButton);
	// Quit or return to the launcher: sets the flag, asking first where that is wanted.
	bool handleExitRequest(bool &flag, const char *message, const char *defaultButton);
	void trackMouse(const Common::Event &event);

	Common::VirtualMouse *_virtualMouse;
	Common::Keymapper *_keymapper;
	Common::ArtificialEventSource _artificialEventSource;
	Common::List<Common::Event> _eventQueue;
	Common::Point _mousePos;
	int _buttonState;
	int _modifierState;
	bool _shouldQuit;
	bool _shouldReturnToLauncher;
	bool _confirmExitDialogActive;
	ExitConfirmation *_confirmation;
};

#endif
