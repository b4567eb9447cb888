// The icon grid: layout arithmetic, groups and the filter, positions and marks, the mouse,
// the cells and the tray, and the picture caches over a reader of the test's own.
#include "gui/support/gui_test_kit.h"

#include "backends/fs/temp_tree.h"
#include "common/config-manager.h"
#include "common/language.h"
#include "common/mutex.h"
#include "common/platform.h"
#include "gui/kinetic-scroller.h"
#include "gui/theme-eval.h"
#include "gui/widgets/grid.h"
#include "gui/widgets/scrollbar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

using testing::ElementsAre;
using TestSupport::RecordedCommand;
using TestSupport::RecordingDialog;

namespace {

// Names asked of the reader, and the pictures it has: name -> size.
std::vector<std::string> g_asked;
std::map<std::string, std::pair<int, int>> g_pictures;

GUI::SharedSurface fakeReader(const Common::String &name, int w, int h) {
	g_asked.push_back(name.c_str());
	auto it = g_pictures.find(name.c_str());
	if (it == g_pictures.end())
		return GUI::SharedSurface();
	const int pw = w > 0 ? w : it->second.first, ph = h > 0 ? h : it->second.second;
	GUI::SharedSurface s(new Graphics::ManagedSurface(pw, ph, Graphics::PixelFormat::createFormatRGBA8888()));
	s->clear(0xFF0000FF);
	return s;
}

struct GridRig {
	TestSupport::GuiRig rig{640, 480};
	RecordingDialog dialog{0, 0, 640, 480};
	GUI::GridWidget *grid;

	explicit GridRig(int width = 600, int height = 400, int perRow = 4) {
		g_asked.clear();
		g_pictures.clear();
		GUI::setIconReader(fakeReader);
		GUI::ThemeEval *eval = g_gui.xmlEval();
		eval->setVar("Globals.Grid.XSpacing", 10);
		eval->setVar("Globals.Grid.YSpacing", 10);
		eval->setVar("Globals.Grid.ShowTitles", 1);
		eval->setVar("Globals.Scrollbar.Width", 15);
		ConfMan.setInt("grid_items_per_row", perRow, Common::ConfigManager::kApplicationDomain);
		dialog.open();
		grid = new GUI::GridWidget(&dialog, 0, 0, width, height);
		grid->setTarget(&dialog);
	}
	~GridRig() {
		dialog.close();
		GUI::setIconReader(nullptr);
		for (const char *key : {"grid_items_per_row", "group_engine"})
			ConfMan.removeKey(key, Common::ConfigManager::kApplicationDomain);
	}
	// Entries e0.. in these groups (none: no grouping values).
	void fill(int count, std::initializer_list<const char *> groups = {}) {
		Common::Array<GUI::GridItemInfo> list;
		for (int i = 0; i < count; ++i) {
			GUI::GridItemInfo e;
			e.entryID = i;
			e.engineid = "eng";
			e.gameid = Common::String::format("g%d", i);
			e.title = Common::String::format("e%d", i);
			e.thumbPath = Common::String::format("icons/eng-g%d.png", i);
			list.push_back(e);
		}
		grid->setEntryList(list);
		Common::U32StringArray values;
		auto it = groups.begin();
		for (int i = 0; i < count; ++i)
			values.push_back(Common::U32String(it != groups.end() ? *it++ : ""));
		grid->setAttributeValues(values);
		grid->groupEntries();
		grid->reflowLayout();
	}
	std::vector<std::string> shown() const {
		std::vector<std::string> out;
		for (const GUI::GridItemInfo *e : grid->sortedEntries())
			out.push_back((e->isHeader ? "#" : "") + std::string(e->title.c_str()));
		return out;
	}
	GUI::GridItemWidget *cellOf(int entryID) const {
		for (GUI::GridItemWidget *c : grid->items())
			if (c->activeEntry() && !c->activeEntry()->isHeader && c->activeEntry()->entryID == entryID)
				return c;
		return nullptr;
	}
};

TEST(GridLayoutTest, ThumbnailWidthGapAndMinimum) {
	struct Case {
		int width, perRow, thumb, gap, rowCount;
	} cases[] = {
	    {600, 4, 131, 10, 4},  // 565 / 4 - 10
	    {600, 20, 36, 10, 12}, // 18 is below 36: 565 / 46 per row
	    {600, 0, 555, 10, 1},  // below 1 reads 1
	    {100, 12, 36, 14, 1},  // room for one: the spare width goes to the gaps
	};
	for (const Case &c : cases) {
		GridRig r(c.width, 400, c.perRow);
		r.fill(1);
		EXPECT_EQ(r.grid->_thumbnailWidth, c.thumb) << c.width << " " << c.perRow;
		EXPECT_EQ(r.grid->_thumbnailHeight, c.thumb);
		EXPECT_EQ(r.grid->_itemXGap, c.gap) << c.perRow;
		EXPECT_EQ(r.grid->_itemsPerRow, c.rowCount) << c.perRow;
		EXPECT_EQ(r.grid->_flagIconWidth, c.thumb / 4);
		EXPECT_EQ(r.grid->_flagIconHeight, c.thumb / 8);
	}
}

TEST(GridLayoutTest, AnUnreadableCountWarnsAndReadsFour) {
	GridRig r;
	ConfMan.set("grid_items_per_row", "abc", Common::ConfigManager::kApplicationDomain);
	r.fill(1);
	EXPECT_EQ(r.grid->_itemsPerRow, 4);
	EXPECT_EQ(r.grid->_thumbnailWidth, 131);
	EXPECT_EQ(r.rig.warningsContaining("grid_items_per_row"), 1);
}

TEST(GridLayoutTest, TitlesReserveAtMostTwoLinesAndNoTitlesGiveASquare) {
	GridRig r;
	Common::Array<GUI::GridItemInfo> list(2);
	list[0].title = "a very long title that wraps over many lines in a narrow cell of the grid";
	list[1].entryID = 1;
	list[1].title = "x";
	r.grid->setEntryList(list);
	r.grid->setAttributeValues(Common::U32StringArray(2));
	r.grid->groupEntries();
	r.grid->reflowLayout();
	const int fh = g_gui.getFontHeight();
	const GUI::GridItemInfo &wide = r.grid->_dataEntryList[0], &narrow = r.grid->_dataEntryList[1];
	EXPECT_EQ(wide.h, 131 + 2 * (fh + 2));
	EXPECT_EQ(narrow.h, 131 + (fh + 2));
	EXPECT_EQ(r.grid->_gridItemHeight, 131 + 2 * (fh + 2));

	g_gui.xmlEval()->setVar("Globals.Grid.ShowTitles", 0);
	r.grid->reflowLayout();
	EXPECT_EQ(r.grid->_dataEntryList[0].h, 131);
	EXPECT_EQ(r.grid->_gridItemHeight, 131);
}

TEST(GridLayoutTest, RowsHeadersAndTheInnerHeight) {
	GridRig r;
	r.fill(5, {"a", "a", "a", "a", "b"});
	const int fh = g_gui.getFontHeight(), header = fh + 2, item = r.grid->_gridItemHeight;
	// header a, a row of four, header b, one cell.
	EXPECT_EQ(r.grid->_rows, 3); // the open last row is not counted
	const GUI::GridItemInfo *const *s = r.grid->sortedEntries().begin();
	EXPECT_EQ(s[0]->y, 10);
	EXPECT_EQ(s[1]->y, 10 + 10 + header);
	EXPECT_EQ(s[1]->x, 10 + 10);
	EXPECT_EQ(s[2]->x, 10 + 10 + 131 + 10);
	EXPECT_EQ(s[5]->y, s[1]->y + 10 + s[1]->h);
	EXPECT_EQ(s[6]->y, s[5]->y + 10 + header);
	EXPECT_EQ(r.grid->_innerHeight, 10 + s[6]->y + item + r.grid->_trayHeight);

	GridRig empty;
	empty.fill(0);
	EXPECT_EQ(empty.grid->_rows, 0);
	EXPECT_EQ(empty.grid->_innerHeight, 2 * 10 + empty.grid->_gridItemHeight + empty.grid->_trayHeight);
}

TEST(GridGroupsTest, OneValueCollapsingFilteringAndTheUnnamedLast) {
	GridRig r;
	r.fill(2, {"x", "x"});
	EXPECT_THAT(r.shown(), ElementsAre("#x", "e0", "e1"));
	r.grid->toggleGroup(0);
	EXPECT_THAT(r.shown(), ElementsAre("#x"));
	// A filter shows no headers, collapsed groups included.
	r.grid->setFilter(Common::U32String("E1"));
	EXPECT_THAT(r.shown(), ElementsAre("e1"));
	r.grid->setFilter(Common::U32String());

	GridRig m;
	m.fill(4, {"b", "", "a", "b"});
	m.grid->setGroupHeaderFormat(Common::U32String("<"), Common::U32String(">"));
	Common::StringMap names;
	names.setVal("A", "Alpha");
	m.grid->setMetadataNames(names);
	m.grid->sortGroups();
	EXPECT_THAT(m.shown(), ElementsAre("#<Alpha>", "e2", "#<b>", "e0", "e3", "#<>", "e1"));
}

TEST(GridGroupsTest, ClosedGroupsAreStoredAndReadBack) {
	GridRig r;
	r.fill(3, {"a", "", "b"});
	// No stored key: the order stays.
	r.grid->loadClosedGroups(Common::U32String("engine"));
	EXPECT_THAT(r.shown(), ElementsAre("#a", "e0", "#b", "e2", "#", "e1"));
	r.grid->toggleGroup(r.grid->_groupValueIndex[""]);
	r.grid->toggleGroup(r.grid->_groupValueIndex["a"]);
	r.grid->saveClosedGroups(Common::U32String("engine"));
	EXPECT_EQ(ConfMan.get("group_engine", Common::ConfigManager::kApplicationDomain), "a unnamed ");
	r.grid->groupEntries();
	EXPECT_EQ(r.shown().size(), 6u);
	r.grid->loadClosedGroups(Common::U32String("engine"));
	EXPECT_THAT(r.shown(), ElementsAre("#a", "#b", "e2", "#"));
}

TEST(GridPositionsTest, VisualPositionsAndMarks) {
	GridRig r;
	r.fill(4, {"a", "b", "a", "b"});
	r.grid->toggleGroup(r.grid->_groupValueIndex["b"]);
	// a: e0 e2; b collapsed.
	EXPECT_EQ(r.grid->getVisualPos(2), 1);
	EXPECT_EQ(r.grid->getVisualPos(1), -1);
	EXPECT_EQ(r.grid->getEntryAtVisualPos(0), 0);
	// The end gives the last element of the display order (here the header of b), past it -1.
	EXPECT_EQ(r.grid->getEntryAtVisualPos(2), r.grid->sortedEntries().back()->entryID);
	EXPECT_EQ(r.grid->getEntryAtVisualPos(3), -1);

	r.grid->_selectedEntries = Common::Array<bool>(3, false);
	r.grid->markSelected(10, true);
	EXPECT_EQ(r.grid->_selectedEntries.size(), 11u);
	EXPECT_TRUE(r.grid->isMarkedSelected(10));
	EXPECT_FALSE(r.grid->isMarkedSelected(-1));
	EXPECT_FALSE(r.grid->isMarkedSelected(11));
	r.grid->markSelected(-3, true);
	EXPECT_EQ(r.grid->_selectedEntries.size(), 11u);
	r.grid->clearSelection();
	EXPECT_EQ(r.grid->_selectedEntries.size(), 11u);
	EXPECT_FALSE(r.grid->isMarkedSelected(10));

	// A hidden entry cannot be selected.
	r.grid->setSelected(1);
	EXPECT_EQ(r.grid->selectedEntryID(), -1);
	r.grid->setSelected(2);
	EXPECT_EQ(r.grid->selectedEntryID(), 2);
	EXPECT_TRUE(r.grid->isMarkedSelected(2));
}

TEST(GridScrollTest, EntriesAboveAndBelowTheViewAndSetpUnchanged) {
	GridRig r(600, 300);
	r.fill(40);
	const GUI::GridWidget &g = *r.grid;
	ASSERT_TRUE(g.scrollBar()->isVisible());
	// Below: the cell and a tray's room fit above the bottom edge.
	r.grid->setSelected(39);
	const int y39 = g._dataEntryList[39].y;
	EXPECT_EQ((int)g._scrollPos, y39 - 300 + g._gridItemHeight + g._trayHeight);
	// Above: the row starts a margin and a gap below the top.
	r.grid->setSelected(0);
	EXPECT_EQ((int)g._scrollPos, g._dataEntryList[0].y - 20);
	// Without headers (a filter) the first row's position is negative, and the bar gets 0.
	r.grid->setFilter(Common::U32String("e"));
	r.grid->setSelected(39);
	r.grid->setSelected(0);
	EXPECT_EQ((int)g._scrollPos, -10);
	EXPECT_EQ(g.scrollBar()->_currentPos, 0);

	// 'SETP' with the position the grid holds changes nothing, not even the focus.
	r.grid->handleCommand(nullptr, GUI::kSetPositionCmd, 200);
	EXPECT_EQ((int)g._scrollPos, 200);
	r.dialog.setFocusWidget(nullptr);
	r.grid->handleCommand(nullptr, GUI::kSetPositionCmd, 200);
	EXPECT_EQ(r.dialog.getFocusWidget(), nullptr);
	// Cells exist for the visible slice only, and scrolling rebinds them.
	const uint cells = g.items().size();
	EXPECT_LT(cells, 40u);
	r.grid->handleCommand(nullptr, GUI::kSetPositionCmd, 400);
	EXPECT_EQ(g.items().size(), cells);
	EXPECT_EQ(g.visibleEntries()[0]->y <= 400, true);
}

struct MouseRig : GridRig {
	MouseRig() : GridRig(600, 460) { fill(40); }
	// The dialog's routing, at a point of the grid.
	void press(int x, int y) { dialog.handleMouseDown(x, y, 1, 1); }
	void moveTo(int x, int y) { dialog.handleMouseMoved(x, y, 1); }
	void release(int x, int y, int clicks = 1) { dialog.handleMouseUp(x, y, 1, clicks); }
	// The middle of entry id's picture, in dialog coordinates.
	Common::Point at(int id) const {
		const GUI::GridItemInfo &e = grid->_dataEntryList[id];
		return Common::Point(e.x + 20, e.y - (int)grid->_scrollPos + 20);
	}
};

TEST(GridMouseTest, FivePixelsAreAClickAndSixADrag) {
	MouseRig r;
	// A click opens the tray, which runs modally: Escape ends it.
	r.rig.events().key(Common::KEYCODE_ESCAPE, 27);
	Common::Point p = r.at(1);
	r.moveTo(p.x, p.y);
	r.press(p.x, p.y);
	r.moveTo(p.x, p.y + 5);
	r.release(p.x, p.y + 5);
	EXPECT_EQ(r.grid->selectedEntryID(), 1);
	EXPECT_THAT(r.dialog.commands, testing::Contains(RecordedCommand{GUI::kItemClicked, 0}));

	r.dialog.commands.clear();
	p = r.at(2);
	r.moveTo(p.x, p.y);
	r.press(p.x, p.y);
	r.moveTo(p.x, p.y - 6);
	EXPECT_TRUE(r.grid->_isDragging);
	EXPECT_GT(r.grid->_scrollPos, 0.0f);
	r.release(p.x, p.y - 6);
	EXPECT_TRUE(r.dialog.commands.empty());
	EXPECT_EQ(r.grid->selectedEntryID(), 1);
}

TEST(GridMouseTest, AClickDuringAFlingOnlyStopsIt) {
	MouseRig r;
	const Common::Point p = r.at(5);
	r.moveTo(p.x, p.y);
	r.grid->scroller()->fling(2.0f);
	ASSERT_NE(r.grid->scroller()->getState(), GUI::KineticScroller::kIdle);
	r.press(p.x, p.y);
	r.release(p.x, p.y);
	EXPECT_EQ(r.grid->selectedEntryID(), -1);
	EXPECT_TRUE(r.dialog.commands.empty());
}

TEST(GridMouseTest, WithoutTheBarNoDragAndNoWheel) {
	GridRig r;
	r.fill(2);
	ASSERT_FALSE(r.grid->scrollBar()->isVisible());
	r.grid->handleMouseDown(30, 30, 1, 1);
	r.grid->handleMouseMoved(30, 100, 1);
	EXPECT_FALSE(r.grid->_isDragging);
	r.grid->handleMouseWheel(30, 30, 1);
	EXPECT_EQ(r.grid->scroller()->getState(), GUI::KineticScroller::kIdle);
	EXPECT_EQ(r.grid->_scrollPos, 0.0f);
}

TEST(GridMouseTest, AHeaderClickFoldsAndSendsNothing) {
	GridRig r;
	r.fill(2, {"a", "a"});
	r.grid->setSelected(1);
	r.dialog.commands.clear();
	const GUI::GridItemInfo *header = r.grid->sortedEntries()[0];
	const int x = header->x + 30, y = header->y + 3;
	r.dialog.handleMouseMoved(x, y, 0);
	r.dialog.handleMouseDown(x, y, 1, 1);
	r.dialog.handleMouseUp(x, y, 1, 1);
	EXPECT_THAT(r.shown(), ElementsAre("#a"));
	EXPECT_EQ(r.grid->selectedEntryID(), -1);
	EXPECT_TRUE(r.dialog.commands.empty());
}

TEST(GridMouseTest, CtrlAndShiftClicks) {
	MouseRig r;
	r.grid->_multiSelectEnabled = true;
	auto clickOn = [&](int id, int mods) {
		r.rig.events().setModifierState(mods);
		r.rig.events().key(Common::KEYCODE_ESCAPE, 27);
		const Common::Point p = r.at(id);
		r.moveTo(p.x, p.y);
		r.press(p.x, p.y);
		r.release(p.x, p.y);
		r.rig.events().setModifierState(0);
	};
	auto marked = [&]() {
		std::vector<int> out;
		for (uint i = 0; i < r.grid->_selectedEntries.size(); ++i)
			if (r.grid->_selectedEntries[i])
				out.push_back((int)i);
		return out;
	};
	// Shift without an anchor is a plain click.
	clickOn(2, Common::KBD_SHIFT);
	EXPECT_THAT(marked(), ElementsAre(2));
	clickOn(5, Common::KBD_SHIFT);
	EXPECT_THAT(marked(), ElementsAre(2, 3, 4, 5));
	// Ctrl on a marked entry unmarks it and still sends 'LBX1' (the tray opened).
	r.dialog.commands.clear();
	clickOn(3, Common::KBD_CTRL);
	EXPECT_THAT(marked(), ElementsAre(2, 4, 5));
	EXPECT_THAT(r.dialog.commands, testing::Contains(RecordedCommand{GUI::kItemClicked, 0}));
	EXPECT_EQ(r.grid->_lastSelectedEntryID, 5);
	clickOn(7, 0);
	EXPECT_THAT(marked(), ElementsAre(7));
}

TEST(GridTrayTest, ButtonsGeometryAndCommands) {
	MouseRig r;
	r.grid->_dataEntryList[1].isLoadable = false;
	r.grid->_dataEntryList[2].isLoadable = true;
	struct Case {
		int id;
		bool saves;
	} cases[] = {{1, false}, {2, true}};
	for (const Case &c : cases) {
		bool seen = false;
		r.rig.events().call([&]() {
			GUI::GridItemTray *tray = r.grid->openedTray();
			ASSERT_NE(tray, nullptr);
			seen = true;
			EXPECT_EQ(tray->loadButton()->isEnabled(), c.saves);
			const int w = tray->getWidth(), h = tray->getHeight();
			EXPECT_EQ(w, r.grid->_gridItemWidth + 2 * (r.grid->_itemXGap / 3));
			EXPECT_EQ(h, r.grid->_trayHeight);
			EXPECT_EQ(tray->playButton()->_x, w / 9);
			EXPECT_EQ(tray->playButton()->getWidth(), w / 9 + 2 * (w / 3));
			EXPECT_EQ(tray->editButton()->_x, w / 3 + 2 * (w / 9));
			EXPECT_EQ(tray->editButton()->_y, h / 3 + 2 * (h / 9));
			tray->handleCommand(nullptr, GUI::kPlayButtonCmd, 0);
		});
		const Common::Point p = r.at(c.id);
		r.dialog.commands.clear();
		// The loop of the tray before found the script at its end.
		r.rig.events().resetQuit();
		r.moveTo(p.x, p.y);
		r.press(p.x, p.y);
		r.release(p.x, p.y);
		EXPECT_TRUE(seen);
		EXPECT_THAT(r.dialog.commands,
		            ElementsAre(RecordedCommand{GUI::kPlayButtonCmd, 0}, RecordedCommand{GUI::kItemClicked, 0}));
	}
}

TEST(GridTrayTest, MouseInsideOutsideAndADoubleClickOnTheCell) {
	MouseRig r;
	r.grid->setSelected(1);
	const int ih = r.grid->_gridItemHeight;
	GUI::GridItemTray tray(r.grid, 0, 0, 100, 50, 1, r.grid);
	tray.setTarget(&r.dialog);
	// Opened with the mouse away: stays until it comes in and leaves.
	tray.receivedFocus(300, 300);
	EXPECT_TRUE(tray.mouseOutside());
	tray.handleMouseMoved(400, 400, 0);
	EXPECT_TRUE(tray.mouseOutside());
	tray.handleMouseMoved(50, -ih, 0); // the cell above counts as inside
	EXPECT_FALSE(tray.mouseOutside());
	tray.handleMouseDown(50, -10, 1, 1); // a press on the cell keeps it
	tray.handleMouseUp(50, -10, 1, 2);   // a double click there closes and sends 'LBX2'
	EXPECT_THAT(r.dialog.commands, ElementsAre(RecordedCommand{GUI::kItemDoubleClickedCmd, 1}));
	tray.receivedFocus(-1, 5);
	EXPECT_FALSE(tray.mouseOutside());
}

TEST(GridCellTest, BackgroundsTitlesAndNoThumbnail) {
	GridRig r;
	r.fill(3);
	r.grid->_dataEntryList[0].title = "one two three four five six seven eight nine ten eleven twelve";
	r.grid->reflowLayout();
	GUI::GridItemWidget *cell = r.cellOf(1);
	ASSERT_NE(cell, nullptr);
	// A selected entry keeps the hover background; a hovered one shows it only without a press.
	r.grid->markSelected(1, true);
	EXPECT_TRUE(r.grid->isMarkedSelected(1));
	cell->handleMouseEntered(0);
	EXPECT_TRUE(cell->isHighlighted());
	EXPECT_EQ(r.grid->_hoveredItem, cell);
	cell->handleMouseLeft(0);
	EXPECT_EQ(r.grid->_hoveredItem, nullptr);
	// Missing pictures: the slot exists and is empty; the cell has no thumbnail.
	EXPECT_TRUE(r.grid->_loadedSurfaces.contains("icons/eng-g1.png"));
	EXPECT_FALSE(cell->_thumbGfx);
	// Drawing every cell kind runs through (sanitizers watch).
	r.dialog.drawDialog(GUI::kDrawLayerForeground);
}

TEST(GridPicturesTest, EnginePictureSharedMissingSlotsAndBadges) {
	GridRig r;
	g_pictures["icons/eng.png"] = {64, 32};
	g_pictures["icons/flags/fr.svg"] = {0, 0};
	g_pictures["icons/extra/demo.svg"] = {0, 0};
	Common::Array<GUI::GridItemInfo> list(3);
	for (int i = 0; i < 3; ++i) {
		list[i].entryID = i;
		list[i].engineid = i < 2 ? "eng" : "other";
		list[i].gameid = Common::String::format("g%d", i);
		list[i].thumbPath = Common::String::format("icons/%s-g%d.png", list[i].engineid.c_str(), i);
	}
	list[0].language = Common::kLangFrench;
	list[0].extra = "Demo version";
	list[1].extra = "demo";
	r.grid->setEntryList(list);
	r.grid->setAttributeValues(Common::U32StringArray(3));
	r.grid->groupEntries();
	r.grid->reflowLayout();
	GUI::GridWidget &g = *r.grid;
	// One engine picture, loaded once, shared by both games; scaled to the box.
	EXPECT_EQ(std::count(g_asked.begin(), g_asked.end(), "icons/eng.png"), 1);
	GUI::SharedSurface a = g.getThumbnail("icons/eng-g0.png"), b = g.getThumbnail("icons/eng-g1.png");
	ASSERT_TRUE(a);
	EXPECT_EQ(a.get(), b.get());
	EXPECT_EQ(a->w, 131);
	EXPECT_EQ(a->h, 65);
	EXPECT_TRUE(g._loadedSurfaces.contains("icons/other-g2.png"));
	EXPECT_FALSE(g.getThumbnail("icons/other-g2.png"));
	EXPECT_FALSE(g.getThumbnail(""));

	Graphics::AlphaType alpha;
	GUI::SharedSurface flag = g.getLanguageIcon(Common::kLangFrench, alpha);
	ASSERT_TRUE(flag);
	EXPECT_EQ(flag->w, 131 / 4);
	EXPECT_EQ(flag->h, 131 / 8);
	EXPECT_FALSE(g.getLanguageIcon(-1, alpha));
	EXPECT_FALSE(g.getPlatformIcon(-1, alpha));
	EXPECT_FALSE(g.getLanguageIcon(Common::kLangGerman, alpha));
	EXPECT_TRUE(g.getExtraIcon("Demo version", alpha));
	EXPECT_FALSE(g.getExtraIcon("demo", alpha));
	EXPECT_TRUE(g.getDisabledOverlay());

	// The same thumbnail size keeps the caches: nothing is asked again.
	const size_t asked = g_asked.size();
	ConfMan.setInt("grid_items_per_row", 4, Common::ConfigManager::kApplicationDomain);
	g.reflowLayout();
	EXPECT_EQ(g_asked.size(), asked);
	EXPECT_EQ(g.getThumbnail("icons/eng-g0.png").get(), a.get());
	// Another size empties and rebuilds them; a cell keeps its own picture meanwhile.
	ConfMan.setInt("grid_items_per_row", 2, Common::ConfigManager::kApplicationDomain);
	g.reflowLayout();
	EXPECT_GT(g_asked.size(), asked);
	EXPECT_NE(g.getThumbnail("icons/eng-g0.png").get(), a.get());
	EXPECT_EQ(a->w, 131);
}

TEST(GridPicturesTest, PngNamesGiveNothingWithADebugLineAndScalingKeepsTheAspect) {
	TestSupport::GuiRig rig;
	EXPECT_FALSE(GUI::loadIconSurface("icons/platforms/pc.png", 0, 0));
	EXPECT_FALSE(GUI::loadIconSurface("icons/flags/xx.svg", 8, 4));
	GUI::SharedSurface s(new Graphics::ManagedSurface(40, 10, Graphics::PixelFormat::createFormatRGBA8888()));
	EXPECT_EQ(GUI::scaleSurfaceToFit(s, 40, 20, false).get(), s.get());
	GUI::SharedSurface half = GUI::scaleSurfaceToFit(s, 20, 20, true);
	EXPECT_EQ(half->w, 20);
	EXPECT_EQ(half->h, 5);
}

} // namespace

namespace {

// The real reader over a folder: a flag that renders, one that does not parse, and the demo
// badge; the flags of one layout go to the renderer in one batch.
TEST(GridPicturesTest, FlagsFromTheIconsSetAndOneThatDoesNotParse) {
	GridRig r;
	GUI::setIconReader(nullptr);
	TestSupport::TempTree tree;
	tree.dir("icons");
	tree.dir("icons/flags");
	tree.dir("icons/extra");
	tree.file("icons/flags/fr.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='20'>"
	                                "<rect width='10' height='20' fill='#0000ff'/></svg>");
	tree.file("icons/flags/de.svg", "<svg this is not");
	tree.file("icons/extra/demo.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
	                                  "<rect width='10' height='4' fill='#ff0000'/></svg>");
	{
		Common::StackLock hold(g_gui.getIconsMutex());
		g_gui.getIconsSet().addDirectory(Common::Path(tree.root().c_str(), '/'), 0, 3);
	}
	r.fill(1);
	Graphics::AlphaType alpha;
	GUI::SharedSurface fr = r.grid->getLanguageIcon(Common::kLangFrench, alpha);
	ASSERT_TRUE(fr);
	EXPECT_EQ(fr->w, 131 / 4);
	EXPECT_EQ(fr->h, 131 / 8);
	EXPECT_FALSE(r.grid->getLanguageIcon(Common::kLangGerman, alpha));
	EXPECT_EQ(r.rig.warningsContaining("Cannot parse SVG image"), 1);
	EXPECT_TRUE(r.grid->getExtraIcon("Demo", alpha));
	// A PNG name (the thumbnails, the platforms) gives nothing and ends nothing.
	EXPECT_TRUE(r.grid->_loadedSurfaces.contains("icons/eng-g0.png"));
	EXPECT_FALSE(r.grid->getPlatformIcon(Common::kPlatformDOS, alpha));
}

} // namespace
