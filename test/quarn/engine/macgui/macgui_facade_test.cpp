/*
 * Tests the Macintosh interface through its outer object, against executables that exist only in
 * memory. The shared fixture owns the harness that makes engines and an archive that the global
 * search manager can see. A test that needs resources writes a resource fork into that archive,
 * creates an engine for a game id, builds a MacGui on the file name and then calls initialize or
 * readStrings before it checks anything. That order matters, because strings, menus and fonts are
 * taken from the fork that is found at that time. Many tests are tables of rows, and each row
 * builds its own engine and interface so that nothing carries over from the row before.
 */
#include "common/config-manager.h"
#include "common/searchman.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/macgui/macgui_impl.h"
#include "engines/quarn/macgui/macgui_variants.h"
#include "engines/quarn/quarn.h"
#include "graphics/font.h"
#include "graphics/fonts/macfont_writer.h"
#include "graphics/macgui/menu.h"
#include "graphics/macgui/window_manager.h"
#include "harness.h"
#include "mac_application.h"
#include "mac_resource_file.h"
#include "support/memory_archive.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <memory>

using namespace Quarn;
using QuarnTest::Harness;

namespace {

// The rows of a game's own parsing table, for writing its STRS.
std::vector<QuarnTest::StrsRow> rowsOf(int gameId, uint32 size) {
	// The count starts at 0 so that a size for which no table sets it gives an empty vector
	// without reading through the returned pointer.
	int count = 0;
	const MacGuiImpl::ParsingMethod *rows = MacGuiImpl::stringsTable(gameId, size, count);
	std::vector<QuarnTest::StrsRow> out;
	for (int i = 0; i < count; i++)
		out.push_back({rows[i].strId, rows[i].parsingMethod, rows[i].numStrings});
	return out;
}

// Fixture that makes the in-memory archive visible to the code under test for the length of one
// test. Engines come from the harness member, so references returned by engine() must not be used
// after the fixture is gone.
class MacGuiFacade : public ::testing::Test {
protected:
	// The last argument tells the search manager not to delete the archive: it is a member of the
	// fixture, not a heap object, and the fixture destroys it.
	void SetUp() override { SearchMan.add("macgui-facade", &files, 0, false); }
	void TearDown() override {
		// The search manager is global and holds a bare pointer to the archive, so the entry has
		// to go before the member is destroyed.
		SearchMan.remove("macgui-facade");
		// The configuration also outlives a test. Removing the key here lets the next test start
		// with it unset, whatever the last row of the quit test stored.
		ConfMan.removeKey("confirm_exit", ConfMan.getActiveDomainName());
	}
	// Creates a Macintosh engine for the game id with the original interface switched on. The flag
	// is set before the caller builds a MacGui on the engine.
	QuarnEngine &engine(byte id) {
		QuarnEngine &vm = h.createEngine(Harness::record(5, 0, Common::kPlatformMacintosh, 0, id));
		vm._useOriginalGUI = true;
		return vm;
	}
	// Publishes the given resources as the game's executable. The data fork is empty, so whatever
	// the interface finds in this file comes from the resource fork. Call it before the interface
	// first reads the file.
	void executable(const std::vector<QuarnTest::MacResource> &resources) {
		files.add("Monkey Island", "");
		files.addAltStream("Monkey Island", Common::kAltStreamResourceFork, QuarnTest::resourceFork(resources));
	}
	// Monkey Island's strings: the first menu's items, the game's name and the questions.
	QuarnTest::MacResource monkeyStrings() {
		// The size 5986 is given twice because the reader picks its parsing table by the byte size
		// of the resource: the rows and the finished block must both belong to that size. String 5
		// is the name that replaces ^3 in menu texts.
		return {"STRS", 0,
		        QuarnTest::strsResource(rowsOf(GID_MONKEY, 5986), 5986,
		                                {{1, "About ^3...;(-"}, {3, "Quit?"}, {4, "Restart?"}, {5, "Monkey"}})};
	}

	// The game's own font family in the executable: one 'A' a size, as wide and as high as the
	// size, so that a font shows which size it is.
	static std::vector<QuarnTest::MacResource> fontFamily(const std::string &name, uint16 familyId,
	                                                      const std::vector<int> &sizes) {
		MacFontWriter::Fond fond;
		fond.famID = familyId;
		std::vector<QuarnTest::MacResource> out;
		for (int size : sizes) {
			MacFontWriter::Nfnt nfnt;
			// The font covers the single character 'A', so a test may measure no other letter;
			// anything else would fall to the missing glyph, which is one pixel wide.
			nfnt.firstChar = nfnt.lastChar = 'A';
			nfnt.widMax = nfnt.fRectWidth = (uint16)size;
			// Height and ascent are both the size, which leaves no descent, so the font height
			// that a test reads back equals the nominal size.
			nfnt.fRectHeight = nfnt.ascent = (uint16)size;
			MacFontWriter::Glyph a;
			a.rows.assign((size_t)size, std::string((size_t)size, '#'));
			a.width = size;
			nfnt.glyphs.push_back(a);
			nfnt.missingGlyph.rows.assign((size_t)size, ".");
			nfnt.missingGlyph.width = 1;
			// Each size needs a resource id of its own, and the family's table must point to the
			// same id. Family 1200 with sizes 9, 12 and 13 gives the fonts 1209, 1212 and 1213.
			const uint16 id = (uint16)(familyId + size);
			fond.assoc.push_back({(uint16)size, 0, id});
			out.push_back({"NFNT", id, MacFontWriter::writeNfnt(nfnt)});
		}
		// The family goes in last because its association table is complete only after the loop.
		// It carries the name by which the game's font is looked up.
		out.push_back({"FOND", familyId, MacFontWriter::writeFond(fond), name});
		return out;
	}

	Harness h;
	// Declared after the harness and therefore destroyed before it.
	TestSupport::MemoryArchive files;
};

// Game id and menu bar flag together choose the variant. GID_ATLANTIS gives V6 with a menu bar and
// V5 without one, while GID_INDY3 gives Indy3 either way.
TEST_F(MacGuiFacade, TheVariantFollowsTheGameId) {
	const struct {
		byte id;
		bool mbar;
		const char *variant;
	} rows[] = {
	    {GID_DIG, false, "V6"},     {GID_FT, false, "V6"},       {GID_INDY3, false, "Indy3"},
	    {GID_ATLANTIS, true, "V6"}, {GID_ATLANTIS, false, "V5"}, {GID_LOOM, false, "Loom"},
	    {GID_MANIAC, false, "V6"},  {GID_MONKEY, false, "V5"},   {GID_MONKEY2, false, "V5"},
	    {GID_SAMNMAX, false, "V6"}, {GID_TENTACLE, true, "V6"},  {GID_INDY3, true, "Indy3"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.id);
		QuarnEngine &vm = engine(row.id);
		// The flag has to be set before the constructor runs, since the implementation is already
		// chosen when impl() is asked for on the next lines.
		vm._hasMacMenuBar = row.mbar;
		MacGui gui(&vm, Common::Path("Monkey Island"));
		MacGuiImpl *impl = gui.impl();
		// The casts are tried from top to bottom and the first that succeeds names the variant. A
		// std::string is used so that the comparison is by content and not by pointer.
		const std::string got = dynamic_cast<MacV6Gui *>(impl)      ? "V6"
		                        : dynamic_cast<MacV5Gui *>(impl)    ? "V5"
		                        : dynamic_cast<MacIndy3Gui *>(impl) ? "Indy3"
		                        : dynamic_cast<MacLoomGui *>(impl)  ? "Loom"
		                                                            : "none";
		EXPECT_EQ(got, row.variant);
	}
}

using MacGuiFacadeDeathTest = MacGuiFacade;
// The suite goes by a second name ending in DeathTest because googletest runs suites so named
// ahead of the others, before they can start threads.
TEST_F(MacGuiFacadeDeathTest, OtherGameIdsEndTheProgram) {
	for (byte id : {GID_COMI, GID_REBEL1, GID_ZAK}) {
		QuarnEngine &vm = engine(id);
		// The constructor runs in a child process, so the program ends there and the loop goes on
		// with the next id. The message is matched as a regular expression against the child's
		// error output.
		EXPECT_DEATH(MacGui(&vm, Common::Path("x")), "MacGui: Invalid game id " + std::to_string(id));
	}
}

// Writes a block for each known pair of game and size, with every string spelling its own id, and
// checks that the parser puts them at the right index. A row that is off by one would show as a
// wrong number, such as S4 at index 3.
TEST_F(MacGuiFacade, TheStringsOfEachTableGoToTheirIds) {
	const struct {
		int gameId;
		uint32 size;
		std::vector<int> filled, empty;
	} rows[] = {
	    {GID_INDY3, 2950, {3, 4, 6, 7, 8, 9, 42}, {2, 5}},
	    {GID_ATLANTIS, 6312, {1, 3, 5, 35, 37, 41}, {6, 7, 8, 36}},
	    {GID_ATLANTIS, 6516, {2, 31, 32, 45, 46}, {47}},
	    {GID_ATLANTIS, 6612, {2, 31, 32, 45, 46}, {47}},
	    {GID_ATLANTIS, 6772, {2, 45}, {46}},
	    {GID_ATLANTIS, 6836, {1, 45}, {46}},
	    {GID_LOOM, 3184, {3, 4, 40}, {2, 5}},
	    {GID_MONKEY, 5986, {1, 5, 40}, {2, 41}},
	    {GID_MONKEY2, 6574, {2, 48}, {49}},
	    {GID_MONKEY2, 6602, {2, 48}, {49}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.size);
		const std::string strs = QuarnTest::strsResource(rowsOf(row.gameId, row.size), row.size, {});
		// The reader chooses its table by this size, so a block of any other length would test a
		// different table or none.
		ASSERT_EQ(strs.size(), row.size);
		executable({{"STRS", 0, strs}});
		QuarnEngine &vm = engine((byte)row.gameId);
		MacGui gui(&vm, Common::Path("Monkey Island"));
		// Strings can be read without initialize, so these rows need no menus in the file.
		ASSERT_TRUE(gui.impl()->readStrings());
		const auto &s = gui.impl()->strings();
		// The list has a fixed length of 128 whichever table was used, so ids that a table does
		// not fill can be indexed and are empty.
		ASSERT_EQ(s.size(), 128u);
		for (int id : row.filled)
			EXPECT_EQ(std::string(s[id].c_str()), "S" + std::to_string(id));
		for (int id : row.empty)
			EXPECT_TRUE(s[id].empty()) << id;
	}

	// Another size has no table; NUL runs are skipped before both forms; a cut block stops.
	executable({{"STRS", 0, std::string(100, 'a')}});
	QuarnEngine &vm = engine(GID_MONKEY);
	MacGui gui(&vm, Common::Path("Monkey Island"));
	EXPECT_FALSE(gui.impl()->readStrings());
	// Each row is string id, parsing method and number of strings. Method 0 reads up to a NUL,
	// method 1 reads a length byte and then that many characters.
	const MacGuiImpl::ParsingMethod table[] = {{1, 0, 1}, {2, 1, 1}, {3, 0, 1}};
	// Two NULs are skipped and "a" is read up to its NUL. Three more are skipped, the 2 is a
	// length and takes "bc". One NUL is skipped, and "d" ends with the data instead of with a NUL.
	const byte data[] = {0, 0, 'a', 0, 0, 0, 0, 2, 'b', 'c', 0, 'd'};
	gui.impl()->parseSTRSBlock(data, sizeof(data), table, 3);
	EXPECT_EQ(std::string(gui.impl()->strings()[1].c_str()), "a");
	EXPECT_EQ(std::string(gui.impl()->strings()[2].c_str()), "bc");
	EXPECT_EQ(std::string(gui.impl()->strings()[3].c_str()), "d");
	// Eight bytes end right after the length byte 2, so its two characters are missing. Parsing
	// stops there, and the "d" that the first call left in string 3 must be gone as well.
	gui.impl()->parseSTRSBlock(data, 8, table, 3);
	EXPECT_TRUE(gui.impl()->strings()[3].empty());
}

// An item's action is 100 times the position of its menu plus its index among the items that are
// not separators. The resource ids 129 to 131 play no part in the number.
TEST_F(MacGuiFacade, TheMenusAreNumberedByPositionAndNamed) {
	executable(
	    {monkeyStrings(),
	     {"MENU", 129,
	      QuarnTest::menuResource(129, 0xFFFFFFFF, "File",
	                              {{"Open", 'O'}, {"Save", 'S'}, {"-", 0}, {"Restart", 'R'}, {"Pause", 'P'}})},
	     {"MENU", 130, QuarnTest::menuResource(130, 0xFFFFFFFF, "Edit", {{"Undo", 'Z'}})},
	     {"MENU", 131, QuarnTest::menuResource(131, 0xFFFFFFFF, "Special", {{"Smooth Graphics", 0}, {"Play ^3", 0}})}});
	QuarnEngine &vm = engine(GID_MONKEY);
	MacGui gui(&vm, Common::Path("Monkey Island"));
	ASSERT_TRUE(gui.initialize());
	Graphics::MacMenu *menu = gui.getWindowManager()->getMenu();
	ASSERT_NE(menu, nullptr);
	// Three menus come from the file and one is built from string 1, which is put in front. That
	// is why File, the first resource, is numbered from 200.
	ASSERT_EQ(menu->numberOfMenus(), 4);
	std::vector<std::pair<std::string, int>> seen;
	for (int n = 0; n < 4; n++)
		for (Graphics::MacMenuItem *item : menu->getMenuItem(n)->submenu->items)
			seen.push_back({item->text.c_str(), item->action});
	using P = std::pair<std::string, int>;
	// String 1, "About ^3...;(-", splits at the semicolon into an item and a separator. A
	// separator has an empty text and action 0 and uses up no number, so Restart after the dash is
	// 202 and not 203.
	EXPECT_THAT(seen, ::testing::ElementsAre(P("About Monkey...", 100), P("", 0), P("Open", 200), P("Save", 201),
	                                         P("", 0), P("Restart", 202), P("Pause", 203), P("Undo", 300),
	                                         P("Smooth Graphics", 400), P("Play Monkey", 401)));
	EXPECT_EQ(gui.getWindowManager()->_menuHotzone, Common::Rect(0, 0, 640, 23));
	EXPECT_EQ(gui.getWindowManager()->_menuDelay, 250u);
}

TEST_F(MacGuiFacade, TheInterfaceEnhancementAddsSmoothGraphicsToTheFourthMenu) {
	using P = std::pair<std::string, int>;
	const std::vector<P> plain = {P("Small", 400), P("Large", 401)};
	const std::vector<P> smooth = {P("Small", 400), P("Large", 401), P("", 0), P("Smooth Graphics", 402)};
	// The rows show that the bit 0x100 decides: 0x100 alone adds the item, 0xFF with every lower
	// bit set does not. The last row already has the item in its own menu, and then neither a
	// separator nor a second copy is added.
	const struct {
		byte id;
		uint32 strsSize;
		int enhancements;
		bool hasSmooth; // the game's own fourth menu already offers it
		std::vector<P> items;
	} rows[] = {
	    {GID_MONKEY, 5986, 0x1FF, false, smooth},
	    {GID_MONKEY, 5986, 7, false, plain},
	    {GID_MONKEY2, 6574, 0x100, false, smooth},
	    {GID_MONKEY2, 6574, 0xFF, false, plain},
	    {GID_ATLANTIS, 6312, 0x1FF, false, smooth},
	    {GID_ATLANTIS, 6312, 0x1FF, true, {P("Small", 400), P("Smooth Graphics", 401)}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(std::to_string(row.id) + " " + std::to_string(row.enhancements));
		ConfMan.setInt("enhancements", row.enhancements, Harness::kTarget);
		const std::vector<std::pair<std::string, char>> fourth =
		    row.hasSmooth ? std::vector<std::pair<std::string, char>>{{"Small", 0}, {"Smooth Graphics", 0}}
		                  : std::vector<std::pair<std::string, char>>{{"Small", 0}, {"Large", 0}};
		executable({{"STRS", 0, QuarnTest::strsResource(rowsOf(row.id, row.strsSize), row.strsSize, {})},
		            {"MENU", 129, QuarnTest::menuResource(129, 0xFFFFFFFF, "File", {{"Open", 'O'}})},
		            {"MENU", 130, QuarnTest::menuResource(130, 0xFFFFFFFF, "Edit", {{"Undo", 'Z'}})},
		            {"MENU", 131, QuarnTest::menuResource(131, 0xFFFFFFFF, "Window", fourth)}});
		QuarnEngine &vm = engine(row.id);
		MacGui gui(&vm, Common::Path("Monkey Island"));
		ASSERT_TRUE(gui.initialize());
		Graphics::MacMenu *menu = gui.getWindowManager()->getMenu();
		ASSERT_EQ(menu->numberOfMenus(), 4);
		std::vector<P> seen;
		// Index 3 is the fourth menu, the resource 131, because the menu built from string 1
		// stands at index 0.
		for (Graphics::MacMenuItem *item : menu->getMenuItem(3)->submenu->items)
			seen.push_back({item->text.c_str(), item->action});
		EXPECT_EQ(seen, row.items);
	}
}

// The menu bar names the menus; a short one stops where its data ends, a missing menu is skipped.
TEST_F(MacGuiFacade, TheMenuBarResourceNamesTheMenus) {
	// The block is a 16-bit count followed by 16-bit menu ids, ten bytes here. Menu 140 is named
	// by the bar but is not in the file.
	const std::string bar = QuarnTest::menuBarResource({129, 140, 130, 131});
	// Eight bytes hold the count and the ids 129, 140 and 130, so File and Edit remain. Seven
	// bytes cut 130 in half, which drops Edit. The last row claims 65535 menus but has data for
	// one, 130, and its length is passed because the literal contains a NUL.
	const struct {
		std::string mbar;
		std::vector<std::string> titles;
	} rows[] = {
	    {bar, {"File", "Edit", "Window"}},
	    {bar.substr(0, 8), {"File", "Edit"}},
	    {bar.substr(0, 7), {"File"}},
	    {bar.substr(0, 3), {}},
	    {bar.substr(0, 1), {}},
	    {"", {"\xA9", "File", "Edit", "Window"}}, // an empty resource is none: the menus from 129 on
	    {std::string("\xFF\xFF\x00\x82", 4), {"Edit"}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.mbar.size());
		executable({monkeyStrings(),
		            {"MBAR", 128, row.mbar},
		            {"MENU", 129, QuarnTest::menuResource(129, 0xFFFFFFFF, "File", {{"Open", 'O'}})},
		            {"MENU", 130, QuarnTest::menuResource(130, 0xFFFFFFFF, "Edit", {{"Undo", 'Z'}})},
		            {"MENU", 131, QuarnTest::menuResource(131, 0xFFFFFFFF, "Window", {{"Small", 0}})}});
		QuarnEngine &vm = engine(GID_MONKEY);
		MacGui gui(&vm, Common::Path("Monkey Island"));
		ASSERT_TRUE(gui.initialize());
		Graphics::MacMenu *menu = gui.getWindowManager()->getMenu();
		std::vector<std::string> titles;
		for (int n = 0; n < menu->numberOfMenus(); n++)
			titles.push_back(menu->getMenuItem(n)->text.c_str());
		EXPECT_EQ(titles, row.titles);
	}
}

TEST_F(MacGuiFacade, ChosenCommandsRunTheirDialogs) {
	executable({monkeyStrings(),
	            {"MENU", 129,
	             QuarnTest::menuResource(129, 0xFFFFFFFF, "File", {{"Open", 'O'}, {"Save", 'S'}, {"Restart", 'R'}})}});
	QuarnEngine &vm = engine(GID_MONKEY);
	MacGui gui(&vm, Common::Path("Monkey Island"));
	ASSERT_TRUE(gui.initialize());
	MacGuiImpl *impl = gui.impl();
	// Ctrl+S reaches Save through the bar's shortcut while it is hidden
	// (before a frame's pass has dimmed Save, which the harness cannot do now).
	Common::Event key;
	key.type = Common::EVENT_KEYDOWN;
	key.kbd = Common::KeyState(Common::KEYCODE_s, 's', Common::KBD_CTRL);
	EXPECT_TRUE(gui.handleEvent(key));
	// The file here has no Edit menu, yet the numbers 300 to 304 are accepted: the handler goes by
	// the action number and not by the menus that were built.
	for (int edit = 300; edit <= 304; edit++)
		EXPECT_TRUE(impl->handleMenu(edit, "")) << "the Edit menu is accepted";
	EXPECT_FALSE(impl->handleMenu(999, ""));
	Common::String name("About");
	// Without a Macintosh screen no dialog window opens (Save above, About here): the commands
	// only close the bar again.
	MacGuiImpl::menuCallback(100, name, impl);
	// Action 0 is the one that separators carry. The callback must cope with it and still leave
	// the bar closed.
	MacGuiImpl::menuCallback(0, name, impl);
	EXPECT_FALSE(gui.getWindowManager()->isMenuActive()) << "the bar opened for the command closes again";
}

// The question is put only when the key reads as true. An unset key and a value that is not a
// boolean both mean no question, and the second one is also reported.
TEST_F(MacGuiFacade, QuitRequestsAskOnlyWithConfirmExit) {
	executable({monkeyStrings()});
	const struct {
		const char *confirm; // null: not set
		int questions;
		bool warns;
	} rows[] = {{nullptr, 0, false}, {"false", 0, false}, {"true", 1, false}, {"maybe", 0, true}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.confirm ? row.confirm : "unset");
		// The harness keeps the warnings of earlier rows, so each row counts only from here.
		// Without the offset the "maybe" row would also count the missing dialog of the "true" row
		// and find 1 where 0 is expected.
		const size_t before = h.warnings().size();
		if (row.confirm)
			ConfMan.set("confirm_exit", row.confirm);
		else
			ConfMan.removeKey("confirm_exit", ConfMan.getActiveDomainName());
		QuarnEngine &vm = engine(GID_MONKEY);
		MacGui gui(&vm, Common::Path("Monkey Island"));
		ASSERT_TRUE(gui.initialize());
		// Asking is observed through the failure to find dialog 502, since no real dialog can open
		// with this executable.
		gui.runQuitDialog(false);
		// The executable has no question dialog: asking says so.
		const std::vector<std::string> asked = h.warnings();
		EXPECT_EQ(std::count_if(asked.begin() + (long)before, asked.end(),
		                        [](const std::string &w) {
			                        return w.find("MacGuiImpl::runQuestion(): no dialog 502") != std::string::npos;
		                        }),
		          row.questions);
		// Holds in all four rows, including the one whose dialog is missing: a question that
		// cannot be shown does not keep the player from quitting.
		EXPECT_TRUE(vm._quitConfirmedByPrompt);
		const std::vector<std::string> all = h.warnings();
		const std::vector<std::string> said(all.begin() + (long)before, all.end());
		EXPECT_EQ(std::count(said.begin(), said.end(), "MacGui: \"confirm_exit\" is not a boolean: maybe"),
		          row.warns ? 1 : 0);
	}
}

TEST_F(MacGuiFacade, WindowsLeavingTheGameAreaAreCentred) {
	executable({monkeyStrings()});
	QuarnEngine &vm = engine(GID_MONKEY);
	MacGui gui(&vm, Common::Path("Monkey Island"));
	const int down = 2 * vm._macScreenDrawOffset;
	// The left edge is -1, so the 201 by 100 window is moved: (640 - 201) / 2 gives 219 after
	// rounding down. The size is kept, and the offset is added to top and bottom.
	EXPECT_EQ(gui.impl()->dialogWindowBounds(Common::Rect(-1, 50, 200, 150)),
	          Common::Rect(219, 27 + down, 420, 127 + down));
	// A window that fits keeps its place and is only shifted down by the offset.
	EXPECT_EQ(gui.impl()->dialogWindowBounds(Common::Rect(10, 20, 110, 80)),
	          Common::Rect(10, 20 + down, 110, 80 + down));
}

TEST_F(MacGuiFacade, DelayZeroWaitsForAClickOrAQuit) {
	executable({monkeyStrings()});
	QuarnEngine &vm = engine(GID_MONKEY);
	MacGui gui(&vm, Common::Path("Monkey Island"));
	Common::Event move, click, quit;
	move.type = Common::EVENT_MOUSEMOVE;
	click.type = Common::EVENT_LBUTTONDOWN;
	quit.type = Common::EVENT_QUIT;
	// The mouse move is queued first to show that it does not end the wait. The result tells the
	// two endings apart: 1 for a click, 2 for a quit.
	h.events().pushEvent(move);
	h.events().pushEvent(click);
	EXPECT_EQ(gui.impl()->delay(0), 1);
	h.events().pushEvent(move);
	h.events().pushEvent(quit);
	EXPECT_EQ(gui.impl()->delay(0), 2);
}

// Covers both ways to a font: the engine's font ids, which give a font object, and the interface's
// own font numbers, which give a family, a size and a slant.
TEST_F(MacGuiFacade, TheEngineFontsComeFromTheGamesOwnFamily) {
	const struct {
		byte id;
		const char *family;
		std::vector<int> ids; // the engine's font ids that the variant serves
		int size;
		int badId;
	} rows[] = {
	    {GID_INDY3, "Indy", {0, 1}, 12, 2},
	    {GID_LOOM, "Loom", {0}, 13, 1},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.family);
		// Sizes 9, 12 and 13 are all present, so the measured 'A' shows which one the variant
		// picked: 12 for Indy and 13 for Loom.
		executable(fontFamily(row.family, 1200, {9, 12, 13}));
		QuarnEngine &vm = engine(row.id);
		MacGui gui(&vm, Common::Path("Monkey Island"));
		ASSERT_TRUE(gui.initialize());
		EXPECT_EQ(gui.impl()->gameFontId(), 1200);
		for (int id : row.ids) {
			const Graphics::Font *font = gui.getFontByQuarnId(id);
			ASSERT_NE(font, nullptr) << id;
			EXPECT_EQ(font->getFontHeight(), row.size) << id;
			EXPECT_EQ(font->getCharWidth('A'), row.size) << id;
			EXPECT_EQ(font, gui.getFontByQuarnId(row.ids[0])) << "one font, found once";
		}
		EXPECT_DEATH(gui.getFontByQuarnId(row.badId), "getFontByQuarnId: Invalid font id " + std::to_string(row.badId));
	}

	// A family of another name is not the game's font.
	executable(fontFamily("Loom", 1200, {9, 12}));
	QuarnEngine &other = engine(GID_INDY3);
	MacGui otherGui(&other, Common::Path("Monkey Island"));
	ASSERT_TRUE(otherGui.initialize());
	// -1 stands for no family found. Initialization still succeeds, so a missing game font is not
	// an error by itself.
	EXPECT_EQ(otherGui.impl()->gameFontId(), -1);

	// The variants' own interface fonts after the shared ones, and the numbers they do not know.
	executable(fontFamily("Indy", 1200, {9, 12}));
	QuarnEngine &indy = engine(GID_INDY3);
	MacGui indyGui(&indy, Common::Path("Monkey Island"));
	ASSERT_TRUE(indyGui.initialize());
	// Numbers 2, 10 and 11 resolve to 1200, the id of the family found in the file, while the
	// others give the fixed id 1.
	const struct {
		int number, fontId, size, slant;
	} indyFonts[] = {{1, 1, 9, 0},  {2, 1200, 9, 0}, {10, 1200, 9, 0}, {11, 1200, 12, 0},
	                 {12, 1, 9, 0}, {13, 1, 9, 1},   {14, 1, 9, 41}};
	for (const auto &f : indyFonts) {
		// The slant starts at -1, a value that no row expects, so a call that returns true without
		// setting it is noticed.
		int fontId = 0, size = 0, slant = -1;
		ASSERT_TRUE(indyGui.impl()->getFontParams(f.number, fontId, size, slant)) << f.number;
		EXPECT_EQ(std::vector<int>({fontId, size, slant}), std::vector<int>({f.fontId, f.size, f.slant})) << f.number;
	}
	int fontId, size, slant;
	EXPECT_DEATH(indyGui.impl()->getFontParams(15, fontId, size, slant),
	             "MacIndy3Gui: getFontParams: Unknown font id 15");

	QuarnEngine &loom = engine(GID_LOOM);
	MacGui loomGui(&loom, Common::Path("Monkey Island"));
	ASSERT_TRUE(loomGui.initialize());
	// The file still holds the Indy family at this point, so only size and slant are compared and
	// the family id is left out.
	for (int number : {15, 16, 17}) {
		ASSERT_TRUE(loomGui.impl()->getFontParams(number, fontId, size, slant));
		EXPECT_EQ(size, number == 15 ? 9 : number == 16 ? 12 : 13);
		EXPECT_EQ(slant, 0);
	}
	EXPECT_DEATH(loomGui.impl()->getFontParams(18, fontId, size, slant),
	             "MacLoomGui: getFontParams: Unknown font id 18");

	// Version 5 has a table of its own before the shared one; version 6 knows no number.
	executable({monkeyStrings()});
	QuarnEngine &monkey = engine(GID_MONKEY);
	MacGui monkeyGui(&monkey, Common::Path("Monkey Island"));
	ASSERT_TRUE(monkeyGui.initialize());
	// Read from the interface instead of written as a number, so that rows 4 to 6 below state that
	// they follow the game's own font whatever its id is.
	const int shared = monkeyGui.impl()->gameFontId();
	EXPECT_EQ(shared, -1) << "the resource file has no family of the game's name";
	const struct {
		int number, fontId, size, slant;
	} monkeyFonts[] = {{1, 1, 9, 0},        {2, 1, 9, 1},    {3, 20, 10, 1}, {4, shared, 9, 1}, {5, shared, 12, 67},
	                   {6, shared, 12, 11}, {7, 20, 18, 75}, {8, 1, 12, 11}, {9, 0, 12, 11}};
	for (const auto &f : monkeyFonts) {
		int fontId = 0, size = 0, slant = -1;
		ASSERT_TRUE(monkeyGui.impl()->getFontParams(f.number, fontId, size, slant)) << f.number;
		EXPECT_EQ(std::vector<int>({fontId, size, slant}), std::vector<int>({f.fontId, f.size, f.slant})) << f.number;
	}
	// 0 and 10 lie just outside the numbers 1 to 9 served above. Here an unknown number returns
	// false, while the Indy and Loom variants end the program.
	for (int number : {0, 10})
		EXPECT_FALSE(monkeyGui.impl()->getFontParams(number, fontId, size, slant)) << number;
	QuarnEngine &tentacle = engine(GID_TENTACLE);
	MacGui tentacleGui(&tentacle, Common::Path("Monkey Island"));
	ASSERT_TRUE(tentacleGui.initialize());
	// The same numbers that the Monkey interface serves are refused here, so callers have to check
	// the result before they use the three values.
	for (int number : {1, 2, 9})
		EXPECT_FALSE(tentacleGui.impl()->getFontParams(number, fontId, size, slant)) << number;

	// The later releases draw their text with their own charsets: no font.
	for (byte id : {GID_MONKEY, GID_TENTACLE}) {
		executable({monkeyStrings()});
		QuarnEngine &vm = engine(id);
		MacGui gui(&vm, Common::Path("Monkey Island"));
		ASSERT_TRUE(gui.initialize());
		EXPECT_EQ(gui.getFontByQuarnId(0), nullptr) << (int)id;
	}
}

// The strings, the menus, the fonts and the cursors come from one opening of the file.
TEST_F(MacGuiFacade, TheResourceFileIsOpenedOnce) {
	executable({monkeyStrings()});
	QuarnEngine &vm = engine(GID_MONKEY);
	MacGui gui(&vm, Common::Path("Monkey Island"));
	ASSERT_TRUE(gui.initialize());
	// With the file gone from the archive, a second opening by name would fail. The next call can
	// succeed only through the fork that is already held.
	files.remove("Monkey Island");
	ASSERT_TRUE(gui.impl()->readStrings()) << "the fork opened at the start is still read";
	EXPECT_EQ(std::string(gui.impl()->strings()[5].c_str()), "Monkey");
}

TEST_F(MacGuiFacade, ImagesAndTextsMapIntoTheInterfacePalette) {
	executable({monkeyStrings()});
	QuarnEngine &vm = engine(GID_MONKEY);
	MacGui gui(&vm, Common::Path("Monkey Island"));
	ASSERT_TRUE(gui.initialize());
	MacGuiImpl *impl = gui.impl();
	EXPECT_EQ(impl->toMacRoman('A'), 'A');
	EXPECT_EQ(impl->toMacRoman(0xE9), 0x8E); // é
	// A character without a counterpart in the table gives 0, so 0 means "not available" here.
	EXPECT_EQ(impl->toMacRoman(0x20AC), 0);
	byte palette[768];
	// Fills three bytes for each of 256 entries, so the buffer must hold 768 bytes. Entry 254
	// starts at byte 762 and entry 255 at byte 765.
	MacGuiImpl::setMacGuiColors(palette);
	EXPECT_EQ(palette[3 * 254], 255);
	EXPECT_EQ(palette[3 * 249 + 1], 207);
	EXPECT_EQ(palette[3 * 255], 0);
	// Values at or past the palette's size come out black.
	Graphics::Surface image;
	image.create(3, 1, Graphics::PixelFormat::createFormatCLUT8());
	const byte pixels[] = {0, 1, 2};
	memcpy(image.getPixels(), pixels, 3);
	const byte two[] = {255, 255, 255, 0, 0, 0};
	// The palette has two colours, so the pixel values 0 and 1 are looked up and 2 is the first
	// that falls outside. The caller owns the returned surface.
	std::unique_ptr<Graphics::Surface> out(impl->createRemappedSurface(&image, two, 2));
	EXPECT_EQ(*(byte *)out->getBasePtr(2, 0), (byte)impl->getBlack());
	// Deleting a Surface does not release its pixels, so both surfaces are freed by hand, the
	// returned one before its pointer goes out of scope.
	out->free();
	image.free();
}

} // namespace

// The test-game writer's executable: its string layouts are the engine's tables, and the
// interface starts from it with the strings, the menus, the cursor and the game's font family.
TEST_F(MacGuiFacade, TheWrittenExecutableStartsTheInterface) {
	// A one-glyph font source: the letter 'A', 5 by 7 pixels with an advance of 6. The writer
	// takes it for the game's font family.
	const std::string bdf = "STARTFONT 2.1\nPIXEL_SIZE 8\nFONT_ASCENT 7\nFONT_DESCENT 1\nSTARTCHAR A\nENCODING 65\n"
	                        "DWIDTH 6 0\nBBX 5 7 0 0\nBITMAP\n70\n88\n88\nF8\n88\n88\n88\nENDCHAR\n";
	const struct {
		byte id;
		std::vector<int> ids; // the strings the release's table holds
		int menus;
	} rows[] = {
	    {GID_INDY3, {1, 3, 4, 7, 8}, 3},
	    {GID_LOOM, {1, 3, 4, 7, 8}, 3},
	    {GID_MONKEY, {1, 3, 4, 5, 7, 8}, 4},
	    {GID_MONKEY2, {1, 2, 3, 4, 5, 7, 8}, 5},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE((int)row.id);
		testgame::GameInfo info;
		info.id = row.id;
		std::string name, layout;
		size_t size = 0;
		ASSERT_TRUE(testgame::macExecutableLayout(info, name, layout, size));
		std::vector<testgame::StrsRow> written;
		ASSERT_TRUE(testgame::strsRows(layout, written));
		// Both row types are flattened to id, method and count so that the two tables can be
		// compared in one step, order included.
		std::vector<std::vector<int>> ours, engines;
		for (const testgame::StrsRow &r : written)
			ours.push_back({r.id, r.method, r.count});
		// The size reported by the writer selects the engine's table. A size that the engine does
		// not know would give an empty list and fail the comparison.
		for (const QuarnTest::StrsRow &r : rowsOf(row.id, (uint32)size))
			engines.push_back({r.id, r.method, r.count});
		EXPECT_EQ(ours, engines);

		executable(testgame::macExecutableResources(info, bdf));
		QuarnEngine &vm = engine(row.id);
		MacGui gui(&vm, Common::Path("Monkey Island"));
		ASSERT_TRUE(gui.initialize());
		const std::map<int, std::string> texts = testgame::macInterfaceTexts(info);
		for (int id : row.ids)
			EXPECT_EQ(std::string(gui.impl()->strings()[id].c_str()), texts.at(id)) << id;
		// The written family id is 1000 plus the game id, so finding it shows that the family was
		// matched by its name in this very file.
		EXPECT_EQ(gui.impl()->gameFontId(), 1000 + row.id);
		Graphics::MacMenu *menu = gui.impl()->getWindowManager()->getMenu();
		ASSERT_NE(menu, nullptr);
		EXPECT_EQ(menu->numberOfMenus(), row.menus);
		if (row.id == GID_MONKEY) {
			// This h is the cursor's height and hides the fixture's harness inside the block.
			// Animate starts at -1 so that the expected 0 has to come from the call.
			int w = 0, h = 0, x = 0, y = 0, animate = -1;
			gui.setupCursor(w, h, x, y, animate);
			EXPECT_EQ(std::vector<int>({w, h, x, y, animate}), std::vector<int>({16, 16, 7, 7, 0})) << "CURS 128";
		}
	}
}
