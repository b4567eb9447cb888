// Reads the input as a Macintosh 'CURS' or 'crsr' cursor. The first byte chooses monochrome
// (bit 0), preferCURS (bit 1) and the colour of inverting pixels (the rest).
#include "common/memstream.h"
#include "graphics/maccursor.h"
#include "support/fuzz_system.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static FuzzSystem fuzzSystem;
	g_system = &fuzzSystem;
	if (size < 1)
		return 0;
	const byte flags = data[0];
	Common::MemoryReadStream stream(data + 1, (uint32)(size - 1));
	Graphics::MacCursor cursor;
	// Read twice: a second read must release what the first left.
	for (int pass = 0; pass < 2; pass++) {
		stream.seek(0);
		cursor.readFromStream(stream, flags & 1, flags & 0xFC, flags & 2);
		if (const byte *pixels = cursor.getSurface()) {
			volatile byte sum = 0;
			for (int i = 0; i < cursor.getWidth() * cursor.getHeight(); i++)
				sum += pixels[i] + cursor.getPalette()[pixels[i] * 3];
		}
	}
	return 0;
}
