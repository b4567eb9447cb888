// The key-remapping tab with 200 actions in four keymaps: building its rows and laying them
// out when the tab loads, and showing and laying out the rows again as a reload does.
#include "backends/keymapper/keymapper.h"
#include "common/config-manager.h"
#include "gui/remap-widget.h"
#include "gui/support/gui_test_kit.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Times RemapWidget::load() on generated keymaps, once on a fresh widget per iteration and once on
// a widget already loaded. RemapScene adds the config domain and hardware inputs first, because
// makeKeymaps() initialises its keymaps against both the mapper and that domain. Each widget from
// make() goes back through drop() before the scene ends.
const int kKeymaps = 4, kActionsPerKeymap = 50;
const char *const kDomain = "remapbench";

// Action ids live as long as their actions: kept here for the run.
const std::vector<std::string> &actionIds() {
	// The vector is filled before a c_str() is taken from it and is const afterwards, so no
	// reallocation can move the characters.
	static const std::vector<std::string> ids = [] {
		std::vector<std::string> v;
		for (int i = 0; i < kActionsPerKeymap; ++i)
			v.push_back("ACTION" + std::to_string(i));
		return v;
	}();
	return ids;
}

Common::KeymapArray makeKeymaps(Common::Keymapper *mapper) {
	static const char *const keys[] = {"a", "b", "c", "d", "e", "f", "g", "h", "F1", "F2", "C+x", "A+y"};
	Common::KeymapArray keymaps;
	for (int k = 0; k < kKeymaps; ++k) {
		const std::string id = "keymap" + std::to_string(k);
		Common::Keymap *keymap = new Common::Keymap(Common::Keymap::kKeymapTypeGame, id.c_str(),
		                                            ("Keymap number " + std::to_string(k)).c_str());
		for (int i = 0; i < kActionsPerKeymap; ++i) {
			Common::Action *action =
			    new Common::Action(actionIds()[i].c_str(), Common::U32String(("Action " + std::to_string(i)).c_str()));
			// Each action gets two different keys: action 7 takes keys[7], "h", and keys[12 % 12],
			// "a". Actions 12 apart share both.
			action->addDefaultInputMapping(keys[i % 12]);
			action->addDefaultInputMapping(keys[(i + 5) % 12]);
			keymap->addAction(action);
		}
		mapper->initKeymap(keymap, ConfMan.getDomain(kDomain));
		keymaps.push_back(keymap);
	}
	return keymaps;
}

class RemapScene {
public:
	RemapScene() {
		ConfMan.addGameDomain(kDomain);
		mapper()->registerHardwareInputSet(Common::createStandardHardwareInputSet(true), nullptr);
	}
	~RemapScene() { ConfMan.removeGameDomain(kDomain); }
	Common::Keymapper *mapper() { return _rig.events().getKeymapper(); }
	Common::RemapWidget *make() {
		Common::RemapWidget *w = new Common::RemapWidget(&_dialog, "Remap", makeKeymaps(mapper()));
		w->resize(0, 0, 600, 400, false);
		return w;
	}
	void drop(Common::RemapWidget *w) {
		// Taken out of the dialog before the delete, so the dialog keeps no pointer to a dead
		// widget.
		_dialog.removeWidget(w);
		delete w;
	}

private:
	TestSupport::GuiRig _rig;
	TestSupport::RecordingDialog _dialog;
};

void tabLoad(benchmark::State &state) {
	RemapScene scene;
	for (auto _ : state) {
		// Building the keymaps and the widget, and dropping it below, stay off the clock; only
		// load() is timed.
		state.PauseTiming();
		Common::RemapWidget *w = scene.make();
		state.ResumeTiming();
		w->load();
		benchmark::DoNotOptimize(w->rows().size());
		state.PauseTiming();
		scene.drop(w);
		state.ResumeTiming();
	}
}
BENCHMARK(tabLoad)->Name("remap tab of 200 actions, first load")->Unit(benchmark::kMillisecond);

void tabReload(benchmark::State &state) {
	RemapScene scene;
	Common::RemapWidget *w = scene.make();
	// This untimed load takes the first-load cost, leaving repeat loads for the loop.
	w->load();
	for (auto _ : state) {
		w->load();
		benchmark::DoNotOptimize(w->rows().size());
	}
	scene.drop(w);
}
BENCHMARK(tabReload)->Name("remap tab of 200 actions, rows shown and laid out again")->Unit(benchmark::kMillisecond);

} // namespace
