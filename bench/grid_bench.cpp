// The icon grid: the first layout of a grid whose thumbnails are 128 pixels wide, which renders
// the 40 language flags of the icon pack at 32 x 16 (librsvg rendering the same files in this
// process, the peer), and one frame of a fling over 1,000 entries (the grid's share: the new
// slice, the cells rebound and drawn), which must create no cell.
#include "common/config-manager.h"
#include "common/fs.h"
#include "gui/dialog.h"
#include "gui/gui-manager.h"
#include "gui/support/gui_test_kit.h"
#include "gui/theme-eval.h"
#include "gui/widgets/grid.h"

#include <benchmark/benchmark.h>

#ifdef HAVE_PEER_RSVG
#include <cairo.h>
#include <librsvg/rsvg.h>
#endif

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kFlags = std::string(VANTREL_GUI_ICONS) + "/icons/flags";

std::vector<std::string> flagTexts() {
	std::vector<std::string> out;
	if (DIR *d = opendir(kFlags.c_str())) {
		while (dirent *e = readdir(d)) {
			const std::string name = e->d_name;
			if (name.size() > 4 && name.compare(name.size() - 4, 4, ".svg") == 0) {
				std::ifstream in(kFlags + "/" + name, std::ios::binary);
				out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
			}
		}
		closedir(d);
	}
	return out;
}

struct GridScene {
	TestSupport::GuiRig rig{640, 480};
	GUI::Dialog dialog{0, 0, 640, 480};
	GUI::GridWidget *grid;

	explicit GridScene(int perRow) {
		GUI::ThemeEval *eval = g_gui.xmlEval();
		eval->setVar("Globals.Grid.XSpacing", 8);
		eval->setVar("Globals.Grid.YSpacing", 8);
		eval->setVar("Globals.Grid.ShowTitles", 1);
		eval->setVar("Globals.Scrollbar.Width", 16);
		ConfMan.setInt("grid_items_per_row", perRow, Common::ConfigManager::kApplicationDomain);
		g_gui.getIconsSet().addDirectory(Common::Path(VANTREL_GUI_ICONS, '/'), 0, 4);
		grid = new GUI::GridWidget(&dialog, 0, 0, 600, 460);
	}
	void fill(int count) {
		Common::Array<GUI::GridItemInfo> list(count);
		for (int i = 0; i < count; ++i) {
			list[i].entryID = i;
			list[i].engineid = "quarn";
			list[i].gameid = Common::String::format("game%d", i);
			list[i].title = Common::String::format("A game of the grid number %d", i);
			list[i].thumbPath = Common::String::format("icons/quarn-game%d.png", i);
			list[i].language = (int8)(i % 40);
		}
		grid->setEntryList(list);
		grid->setAttributeValues(Common::U32StringArray(count));
		grid->groupEntries();
	}
};

void firstLayout_ours(benchmark::State &state) {
	// 600 - 16 - 16 = 568 over 4 per row, less the spacing: 134; its quarter is 33.
	GridScene scene(4);
	scene.fill(40);
	int flags = 0;
	for (auto _ : state) {
		// Another size each time: the caches are emptied and every flag rendered again.
		scene.grid->_thumbnailWidth = 0;
		scene.grid->reflowLayout();
		flags = 0;
		for (auto it = scene.grid->_languageIcons.begin(); it != scene.grid->_languageIcons.end(); ++it)
			flags += it->_value ? 1 : 0;
	}
	state.counters["flags"] = flags;
	state.counters["flag_w"] = scene.grid->_flagIconWidth;
	if (flags != 40)
		state.SkipWithError("not every flag was rendered");
}
BENCHMARK(firstLayout_ours)->Name("first layout with 40 flags/ours")->Unit(benchmark::kMillisecond);

// The same layout in a process holding 300 MB of touched memory: the flags go to the one
// helper, whose start does not copy the process's memory map, so the figure must not grow.
void firstLayoutHoldingMemory_ours(benchmark::State &state) {
	static std::vector<char> held;
	if (held.empty()) {
		held.resize(300u << 20);
		for (size_t i = 0; i < held.size(); i += 4096)
			held[i] = (char)i;
	}
	benchmark::DoNotOptimize(held.data());
	firstLayout_ours(state);
}
BENCHMARK(firstLayoutHoldingMemory_ours)
    ->Name("first layout with 40 flags, 300 MB held/ours")
    ->Unit(benchmark::kMillisecond);

#ifdef HAVE_PEER_RSVG
void firstLayout_peer(benchmark::State &state) {
	const std::vector<std::string> texts = flagTexts();
	const int w = 33, h = 16;
	for (auto _ : state) {
		for (const std::string &t : texts) {
			RsvgHandle *handle = rsvg_handle_new_from_data((const guint8 *)t.data(), t.size(), nullptr);
			cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
			cairo_t *cr = cairo_create(surface);
			const RsvgRectangle viewport = {0, 0, (double)w, (double)h};
			rsvg_handle_render_document(handle, cr, &viewport, nullptr);
			benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
			cairo_destroy(cr);
			cairo_surface_destroy(surface);
			g_object_unref(handle);
		}
	}
	state.counters["flags"] = (double)texts.size();
}
BENCHMARK(firstLayout_peer)->Name("first layout with 40 flags/peer")->Unit(benchmark::kMillisecond);
#endif

void flingFrame_ours(benchmark::State &state) {
	GridScene scene(6);
	scene.fill(1000);
	scene.grid->reflowLayout();
	scene.dialog.open();
	const float maximum = (float)(scene.grid->_innerHeight - scene.grid->getHeight());
	float pos = 0, step = 37.5f;
	scene.grid->updateGrid();
	const size_t cells = scene.grid->items().size() + 16; // a slice one row taller at most
	size_t most = 0;
	for (auto _ : state) {
		pos += step;
		if (pos > maximum || pos < 0) {
			step = -step;
			pos += 2 * step;
		}
		scene.grid->_scrollPos = pos;
		scene.grid->updateGrid();
		scene.grid->draw();
		most = std::max(most, (size_t)scene.grid->items().size());
	}
	state.counters["cells"] = (double)most;
	if (most > cells)
		state.SkipWithError("cells were created while scrolling");
	scene.dialog.close();
}
BENCHMARK(flingFrame_ours)->Name("fling frame over 1000 entries/ours")->Unit(benchmark::kMicrosecond);

} // namespace
