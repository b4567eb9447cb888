#ifndef ENGINES_QUARN_DIALOGS_DIALOGS_H
#define ENGINES_QUARN_DIALOGS_DIALOGS_H

// The engine's own dialogs and its debugger, in the least form the engine core needs until
// the in-game menus are built.

#include "common/ustr.h"
#include "gui/debugger.h"

namespace Quarn {

class QuarnEngine;

class QuarnMenuDialog {
public:
	explicit QuarnMenuDialog(QuarnEngine *vm) : _vm(vm) {}
	virtual ~QuarnMenuDialog() {}

protected:
	QuarnEngine *_vm;
};

class InfoDialog {
public:
	InfoDialog(QuarnEngine *vm, const Common::U32String &message) : _vm(vm), _message(message) {}
	virtual ~InfoDialog() {}

protected:
	QuarnEngine *_vm;
	Common::U32String _message;
};

// The engine's debugger; its commands come with its console.
class QuarnDebugger : public GUI::Debugger {
public:
	explicit QuarnDebugger(QuarnEngine *vm) : _vm(vm) {}

protected:
	QuarnEngine *_vm;
};

class PauseDialog : public InfoDialog {
public:
	PauseDialog(QuarnEngine *vm, const Common::U32String &message) : InfoDialog(vm, message) {}
};

} // namespace Quarn

#endif
