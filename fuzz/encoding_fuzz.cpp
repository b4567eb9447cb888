// The encoding.dat reader and the decoders of outside text: the first byte chooses what the
// rest of the input is.

#include "common/encoding.h"
#include "common/memstream.h"
#include "common/path.h"
#include "common/punycode.h"
#include "common/str.h"
#include "common/ustr.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size == 0)
		return 0;
	const uint8_t mode = data[0];
	const char *text = (const char *)data + 1;
	const uint32 len = (uint32)(size - 1);

	if (mode < 0x40) {
		// A damaged encoding.dat, then every double-byte page over the rest of it.
		Common::MemoryReadStream stream(data + 1, len);
		Common::loadEncodingData(stream);
		const Common::CodePage pages[] = {Common::kWindows932, Common::kWindows936, Common::kWindows949,
		                                  Common::kWindows950, Common::kJohab};
		for (Common::CodePage page : pages) {
			Common::U32String s(text, len > 64 ? 64 : len, page);
			s.encode(page);
		}
		Common::substituteCodePoints(Common::U32String(text, len > 64 ? 64 : len, Common::kUtf8));
		Common::releaseCodePageTables();
		return 0;
	}

	// Text in one code page, encoded back into every page; and the same bytes as a name.
	Common::U32String s(text, len, (Common::CodePage)(mode % Common::kCodePageCount));
	for (int page = 0; page < Common::kCodePageCount; ++page) {
		if (page == Common::kWindows932 || page == Common::kWindows936 || page == Common::kWindows949 ||
		    page == Common::kWindows950 || page == Common::kJohab)
			continue; // without tables here; the branch above covers them
		Common::String out;
		s.encodeWithReplacement((Common::CodePage)page, out, '?');
	}
	uint n = 0;
	uint16 *utf16 = s.encodeUTF16Native(&n);
	Common::U32String::decodeUTF16Native(utf16, n);
	delete[] utf16;

	Common::String name(text, len);
	Common::punycode_decodefilename(name);
	Common::punycode_encodefilename(s);
	if (Common::Path(name).toString() != name)
		__builtin_trap(); // any name survives the path's own form
	Common::Path::fromConfig(name).toConfig();
	Common::Path(name, (char)(mode & 0x7F)).normalize().isSafeRelative();
	return 0;
}
