// Reads the input after its first four bytes as a BMP border picture of the window toolkit
// and draws it as a nine-patch at the size the first bytes give, on an 8-bit and a 32-bit
// manager, with and without a title. Seeds: pictures of dists/macgui.dat behind four bytes.
#include "common/memstream.h"
#include "graphics/macgui/window_border.h"
#include "graphics/macgui/window_manager.h"
#include "graphics/managed_surface.h"
#include "support/fuzz_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static FuzzSystem fuzzSystem;
	g_system = &fuzzSystem;
	if (size < 4)
		return 0;
	static const Graphics::PixelFormat clut8 = Graphics::PixelFormat::createFormatCLUT8();
	static const Graphics::PixelFormat rgba(4, 8, 8, 8, 8, 0, 8, 16, 24);
	static Graphics::MacWindowManager wm8(Graphics::MacGUIConstants::kWMModeNoDesktop, nullptr, Common::kLangUnknown,
	                                      &clut8);
	static Graphics::MacWindowManager wm32(Graphics::MacGUIConstants::kWMModeNoDesktop, nullptr, Common::kLangUnknown,
	                                       &rgba);
	Graphics::MacWindowManager &wm = (data[2] & 1) ? wm32 : wm8;
	const int w = data[0] + 1, h = data[1] + 1;
	const uint32 flags = (data[2] >> 1) & 7;

	Common::MemoryReadStream stream(data + 4, (uint32)(size - 4));
	Graphics::MacWindowBorder border;
	border.setWindowManager(&wm);
	Graphics::BorderOffsets offsets;
	offsets.titlePos = data[3];
	border.loadBorder(stream, flags, offsets);
	if (!border.hasBorder(flags))
		return 0;
	border.setTitle("Fuzz", w);
	border.setScroll(data[3], data[0]);
	Graphics::ManagedSurface target(w, h, wm.getPixelFormat());
	border.blitBorderInto(target, flags);
	return 0;
}
