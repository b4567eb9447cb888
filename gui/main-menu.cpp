/*
 * Drives the in-game menu: button commands reach handleCommand, which closes the menu, opens a
 * nested dialog, or starts a load or save. Both load and save first pass through refuses, which
 * checks the engine and explains a refusal, and then through chooseSlot, which runs one of two
 * choosers owned by the dialog. Leaving the game is queued as an event just before the menu
 * closes. Each layout pass relabels the return button, swaps logo and title as the theme asks, and
 * shortens the version line once widths are known. The file-wide responder, when set, makes
 * runModal skip the window altogether.
 */
#include "gui/main-menu.h"

#include "common/config-manager.h"
#include "common/events.h"
#include "common/system.h"
#include "common/translation.h"
#include "common/version.h"
#include "engines/engine.h"
#include "gui/about.h"
#include "gui/config-dialog.h"
#include "gui/gui-manager.h"
#include "gui/help.h"
#include "gui/message.h"
#include "gui/saveload.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"

namespace {

MainMenuDialog::Responder g_menuResponder = nullptr;

// A button carries one of these codes and handleCommand switches on it, so a new button needs both
// a code here and a case there.
constexpr uint32 kPlayCmd = GUI::fourCC("PLAY");
constexpr uint32 kLoadCmd = GUI::fourCC("LOAD");
constexpr uint32 kSaveCmd = GUI::fourCC("SAVE");
constexpr uint32 kOptionsCmd = GUI::fourCC("OPTN");
constexpr uint32 kHelpCmd = GUI::fourCC("HELP");
constexpr uint32 kMainHelpCmd = GUI::fourCC("MHLP");
constexpr uint32 kAboutCmd = GUI::fourCC("ABOU");
constexpr uint32 kLauncherCmd = GUI::fourCC("LNCR");
constexpr uint32 kQuitCmd = GUI::fourCC("QUIT");

// The text is only marked for translation here; returnLabel translates it on each call.
const char *const kReturnLabel = _s("~R~eturn to Launcher");

// A run without a window loads no theme for a menu nothing draws.
bool themeWantsLogo() {
	// An existing GUI instance is asked for its theme even when no window is available; only when
	// both are missing does the answer come without touching g_gui.
	if (!GUI::GuiManager::hasInstance() && !GUI::GuiManager::windowAvailable())
		return false;
	GUI::ThemeEval *eval = g_gui.xmlEval();
	// A theme that does not define the variable yields 0 and so gets the text title.
	return eval && eval->getVar("Globals.ShowGlobalMenuLogo", 0) == 1;
}

// Picks the short translation context for narrow screens: a width of 320 still counts as low
// resolution, 640 does not. The instance test comes first so that g_gui is not touched merely to
// measure a screen.
Common::U32String returnLabel() {
	const bool lowres = GUI::GuiManager::hasInstance() && g_gui.getGUIWidth() <= 320;
	return lowres ? _c(kReturnLabel, "lowres") : _(kReturnLabel);
}

// Queues an event that carries nothing but its type. Without an event manager the request is
// dropped silently.
void pushEvent(Common::EventType type) {
	Common::EventManager *events = g_system->getEventManager();
	if (!events)
		return;
	Common::Event event;
	event.type = type;
	events->pushEvent(event);
}

} // namespace

// Widgets attach themselves to the dialog through the boss argument, which is why most results of
// new are not stored; findWidget retrieves them by name. The engine may be null, so each feature
// test checks it first.
MainMenuDialog::MainMenuDialog(Engine *engine)
    : GUI::Dialog("GlobalMenu"), _engine(engine), _logo(nullptr), _returnToLauncherButton(nullptr),
      _helpButton(nullptr), _aboutDialog(nullptr), _loadDialog(nullptr), _saveDialog(nullptr) {
	_backgroundType = GUI::ThemeEngine::kDialogBackgroundSpecial;
	showLogoOrTitle();
	new GUI::StaticTextWidget(this, "GlobalMenu.Version", Common::U32String(Common::fullVersion()));
	if (GUI::Widget *version = findWidget("GlobalMenu.Version"))
		static_cast<GUI::StaticTextWidget *>(version)->setAlign(Graphics::kTextAlignCenter);

	new GUI::ButtonWidget(this, "GlobalMenu.Resume", _("~R~esume"), Common::U32String(), kPlayCmd, 'P');
	new GUI::ButtonWidget(this, "GlobalMenu.Load", _("~L~oad"), Common::U32String(), kLoadCmd);
	new GUI::ButtonWidget(this, "GlobalMenu.Save", _("~S~ave"), Common::U32String(), kSaveCmd);
	new GUI::ButtonWidget(this, "GlobalMenu.Options", _("~O~ptions"), Common::U32String(), kOptionsCmd);

	_helpButton = new GUI::ButtonWidget(this, "GlobalMenu.Help", _("Game ~H~elp"), Common::U32String(), kHelpCmd);
	const bool gameHelp = engine && engine->hasFeature(Engine::kSupportsHelp);
	_helpButton->setVisible(gameHelp);
	_helpButton->setEnabled(gameHelp);

	new GUI::ButtonWidget(this, "GlobalMenu.MainHelp", _("~H~elp"), Common::U32String(), kMainHelpCmd);
	new GUI::ButtonWidget(this, "GlobalMenu.About", _("~A~bout"), Common::U32String(), kAboutCmd);

	// Unlike the game help button, which is hidden when unsupported, this one stays visible and is
	// only disabled.
	const bool canReturn = engine && engine->hasFeature(Engine::kSupportsReturnToLauncher);
	_returnToLauncherButton =
	    new GUI::ButtonWidget(this, "GlobalMenu.ReturnToLauncher", returnLabel(), Common::U32String(), kLauncherCmd);
	_returnToLauncherButton->setEnabled(canReturn);

	// Quit is left out when the platform has no quit, or when leaving is set to go to the launcher
	// and the engine can do that. If the setting is on but the engine cannot return, returnAtExit
	// is false and Quit remains as a way out.
	const bool returnAtExit = ConfMan.getBool(Settings::kGuiReturnToLauncherAtExit) && canReturn;
	if (!g_system->hasFeature(OSystem::kFeatureNoQuit) && !returnAtExit)
		new GUI::ButtonWidget(this, "GlobalMenu.Quit", _("~Q~uit"), Common::U32String(), kQuitCmd);

	// The flag selects saving. Both choosers live as long as the menu, and chooseSlot picks
	// between them.
	_loadDialog = new GUI::SaveLoadChooser(false);
	_saveDialog = new GUI::SaveLoadChooser(true);
}

// These dialogs are not child widgets of the menu, so they are freed here. The about dialog may
// still be null, which delete accepts.
MainMenuDialog::~MainMenuDialog() {
	delete _aboutDialog;
	delete _loadDialog;
	delete _saveDialog;
}

// With a responder or without a window nothing is drawn and the call returns 0 at once. The
// responder is asked only when there is an engine to hand it; otherwise the slot is -1 and no load
// is requested. Slot 0 is a valid choice.
int MainMenuDialog::runModal() {
	if (g_menuResponder || !GUI::GuiManager::windowAvailable()) {
		const int slot = g_menuResponder && _engine ? g_menuResponder(*_engine) : -1;
		if (slot >= 0)
			_engine->setSaveSlotToLoad(slot);
		return 0;
	}
	return GUI::Dialog::runModal();
}

// Nested dialogs run modally inside this call, so the menu is still open when they return. Unknown
// commands go to the base class.
void MainMenuDialog::handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) {
	switch (cmd) {
		case kPlayCmd:
			close();
			break;
		case kLoadCmd:
			load();
			break;
		case kSaveCmd:
			save();
			break;
		case kAboutCmd:
			if (!_aboutDialog)
				_aboutDialog = new GUI::AboutDialog(true);
			_aboutDialog->runModal();
			break;
		case kOptionsCmd: {
			GUI::ConfigDialog options;
			options.runModal();
			break;
		}
		case kMainHelpCmd: {
			GUI::HelpDialog help;
			help.runModal();
			break;
		}
		case kHelpCmd:
			message(_("Sorry, this engine does not currently provide in-game help. Please consult the README for "
			          "basic information, and for instructions on how to obtain further assistance."));
			break;
		case kLauncherCmd:
			pushEvent(Common::EVENT_RETURN_TO_LAUNCHER);
			close();
			break;
		case kQuitCmd:
			pushEvent(Common::EVENT_QUIT);
			close();
			break;
		default:
			GUI::Dialog::handleCommand(sender, cmd, data);
	}
}

// The order matters: labels and widgets must be settled before the base class lays them out, and
// the version line can be measured only after it has its new width.
void MainMenuDialog::reflowLayout() {
	if (_returnToLauncherButton)
		_returnToLauncherButton->setLabel(returnLabel());
	showLogoOrTitle();
	GUI::Dialog::reflowLayout();
	fitVersionLine();
}

// A version too wide for its line loses its end (the build date), not its middle: what is
// left still reads as the version it is.
void MainMenuDialog::fitVersionLine() {
	GUI::StaticTextWidget *version = static_cast<GUI::StaticTextWidget *>(findWidget("GlobalMenu.Version"));
	if (!version || !GUI::GuiManager::hasInstance() || !g_gui.theme())
		return;
	// Starting from the full version, not from the current label, lets a shortened line grow back
	// when the layout becomes wider.
	const Common::U32String full(Common::fullVersion());
	const GUI::ThemeEngine::FontStyle font = version->getFontStyle();
	Common::U32String text = full;
	if (g_gui.getStringWidth(full, font) > version->getWidth()) {
		const Common::U32String dots("...");
		// The dots are measured along with the text, so the final label fits. If no character fits
		// beside them, the text ends up empty and the dots stand alone.
		while (!text.empty() && g_gui.getStringWidth(text + dots, font) > version->getWidth())
			text.erase(text.size() - 1);
		// Spaces before the cut go too: "abc def" cut to "abc " becomes "abc...".
		while (!text.empty() && text[text.size() - 1] == ' ')
			text.erase(text.size() - 1);
		text += dots;
	}
	version->setLabel(text);
}

// The theme decides at every layout pass whether the menu carries the logo or the text title.
void MainMenuDialog::showLogoOrTitle() {
	// Can be called repeatedly: it creates the wanted widget only if it is missing and removes the
	// other one, so the constructor and every reflow share it.
	GUI::Widget *title = findWidget("GlobalMenu.Title");
	if (themeWantsLogo()) {
		if (!_logo)
			_logo = new GUI::GraphicsWidget(this, "GlobalMenu.Logo");
		// The image is fetched again on each pass, so an existing logo follows a change of theme.
		_logo->setGfxFromTheme("logo_small.bmp");
		if (title) {
			removeWidget(title);
			delete title;
		}
		return;
	}
	if (!title) {
		GUI::StaticTextWidget *text = new GUI::StaticTextWidget(this, "GlobalMenu.Title", Common::U32String("Vantrel"));
		text->setAlign(Graphics::kTextAlignCenter);
	}
	if (_logo) {
		// The widget is unlinked from the dialog before it is deleted, and the pointer is cleared
		// so that a later pass builds a new logo.
		removeWidget(_logo);
		delete _logo;
		_logo = nullptr;
	}
}

// The box logs its text when run, and without a window it returns without waiting.
void MainMenuDialog::message(const Common::U32String &text) {
	GUI::MessageDialog box(text);
	box.runModal();
}

// True, after telling the user why, when the engine cannot do it from the menu or not now.
bool MainMenuDialog::refuses(int feature, bool (Engine::*canNow)(Common::U32String *), const char *unsupported,
                             const char *notNow) {
	// Without an engine the refusal is silent. Callers rely on this test, since they use _engine
	// unchecked afterwards.
	if (!_engine)
		return true;
	if (!_engine->hasFeature((Engine::EngineFeature)feature)) {
		message(_(unsupported));
		return true;
	}
	// The feature says whether the engine can ever do it, this call whether it can at the moment.
	// A reason given by the engine takes precedence over the general text.
	Common::U32String why;
	if (!(_engine->*canNow)(&why)) {
		message(why.empty() ? _(notNow) : why);
		return true;
	}
	return false;
}

// Only a chosen slot closes the menu; cancelling the chooser leaves it open.
void MainMenuDialog::load() {
	if (refuses(Engine::kSupportsLoadingDuringRuntime, &Engine::canLoadGameStateCurrently,
	            _s("This game does not support loading from the menu. Use in-game interface"),
	            _s("This game cannot be loaded at this time. Please try again later")))
		return;
	Common::String unused;
	const int slot = chooseSlot(false, unused);
	_engine->setSaveSlotToLoad(slot);
	// The engine loads once the menu has closed.
	if (slot >= 0)
		close();
}

// Cancelling returns to the open menu. Once a save has been attempted the menu closes, even after
// a failure, when the message box has been dismissed.
void MainMenuDialog::save() {
	if (refuses(Engine::kSupportsSavingDuringRuntime, &Engine::canSaveGameStateCurrently,
	            _s("This game does not support saving from the menu. Use in-game interface"),
	            _s("This game cannot be saved at this time. Please try again later")))
		return;
	Common::String description;
	const int slot = chooseSlot(true, description);
	if (slot < 0)
		return;
	// An empty name is replaced before saving, using the chooser's default for that slot.
	if (description.empty())
		description = _saveDialog->createDefaultSaveDescription(slot);
	const Common::Error status = _engine->saveGameState(slot, description, false);
	if (status.getCode() != Common::kNoError) {
		// The error's text is outside text: it fills the message, never shapes it.
		message(Common::U32String::format(_("Failed to save game (%s)! Please consult the README for basic "
		                                    "information, and for instructions on how to obtain further assistance."),
		                                  status.getDesc().c_str()));
	}
	close();
}

// Being virtual, it lets a subclass supply a slot without running a chooser. The description is
// filled in both modes, though load ignores it.
int MainMenuDialog::chooseSlot(bool saveMode, Common::String &description) {
	GUI::SaveLoadChooser &chooser = saveMode ? *_saveDialog : *_loadDialog;
	const int slot = chooser.runModalWithCurrentTarget();
	description = chooser.getResultString();
	return slot;
}

// Handing back the old responder lets a caller restore it afterwards.
MainMenuDialog::Responder MainMenuDialog::setResponder(Responder responder) {
	MainMenuDialog::Responder previous = g_menuResponder;
	g_menuResponder = responder;
	return previous;
}
