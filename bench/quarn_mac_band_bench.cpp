// The Macintosh Last Crusade's verb and inventory band on the tests' headless harness, with nine
// verbs and eight carried objects (six shown): a frame's update when nothing changed, and the
// whole band drawn again (hidden, then shown with every widget). Budget: under 10 us an
// unchanged update, under 0.5 ms a whole redraw.
#include "engines/quarn/macgui/macgui_indy3.h"
#include "engines/quarn/quarn.h"
#include "mac_indy3_band.h"
#include "script_rig.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Quarn;

const int kEgo = 1;

struct Band {
	Band() : rig(3, 0, GID_INDY3, Common::kPlatformMacintosh) {
		QuarnTest::prepareIndy3Band(rig, 12, 5, kEgo);
		QuarnEngine &v = rig.vm();
		static const char *const kVerbs[] = {"Open", "Close", "Give", "Pick up", "Look", "Talk", "Push", "Pull", "Use"};
		for (int i = 0; i < 9; i++)
			QuarnTest::addIndy3Verb(v, i + 1, i + 1, kVerbs[i]);
		QuarnTest::addIndy3Verb(v, 10, 101, "");
		QuarnTest::carryObjects(v, 8, kEgo);
		gui.reset(new MacIndy3Gui(&v, Common::Path("Indy")));
		gui->update(1);
	}
	~Band() { gui.reset(); }
	QuarnTest::ScriptRig rig;
	std::unique_ptr<MacIndy3Gui> gui;
};

void unchangedUpdate(benchmark::State &state) {
	Band band;
	if (!band.gui->bandVisible()) {
		state.SkipWithError("the band does not show");
		return;
	}
	for (auto _ : state)
		band.gui->update(1);
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(unchangedUpdate)->Name("mac_indy3_band/unchanged_update")->Unit(benchmark::kMicrosecond);

void wholeRedraw(benchmark::State &state) {
	Band band;
	if (!band.gui->bandVisible()) {
		state.SkipWithError("the band does not show");
		return;
	}
	for (auto _ : state) {
		band.gui->reset();
		band.gui->update(1);
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(wholeRedraw)->Name("mac_indy3_band/whole_redraw")->Unit(benchmark::kMicrosecond);

} // namespace
