// Splits the input into words as the console's debugger does and runs it as a command line:
// no more than 256 words, no word holding a blank unless it was quoted, and no command or
// variable access that reads or writes outside what it names.
#include "common/debug.h"
#include "common/searchman.h"
#include "gui/debugger.h"
#include "gui/gui-manager.h"
#include "support/fuzz_script.h"
#include "support/theme_fuzz_system.h"

#include <string>

namespace {

class FuzzDebugger : public GUI::Debugger {
public:
	FuzzDebugger() {
		_array = _cells;
		registerVar("cells", &_array, 4);
		registerVar("flag", &_flag);
		registerVar("octet", &_octet);
		registerVar("ratio", &_ratio);
		registerVar("title", &_title);
	}

private:
	int32 _cells[4] = {};
	int32 *_array;
	bool _flag = false;
	byte _octet = 0;
	float _ratio = 0;
	Common::String _title;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static ThemeFuzzSystem fuzzSystem;
	static FuzzDebugger *debugger = nullptr;
	if (!debugger) {
		// md5 and exec read the search path: the fuzzer's own folder stays out of it.
		SearchMan.remove(".");
		g_gui;
		debugger = new FuzzDebugger();
	}
	const std::string line((const char *)data, size);
	bool dropped = false;
	const Common::StringArray words = GUI::Debugger::splitWords(line.c_str(), &dropped);
	FUZZ_CHECK((int)words.size() <= GUI::Debugger::kMaxWords);
	FUZZ_CHECK(!dropped || (int)words.size() == GUI::Debugger::kMaxWords);
	const int level = g_debugLevel;
	debugger->parseCommand(line.c_str());
	g_debugLevel = level;
	fuzzSystem.endInput();
	return 0;
}
