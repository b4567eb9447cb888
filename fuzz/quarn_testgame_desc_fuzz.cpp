// The test-game writer's description reader and layout on arbitrary text: a description either
// fails with a message naming a line, or it lays out files whose manifest names them all.
#include "game.h"
#include "writer.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > 1 << 16)
		return 0;
	std::string text(reinterpret_cast<const char *>(data), size);
	testgame::Game game;
	testgame::Diag diag;
	if (!testgame::parseDescription(text, game, diag)) {
		if (diag.message.empty() || diag.line < 1)
			__builtin_trap();
		return 0;
	}
	testgame::Output out;
	if (!testgame::writeGame(game, out, diag)) {
		if (diag.message.empty())
			__builtin_trap();
		return 0;
	}
	for (const testgame::OutFile &f : out.files)
		if (out.manifest.find("\"" + f.name + "\"") == std::string::npos || f.data.size() != f.plain.size())
			__builtin_trap();
	return 0;
}
