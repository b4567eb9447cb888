// Reads the input as the STRS resource of each Macintosh release the interface knows, through
// that release's parsing table, as if the resource had the table's size.
#include "engines/quarn/macgui/macgui_impl.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static const struct {
		int gameId;
		uint32 size;
	} kReleases[] = {{5, 2950}, {6, 6312}, {6, 6516},  {6, 6612},  {6, 6772},
	                 {6, 6836}, {7, 3184}, {11, 5986}, {12, 6574}, {12, 6602}};
	// The data is copied so that a read past its end is the sanitizer's to see.
	std::vector<byte> copy(data, data + size);
	for (const auto &release : kReleases) {
		int rows = 0;
		const Quarn::MacGuiImpl::ParsingMethod *table =
		    Quarn::MacGuiImpl::stringsTable(release.gameId, release.size, rows);
		if (table)
			Quarn::MacGuiImpl::readSTRSBlock(copy.data(), (uint32)copy.size(), table, rows);
	}
	return 0;
}
