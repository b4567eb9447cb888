// The launcher's global options at 640 x 480: making the dialog with every tab and laying it
// out, as opening it from the launcher does (budget 30 ms; no hot path).
#include "base/plugins.h"
#include "gui/options-global.h"
#include "gui/support/gui_test_kit.h"
#include "gui/widgets/tab.h"

#include <benchmark/benchmark.h>

namespace {

void globalOptionsBuilt(benchmark::State &state) {
	TestSupport::GuiRig rig(640, 480);
	PluginMan.loadAllPlugins();
	int tabs = 0;
	for (auto _ : state) {
		GUI::GlobalOptionsDialog *dialog = new GUI::GlobalOptionsDialog(nullptr);
		dialog->build();
		dialog->reflowLayout();
		benchmark::DoNotOptimize(dialog->getWidth());
		state.PauseTiming();
		tabs = dialog->_tabWidget->getTabCount();
		delete dialog;
		state.ResumeTiming();
	}
	state.counters["tabs"] = tabs;
	PluginManager::destroy();
}
BENCHMARK(globalOptionsBuilt)->Name("global options built and laid out at 640x480")->Unit(benchmark::kMillisecond);

} // namespace
