#ifndef GUI_MAIN_MENU_H
#define GUI_MAIN_MENU_H

// The in-game main menu. Until the GUI draws it, a responder stands in for the user: by
// default the menu closes at once without an action.

#include "gui/dialog.h"

class Engine;

class MainMenuDialog : public GUI::Dialog {
public:
	explicit MainMenuDialog(Engine *engine) : _engine(engine) {}

	// Asks the responder; a slot of 0 or more is the save to load, handed to the engine.
	int runModal() override;

	// Answers the slot the user chose to load, or a negative value to close the menu.
	typedef int (*Responder)(Engine &engine);
	// Null restores the default answer. Returns the previous responder.
	static Responder setResponder(Responder responder);

private:
	Engine *_engine;
};

#endif
