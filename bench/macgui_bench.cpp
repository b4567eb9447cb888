// The window toolkit against pixman: the 640 x 480 checkered desktop against pixman filling
// the frame with the 8 x 8 tile repeated, three windows' borders against pixman's
// nearest-scaled composite of the same pictures onto the same regions (32 bits), an idle
// draw of the manager on its own, and the games' menu bar hidden and with a list open.
#include "backends/fs/posix/posix-fs-factory.h"
#include "common/searchman.h"
#include "graphics/macgui/font_manager.h"
#include "graphics/macgui/mactext.h"
#include "graphics/macgui/menu.h"
#include "graphics/macgui/nine_patch.h"
#include "graphics/macgui/window.h"
#include "graphics/macgui/window_manager.h"
#include "support/test_system.h"
#include "support/warnings.h"

#include <benchmark/benchmark.h>

#include <vector>

#ifdef HAVE_PEER_PIXMAN_1
#include <pixman.h>
#endif

namespace {

const int kW = 640, kH = 480;

class BenchSystem : public TestSupport::TestSystem {
public:
	BenchSystem() { _fsFactory = new POSIXFilesystemFactory(); }
};

const Graphics::PixelFormat kRGBA(4, 8, 8, 8, 8, 0, 8, 16, 24);

void ensureSystem() {
	if (!g_system) {
		g_system = new BenchSystem();
		SearchMan.addDirectory("dists", Common::FSNode(Common::Path(VANTREL_BENCH_DISTS)));
	}
}

// Three windows of the StandardClose border, as the harness shows them.
const Common::Rect kWindows[3] = {Common::Rect(20, 40, 280, 240), Common::Rect(200, 120, 460, 320),
                                  Common::Rect(380, 200, 620, 420)};

void desktopOurs(benchmark::State &state) {
	ensureSystem();
	Graphics::MacWindowManager wm(Graphics::MacGUIConstants::kWMNoVantrelWallpaper, nullptr, Common::kLangUnknown,
	                              &kRGBA);
	wm.setScreen(kW, kH);
	for (auto _ : state) {
		wm.drawDesktop();
		benchmark::DoNotOptimize(wm.getDesktop()->getPixels());
	}
	state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(desktopOurs)->Name("checkers_desktop_640x480/ours");

void bordersOurs(benchmark::State &state) {
	ensureSystem();
	Graphics::MacWindowManager wm(0, nullptr, Common::kLangUnknown, &kRGBA);
	wm.setScreen(kW, kH);
	std::vector<Graphics::MacWindow *> windows;
	for (const Common::Rect &r : kWindows) {
		Graphics::MacWindow *w = wm.addWindow(false, true, false);
		w->setBorderType(0);
		w->setDimensions(r);
		windows.push_back(w);
	}
	// Each new window took the active flag from the one before, so each border is loaded for
	// the flags its window has once all three are up (blitting does not load it).
	for (Graphics::MacWindow *w : windows)
		w->getMacBorder().hasBorder(w->getBorderFlags());
	static_cast<TestSupport::TestSystem *>(g_system)->clearLog();
	for (auto _ : state) {
		for (Graphics::MacWindow *w : windows) {
			Graphics::ManagedSurface *g = w->getBorderSurface();
			w->getMacBorder().blitBorderInto(*g, w->getBorderFlags());
			benchmark::DoNotOptimize(g->getPixels());
		}
	}
	BenchSupport::failOnWarning(state, *static_cast<TestSupport::TestSystem *>(g_system));
}
BENCHMARK(bordersOurs)->Name("three_window_borders_32bpp/ours");

void idleDraw(benchmark::State &state) {
	ensureSystem();
	Graphics::MacWindowManager wm(0, nullptr, Common::kLangUnknown, &kRGBA);
	wm.setScreen(kW, kH);
	for (const Common::Rect &r : kWindows) {
		Graphics::MacWindow *w = wm.addWindow(false, true, false);
		w->setBorderType(0);
		w->setDimensions(r);
	}
	wm.draw();
	for (auto _ : state)
		wm.draw();
}
BENCHMARK(idleDraw)->Name("idle_draw/ours");

// The menu bar of the Macintosh interfaces (Apple, File, Edit, Window) in the plain mode they
// give the manager (an auto-hidden bar, modal menus, 8-bit screen), drawn each frame while the
// bar is hidden: the manager's share of the interface's frame, which quarn_mac_menu_bench times
// whole against its budget.
const uint32 kGameMenuMode = 0x2807;

Graphics::MacMenu *gameMenus(Graphics::MacWindowManager &wm, int items) {
	wm.setScreen(kW, 400);
	Graphics::MacMenu *menu = wm.addMenu();
	for (const char *title : {"\xF0", "File", "Edit", "Window"})
		menu->addMenuItem(nullptr, Common::String(title));
	Graphics::MacMenuSubMenu *list = menu->addSubMenu(nullptr, 1);
	for (int i = 0; i < items; i++)
		menu->addMenuItem(list, Common::String::format("Command number %d", i), 200 + i);
	menu->layoutBar();
	return menu;
}

void menuBarHidden(benchmark::State &state) {
	ensureSystem();
	const Graphics::PixelFormat clut8 = Graphics::PixelFormat::createFormatCLUT8();
	Graphics::MacWindowManager wm(kGameMenuMode, nullptr, Common::kLangUnknown, &clut8);
	gameMenus(wm, 6);
	wm.draw();
	for (auto _ : state)
		wm.draw();
}
BENCHMARK(menuBarHidden)->Name("menu_bar_hidden_frame/ours");

// File's list of 20 items open under its title, drawn whole again (the modal loop aside, whose
// frames draw the same). Budget: under 1 ms.
void twentyItemList(benchmark::State &state) {
	ensureSystem();
	const Graphics::PixelFormat clut8 = Graphics::PixelFormat::createFormatCLUT8();
	Graphics::MacWindowManager wm(kGameMenuMode & ~Graphics::MacGUIConstants::kWMModalMenuMode, nullptr,
	                              Common::kLangUnknown, &clut8);
	Graphics::MacMenu *menu = gameMenus(wm, 20);
	menu->setVisible(true);
	Common::Event press;
	press.type = Common::EVENT_LBUTTONDOWN;
	press.mouse = Common::Point((int16)(menu->getMenuItem(1)->bbox.left + 2), 5);
	menu->processEvent(press);
	if (menu->_menuStack.empty()) {
		state.SkipWithError("the list did not open");
		return;
	}
	for (auto _ : state)
		benchmark::DoNotOptimize(menu->draw(wm.getScreen(), true));
}
BENCHMARK(twentyItemList)->Name("menu_20_item_list_draw/ours")->Unit(benchmark::kMicrosecond);

// A character typed into the middle of an editable text of 10,000 lines: only its line is
// laid out and rendered again (the line is put back, untimed, so it never wraps).
void typeIntoLongText(benchmark::State &state) {
	ensureSystem();
	const Graphics::PixelFormat clut8 = Graphics::PixelFormat::createFormatCLUT8();
	Graphics::MacWindowManager wm(0, nullptr, Common::kLangUnknown, &clut8);
	wm.setScreen(kW, kH);
	Common::U32String text;
	for (int i = 0; i < 10000; i++)
		text += Common::U32String("a line of the long text\n");
	Graphics::MacFont geneva(3, 12, 0);
	Graphics::MacText view(nullptr, 0, 0, 400, 300, &wm, text, &geneva, wm._colorBlack, wm._colorWhite, 400,
	                       Graphics::kTextAlignLeft, 0, 0, 0, 0, 0, true, false);
	view.setEditable(true);
	view._restoreSelection = false;
	wm.setActiveWidget(&view);
	Common::Event key;
	key.type = Common::EVENT_KEYDOWN;
	key.kbd = Common::KeyState(Common::KEYCODE_x, 'x');
	const int row = 5000;
	const Common::U32String original = view._canvas._lines[row].runs.back().text;
	for (auto _ : state) {
		view._cursorRow = row;
		view._cursorCol = 4;
		view.processEvent(key);
		state.PauseTiming();
		view._canvas._lines[row].runs.back().text = original;
		view._canvas._lines[row].width = view._canvas._lines[row].length = -1;
		state.ResumeTiming();
	}
	wm.setActiveWidget(nullptr);
}
BENCHMARK(typeIntoLongText)->Name("type_into_10000_lines/ours")->Unit(benchmark::kMicrosecond);

#ifdef HAVE_PEER_PIXMAN_1
void desktopPeer(benchmark::State &state) {
	std::vector<uint32_t> frame(kW * kH), tile(64);
	for (int y = 0; y < 8; y++)
		for (int x = 0; x < 8; x++)
			tile[y * 8 + x] = ((x + y) & 1) ? 0xFFFFFFFF : 0xFF000000;
	pixman_image_t *src = pixman_image_create_bits(PIXMAN_a8b8g8r8, 8, 8, tile.data(), 32);
	pixman_image_set_repeat(src, PIXMAN_REPEAT_NORMAL);
	pixman_image_t *dst = pixman_image_create_bits(PIXMAN_a8b8g8r8, kW, kH, frame.data(), kW * 4);
	for (auto _ : state) {
		pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
		benchmark::DoNotOptimize(frame.data());
	}
	pixman_image_unref(src);
	pixman_image_unref(dst);
	state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(desktopPeer)->Name("checkers_desktop_640x480/peer");

void bordersPeer(benchmark::State &state) {
	ensureSystem();
	Graphics::MacWindowManager wm(0, nullptr, Common::kLangUnknown, &kRGBA);
	wm.setScreen(kW, kH);
	Graphics::MacWindow *probe = wm.addWindow(false, true, false);
	probe->setBorderType(0);
	probe->setDimensions(kWindows[0]);
	probe->getMacBorder().hasBorder(probe->getBorderFlags());
	// The same picture, in 32 bits, scaled onto each window's border surface.
	Graphics::NinePatchBitmap *np = probe->getMacBorder()._border[probe->getBorderFlags()];
	Graphics::ManagedSurface picture;
	picture.convertFrom(*np->_bmp, kRGBA);
	pixman_image_t *src =
	    pixman_image_create_bits(PIXMAN_a8b8g8r8, picture.w, picture.h, (uint32_t *)picture.getPixels(), picture.pitch);
	pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
	std::vector<std::vector<uint32_t>> targets;
	std::vector<pixman_image_t *> dsts;
	for (const Common::Rect &r : kWindows) {
		targets.emplace_back((size_t)r.width() * r.height());
		dsts.push_back(
		    pixman_image_create_bits(PIXMAN_a8b8g8r8, r.width(), r.height(), targets.back().data(), r.width() * 4));
	}
	for (auto _ : state) {
		for (size_t i = 0; i < dsts.size(); i++) {
			pixman_transform_t t;
			pixman_transform_init_scale(&t, pixman_double_to_fixed((double)picture.w / kWindows[i].width()),
			                            pixman_double_to_fixed((double)picture.h / kWindows[i].height()));
			pixman_image_set_transform(src, &t);
			pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dsts[i], 0, 0, 0, 0, 0, 0, kWindows[i].width(),
			                         kWindows[i].height());
			benchmark::DoNotOptimize(targets[i].data());
		}
	}
	for (pixman_image_t *d : dsts)
		pixman_image_unref(d);
	pixman_image_unref(src);
	picture.free();
}
BENCHMARK(bordersPeer)->Name("three_window_borders_32bpp/peer");
#endif

} // namespace
