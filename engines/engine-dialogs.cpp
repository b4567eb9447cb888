/*
 * Holds the one installed EngineDialogs and passes the framework's requests for dialogs on to it.
 * install or declareNone has to run before the first request, because installed() ends in error()
 * when neither did. After declareNone it answers null, which EngineDialogSpeech and
 * showEngineMessage both allow for.
 */
#include "engines/engine-dialogs.h"

#include "common/textconsole.h"

EngineDialogs *EngineDialogs::_installed = nullptr;
bool EngineDialogs::_noneDeclared = false;

EngineDialogs *EngineDialogs::installed() {
	if (!_installed && !_noneDeclared) {
		// The error's own handler may look for the console: it finds none.
		_noneDeclared = true;
		error("Internal error: the engine asked for a dialog and no engine dialogs are installed (link the GUI, or "
		      "declare a program without them with EngineDialogs::declareNone)");
	}
	return _installed;
}

bool EngineDialogs::declareNone(bool none) {
	_noneDeclared = none;
	return true;
}

// Nothing is deleted here; the replaced dialogs go back to the caller.
EngineDialogs *EngineDialogs::install(EngineDialogs *dialogs) {
	EngineDialogs *previous = _installed;
	_installed = dialogs;
	return previous;
}

EngineDialogSpeech::EngineDialogSpeech()
    : _speech(EngineDialogs::installed() ? EngineDialogs::installed()->beginSpeech() : nullptr) {}

EngineDialogSpeech::~EngineDialogSpeech() {
	// Null when no dialogs were installed; delete then does nothing.
	delete _speech;
}

int showEngineMessage(const Common::U32String &text, const Common::U32String &defaultButton,
                      const Common::U32StringArray &alternatives, const char *url) {
	EngineDialogs *dialogs = EngineDialogs::installed();
	if (!dialogs)
		return -1;
	GUI::Dialog *dialog = dialogs->makeMessage(text, defaultButton, alternatives, url);
	const int answer = dialogs->runModal(*dialog);
	dialogs->deleteDialog(dialog);
	return answer;
}
