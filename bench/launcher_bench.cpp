// Relisting the launcher over 2,000 configured targets, as it does after every add, removal or
// change of grouping; the budget is 30 ms a relisting.
#include "common/config-manager.h"
#include "common/savefile.h"
#include "gui/launcher.h"
#include "gui/support/gui_test_kit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

// Fills the configuration with generated game domains, then times repeated full relistings of one
// launcher with a steady clock. The launcher is built after the domains are added and destroyed
// before they are removed. Going over the budget only sets within_budget to 0; a wrong domain
// count marks the case as an error.
const int kTargets = 2000;
const double kBudgetMs = 30.0;

void addTargets() {
	for (int i = 0; i < kTargets; ++i) {
		const Common::String name = Common::String::format("target%04d", i);
		ConfMan.addGameDomain(name);
		ConfMan.set("engineid", "quarn", name);
		ConfMan.set("gameid", i % 3 ? "monkey" : "tentacle", name);
		// 7919 shares no factor with 2000, so each number comes up once but out of order: targets
		// 0, 1 and 2 get 0, 1919 and 1838.
		ConfMan.set("description", Common::String::format("Game %d (%s)", (i * 7919) % kTargets, i % 2 ? "DOS" : "Mac"),
		            name);
		ConfMan.set("path", Common::String::format("/games/%d", i), name);
		// Every tenth target names the one before it as parent, such as target0005 under
		// target0004.
		if (i % 10 == 5)
			ConfMan.set("parent", Common::String::format("target%04d", i - 1), name);
	}
}

void relist(benchmark::State &state) {
	TestSupport::GuiRig rig;
	addTargets();
	double worst = 0;
	{
		GUI::LauncherSimple launcher;
		for (auto _ : state) {
			const auto start = std::chrono::steady_clock::now();
			launcher.updateListing(-1);
			const double ms =
			    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
			worst = std::max(worst, ms);
			state.SetIterationTime(ms / 1000.0);
		}
		if (launcher.domains().size() != (uint)kTargets)
			state.SkipWithError("the launcher did not list every target");
	}
	state.counters["targets"] = kTargets;
	state.counters["worst_ms"] = worst;
	state.counters["budget_ms"] = kBudgetMs;
	state.counters["within_budget"] = worst < kBudgetMs ? 1 : 0;
	// ConfMan outlives this call, and the library may call the function again with more
	// iterations.
	for (int i = 0; i < kTargets; ++i)
		ConfMan.removeGameDomain(Common::String::format("target%04d", i));
}
BENCHMARK(relist)->Name("launcher_relist_2000_targets")->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
