// Builds a menu bar from the input with one of the menu readers (its first byte chooses: a
// MENU resource, an MBAR resource without its menus, a definition string, a Windows menu
// resource, or the definition a MENU resource reads back to), then lays it out, opens each
// title and draws it. Seeds: MENU resources of the interface tests, definitions of the games.
#include "common/memstream.h"
#include "graphics/macgui/menu.h"
#include "graphics/macgui/window_manager.h"
#include "support/fuzz_system.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static FuzzSystem fuzzSystem;
	g_system = &fuzzSystem;
	if (size < 1)
		return 0;
	const Graphics::PixelFormat clut8 = Graphics::PixelFormat::createFormatCLUT8();
	// Built-in fonts: no bundle is read.
	Graphics::MacWindowManager wm(Graphics::MacGUIConstants::kWMModeForceBuiltinFonts, nullptr, Common::kLangUnknown,
	                              &clut8);
	wm.setScreen(640, 400);
	Graphics::MacMenu *menu = wm.addMenu();
	std::string bytes((const char *)data + 1, size - 1);
	switch (data[0] % 5) {
		case 0: {
			Common::MemoryReadStream stream((const byte *)bytes.data(), (uint32)bytes.size());
			menu->addMenuFromStream(stream);
			break;
		}
		case 1: {
			Common::MemoryReadStream stream((const byte *)bytes.data(), (uint32)bytes.size());
			menu->addMenuBarFromStream(stream, nullptr);
			break;
		}
		case 2:
			menu->addMenuItem(nullptr, Common::String("Menu"));
			menu->createSubMenuFromString(0, bytes.c_str(), 0);
			break;
		case 3: {
			Common::MemoryReadStream stream((const byte *)bytes.data(), (uint32)bytes.size());
			menu->addWinMenuFromStream(stream);
			break;
		}
		default: {
			Common::MemoryReadStream stream((const byte *)bytes.data(), (uint32)bytes.size());
			Common::Array<Common::String> *parts = Graphics::MacMenu::readMenuDefinition(&stream);
			menu->addMenuItem(nullptr, (*parts)[0]);
			menu->createSubMenuFromString(0, (*parts)[1].c_str(), 0);
			delete parts;
			break;
		}
	}
	menu->layoutBar();
	for (int i = 0; i < menu->numberOfMenus() && i < 8; i++) {
		const Common::Rect &box = menu->getMenuItem(i)->bbox;
		Common::Event press;
		press.type = Common::EVENT_LBUTTONDOWN;
		press.mouse = Common::Point(box.left + 1, box.top + 1);
		menu->processEvent(press);
		menu->draw(wm.getScreen(), true);
		menu->closeMenu();
	}
	return 0;
}
