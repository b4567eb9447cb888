// The engine's debugger over the written v5_play after its boot. Byte 0 even: the rest is an
// AKSQ payload for the costume-script dump, which reads nothing past it. Byte 0 odd: the rest
// is command lines (one a line) typed into the console of the running game; no command may
// read or write outside what it names, nor end the program. Neither the game's own code nor a
// frame runs: the game is booted once and shared by every input, and its scripts, run on a
// variable a command set to a room or script number it does not have, end in the game's own
// fatal error for such data.
#include "engines/quarn/debugger.h"
#include "fuzz/support/quarn_booted_game.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 1)
		return 0;
	const FuzzSupport::BootedGame booted = FuzzSupport::bootedV5Play();
	QuarnTest::Harness *h = booted.harness;
	Quarn::QuarnEngine *vm = booted.vm;
	Quarn::QuarnDebugger *debugger = dynamic_cast<Quarn::QuarnDebugger *>(vm->getDebugger());
	if (!debugger)
		abort();
	if (input[0] % 2 == 0) {
		// A copy of exactly the payload's size, so that a read past it is seen.
		std::vector<byte> aksq(input + 1, input + size);
		debugger->dumpCostumeScript(aksq.data(), (uint32)aksq.size());
	} else {
		const std::string text((const char *)input + 1, size - 1);
		size_t from = 0;
		while (from < text.size()) {
			size_t end = text.find('\n', from);
			if (end == std::string::npos)
				end = text.size();
			const std::string line = text.substr(from, end - from);
			from = end + 1;
			// Leaving the game or loading it anew are the program's own business, and so is running
			// the game's own code (a room's entry, a script, an inventory script), which the state
			// other commands set may lead into the game's fatal errors for damaged data.
			if (line.find("restart") != std::string::npos || line.find("loadgame") != std::string::npos ||
			    line.find("exec") != std::string::npos || line.find("log") != std::string::npos ||
			    line.find("room") != std::string::npos || line.find("run") != std::string::npos ||
			    line.find("start") != std::string::npos || line.find("pickup") != std::string::npos)
				continue;
			debugger->parseCommand(line.c_str());
		}
	}
	h->system().clearLog();
	return 0;
}
