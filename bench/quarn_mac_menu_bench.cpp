// One frame pass of the Macintosh interface with its menu bar hidden: the facade's
// updateWindowManager (the Open and Save items' switches, the cursor, the palette and the
// manager's draw) over the written Monkey Island executable. Budget: under 5 us a frame.
#include "common/searchman.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/macgui/macgui_impl.h"
#include "engines/quarn/quarn.h"
#include "graphics/macgui/menu.h"
#include "graphics/macgui/window_manager.h"
#include "harness.h"
#include "mac_application.h"
#include "mac_resource_file.h"
#include "test/support/memory_archive.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Quarn;
using QuarnTest::Harness;

void updateWindowManagerBarHidden(benchmark::State &state) {
	TestSupport::MemoryArchive files;
	SearchMan.add("bench-mac-menu", &files, 0, false);
	{
		testgame::GameInfo info;
		info.id = GID_MONKEY;
		files.add("Monkey Island", "");
		files.addAltStream("Monkey Island", Common::kAltStreamResourceFork,
		                   QuarnTest::resourceFork(testgame::macExecutableResources(info, "")));
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(5, 0, Common::kPlatformMacintosh, 0, GID_MONKEY));
		vm._useOriginalGUI = true;
		std::unique_ptr<MacGui> gui(new MacGui(&vm, Common::Path("Monkey Island")));
		Graphics::MacMenu *menu = gui->initialize() ? gui->impl()->getWindowManager()->getMenu() : nullptr;
		if (!menu || menu->numberOfMenus() != 4) {
			state.SkipWithError("the interface did not start with its four menus");
		} else {
			gui->updateWindowManager();
			if (menu->isMenuVisible() || gui->impl()->getWindowManager()->isMenuActive()) {
				state.SkipWithError("the menu bar is not hidden");
			} else {
				for (auto _ : state)
					gui->updateWindowManager();
			}
		}
		gui.reset();
	}
	SearchMan.remove("bench-mac-menu");
}
BENCHMARK(updateWindowManagerBarHidden)->Name("quarn_mac_update_window_manager/bar_hidden");

} // namespace
