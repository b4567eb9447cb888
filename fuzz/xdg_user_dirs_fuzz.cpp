// The reader of the XDG user-dirs file on arbitrary bytes: it must never crash, and a
// folder it answers is always absolute.
#include "backends/platform/sdl/posix/posix.h"
#include "common/memstream.h"

namespace {

class Reader : public OSystem_POSIX {
public:
	using OSystem_POSIX::parseXdgUserDir;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	for (const char *home : {"/home/u", (const char *)nullptr}) {
		Common::MemoryReadStream stream(data, (uint32)size);
		const Common::String dir = Reader::parseXdgUserDir(stream, "PICTURES", home);
		if (!dir.empty() && dir.firstChar() != '/')
			__builtin_trap();
	}
	return 0;
}
