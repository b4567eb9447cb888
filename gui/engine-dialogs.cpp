// The GUI's answers to the engine framework's dialogs, installed before the program starts.
// Every program that links the GUI links this file: the library asks the linker for its anchor.
#include "engines/engine-dialogs.h"
#include "engines/metaengine.h"
#include "gui/debugger.h"
#include "gui/gui-manager.h"
#include "gui/main-menu.h"
#include "gui/message.h"
#include "gui/options_widget.h"

namespace {

class GuiSpeech : public EngineDialogs::Speech {
	GUI::SpeechScope _scope;
};

class GuiEngineDialogs : public EngineDialogs {
public:
	Speech *beginSpeech() override { return new GuiSpeech(); }

	GUI::Dialog *makeMessage(const Common::U32String &text, const Common::U32String &defaultButton,
	                         const Common::U32StringArray &alternatives, const char *url) override {
		if (url)
			return new GUI::MessageDialogWithURL(text, url);
		if (defaultButton.empty() && alternatives.empty())
			return new GUI::MessageDialog(text);
		return new GUI::MessageDialog(text, defaultButton, alternatives);
	}

	int runModal(GUI::Dialog &dialog) override { return dialog.runModal(); }
	void deleteDialog(GUI::Dialog *dialog) override { delete dialog; }
	GUI::Dialog *makeMainMenu(Engine *engine) override { return new MainMenuDialog(engine); }
	GUI::Debugger *makeDebugger() override { return new GUI::Debugger(); }
	void deleteDebugger(GUI::Debugger *debugger) override { delete debugger; }

	bool openConsole(GUI::Debugger &debugger, const char *entry) override {
		// Headless there is nothing to show the console in and nothing to answer it.
		if (debugger.isActive() || !debugger.canOpenConsole())
			return false;
		debugger.attach(entry);
		debugger.onFrame();
		return true;
	}

	void runDebuggerFrame(GUI::Debugger &debugger) override { debugger.onFrame(); }

	GUI::OptionsContainerWidget *makeExtraOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
	                                                    const Common::String &target,
	                                                    const Common::Array<ExtraGuiOption> &options) override {
		return new GUI::ExtraGuiOptionsWidget(boss, name, target, options);
	}

	bool launcherShown() const override { return GUI::GuiManager::launched(); }
};

GuiEngineDialogs g_guiEngineDialogs;
const bool g_installed = (EngineDialogs::install(&g_guiEngineDialogs), true);

} // namespace

extern "C" const bool vantrel_gui_engine_dialogs = g_installed;
