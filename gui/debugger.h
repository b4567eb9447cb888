#ifndef GUI_DEBUGGER_H
#define GUI_DEBUGGER_H

// The engine's debugger console. The console dialog itself comes with the GUI toolkit; until
// then a debugger can be attached but has no console to open.

namespace GUI {

class Debugger {
public:
	Debugger() : _isActive(false), _firstTime(true), _attachRequested(false), _entranceText(nullptr) {}
	virtual ~Debugger() {}

	bool isActive() const { return _isActive; }
	// Asks for the console at the next frame; the message is shown on entry.
	void attach(const char *entranceText = nullptr);
	// Opens the console when it was asked for.
	virtual void onFrame();
	// Whether a console can be shown and read here: never without a GUI or a terminal.
	virtual bool canOpenConsole() const;

protected:
	bool _isActive;
	bool _firstTime;
	bool _attachRequested;
	const char *_entranceText;
};

} // namespace GUI

#endif
