// Reads the input as a Windows cursor group. The first byte switches cursor masks (bit 0) and
// inverting mask pixels (bit 1); the next two give the length of the group resource, whose
// bytes follow; the rest is every cursor resource the group names.
#include "common/endian.h"
#include "graphics/wincursor.h"
#include "support/fuzz_system.h"
#include "support/memory_win_resources.h"

#include <memory>

namespace {

class CursorFuzzSystem : public FuzzSystem {
public:
	byte features = 0;
	bool hasFeature(Feature f) override {
		return (f == kFeatureCursorMask && (features & 1)) || (f == kFeatureCursorMaskInvert && (features & 2));
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static CursorFuzzSystem fuzzSystem;
	g_system = &fuzzSystem;
	if (size < 3)
		return 0;
	fuzzSystem.features = data[0];
	size_t groupSize = READ_LE_UINT16(data + 1);
	if (groupSize > size - 3)
		groupSize = size - 3;
	const std::string group((const char *)data + 3, groupSize);
	const std::string cursor((const char *)data + 3 + groupSize, size - 3 - groupSize);

	TestSupport::MemoryWinResources exe;
	exe.resources[{12, 1}] = group;
	// Every id a group can name finds the same cursor bytes, but for a few that are missing.
	for (size_t at = 6 + 12; at + 2 <= group.size(); at += 14) {
		const uint16 id = READ_LE_UINT16(group.data() + at);
		if (id % 17)
			exe.resources[{1, id}] = cursor;
	}
	std::unique_ptr<Graphics::WinCursorGroup> g(Graphics::WinCursorGroup::createCursorGroup(exe, 1));
	if (g) {
		for (uint i = 0; i < g->cursors.size(); i++) {
			const Graphics::Cursor *c = g->cursors[i].cursor;
			volatile byte sum = 0;
			const int n = c->getWidth() * c->getHeight();
			for (int p = 0; p < n; p++)
				sum +=
				    c->getSurface()[p] + (c->getMask() ? c->getMask()[p] : 0) + c->getPalette()[c->getSurface()[p] * 3];
		}
	}
	return 0;
}
