// The list and the browser against their peers: one filter keystroke over 10,000 entries of
// three words (a strcasestr loop over the same UTF-8 lines), and listing a 10,000-file folder in
// the browser (`ls -a` of the same folder).
#include "common/config-manager.h"
#include "gui/browser.h"
#include "gui/dialog.h"
#include "gui/support/gui_test_kit.h"
#include "gui/widgets/list.h"
#include "support/temp_folders.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const int kEntries = 10000;

// Three words from a small vocabulary with accents, so that some keystrokes match many rows
// and the lines are UTF-8 as a game list's are.
const std::vector<std::string> &lines() {
	static const std::vector<std::string> made = [] {
		static const char *const words[] = {"Monkey",   "Island", "Tentacle", "Café", "Sam", "Max",
		                                    "Loom",     "Zak",    "Indiana",  "Fête", "Dig", "Full",
		                                    "Throttle", "Curse",  "Revenge",  "Über"};
		const int n = (int)(sizeof words / sizeof *words);
		std::vector<std::string> out;
		uint32 seed = 12345;
		auto next = [&seed, n] {
			seed = seed * 1103515245u + 12345u;
			return (int)((seed >> 16) % (uint32)n);
		};
		for (int i = 0; i < kEntries; ++i)
			out.push_back(std::string(words[next()]) + " " + words[next()] + " " + words[next()] + " " +
			              std::to_string(i));
		return out;
	}();
	return made;
}

// The keystroke that turns "isl" into "isla": each iteration types one or the other, so every
// one refilters the whole list.
const char *const kFilters[] = {"isl", "isla"};

class ListScene {
public:
	ListScene() : _dialog(0, 0, 640, 480), _list(new GUI::ListWidget(&_dialog, 10, 10, 600, 440)) {
		Common::U32StringArray rows;
		for (const std::string &l : lines())
			rows.push_back(Common::U32String(l.c_str(), Common::kUtf8));
		_list->setList(rows);
	}

	GUI::ListWidget &list() { return *_list; }

private:
	TestSupport::GuiRig _rig;
	GUI::Dialog _dialog;
	GUI::ListWidget *_list;
};

void filterKeystroke_ours(benchmark::State &state) {
	ListScene scene;
	const Common::U32String filters[] = {Common::U32String(kFilters[0]), Common::U32String(kFilters[1])};
	int i = 0;
	for (auto _ : state) {
		scene.list().setFilter(filters[i & 1], false);
		benchmark::DoNotOptimize(scene.list().getList().size());
		++i;
	}
}
BENCHMARK(filterKeystroke_ours)->Name("filter keystroke, 10000 entries/ours")->Unit(benchmark::kMillisecond);

void filterKeystroke_peer(benchmark::State &state) {
	std::vector<const char *> shown;
	shown.reserve(kEntries);
	int i = 0;
	for (auto _ : state) {
		shown.clear();
		for (const std::string &l : lines())
			if (strcasestr(l.c_str(), kFilters[i & 1]))
				shown.push_back(l.c_str());
		benchmark::DoNotOptimize(shown.data());
		++i;
	}
}
BENCHMARK(filterKeystroke_peer)->Name("filter keystroke, 10000 entries/peer")->Unit(benchmark::kMillisecond);

// A folder of 10,000 empty files, made once.
const std::string &bigFolder() {
	static const std::string path = [] {
		char templ[] = "/tmp/vantrel-list-bench-XXXXXX";
		const char *made = mkdtemp(templ);
		if (!made)
			return std::string();
		const std::string dir = made;
		BenchSupport::removeAtExit(dir);
		for (int i = 0; i < kEntries; ++i)
			std::ofstream(dir + "/file" + std::to_string(i) + ".txt");
		return dir;
	}();
	return path;
}

void listFolder_ours(benchmark::State &state) {
	const std::string &dir = bigFolder();
	if (dir.empty()) {
		state.SkipWithError("no temporary folder");
		return;
	}
	TestSupport::GuiRig rig;
	const char *const app = Common::ConfigManager::kApplicationDomain;
	ConfMan.set("browser_lastpath", dir.c_str(), app);
	GUI::BrowserDialog browser(Common::U32String("Pick"), false);
	browser.open();
	for (auto _ : state) {
		// The hidden-files command relists the folder as it stands.
		browser.handleCommand(nullptr, GUI::kBrowserHiddenCmd, 0);
		benchmark::DoNotOptimize(browser.list()->getList().size());
	}
	if (browser.list()->getList().size() != (uint)kEntries)
		state.SkipWithError("the browser did not list every file");
	browser.close();
	ConfMan.removeKey("browser_lastpath", app);
	ConfMan.removeKey("gui_browser_show_hidden", app);
}
BENCHMARK(listFolder_ours)->Name("list a 10000-file folder/ours")->Unit(benchmark::kMillisecond);

void listFolder_peer(benchmark::State &state) {
	const std::string &dir = bigFolder();
	if (dir.empty()) {
		state.SkipWithError("no temporary folder");
		return;
	}
	const std::string command = "ls -a '" + dir + "' > /dev/null";
	for (auto _ : state)
		benchmark::DoNotOptimize(system(command.c_str()));
}
BENCHMARK(listFolder_peer)->Name("list a 10000-file folder/peer")->Unit(benchmark::kMillisecond);

} // namespace
