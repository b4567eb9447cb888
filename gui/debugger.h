#ifndef GUI_DEBUGGER_H
#define GUI_DEBUGGER_H

// The base of an engine's text-console debugger: named commands and variables typed at the
// console. attach asks for the console and onFrame opens it, with the engine paused, until the
// user leaves. The console opens only where a window shows; without one a request is dropped,
// since a modal loop there would wait for input nothing can give.

#include "common/array.h"
#include "common/func.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/ptr.h"
#include "common/str-array.h"
#include "common/str.h"
#include "engines/engine.h"

namespace GUI {

class ConsoleDialog;

class Debugger {
public:
	typedef Common::Functor2<int, const char **, bool> Debuglet;

	enum VarType { kVarByte = 0, kVarInt = 1, kVarFloat = 2, kVarBool = 3, kVarIntArray = 4, kVarString = 5 };

	struct Var {
		Common::String name;
		void *variable;
		VarType type;
		int arraySize;
	};

	// At most this many words of a line are used; the rest are dropped with a message.
	static constexpr int kMaxWords = 256;
	// exec runs files within files at most this deep.
	static constexpr int kMaxExecDepth = 16;
	// exec passes over longer lines of a command file.
	static constexpr int kMaxExecLine = 4096;

	Debugger();
	virtual ~Debugger();

	virtual void onFrame();
	virtual void attach(const char *entry = nullptr);
	bool isActive() const { return _isActive; }
	// Whether a console can be shown and read: only where a window shows.
	virtual bool canOpenConsole() const;

	void debugPrintf(const char *format, ...) GCC_PRINTF(2, 3);
	void debugPrintColumns(const Common::StringArray &list);
	int getCharsPerLine() const;
	void setPrompt(const Common::String &prompt);
	void resetPrompt();

	// Whether the console stays open.
	bool parseCommand(const char *input);
	bool tabComplete(const char *input, Common::String &completion) const;

	// Splits a line at white space; a word in double quotes keeps its blanks. Words past
	// kMaxWords are dropped, and `dropped` says so.
	static Common::StringArray splitWords(const char *input, bool *dropped = nullptr);

	ConsoleDialog *console() const { return _debuggerDialog; }

protected:
	virtual void preEnter();
	virtual void postEnter();
	virtual bool handleCommand(int argc, const char **argv, bool &result);

	void registerCmd(const Common::String &name, Debuglet *debuglet);
	template<class T>
	void registerCmd(const Common::String &name, T *object, bool (T::*member)(int, const char **)) {
		registerCmd(name, new Common::Functor2Mem<int, const char **, bool, T>(object, member));
	}
	void registerVarImpl(const Common::String &name, void *pointer, VarType type, int arraySize);
	void registerVar(const Common::String &name, byte *v) { registerVarImpl(name, v, kVarByte, 0); }
	void registerVar(const Common::String &name, int *v) { registerVarImpl(name, v, kVarInt, 0); }
	void registerVar(const Common::String &name, float *v) { registerVarImpl(name, v, kVarFloat, 0); }
	void registerVar(const Common::String &name, bool *v) { registerVarImpl(name, v, kVarBool, 0); }
	void registerVar(const Common::String &name, int32 **v, int arraySize) {
		registerVarImpl(name, v, kVarIntArray, arraySize);
	}
	void registerVar(const Common::String &name, Common::String *v) { registerVarImpl(name, v, kVarString, 0); }

	void detach();

	int _frameCountdown;
	Common::Array<Var> _vars;
	Common::HashMap<Common::String, Common::SharedPtr<Debuglet>, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo>
	    _cmds;
	bool _isActive;
	Common::String _errStr;
	bool _firstTime;
	PauseToken _debugPauseToken;
	ConsoleDialog *_debuggerDialog;

private:
	void enter();
	bool parseWords(const Common::StringArray &words);
	// The element an array variable's word names, or null after saying why not.
	int32 *arrayElement(const Var &var, const char *name);
	// Shows a variable, or sets it first when the line gives a value.
	bool accessVariable(const Var &var, int argc, const char **argv);
	// Stores the value; false, after saying why, when nothing was stored.
	bool setVariable(const Var &var, const char *name, const char *value);
	void showVariable(const Var &var, const char *name, bool written);

	bool cmdExit(int argc, const char **argv);
	bool cmdHelp(int argc, const char **argv);
	bool cmdOpenLog(int argc, const char **argv);
	bool cmdMd5(int argc, const char **argv);
	bool cmdMd5Mac(int argc, const char **argv);
	bool cmdClear(int argc, const char **argv);
	bool cmdExecFile(int argc, const char **argv);
	bool cmdDebugLevel(int argc, const char **argv);
	bool cmdDebugFlagsList(int argc, const char **argv);
	bool cmdDebugFlagEnable(int argc, const char **argv);
	bool cmdDebugFlagDisable(int argc, const char **argv);

	bool switchDebugFlag(int argc, const char **argv, bool enable);
	void printWrapped(const Common::StringArray &names);

	int _execDepth;
};

} // namespace GUI

#endif
