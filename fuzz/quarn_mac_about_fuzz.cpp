// Reads the input as a version-6 Macintosh release's "ABOUT" file onto a Macintosh screen.
// Byte 0 chooses the screen (bit 0: 480 rows, else 400) and the gamma table (bit 1).
#include "common/memstream.h"
#include "engines/quarn/gfx/mac_gamma.h"
#include "engines/quarn/macgui/macgui_v6.h"
#include "graphics/surface.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 1)
		return 0;
	Graphics::Surface screen;
	screen.create(640, input[0] & 1 ? 480 : 400, Graphics::PixelFormat::createFormatCLUT8());
	Common::MemoryReadStream file(input + 1, (uint32)(size - 1));
	byte palette[3 * 256];
	const int fill =
	    Quarn::MacV6Gui::readAboutScreen(file, screen, palette, input[0] & 2 ? Quarn::macGammaTable() : nullptr);
	if (fill < 0 || fill > 255)
		__builtin_trap();
	screen.free();
	return 0;
}
