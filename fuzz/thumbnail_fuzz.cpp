// Reads the input as a save's thumbnail block in every way a save reader does, then makes a
// thumbnail of what was loaded.
#include "common/memstream.h"
#include "graphics/managed_surface.h"
#include "graphics/scaler/thumbnail_intern.h"
#include "graphics/thumbnail.h"
#include "support/fuzz_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static FuzzSystem fuzzSystem;
	g_system = &fuzzSystem;
	Common::MemoryReadStream stream(data, (uint32)size);

	Graphics::checkThumbnailHeader(stream);
	stream.seek(0);
	Graphics::skipThumbnail(stream);
	stream.seek(0);

	Graphics::ManagedSurface *managed = nullptr;
	if (Graphics::loadThumbnail(stream, managed))
		delete managed;
	stream.seek(0);

	Graphics::Surface *surface = nullptr;
	if (Graphics::loadThumbnail(stream, surface)) {
		// The reduction takes RGB565 and frees what it is given.
		if (surface->format == Graphics::PixelFormat::createFormatRGB565()) {
			Graphics::Surface thumb;
			createThumbnail(thumb, *surface);
			thumb.free();
		} else {
			surface->free();
		}
		delete surface;
	}
	return 0;
}
