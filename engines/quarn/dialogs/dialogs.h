#ifndef ENGINES_QUARN_DIALOGS_DIALOGS_H
#define ENGINES_QUARN_DIALOGS_DIALOGS_H

// The engine's own dialogs, in the least form the engine core needs until
// the engine's dialogs are built: the one-message dialogs are shown as the GUI's message boxes,
// with the texts of the games' own menus and prompts.

#include "common/language.h"
#include "common/str.h"
#include "common/types.h"
#include "common/ustr.h"
#include "gui/debugger.h"
#include "gui/dialog.h"

namespace Quarn {

class QuarnEngine;
struct ResString;

class QuarnMenuDialog {
public:
	explicit QuarnMenuDialog(QuarnEngine *vm) : _vm(vm) {}
	virtual ~QuarnMenuDialog() {}

protected:
	QuarnEngine *_vm;
};

// A one-message dialog; closing it gives 0.
class InfoDialog : public GUI::Dialog {
public:
	InfoDialog(QuarnEngine *vm, const Common::U32String &message) : _vm(vm), _message(message) {}
	// The message is the games' menu string of that number (0: none).
	InfoDialog(QuarnEngine *vm, int stringNumber) : _vm(vm) { _message = lookUpGuiMessage(stringNumber); }
	void setInfoText(const Common::U32String &message) { _message = message; }
	const Common::U32String &message() const { return _message; }
	int runModal() override;
	// The built-in text of string index + 1 for the game's version and the language.
	const ResString &getStaticResString(Common::Language language, int index);
	// The menu string in the game's bytes, its own where it has one unless forceBuiltIn; empty
	// for string 0.
	Common::String getPlainEngineString(int stringNo, bool forceBuiltIn = false);
	// The finished text of a message dialog.
	Common::U32String lookUpGuiMessage(int stringNo);

protected:
	QuarnEngine *_vm;
	Common::U32String _message;
};

class PauseDialog : public InfoDialog {
public:
	// The pause message; the space bar closes it.
	explicit PauseDialog(QuarnEngine *vm) : InfoDialog(vm, 4) {}
};

// A yes or no question; 1 for yes, 0 for no.
class ConfirmDialog : public InfoDialog {
public:
	// A message that ends in a letter after its ")" names its yes key, which is not shown.
	ConfirmDialog(QuarnEngine *vm, int stringNumber);
	int runModal() override;
	char confirmKey() const { return _confirmKey; }

private:
	char _confirmKey = 'y';
};

// A value shown while its two keys change it, the key that opened it already counting; its
// value after the run is the result. Until the in-game menus draw it, a run only records itself.
class ValueDisplayDialog : public GUI::Dialog {
public:
	ValueDisplayDialog(QuarnEngine *vm, const char *label, int minValue, int maxValue, int value, uint16 increaseKey,
	                   uint16 decreaseKey);
	// One step for the increase or the decrease key; other keys change nothing.
	void handleKey(uint16 ascii);
	int getValue() const { return _value; }
	const char *label() const { return _label; }
	int runModal() override;

private:
	QuarnEngine *_vm;
	const char *_label;
	int _min, _max, _value;
	uint16 _increaseKey, _decreaseKey;
};

// The choice of the text mode: 0 speech only, 1 speech and subtitles, 2 subtitles only. Until
// the in-game menus draw it, a run records itself and keeps the mode it was given.
class SubtitleSettingsDialog : public GUI::Dialog {
public:
	SubtitleSettingsDialog(QuarnEngine *vm, int mode) : _vm(vm), _mode(mode) {}
	int runModal() override;

private:
	QuarnEngine *_vm;
	int _mode;
};

} // namespace Quarn

#endif
