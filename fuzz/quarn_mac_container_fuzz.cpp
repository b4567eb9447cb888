// Reads the input as a Macintosh container and opens the members the start looks for, checking
// that every read stays within the window of its member.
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
	files->add("Day of the Tentacle Data", std::string((const char *)input, size));

	Quarn::QuarnFile container(Common::kPlatformMacintosh);
	FuzzSupport::check(container.open(Common::Path("Day of the Tentacle Data")));
	const char *names[] = {"tentacle.000", "tentacle.001", "dottdemo.000", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"};
	for (const char *name : names) {
		if (!container.openSubFile(Common::Path(name)))
			continue;
		FuzzSupport::check(container.size() >= 0 && container.size() <= (int64)size);
		byte buf[64];
		int64 total = 0;
		uint32 got;
		while ((got = container.read(buf, sizeof(buf))) > 0)
			total += got;
		FuzzSupport::check(total == container.size());
		FuzzSupport::check(!container.seek(container.size() + 1));
	}
	return 0;
}
