// The launcher's grid form in the grid test theme: its records, the icons-per-row slider,
// marks kept over the switch to the list, and the fall back to the list in a theme without
// grid support.
#include "gui/support/gui_test_kit.h"

#include "common/config-manager.h"
#include "common/language.h"
#include "common/platform.h"
#include "gui/gui-manager.h"
#include "gui/launcher.h"
#include "gui/widgets/grid.h"
#include "gui/widgets/groupedlist.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// Checks the launcher's grid form against a configuration file in a temporary folder, with a theme
// from the fixtures and an icon reader that returns empty surfaces. The tests put targets into the
// shared configuration first and build the launcher afterwards, because the launcher fills its
// list from what is there by then. Work that needs a running dialog is queued on the rig's events
// and carried out inside runModal(), and a queued quit command ends that loop. Tests that change
// launchers go through LauncherChooser, which holds the current one.
const char *const kApp = Common::ConfigManager::kApplicationDomain;

class LauncherGridTest : public testing::Test {
protected:
	// The configuration comes first, since the theme path and the defaults are stored in it, and
	// the theme comes before any launcher, since the "grid" request needs a theme that supports
	// it.
	void SetUp() override {
		// mkdtemp() replaces the six X in place, so the template must be a writable array and not
		// a pointer to a literal.
		char tmpl[] = "/tmp/launcher-grid-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		_dir = tmpl;
		clearGameDomains();
		ConfMan.loadConfigFile(Common::Path((_dir + "/vantrel.ini").c_str()), Common::Path());
		ConfMan.registerDefault("grid_items_per_row", 4);
		ConfMan.registerDefault("gui_list_max_scan_entries", -1);
		ConfMan.set("themepath", GRID_THEME_FIXTURES, Common::ConfigManager::kTransientDomain);
		ASSERT_TRUE(g_gui.loadNewTheme("gridtest-unpacked", GUI::ThemeEngine::kGfxStandard));
		ConfMan.set("gui_launcher_chooser", "grid", kApp);
		GUI::setIconReader(noPictures);
	}
	void TearDown() override {
		GUI::setIconReader(nullptr);
		clearGameDomains();
		ConfMan.removeKey("themepath", Common::ConfigManager::kTransientDomain);
		// The configuration goes before its folder is deleted, because its file lies in there.
		Common::ConfigManager::destroy();
		std::string cmd = "rm -rf '" + _dir + "'";
		EXPECT_EQ(system(cmd.c_str()), 0);
	}
	static GUI::SharedSurface noPictures(const Common::String &name, int, int) {
		asked().push_back(name.c_str());
		return GUI::SharedSurface();
	}
	static std::vector<std::string> &asked() {
		static std::vector<std::string> names;
		return names;
	}
	// The names are copied first: removing a domain while walking the map would pull the
	// iterator's entry away.
	static void clearGameDomains() {
		Common::StringArray names;
		for (auto it = ConfMan.getGameDomains().begin(); it != ConfMan.getGameDomains().end(); ++it)
			names.push_back(it->_key);
		for (const Common::String &n : names)
			ConfMan.removeGameDomain(n);
	}
	void target(const char *name, std::initializer_list<std::pair<const char *, const char *>> keys) {
		ConfMan.addGameDomain(name);
		for (const auto &kv : keys)
			ConfMan.set(kv.first, kv.second, name);
	}
	// Relies on domains() and _dataEntryList having the same order, so index i means the same
	// target in both. Null means the target is not shown. The pointer reaches into the list and
	// must not be kept once that is rebuilt.
	const GUI::GridItemInfo *record(GUI::LauncherGrid &l, const char *name) {
		for (uint i = 0; i < l.domains().size(); ++i)
			if (l.domains()[i] == name)
				return &l.grid()->_dataEntryList[i];
		return nullptr;
	}

	// As a member the rig exists before SetUp(), which already uses g_gui, and outlives
	// TearDown().
	TestSupport::GuiRig _rig{640, 480};
	std::string _dir;
};

TEST_F(LauncherGridTest, RecordsOfTheTargets) {
	target("plain", {{"engineid", "quarn"},
	                 {"gameid", "monkey"},
	                 {"description", "Plain"},
	                 {"language", "fr"},
	                 {"platform", "amiga"},
	                 {"extra", "Demo"},
	                 {"path", _dir.c_str()}});
	target("bare", {{"description", "Bare"}, {"guioptions", "launchNoLoad"}});
	target("bare-addon", {{"description", "Add-on"}, {"parent", "bare"}});
	GUI::LauncherGrid l;
	ASSERT_EQ(l.domains().size(), 2u) << "add-ons are not shown";
	const GUI::GridItemInfo *plain = record(l, "plain"), *bare = record(l, "bare");
	ASSERT_TRUE(plain && bare);
	EXPECT_TRUE(plain->isValid);
	// The picture's name is built from engine id and game id, here "quarn" and "monkey". The bare
	// target below gets "UNK" for the engine and its own target name for the game.
	EXPECT_EQ(plain->thumbPath, "icons/quarn-monkey.png");
	EXPECT_EQ(plain->language, Common::kLangFrench);
	EXPECT_EQ(plain->platform, Common::kPlatformAmiga);
	EXPECT_EQ(plain->extra, "Demo");
	EXPECT_TRUE(plain->isLoadable);
	// No engine id, no game id, no path, no language.
	EXPECT_EQ(bare->engineid, "UNK");
	EXPECT_EQ(bare->gameid, "bare");
	EXPECT_EQ(bare->thumbPath, "icons/UNK-bare.png");
	EXPECT_FALSE(bare->isValid);
	EXPECT_EQ(bare->language, -1);
	EXPECT_FALSE(bare->isLoadable);
	EXPECT_EQ(l.getType(), 2);
	// Grouping "none": the one group "All".
	ASSERT_FALSE(l.grid()->sortedEntries().empty());
	EXPECT_EQ(l.grid()->sortedEntries()[0]->title, "All");
}

TEST_F(LauncherGridTest, TheSliderStoresTwelveAndRelaysAtOnce) {
	target("one", {{"description", "One"}});
	GUI::LauncherGrid l;
	// Queued rather than run directly, as the quit command at its end has to close a dialog that
	// is already modal.
	_rig.events().call([&]() {
		const int before = l.grid()->_thumbnailWidth;
		EXPECT_EQ(before, l.grid()->_thumbnailHeight);
		l.sizeSlider()->setValue(12);
		l.handleCommand(l.sizeSlider(), GUI::kItemSizeCmd, 12);
		EXPECT_EQ(ConfMan.getInt("grid_items_per_row"), 12);
		EXPECT_EQ(l.sizeLabel()->getLabel(), Common::U32String("12"));
		// Twelve items share the width that four shared before, so each thumbnail must shrink.
		EXPECT_LT(l.grid()->_thumbnailWidth, before);
		l.handleCommand(nullptr, GUI::kQuitCmd, 0);
	});
	l.runModal();
	// The test does not flush the configuration itself, so the text shows that the launcher wrote
	// the new value.
	std::ifstream in(_dir + "/vantrel.ini");
	const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	EXPECT_NE(text.find("grid_items_per_row=12"), std::string::npos) << text;
}

TEST_F(LauncherGridTest, TheSwitchToTheListKeepsTheMarks) {
	target("a", {{"description", "A"}});
	target("b", {{"description", "B"}});
	target("c", {{"description", "C"}});
	GUI::LauncherChooser chooser;
	chooser.selectLauncher();
	ASSERT_EQ(chooser.launcher()->getType(), 2);
	GUI::LauncherGrid *grid = static_cast<GUI::LauncherGrid *>(chooser.launcher());
	// The middle entry stays unmarked, so a switch that marked everything or shifted the marks by
	// one would be noticed.
	grid->grid()->markSelected(0, true);
	grid->grid()->markSelected(2, true);
	_rig.events().call([&]() { chooser.launcher()->handleCommand(nullptr, GUI::kListSwitchCmd, 0); });
	// Puts the check into a later frame than the switch, when the chooser holds the list launcher.
	// The launcher is then fetched anew, as the earlier pointer belongs to the grid.
	_rig.events().endFrame();
	_rig.events().call([&]() {
		ASSERT_EQ(chooser.launcher()->getType(), 1);
		GUI::LauncherSimple *list = static_cast<GUI::LauncherSimple *>(chooser.launcher());
		const Common::Array<bool> &marks = list->list()->getSelectedItems();
		ASSERT_GE(marks.size(), 3u);
		EXPECT_TRUE(marks[0]);
		EXPECT_FALSE(marks[1]);
		EXPECT_TRUE(marks[2]);
		list->handleCommand(nullptr, GUI::kQuitCmd, 0);
	});
	chooser.runModal();
	EXPECT_EQ(ConfMan.get("gui_launcher_chooser", kApp), "list");
}

TEST_F(LauncherGridTest, AThemeWithoutGridSupportClosesToTheList) {
	target("a", {{"description", "A"}});
	GUI::LauncherChooser chooser;
	chooser.selectLauncher();
	ASSERT_EQ(chooser.launcher()->getType(), 2);
	// The theme changes while the chooser is running, so the open grid has to give way by itself.
	_rig.events().call([&]() { ASSERT_TRUE(g_gui.loadNewTheme("builtin", GUI::ThemeEngine::kGfxStandard)); });
	_rig.events().endFrame();
	_rig.events().call([&]() {
		EXPECT_EQ(chooser.launcher()->getType(), 1);
		chooser.launcher()->handleCommand(nullptr, GUI::kQuitCmd, 0);
	});
	chooser.runModal();
	// The request stays.
	EXPECT_EQ(ConfMan.get("gui_launcher_chooser", kApp), "grid");
}

} // namespace
