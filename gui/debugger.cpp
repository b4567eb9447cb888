/*
 * Runs the in-game debug console: it opens a text dialog over the paused game, splits each entered
 * line into words, and runs a command or reads and writes a registered variable. attach() only
 * arms a countdown; onFrame() counts it down once per call and at zero runs preEnter(), enter()
 * and postEnter() in that order, with enter() blocking in the dialog's modal loop. Typed lines
 * come back through the input callback to parseCommand(), and lines of an exec script take the
 * same path. Handlers share the dialog as their output and return a bool that travels back to the
 * console. The _cmds map and _vars list are filled by registration and searched in that order, so
 * a command hides a variable of the same name.
 */
#include "gui/debugger.h"

#include "common/archive.h"
#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/formats/macresman.h"
#include "common/md5.h"
#include "common/path.h"
#include "common/searchman.h"
#include "common/system.h"
#include "common/text-util.h"
#include "gui/console.h"
#include "gui/gui-manager.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace GUI {

namespace {

// The console takes plain function pointers, so the debugger travels as refCon. It is the `this`
// given in the constructor, and the cast must name the same type.
bool debuggerInputCallback(ConsoleDialog *, const char *input, void *refCon) {
	return static_cast<Debugger *>(refCon)->parseCommand(input);
}

bool debuggerCompletionCallback(ConsoleDialog *, const char *input, Common::String &completion, void *refCon) {
	return static_cast<Debugger *>(refCon)->tabComplete(input, completion);
}

// An index typed after "[": read wide and checked before it becomes an int.
bool readIndex(const char *text, int size, int &index) {
	// strtol stops at the first character that is not a digit, so for "arr[3]" the text "3]" reads
	// as 3 and the closing bracket needs no handling.
	const long value = strtol(text, nullptr, 10);
	if (value < 0 || value >= size)
		return false;
	index = (int)value;
	return true;
}

// The arguments of md5 and md5mac: a length (negative counts from the end) and the name made
// of the remaining words.
bool readMd5Arguments(int argc, const char **argv, long &length, bool &tail, Common::String &name) {
	if (argc < 2)
		return false;
	// Index of the first word of the name. It moves to 3 when "-n" and its number come before it,
	// so "-n -16 my file" gives length 16, tail set and the name "my file".
	int first = 1;
	length = 0;
	tail = false;
	if (strcmp(argv[1], "-n") == 0) {
		// With -n, at least four words are needed: the command, the switch, the number and one
		// word of name.
		if (argc < 4)
			return false;
		length = strtol(argv[2], nullptr, 10);
		if (length < 0) {
			tail = true;
			// The most negative value has no positive twin; it asks for the whole file anyway.
			length = length == LONG_MIN ? LONG_MAX : -length;
		}
		first = 3;
	}
	name = argv[first];
	// Joins the remaining words with single spaces, so a name with spaces works without quotes.
	// Runs of several spaces in the typed line are not kept; quotes preserve them.
	for (int i = first + 1; i < argc; i++) {
		name += ' ';
		name += argv[i];
	}
	return true;
}

uint32 clampLength(long length) {
	return length > (long)UINT32_MAX ? UINT32_MAX : (uint32)length;
}

// The checksum of one stream, positioned for the last bytes, with its suffix.
Common::String streamMd5(Common::SeekableReadStream &stream, long length, bool tail) {
	const int64 size = stream.size();
	const uint32 len = clampLength(length);
	// A tail at least as long as the file needs no seek, and the sum covers it from the start.
	// With a size of 100 and a length of 16, the seek goes to 84 and the suffix reads "(last 16
	// bytes)".
	if (tail && len < size)
		stream.seek(size - len);
	Common::String md5 = Common::computeStreamMD5AsString(stream, len);
	// The suffix appears only when the sum covers part of the file, so a length of 0 or one that
	// reaches the file size prints a bare checksum.
	if (len != 0 && len < size)
		md5 += Common::String::format(" (%s %d bytes)", tail ? "last" : "first", (int)len);
	return md5;
}

bool ignoreCaseLess(const Common::ArchiveMemberPtr &a, const Common::ArchiveMemberPtr &b) {
	return a->getName().compareToIgnoreCase(b->getName()) < 0;
}

} // namespace

Debugger::Debugger() : _frameCountdown(0), _isActive(false), _firstTime(true), _debuggerDialog(nullptr), _execDepth(0) {
	_debuggerDialog = new ConsoleDialog(1.0f, 0.67f);
	_debuggerDialog->setInputCallback(debuggerInputCallback, this);
	_debuggerDialog->setCompletionCallback(debuggerCompletionCallback, this);

	// Exposing the countdown lets the user schedule the next opening from the console: after
	// setting it to 5 and leaving, the fifth onFrame() call opens the console again.
	registerVar("debug_countdown", &_frameCountdown);

	registerCmd("exit", this, &Debugger::cmdExit);
	registerCmd("quit", this, &Debugger::cmdExit);
	registerCmd("help", this, &Debugger::cmdHelp);
	registerCmd("openlog", this, &Debugger::cmdOpenLog);
	registerCmd("md5", this, &Debugger::cmdMd5);
	registerCmd("md5mac", this, &Debugger::cmdMd5Mac);
	registerCmd("clear", this, &Debugger::cmdClear);
	registerCmd("cls", this, &Debugger::cmdClear);
	registerCmd("exec", this, &Debugger::cmdExecFile);
	registerCmd("debuglevel", this, &Debugger::cmdDebugLevel);
	registerCmd("debugflag_list", this, &Debugger::cmdDebugFlagsList);
	registerCmd("debugflag_enable", this, &Debugger::cmdDebugFlagEnable);
	registerCmd("debugflag_disable", this, &Debugger::cmdDebugFlagDisable);
}

Debugger::~Debugger() {
	delete _debuggerDialog;
	_debuggerDialog = nullptr;
	// The token is still active if destruction comes between preEnter() and postEnter(); clearing
	// it here ends the pause.
	if (_debugPauseToken.isActive())
		_debugPauseToken.clear();
}

bool Debugger::canOpenConsole() const {
	// The order counts: g_gui is used only after hasInstance() has confirmed that there is a
	// manager.
	return GuiManager::windowAvailable() && GuiManager::hasInstance() && g_gui.theme() != nullptr;
}

// Does not open the console itself. A countdown of 1 makes the next onFrame() do it, and the
// message waits in _errStr until enter() prints it. A null entry means there is no message.
void Debugger::attach(const char *entry) {
	g_system->setFeatureState(OSystem::kFeatureVirtualKeyboard, true);
	_errStr = entry ? entry : "";
	_frameCountdown = 1;
}

void Debugger::detach() {
	g_system->setFeatureState(OSystem::kFeatureVirtualKeyboard, false);
}

void Debugger::onFrame() {
	// Zero means nothing is scheduled. Without this early return the decrement below would run
	// past zero.
	if (_frameCountdown == 0)
		return;
	--_frameCountdown;
	if (_frameCountdown != 0)
		return;
	// Headless, nothing could answer the console's loop: the request is dropped.
	if (!canOpenConsole())
		return;
	_isActive = true;
	preEnter();
	enter();
	postEnter();
	_isActive = false;
}

void Debugger::preEnter() {
	// The game is paused for as long as this token is held, so postEnter() has to follow. Without
	// an engine the token stays inactive, which is why postEnter() tests it.
	if (g_engine)
		_debugPauseToken = g_engine->pauseEngine();
}

void Debugger::postEnter() {
	if (_debugPauseToken.isActive())
		_debugPauseToken.clear();
}

void Debugger::enter() {
	if (_firstTime) {
		debugPrintf("Debugger started, type 'exit' to return to the game.\n");
		debugPrintf("Type 'help' to see a little list of commands and variables.\n");
		debugPrintf("Type 'clear' or 'cls' to clear the debugger's output.\n");
		_firstTime = false;
	}
	if (!_errStr.empty()) {
		debugPrintf("ERROR: %s\n\n", _errStr.c_str());
		// Cleared once shown, so the same error is not repeated when the console is next opened
		// through the countdown variable.
		_errStr.clear();
	}
	// Blocks until the dialog closes. Commands therefore run inside this call, with the engine
	// still paused.
	_debuggerDialog->runModal();
}

void Debugger::debugPrintf(const char *format, ...) {
	va_list args;
	va_start(args, format);
	_debuggerDialog->vprintFormat(1, format, args);
	va_end(args);
}

// Prints the list in aligned columns that read downwards. With 7 entries, the longest of 10
// characters, and 40 characters per line, the width is 12, giving 3 columns and 3 rows; the first
// row shows entries 0, 3 and 6. An empty list gives no rows and prints nothing.
void Debugger::debugPrintColumns(const Common::StringArray &list) {
	uint maxLength = 0;
	for (const Common::String &s : list)
		maxLength = std::max(maxLength, (uint)s.size());
	const int width = (int)maxLength + 2;
	// At least one column, because an entry wider than the page would otherwise give zero and the
	// next line would divide by it.
	const int columns = std::max(1, getCharsPerLine() / width);
	const int rows = ((int)list.size() + columns - 1) / columns;
	for (int r = 0; r < rows; r++) {
		// Stepping by the number of rows moves one column to the right. The negative width passed
		// to %*s pads on the right, so entries are left-aligned.
		for (int i = r; i < (int)list.size(); i += rows)
			debugPrintf("%*s", -width, list[i].c_str());
		debugPrintf("\n");
	}
}

int Debugger::getCharsPerLine() const {
	return _debuggerDialog->getCharsPerLine();
}

void Debugger::setPrompt(const Common::String &prompt) {
	_debuggerDialog->setPrompt(prompt);
}

void Debugger::resetPrompt() {
	_debuggerDialog->resetPrompt();
}

// Takes ownership of the debuglet through the shared pointer. Registering a name again replaces
// the earlier handler, which is how a built-in command can be overridden.
void Debugger::registerCmd(const Common::String &name, Debuglet *debuglet) {
	assert(debuglet && debuglet->isValid());
	_cmds[name] = Common::SharedPtr<Debuglet>(debuglet);
}

// Only the address is stored, so the variable must outlive the debugger or at least any use of the
// console. Names are not checked for duplicates; parseWords() takes the first match in
// registration order.
void Debugger::registerVarImpl(const Common::String &name, void *pointer, VarType type, int arraySize) {
	assert(pointer);
	Var var;
	var.name = name;
	var.variable = pointer;
	var.type = type;
	var.arraySize = arraySize;
	_vars.push_back(var);
}

// Splits at white space, with double quotes keeping a word together: exec "my file" gives two
// words. A quote counts only at the start of a word, an unclosed one runs to the end of the line,
// and "" yields an empty word. Words past kMaxWords are discarded and reported through dropped,
// which may be null.
Common::StringArray Debugger::splitWords(const char *input, bool *dropped) {
	Common::StringArray words;
	if (dropped)
		*dropped = false;
	const char *p = input;
	while (*p) {
		if (isspace((unsigned char)*p)) {
			p++;
			continue;
		}
		const char *start = p;
		if (*p == '"') {
			start = ++p;
			while (*p && *p != '"')
				p++;
		} else {
			while (*p && !isspace((unsigned char)*p))
				p++;
		}
		if ((int)words.size() < kMaxWords)
			words.push_back(Common::String(start, p - start));
		else if (dropped)
			*dropped = true;
		// Steps over the closing quote or the white space that ended the word. At the end of the
		// string it must stay put, or the loop would read past the terminator.
		if (*p)
			p++;
	}
	return words;
}

bool Debugger::parseCommand(const char *input) {
	bool dropped = false;
	const Common::StringArray words = splitWords(input, &dropped);
	if (dropped)
		debugPrintf("Only the first %d words are used\n", kMaxWords);
	return parseWords(words);
}

bool Debugger::parseWords(const Common::StringArray &words) {
	// An empty line is accepted and does nothing; the code below relies on argv[0] being there.
	if (words.empty())
		return true;
	// The array has room for kMaxWords pointers, a limit splitWords() keeps and any other caller
	// must keep too. The pointers borrow the text of words, so a handler that needs an argument
	// after it returns has to copy it.
	const char *argv[kMaxWords];
	const int argc = (int)words.size();
	for (int i = 0; i < argc; i++)
		argv[i] = words[i].c_str();

	bool result = true;
	if (handleCommand(argc, argv, result))
		return result;

	for (const Var &var : _vars) {
		// Compares only as many characters as the variable's name has, so that "arr[3]" finds the
		// variable "arr". As a result any longer word that begins with the name matches as well,
		// and the earliest registered variable wins.
		if (strncmp(var.name.c_str(), argv[0], var.name.size()) == 0)
			return accessVariable(var, argc, argv);
	}
	debugPrintf("Unknown command or variable\n");
	return true;
}

// Finds the element named by text such as "arr[3]", or prints the reason and returns null. Both
// setVariable() and showVariable() go through it, so the range check covers reads and writes
// alike.
int32 *Debugger::arrayElement(const Var &var, const char *name) {
	const char *open = strchr(name, '[');
	int index;
	if (!open) {
		debugPrintf("You must access this array as %s[element]\n", name);
		return nullptr;
	}
	if (!readIndex(open + 1, var.arraySize, index)) {
		debugPrintf("%s is out of range (array is %d elements big)\n", name, var.arraySize);
		return nullptr;
	}
	// The registered address is that of the array pointer, not of the first element. It is
	// followed on each access, so an array that has been reallocated is still found, provided
	// arraySize holds.
	return *(int32 *const *)var.variable + index;
}

bool Debugger::accessVariable(const Var &var, int argc, const char **argv) {
	const char *name = argv[0];
	// When setting fails, setVariable() has already printed why, so the value is not shown. True
	// is returned either way, as a mistyped value is no reason to leave the console.
	if (argc >= 2 && !setVariable(var, name, argv[1]))
		return true;
	showVariable(var, name, argc >= 2);
	return true;
}

bool Debugger::setVariable(const Var &var, const char *name, const char *value) {
	switch (var.type) {
		// Keeps the low eight bits, so 300 is stored as 44 and -1 as 255.
		case kVarByte:
			*(byte *)var.variable = (byte)(strtol(value, nullptr, 10) & 0xFF);
			return true;
		case kVarInt:
			*(int32 *)var.variable = (int32)strtol(value, nullptr, 10);
			return true;
		case kVarFloat:
			*(float *)var.variable = (float)strtod(value, nullptr);
			return true;
		case kVarBool: {
			bool parsed;
			if (!Common::parseBool(value, parsed)) {
				debugPrintf("Invalid value for boolean variable. Valid values are \"true\", \"false\", \"1\", \"0\", "
				            "\"yes\", \"no\"\n");
				return false;
			}
			*(bool *)var.variable = parsed;
			return true;
		}
		case kVarIntArray:
			if (int32 *element = arrayElement(var, name)) {
				*element = (int32)strtol(value, nullptr, 10);
				return true;
			}
			return false;
		// String variables also end up here: showVariable() can print them, but they cannot be set
		// from the console.
		default:
			debugPrintf("Failed to set variable %s to %s - unknown type\n", var.name.c_str(), value);
			return false;
	}
}

void Debugger::showVariable(const Var &var, const char *name, bool written) {
	switch (var.type) {
		case kVarByte:
			// A byte just stored is shown without the brackets around its type.
			if (written)
				debugPrintf("byte%s = %d\n", name, *(const byte *)var.variable);
			else
				debugPrintf("(byte)%s = %d\n", name, *(const byte *)var.variable);
			break;
		case kVarInt:
			debugPrintf("(int)%s = %d\n", name, *(const int32 *)var.variable);
			break;
		case kVarFloat:
			debugPrintf("(float)%s = %f\n", name, *(const float *)var.variable);
			break;
		case kVarBool:
			debugPrintf("(bool)%s = %s\n", name, *(const bool *)var.variable ? "true" : "false");
			break;
		case kVarString:
			debugPrintf("(string)%s = %s\n", name, ((const Common::String *)var.variable)->c_str());
			break;
		case kVarIntArray:
			if (int32 *element = arrayElement(var, name))
				debugPrintf("(int)%s = %d\n", name, *element);
			break;
		default:
			debugPrintf("%s = (unknown type)\n", name);
			break;
	}
}

// The return value says whether a command of that name exists; what the handler itself returned
// goes into result, which is left untouched when none is found. Lookup uses find() so that an
// unknown word adds no entry to the map.
bool Debugger::handleCommand(int argc, const char **argv, bool &result) {
	assert(argc > 0);
	auto it = _cmds.find(argv[0]);
	if (it == _cmds.end())
		return false;
	result = (*it->_value)(argc, argv);
	return true;
}

// Offers the longest text that can follow the input for every command starting with it, ignoring
// case in the typed part. "debugf" matches three built-in commands and yields "lag_"; "cl" matches
// clear and cls, which share nothing further, so there is no completion. The completion has
// meaning only when true is returned.
bool Debugger::tabComplete(const char *input, Common::String &completion) const {
	// Only the first word can be a command name, so nothing is completed after a space.
	if (strchr(input, ' '))
		return false;
	const size_t inputLen = strlen(input);
	completion.clear();
	for (auto it = _cmds.begin(); it != _cmds.end(); ++it) {
		const Common::String &name = it->_key;
		if (name.size() < inputLen ||
		    Common::String(name.c_str(), inputLen).compareToIgnoreCase(Common::String(input, inputLen)) != 0)
			continue;
		// The input is already a full command name. It is left alone even if a longer name starts
		// the same way, as with md5 and md5mac.
		if (name.size() == inputLen)
			return false;
		const Common::String rest(name.c_str() + inputLen);
		if (completion.empty()) {
			completion = rest;
		} else {
			// Shortens the candidate to the part this name shares with it. It can only shrink, so
			// once it is empty no later name could bring it back.
			uint common = 0;
			while (common < completion.size() && common < rest.size() && completion[common] == rest[common])
				common++;
			completion = Common::String(completion.c_str(), common);
			if (completion.empty())
				return false;
		}
	}
	return !completion.empty();
}

// --- built-in commands ---

bool Debugger::cmdExit(int, const char **) {
	detach();
	return false;
}

void Debugger::printWrapped(const Common::StringArray &names) {
	const int perLine = getCharsPerLine();
	int width = 0;
	for (const Common::String &name : names) {
		const int n = (int)name.size();
		// Counts the name and the space after it before printing, so the break comes ahead of a
		// name that would not fit. With 40 characters per line and names of 10, the width goes 11,
		// 22, 33, 44, and the fourth name starts a new line with a width of 11.
		width += n + 1;
		if (width >= perLine) {
			debugPrintf("\n");
			width = n + 1;
		}
		debugPrintf("%s ", name.c_str());
	}
	debugPrintf("\n");
}

bool Debugger::cmdHelp(int, const char **) {
	Common::StringArray names;
	for (auto it = _cmds.begin(); it != _cmds.end(); ++it)
		names.push_back(it->_key);
	// The map gives its keys in no useful order, so command names are sorted; variables are listed
	// as they were registered.
	std::sort(names.begin(), names.end());
	debugPrintf("Commands are:\n");
	printWrapped(names);
	if (!_vars.empty()) {
		debugPrintf("\n");
		debugPrintf("Variables are:\n");
		Common::StringArray varNames;
		for (const Var &var : _vars)
			varNames.push_back(var.name);
		printWrapped(varNames);
	}
	return true;
}

bool Debugger::cmdOpenLog(int, const char **) {
	if (g_system->hasFeature(OSystem::kFeatureDisplayLogFile))
		g_system->displayLogFile();
	else
		debugPrintf("Opening the log file not supported on this system\n");
	return true;
}

bool Debugger::cmdMd5(int argc, const char **argv) {
	long length;
	bool tail;
	Common::String name;
	if (!readMd5Arguments(argc, argv, length, tail, name)) {
		debugPrintf("md5 [-n length] <filename | pattern>\n");
		return true;
	}
	Common::ArchiveMemberList list;
	SearchMan.listMatchingMembers(list, Common::Path::fromString(name));
	if (list.empty()) {
		debugPrintf("File '%s' not found\n", name.c_str());
		return true;
	}
	Common::Array<Common::ArchiveMemberPtr> sorted;
	for (const Common::ArchiveMemberPtr &member : list)
		sorted.push_back(member);
	// A stable sort keeps members whose names differ only in case in the order the search returned
	// them.
	std::stable_sort(sorted.begin(), sorted.end(), ignoreCaseLess);
	for (const Common::ArchiveMemberPtr &member : sorted) {
		// The stream belongs to this loop and is deleted after its size has been printed. A member
		// that cannot be opened is passed over without a message.
		Common::SeekableReadStream *stream = member->createReadStream();
		if (!stream)
			continue;
		const Common::String md5 = streamMd5(*stream, length, tail);
		debugPrintf("%s: %s, %llu bytes\n", member->getName().c_str(), md5.c_str(), (unsigned long long)stream->size());
		delete stream;
	}
	return true;
}

bool Debugger::cmdMd5Mac(int argc, const char **argv) {
	long length;
	bool tail;
	Common::String name;
	if (!readMd5Arguments(argc, argv, length, tail, name)) {
		debugPrintf("md5mac [-n length] <base filename>\n");
		return true;
	}
	const Common::Path path = Common::Path::fromString(name);
	Common::MacResManager macResMan;
	if (!macResMan.open(path)) {
		debugPrintf("Resource file '%s' not found\n", name.c_str());
		return true;
	}
	const Common::String baseName = macResMan.getBaseFileName().toString();
	Common::SeekableReadStream *dataFork = Common::MacResManager::openDataFork(path, SearchMan);
	// Either fork alone is enough. Leaving here leaks nothing, since dataFork is null on this
	// path.
	if (!macResMan.hasResFork() && !dataFork) {
		debugPrintf("'%s' has neither data not resource fork\n", baseName.c_str());
		return true;
	}
	if (macResMan.hasResFork()) {
		const uint32 len = clampLength(length);
		// The resource fork is summed by the resource manager rather than from a stream here, so
		// streamMd5() cannot be used and its rule for the suffix is repeated below.
		Common::String md5 = macResMan.computeResourceForkMD5(len, tail);
		const uint32 size = macResMan.getResourceDataSize();
		if (len != 0 && len < size)
			md5 += Common::String::format(" (%s %d bytes)", tail ? "last" : "first", (int)len);
		debugPrintf("%s (resource): %s, %llu bytes\n", baseName.c_str(), md5.c_str(), (unsigned long long)size);
	}
	if (dataFork) {
		const Common::String md5 = streamMd5(*dataFork, length, tail);
		debugPrintf("%s (data): %s, %llu bytes\n", baseName.c_str(), md5.c_str(), (unsigned long long)dataFork->size());
		delete dataFork;
	}
	return true;
}

bool Debugger::cmdClear(int, const char **) {
	_debuggerDialog->clearBuffer();
	return true;
}

bool Debugger::cmdExecFile(int argc, const char **argv) {
	if (argc < 2) {
		debugPrintf("Expected to get the file with debug commands\n");
		return false;
	}
	// Scripts can run exec themselves, so a script that names itself would recurse without end.
	// The depth counter, raised only once the file is open and lowered after the loop, stops that.
	if (_execDepth >= kMaxExecDepth) {
		debugPrintf("exec: '%s' nests too deeply\n", argv[1]);
		return true;
	}
	const Common::String name = argv[1];
	Common::File file;
	if (name.empty() || !file.open(Common::Path::fromString(name))) {
		debugPrintf("Can't open file %s\n", name.c_str());
		return false;
	}
	++_execDepth;
	// readBoundedLine() stores at most size - 2 characters, so the two extra bytes let a line of
	// exactly kMaxExecLine characters through.
	char line[kMaxExecLine + 2];
	bool overlong;
	while (readBoundedLine(file, line, sizeof(line), overlong)) {
		if (overlong) {
			// An overlong line is skipped whole rather than run cut short, since a shortened
			// command could mean something else.
			debugPrintf("exec: a line of '%s' over %d bytes is skipped\n", name.c_str(), kMaxExecLine);
			continue;
		}
		// The first empty line ends the script, even if more lines follow.
		if (!line[0])
			break;
		parseCommand(line);
	}
	--_execDepth;
	return true;
}

bool Debugger::cmdDebugLevel(int argc, const char **argv) {
	if (argc == 1) {
		debugPrintf("Debugging is currently %s (set at level %d)\n", g_debugLevel < 0 ? "disabled" : "enabled",
		            g_debugLevel);
		debugPrintf("Usage: %s <n> where n is 0 to 10 or -1 to disable debugging\n", argv[0]);
		return true;
	}
	const long level = strtol(argv[1], nullptr, 10);
	// Clamped to the range of int before narrowing; a plain cast could turn a huge number into a
	// small or negative level.
	g_debugLevel = level > INT_MAX ? INT_MAX : level < INT_MIN ? INT_MIN : (int)level;
	if (g_debugLevel >= 0 && g_debugLevel <= 10) {
		debugPrintf("Debug level set to level %d\n", g_debugLevel);
	} else if (g_debugLevel < 0) {
		debugPrintf("Debugging is now disabled\n");
	} else {
		debugPrintf("Invalid debug level value\n");
		debugPrintf("Usage: %s <n> where n is 0 to 10 or -1 to disable debugging\n", argv[0]);
	}
	return true;
}

bool Debugger::cmdDebugFlagsList(int, const char **) {
	const Common::DebugManager::DebugChannelList channels = DebugMan.getDebugChannels();
	debugPrintf("Engine debug levels:\n");
	debugPrintf("--------------------\n");
	if (channels.empty()) {
		debugPrintf("No engine debug levels\n");
		return true;
	}
	for (const Common::DebugManager::DebugChannel &c : channels) {
		const bool on = DebugMan.isDebugChannelEnabled(c.channel, true);
		debugPrintf("%c%s - %s (%s)\n", on ? '+' : ' ', c.name.c_str(), c.description.c_str(),
		            on ? "enabled" : "disabled");
	}
	debugPrintf("\n");
	return true;
}

bool Debugger::cmdDebugFlagEnable(int argc, const char **argv) {
	return switchDebugFlag(argc, argv, true);
}

bool Debugger::cmdDebugFlagDisable(int argc, const char **argv) {
	return switchDebugFlag(argc, argv, false);
}

bool Debugger::switchDebugFlag(int argc, const char **argv, bool enable) {
	const char *verb = enable ? "enable" : "disable";
	const char *done = enable ? "Enabled" : "Disabled";
	if (argc < 2) {
		debugPrintf("debugflag_%s [<flag> | all]\n", verb);
	} else if (Common::String(argv[1]).equalsIgnoreCase("all")) {
		debugPrintf("%s all debug flags\n", done);
		if (enable)
			DebugMan.enableAllDebugChannels();
		else
			DebugMan.disableAllDebugChannels();
	} else if (enable ? DebugMan.enableDebugChannel(argv[1]) : DebugMan.disableDebugChannel(argv[1])) {
		debugPrintf("%s debug flag '%s'\n", done, argv[1]);
	} else {
		debugPrintf("Failed to %s debug flag '%s'\n", verb, argv[1]);
	}
	return true;
}

} // namespace GUI
