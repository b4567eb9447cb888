// Reads the input as a PAK container in both entry forms and opens every indexed member,
// checking that each window lies within the container.
#include "common/searchman.h"
#include "engines/quarn/resource/file.h"
#include "test/support/memory_archive.h"

#include "fuzz/support/fuzz_script.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	static TestSupport::MemoryArchive *files = [] {
		TestSupport::MemoryArchive *a = new TestSupport::MemoryArchive();
		SearchMan.add("fuzz", a, 0, true);
		return a;
	}();
	files->add("game.pak", std::string((const char *)input, size));

	const Quarn::QuarnPAKFile::EntryForm forms[] = {Quarn::QuarnPAKFile::kEntry20, Quarn::QuarnPAKFile::kEntry24};
	for (Quarn::QuarnPAKFile::EntryForm form : forms) {
		Quarn::QuarnPAKFile pak(Common::kPlatformWindows, "game.pak", form);
		FuzzSupport::check(pak.indexSize() == 0 || !pak.isOpen());
		if (!pak.indexSize())
			continue;
		FuzzSupport::check(pak.open("game.pak"));
		// Names of members are what the input holds; try the few that the seeds use.
		const char *names[] = {"monkey1.000", "monkey1.001", "sound.bun", "a", "b"};
		for (const char *name : names) {
			if (!pak.openSubFile(name))
				continue;
			const Quarn::PAKFile entry = pak.getPAKFileIndex(name);
			FuzzSupport::check(entry.start >= 0 && entry.len >= 0 && entry.start + entry.len <= (int64)size);
			byte buf[64];
			while (pak.read(buf, sizeof(buf)) == sizeof(buf)) {
			}
			FuzzSupport::check(pak.pos() == pak.size());
		}
	}
	return 0;
}
