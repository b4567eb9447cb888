#ifndef FUZZ_SUPPORT_MACTEXT_FUZZ_H
#define FUZZ_SUPPORT_MACTEXT_FUZZ_H

// What the styled-text targets share: the fuzz system, one 8-bit window manager and Geneva 12.
#include "fuzz_system.h"
#include "graphics/macgui/font_manager.h"
#include "graphics/macgui/mactext.h"
#include "graphics/macgui/window_manager.h"

struct MacTextFuzz {
	MacTextFuzz() : wm(Graphics::MacGUIConstants::kWMModeNoDesktop, nullptr, Common::kLangUnknown, &clut8()) {}
	static const Graphics::PixelFormat &clut8() {
		static const Graphics::PixelFormat f = Graphics::PixelFormat::createFormatCLUT8();
		return f;
	}
	// A view of the text at the width, in Geneva 12.
	Graphics::MacText *view(const Common::U32String &text, int width, bool fixed) {
		return new Graphics::MacText(text, &wm, &font, wm._colorBlack, wm._colorWhite, width, Graphics::kTextAlignLeft,
		                             0, fixed, false);
	}

	Graphics::MacWindowManager wm;
	Graphics::MacFont font{3, 12, 0};
};

// Installs the fuzz system first: the manager reads settings through it.
inline MacTextFuzz &macTextFuzz() {
	static FuzzSystem fuzzSystem;
	g_system = &fuzzSystem;
	static MacTextFuzz fuzz;
	return fuzz;
}

#endif
