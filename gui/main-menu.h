#ifndef GUI_MAIN_MENU_H
#define GUI_MAIN_MENU_H

// The menu the player calls up over a running game: resume, load, save, options, help, about,
// return to the launcher and quit. Quitting and returning travel as events, loading through
// the engine's slot to load. Without a window, or while a test installs a responder, the
// responder stands in for the user (by default the menu closes at once without an action).

#include "gui/dialog.h"

class Engine;

namespace GUI {
class AboutDialog;
class ButtonWidget;
class GraphicsWidget;
class SaveLoadChooser;
} // namespace GUI

class MainMenuDialog : public GUI::Dialog {
public:
	explicit MainMenuDialog(Engine *engine);
	~MainMenuDialog() override;

	int runModal() override;
	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override;
	void reflowLayout() override;

	void load();
	void save();

	GUI::ButtonWidget *helpButton() const { return _helpButton; }
	GUI::ButtonWidget *returnToLauncherButton() const { return _returnToLauncherButton; }
	GUI::GraphicsWidget *logo() const { return _logo; }

	// Answers the slot the user chose to load, or a negative value to close the menu.
	typedef int (*Responder)(Engine &engine);
	// Null restores the default answer. Returns the previous responder.
	static Responder setResponder(Responder responder);

protected:
	// The chooser's slot (negative when cancelled) and, saving, the name typed for it.
	virtual int chooseSlot(bool saveMode, Common::String &description);

	Engine *_engine;
	GUI::GraphicsWidget *_logo;
	GUI::ButtonWidget *_returnToLauncherButton;
	GUI::ButtonWidget *_helpButton;
	// Built on the first About: a run without a window never lays it out.
	GUI::AboutDialog *_aboutDialog;
	GUI::SaveLoadChooser *_loadDialog;
	GUI::SaveLoadChooser *_saveDialog;

private:
	void showLogoOrTitle();
	void fitVersionLine();
	bool refuses(int feature, bool (Engine::*canNow)(Common::U32String *), const char *unsupported, const char *notNow);
	void message(const Common::U32String &text);
};

#endif
