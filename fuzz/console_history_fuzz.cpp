// Reads the console's history file from the input: at most twenty entries, each of one to
// 1024 characters and without a line end, however long or broken its lines are.
#include "common/memstream.h"
#include "gui/console.h"
#include "support/fuzz_script.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	Common::MemoryReadStream stream(data, (uint32)size);
	const Common::StringArray lines = GUI::readHistoryLines(stream);
	FUZZ_CHECK((int)lines.size() <= GUI::ConsoleDialog::kHistorySize);
	for (const Common::String &line : lines) {
		FUZZ_CHECK(!line.empty() && (int)line.size() <= GUI::ConsoleDialog::kMaxInputLength);
		FUZZ_CHECK(!strchr(line.c_str(), '\n'));
	}
	return 0;
}
