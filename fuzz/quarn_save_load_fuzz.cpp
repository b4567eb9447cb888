// Loads the input as a save of the written game v5_play, whose boot has run: the input is the
// state after a whole frame (header, no thumbnail, information section), and byte 0 picks the
// save version the frame names. A load either succeeds or is refused with the running game as
// it was; a fatal error, a read outside the data or a changed game after a refusal is a fault.
#include "fuzz/support/quarn_booted_game.h"

#include <cstdlib>
#include <string>

namespace {

std::string le32(uint32 v) {
	return std::string{(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)};
}

std::string be32(uint32 v) {
	return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 1)
		return 0;
	const FuzzSupport::BootedGame booted = FuzzSupport::bootedV5Play();
	QuarnTest::Harness *h = booted.harness;
	Quarn::QuarnEngine *vm = booted.vm;
	// From version 75 on the thumbnail block may be absent.
	const uint32 version = 75 + input[0] % (Quarn::QuarnEngine::kCurrentSaveVersion - 74);
	std::string file = std::string("VNTR") + le32(0) + le32(version) + std::string(32, '\0');
	file.replace(12, 4, "fuzz");
	file += "INFO" + be32(2) + be32(26) + be32(0) + be32(180) + be32(9u << 24 | 3u << 16 | 2024) + "\x0E\x05";
	file.append((const char *)input + 1, size - 1);
	const std::string name = Quarn::QuarnEngine::makeSavegameName(QuarnTest::Harness::kTarget, 1, false).c_str();
	h->saves().put(name, file);

	const uint64_t before = h->stateHash();
	if (!vm->loadState(1, false) && h->stateHash() != before)
		abort(); // a refused save changed the running game
	// The system keeps every line logged; kept across inputs they would grow without end and
	// leave each input with more allocations than frees, which has it run again for a leak check.
	h->system().clearLog();
	return 0;
}
