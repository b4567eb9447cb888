// Reads the input as a pair of Commodore 64 or Apple II disk images and extracts the index and
// every room; each extracted file must read back whole. No input may end the program.
//
// Input: byte 0 picks the layout (bits 0-1: maniac, the maniac demo, zak, maniac on the Apple
// II), bytes 1 and 2 the length of disk 1 (LE); then disk 1 and disk 2.
#include "common/searchman.h"
#include "engines/quarn/resource/file.h"
#include "test/support/memory_archive.h"

#include "fuzz/support/quarn_built_file.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 3)
		return 0;
	static TestSupport::MemoryArchive *files = [] {
		TestSupport::MemoryArchive *a = new TestSupport::MemoryArchive();
		SearchMan.add("fuzz", a, 0, true);
		return a;
	}();
	size_t first = input[1] | (input[2] << 8);
	if (first > size - 3)
		first = size - 3;
	files->add("disk1", std::string((const char *)input + 3, first));
	files->add("disk2", std::string((const char *)input + 3 + first, size - 3 - first));

	Quarn::GameSettings game;
	memset(&game, 0, sizeof(game));
	const int layout = input[0] & 3;
	game.id = layout == 2 ? Quarn::GID_ZAK : Quarn::GID_MANIAC;
	game.features = layout == 1 ? Quarn::GF_DEMO : 0;
	game.platform = layout == 3 ? Common::kPlatformApple2GS : Common::kPlatformC64;
	Quarn::QuarnDiskImage image("disk1", "disk2", game);
	if (!image.open(Common::Path("disk1")))
		return 0;
	for (int n = 0; n <= 59; ++n)
		FuzzSupport::openAndReadWhole(image, n);
	return 0;
}
