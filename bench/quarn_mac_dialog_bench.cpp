// The Macintosh Save dialog with 100 saves listed: one round from its opening to the Return that
// takes the proposed name, on the harness's clock (the button's flash waits there, not here).
#include "../test/quarn/engine/saveload/save_bytes.h"
#include "common/searchman.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/macgui/macgui_impl.h"
#include "engines/quarn/quarn.h"
#include "harness.h"
#include "mac_resource_file.h"
#include "test/support/memory_archive.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::Harness;

void saveRoundWith100Saves(benchmark::State &state) {
	TestSupport::MemoryArchive files;
	SearchMan.add("bench-mac-dialog", &files, 0, false);
	{
		int count = 0;
		const MacGuiImpl::ParsingMethod *table = MacGuiImpl::stringsTable(GID_MONKEY, 5986, count);
		std::vector<QuarnTest::StrsRow> rows;
		for (int i = 0; i < count; i++)
			rows.push_back({table[i].strId, table[i].parsingMethod, table[i].numStrings});
		files.add("Monkey Island", "");
		files.addAltStream(
		    "Monkey Island", Common::kAltStreamResourceFork,
		    QuarnTest::resourceFork(
		        {{"STRS", 0, QuarnTest::strsResource(rows, 5986, {{7, "Save as:"}, {8, "Monkey Save"}})}}));
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(5, 0, Common::kPlatformMacintosh, 0, GID_MONKEY));
		vm._useOriginalGUI = true;
		vm._macScreen = new Graphics::Surface();
		vm._macScreen->create(640, 400, Graphics::PixelFormat::createFormatCLUT8());
		// Slots 1 to 100 less one, so that Save proposes the free one and the round ends.
		for (int slot = 1; slot <= 101; slot++)
			if (slot != 50)
				h.saves().put(QuarnEngine::makeSavegameName(Harness::kTarget, slot, false).c_str(),
				              QuarnTest::saveBytes(124, "A save", ""));
		std::unique_ptr<MacGui> gui(new MacGui(&vm, Common::Path("Monkey Island")));
		if (!gui->initialize()) {
			state.SkipWithError("the interface did not start");
		} else {
			Common::Event enter;
			enter.type = Common::EVENT_KEYDOWN;
			enter.kbd = Common::KeyState(Common::KEYCODE_RETURN, 13);
			for (auto _ : state) {
				h.events().pushTyped(enter);
				int slot = -1;
				Common::String name;
				if (!gui->impl()->runSaveDialog(slot, name) || slot != 50) {
					state.SkipWithError("the Save dialog did not take slot 50");
					break;
				}
			}
		}
		gui.reset();
	}
	SearchMan.remove("bench-mac-dialog");
}
BENCHMARK(saveRoundWith100Saves)->Name("quarn_mac_save_dialog_round/100_saves")->Unit(benchmark::kMicrosecond);

} // namespace
