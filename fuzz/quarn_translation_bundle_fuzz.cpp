// Any bytes as a Korean translation bundle: the reader must refuse what points past the file,
// and every search of a loaded one must read only inside its texts. The first byte picks the
// search text from the input's own tail.
#include "engines/quarn/gfx/translation_bundle.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 1 << 20)
		return 0;
	Quarn::TranslationBundle bundle;
	if (bundle.load(data + 1, (uint32)(size - 1)) != Quarn::TranslationBundle::kLoaded)
		return 0;
	// A text of up to 16 bytes from the input's end, with its 0.
	const size_t n = std::min<size_t>(data[0] % 17, size - 1);
	std::vector<byte> text(data + size - n, data + size);
	text.push_back(0);
	const Quarn::TranslationBundle::Range all = {0, bundle.numLines() - 1};
	bundle.search(text.data(), all, false);
	bundle.search(text.data(), all, true);
	Quarn::TranslationBundle::Range range;
	if (bundle.rangeOf(data[0], 0x10000, range))
		bundle.search(text.data(), range, true);
	return 0;
}
