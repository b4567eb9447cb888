#ifndef ENGINES_ENGINE_DIALOGS_H
#define ENGINES_ENGINE_DIALOGS_H

// What the engine framework shows through the GUI, which stands above it: message boxes, the
// main menu, the debugger's console and the engine options' widget. The GUI library installs
// its dialogs before the program starts. A program without the GUI says so (declareNone): there
// a message is not shown, a question is answered as cancelled (-1) and no menu, console or
// widget is made. A program that did neither stops at its first dialog with an internal error,
// so a link that lost the GUI's installer is not mistaken for a program without dialogs.

#include "common/str-array.h"
#include "common/str.h"
#include "common/ustr.h"

class Engine;
struct ExtraGuiOption;

namespace GUI {
class Debugger;
class Dialog;
class GuiObject;
class OptionsContainerWidget;
} // namespace GUI

class EngineDialogs {
public:
	// Speech of the dialogs shown while it lives.
	class Speech {
	public:
		virtual ~Speech() {}
	};

	virtual ~EngineDialogs() {}

	virtual Speech *beginSpeech() = 0;
	// A message box: with an empty default button "OK" alone, with an address a button that
	// opens it. Made for runDialog; the caller deletes it.
	virtual GUI::Dialog *makeMessage(const Common::U32String &text, const Common::U32String &defaultButton,
	                                 const Common::U32StringArray &alternatives, const char *url) = 0;
	// The dialog's answer: 0 for the default button, 1, 2, ... for the alternatives.
	virtual int runModal(GUI::Dialog &dialog) = 0;
	virtual void deleteDialog(GUI::Dialog *dialog) = 0;
	virtual GUI::Dialog *makeMainMenu(Engine *engine) = 0;
	virtual GUI::Debugger *makeDebugger() = 0;
	virtual void deleteDebugger(GUI::Debugger *debugger) = 0;
	// Attaches the console with the entry (none when null) and runs its frame step, unless it is
	// open already or cannot be shown; true when it did.
	virtual bool openConsole(GUI::Debugger &debugger, const char *entry) = 0;
	virtual void runDebuggerFrame(GUI::Debugger &debugger) = 0;
	virtual GUI::OptionsContainerWidget *makeExtraOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
	                                                            const Common::String &target,
	                                                            const Common::Array<ExtraGuiOption> &options) = 0;
	// True once the launcher has been shown.
	virtual bool launcherShown() const = 0;

	// Null for none; answers the dialogs it replaces.
	static EngineDialogs *install(EngineDialogs *dialogs);
	// The installed dialogs; null in a program that declared it has none.
	static EngineDialogs *installed();
	// Declares that the program shows no engine dialogs (false takes it back); answers true.
	static bool declareNone(bool none = true);

private:
	static EngineDialogs *_installed;
	static bool _noneDeclared;
};

// The dialogs' speech while it lives.
class EngineDialogSpeech {
public:
	EngineDialogSpeech();
	~EngineDialogSpeech();
	EngineDialogSpeech(const EngineDialogSpeech &) = delete;
	EngineDialogSpeech &operator=(const EngineDialogSpeech &) = delete;

private:
	EngineDialogs::Speech *_speech;
};

// Runs a message box (see makeMessage) and answers its button; -1 without the GUI.
int showEngineMessage(const Common::U32String &text, const Common::U32String &defaultButton = Common::U32String(),
                      const Common::U32StringArray &alternatives = Common::U32StringArray(), const char *url = nullptr);

#endif
