/*
 * Drives a Mac-style menu bar through its parsers, layout, mouse tracking and drawing, and checks
 * the resulting items, warnings and pixels. Cases take a bar on a fresh window manager from
 * makeMenu, fill it from definition strings, hand-packed resource bytes or single calls, and then
 * send it events. Commands that run come back through the Chosen callback, and the adopted timer
 * manager leaves the scroll ticks to the tests. Pointer positions are computed from the boxes of
 * titles and lists, so layoutBar has to run before the first press. The last two groups use a
 * child process and a second thread.
 */
#include "backends/timer/default/default-timer.h"
#include "common/memstream.h"
#include "graphics/macgui/font_manager.h"
#include "graphics/macgui/menu.h"
#include "graphics/macgui/window_manager.h"
#include "test/graphics/macgui/macgui_fixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace Graphics;
using namespace Graphics::MacGUIConstants;
using ::testing::Contains;
using ::testing::ElementsAre;

namespace {

using MacGuiTest::mouseEvent;

// Remembers which timers are installed; the tests tick them by hand.
class ListedTimers : public Common::TimerManager {
public:
	// The procedure itself is dropped, so nothing ticks unless a test calls scrollTimerTick. The
	// id and interval are joined, as in "Scroll Down Handler@100000", to let one comparison check
	// both.
	bool installTimerProc(TimerProc, int32 interval, void *, const Common::String &id) override {
		names.push_back(std::string(id.c_str()) + "@" + std::to_string(interval));
		return true;
	}
	// A removal is only counted and its name stays, which makes names a history of installs:
	// back() is the latest one, not necessarily one still running.
	void removeTimerProc(TimerProc) override { removed++; }
	std::vector<std::string> names;
	int removed = 0;
};

struct Chosen {
	std::vector<int> actions;
	std::vector<std::string> texts;
	// The callback is static, so the recorder travels in the data pointer; makeMenu registers it
	// with the fixture's chosen. Action and text are pushed together, which keeps equal indexes in
	// both vectors belonging to one command.
	static void hear(int action, Common::String &text, void *data) {
		((Chosen *)data)->actions.push_back(action);
		((Chosen *)data)->texts.push_back(text.c_str());
	}
};

class MacMenuTest : public MacGuiTest::MacGuiFixture {
protected:
	void SetUp() override {
		MacGuiFixture::SetUp();
		// The base SetUp comes first because this replaces the timer manager of the system it
		// prepares. The pointer is kept to read the records, and the fixture does not delete it.
		timers = new ListedTimers();
		sys.adoptTimerManager(timers);
	}
	// Each call assigns a new manager to wm and thereby destroys the previous one, so a menu from
	// an earlier call must not be used afterwards. The chosen record is not reset: its actions add
	// up over several menus in one test.
	MacMenu *makeMenu(uint32 mode = 0, int height = 480) {
		wm = std::make_unique<MacWindowManager>(mode | kWMModeForceBuiltinFonts, nullptr, Common::kLangUnknown, &clut8);
		wm->setScreen(640, height);
		MacMenu *menu = wm->addMenu();
		menu->setCommandsCallback(&Chosen::hear, &chosen);
		return menu;
	}
	// The title is dereferenced unchecked, so index must name an existing one. The result can be
	// null for a title without a list.
	MacMenuSubMenu *listOf(MacMenu *menu, int index) { return menu->getMenuItem(index)->submenu; }
	void send(MacMenu *menu, Common::EventType type, int x, int y) {
		Common::Event e = mouseEvent(type, x, y);
		menu->processEvent(e);
	}
	// Unlike send, this hands back whether the menu took the event. The key code is left invalid,
	// so a shortcut can be matched only by the character and the modifier flags.
	bool key(MacMenu *menu, uint16 ascii, byte flags) {
		Common::Event e;
		e.type = Common::EVENT_KEYDOWN;
		e.kbd = Common::KeyState(Common::KEYCODE_INVALID, ascii, flags);
		return menu->processEvent(e);
	}

	// Declared before wm because the manager is given its address: members are destroyed in
	// reverse order, so the format outlives the manager.
	const PixelFormat clut8 = PixelFormat::createFormatCLUT8();
	std::unique_ptr<MacWindowManager> wm;
	ListedTimers *timers = nullptr;
	Chosen chosen;
};

// A MENU resource: id, four skipped words, the flags, the title, the items and the end.
std::string menuResource(uint16 id, uint32 flags, const std::string &title, const std::vector<std::string> &items,
                         char key = 0, byte style = 0) {
	std::string r;
	// Words are written high byte first here, the reverse of winMenu. As an example, "Edit" with
	// Undo, Cut and Copy takes 19 bytes up to the end of the title, 9 + 8 + 9 for the items and 1
	// for the end, 46 in all.
	r += (char)(id >> 8);
	r += (char)id;
	r += std::string(8, '\0');
	for (int s = 24; s >= 0; s -= 8)
		r += (char)(flags >> s);
	// Titles and items carry their length in a single byte, so texts must stay below 256
	// characters.
	r += (char)title.size();
	r += title;
	for (const std::string &item : items) {
		// Each item is its length, its text and four bytes, of which the second is the key and the
		// fourth the style. All items of one resource share the same key and style.
		r += (char)item.size();
		r += item;
		r += '\0';
		r += key;
		r += '\0';
		r += (char)style;
	}
	// A zero length ends the list, and for that reason an empty string among the items would end
	// it early.
	r += '\0';
	return r;
}

// Flattens one list to a string so that a whole menu compares at once: text, action, style,
// shortcut, then e or d for enabled or disabled and c for checked. A nested list is not followed,
// and unicodeText is not shown. The list must not be null.
std::string describe(const MacMenuSubMenu *list) {
	std::string out;
	for (const MacMenuItem *item : list->items) {
		out += "[" + std::string(item->text.c_str()) + "|" + std::to_string(item->action) + "|" +
		       std::to_string(item->style) + "|" + (item->shortcut ? std::string(1, item->shortcut) : "") + "|" +
		       (item->enabled ? "e" : "d") + (item->checked ? "c" : "") + "]";
	}
	return out;
}

TEST_F(MacMenuTest, DefinitionStringsMakeTheirItems) {
	const struct {
		const char *definition;
		const char *items;
	} rows[] = {
	    {"", ""},
	    {";;", "[|7|0||e][|7|0||e]"},
	    {"a;", "[a|7|0||e]"},
	    {"(-", "[|0|0||e]"},
	    {"---", "[|0|0||e]"},
	    {"x/", "[x|7|0||e]"},
	    {"a/b/c", "[a/b|7|0|c|e]"},
	    {"[12]", "[|12|0||e]"},
	    {"<B<I", "[|7|3||e]"},
	    {"Title<B<I", "[Title|7|3||e]"},
	    {"(", "[|7|0||d]"},
	    {"(Drafts Inventory", "[Drafts Inventory|7|0||d]"},
	    {"!\xC3", "[|7|0||ec]"},
	    {"!\xC3Smooth", "[Smooth|7|0||ec]"},
	    {"Open[200];Save/S;Quit[1001];Next", "[Open|200|0||e][Save|200|0|S|e][Quit|1001|0||e][Next|1001|0||e]"},
	    {"a\rb", "[a|7|0||e][b|7|0||e]"},
	    {"Keep]", "[Keep]|7|0||e]"}, // no '[': text and number stay
	    {"A<Z", "[A|7|0||e]"},       // an unknown style letter goes all the same
	    {"About;(-;Smooth Graphics", "[About|7|0||e][|0|0||e][Smooth Graphics|7|0||e]"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.definition);
		MacMenu *menu = makeMenu();
		menu->addMenuItem(nullptr, Common::String("Menu"));
		menu->createSubMenuFromString(0, row.definition, 7);
		// Holds for the empty definition as well: the title gets a list with no items. describe
		// needs this, since it reads the list without a check.
		ASSERT_NE(listOf(menu, 0), nullptr);
		EXPECT_EQ(describe(listOf(menu, 0)), row.items);
		// Filling again replaces the items.
		menu->createSubMenuFromString(0, row.definition, 7);
		EXPECT_EQ(describe(listOf(menu, 0)), row.items);
	}
}

TEST_F(MacMenuTest, MnemonicsOfUnicodeTexts) {
	// The position counts in the shown text, not in the source: "Fi&le" becomes "File" with 'l' at
	// 2. A doubled '&' leaves one in the text and the character after it is still the mnemonic, so
	// "A&&B" gives 'B' at 2. With no character after it there is no mnemonic, which reads as
	// shortcut 0 and position -1.
	const struct {
		const char *text;
		const char *shown;
		char shortcut;
		int pos;
	} rows[] = {
	    {"&File", "File", 'F', 0}, {"Fi&le", "File", 'l', 2}, {"A&&B", "A&B", 'B', 2},
	    {"&&", "&", 0, -1},        {"&", "", 0, -1},          {"Plain", "Plain", 0, -1},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.text);
		MacMenu *menu = makeMenu();
		menu->addMenuItem(nullptr, Common::U32String(row.text));
		MacMenuSubMenu *list = menu->addSubMenu(nullptr, 0);
		menu->addMenuItem(list, Common::U32String(row.text), 5);
		// The same text goes in once as a title and once as a list item, and both must be parsed
		// alike.
		for (MacMenuItem *item : {menu->getMenuItem(0), list->items[0]}) {
			EXPECT_TRUE(item->unicode);
			EXPECT_EQ(MacGuiTest::utf8(item->unicodeText), row.shown);
			EXPECT_EQ(item->shortcut, row.shortcut);
			EXPECT_EQ(item->shortcutPos, row.pos);
		}
	}
}

TEST_F(MacMenuTest, MenuResourcesGiveTitlesActionsAndEnableBits) {
	MacMenu *menu = makeMenu();
	std::vector<std::string> names;
	// There are more items than flag bits on purpose. Item i reads bit i + 1, so item 30 uses bit
	// 31, the last one, and items 31 to 34 have no bit left.
	for (int i = 0; i < 35; i++)
		names.push_back("Item " + std::to_string(i));
	const std::string bytes = menuResource(129, 0xFFFFFFFF, "File", names, 'o', 1);
	Common::MemoryReadStream stream((const byte *)bytes.data(), bytes.size());
	menu->addMenuFromStream(stream);
	ASSERT_EQ(menu->numberOfMenus(), 1);
	EXPECT_EQ(std::string(menu->getMenuItem(0)->text.c_str()), "File");
	MacMenuSubMenu *list = listOf(menu, 0);
	ASSERT_EQ(list->items.size(), 35u);
	for (int i = 0; i < 35; i++) {
		// The action packs the menu id into the high 16 bits and the item's index into the low 16,
		// which keeps actions of different menus apart.
		EXPECT_EQ(list->items[i]->action, (129 << 16) + i);
		// All flag bits are set, yet items from 31 on come out disabled.
		EXPECT_EQ(list->items[i]->enabled, i < 31) << i;
		EXPECT_EQ(list->items[i]->shortcut, 'o');
		EXPECT_EQ(list->items[i]->style, 1);
	}

	// An empty title adds nothing; a cut resource keeps the items it holds whole.
	const std::string empty = menuResource(130, 0xFFFFFFFF, "", {"A"});
	Common::MemoryReadStream emptyStream((const byte *)empty.data(), empty.size());
	menu->addMenuFromStream(emptyStream);
	EXPECT_EQ(menu->numberOfMenus(), 1);
	const std::string whole = menuResource(131, 0x5, "Edit", {"Undo", "Cut", "Copy"});
	// Every shorter length is tried, from no bytes to one short of the whole. Depending on the cut
	// there is a title or none, so the list is looked at only when one was added.
	for (size_t cut = 0; cut < whole.size(); cut++) {
		MacMenu *m = makeMenu();
		Common::MemoryReadStream part((const byte *)whole.data(), cut);
		m->addMenuFromStream(part);
		if (m->numberOfMenus() == 1)
			EXPECT_LE(listOf(m, 0)->items.size(), 3u);
	}
	// The uncut resource, for comparison: 131 << 16 is 8585216, the first action. Flags 0x5 set
	// bits 0 and 2, and bit 2 belongs to item 1, so only Cut is enabled.
	MacMenu *m = makeMenu();
	Common::MemoryReadStream all((const byte *)whole.data(), whole.size());
	m->addMenuFromStream(all);
	EXPECT_EQ(describe(listOf(m, 0)),
	          "[Undo|8585216|0||d][Cut|8585217|0||e][Copy|8585218|0||d]"); // flags 0x5: item i reads bit i + 1
}

// Without a resource file each menu the bar names is reported missing, so the warnings show
// which ids were read.
TEST_F(MacMenuTest, AShortMenuBarStopsWhereItsDataEnds) {
	// The length is passed because the data holds zero bytes, at which a plain string literal
	// would end. The first word is the count, 3, and the ids follow: 0x81 is 129, 0x82 is 130 and
	// 0x83 is 131.
	const std::string full("\x00\x03\x00\x81\x00\x82\x00\x83", 8);
	// The count claims 0xFFFF ids while only two follow, so the end of the data has to stop the
	// reader and not the count. The row with 0x84 added is the opposite case: that id lies past
	// the count and is not read.
	const std::string overstated("\xFF\xFF\x00\x81\x00\x82", 6);
	const struct {
		std::string bytes;
		std::vector<int> ids;
	} rows[] = {
	    {full.substr(0, 0), {}},    {full.substr(0, 1), {}},
	    {full.substr(0, 2), {}},    {full.substr(0, 3), {}},
	    {full.substr(0, 5), {129}}, {full.substr(0, 7), {129, 130}},
	    {full, {129, 130, 131}},    {full + std::string("\x00\x84", 2), {129, 130, 131}},
	    {overstated, {129, 130}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.bytes.size());
		// Warnings pile up over the rows, so the ones already there are skipped in the comparison.
		// The mark is set before the menu is made, so a warning from making it would fail the row
		// as well.
		const size_t before = warnings().size();
		MacMenu *menu = makeMenu();
		Common::MemoryReadStream stream((const byte *)row.bytes.data(), (uint32)row.bytes.size());
		menu->addMenuBarFromStream(stream, nullptr);
		std::vector<std::string> expected;
		for (int id : row.ids)
			expected.push_back("MacMenu::loadMenuResource: no MENU " + std::to_string(id));
		const std::vector<std::string> all = warnings();
		EXPECT_EQ(std::vector<std::string>(all.begin() + (long)before, all.end()), expected);
		EXPECT_EQ(menu->numberOfMenus(), 0);
	}
}

TEST_F(MacMenuTest, AMenuDefinitionReadsBackToTheSameItems) {
	// Bit 2 is the one clear bit in 0xFFFFFFFB and belongs to item 1, which is why Save comes back
	// as "(Save". Style 3 is written as "<B<I" and the key as "/q", the same notation that
	// createSubMenuFromString reads.
	const std::string bytes = menuResource(128, 0xFFFFFFFB, "Game", {"Open", "Save", "Quit"}, 'q', 0x3);
	Common::MemoryReadStream stream((const byte *)bytes.data(), bytes.size());
	// The array belongs to the caller, who must delete it. The first entry is the title, the
	// second the items joined by ';'.
	Common::Array<Common::String> *parts = MacMenu::readMenuDefinition(&stream);
	ASSERT_EQ(parts->size(), 2u);
	EXPECT_EQ(std::string((*parts)[0].c_str()), "Game");
	EXPECT_EQ(std::string((*parts)[1].c_str()), "Open<B<I/q;(Save<B<I/q;Quit<B<I/q");
	MacMenu *menu = makeMenu();
	menu->addMenuItem(nullptr, (*parts)[0]);
	menu->createSubMenuFromString(0, (*parts)[1].c_str(), 0);
	EXPECT_EQ(describe(listOf(menu, 0)), "[Open|0|3|q|e][Save|0|3|q|d][Quit|0|3|q|e]");
	delete parts;

	// Cut anywhere: no read past the data, whatever the reader keeps.
	for (size_t cut = 0; cut < bytes.size(); cut++) {
		Common::MemoryReadStream part((const byte *)bytes.data(), cut);
		// Deleting null does nothing, so this works whether or not a cut definition yields an
		// array.
		delete MacMenu::readMenuDefinition(&part);
	}
}

// A Windows menu resource: version, header size, then records of flags, (id) and a name.
std::string winMenu(const std::vector<std::tuple<uint16, int, std::string>> &records) {
	std::string r(4, '\0');
	// Low byte first, as opposed to menuResource.
	auto word = [&r](uint16 w) {
		r += (char)(w & 0xFF);
		r += (char)(w >> 8);
	};
	for (const auto &rec : records) {
		word(std::get<0>(rec));
		// A record with bit 0x10 opens a list and has no id in the data; the number given for it
		// in the tuple is ignored.
		if (!(std::get<0>(rec) & 0x10))
			word((uint16)std::get<1>(rec));
		// Each character becomes a 16-bit unit. The cast to byte keeps a character above 0x7F from
		// being sign-extended into the high byte.
		for (char c : std::get<2>(rec))
			word((byte)c);
		word(0);
	}
	return r;
}

// Bit 0x80 marks the last record of its list. Exit closes File, so Help lands beside File and not
// inside it. Deep then closes More, More was last in Help, and Help was last in the bar, so one
// record ends three levels and the item with id 300 is not taken in.
TEST_F(MacMenuTest, WindowsMenusCloseTheirListsUpwards) {
	// The last pop-up is nested two levels deep and flagged last at every level.
	const std::string bytes = winMenu({{0x10, 0, "&File"},
	                                   {0x00, 100, "&Open\tCtrl+O"},
	                                   {0x00, 0, ""},
	                                   {0x80, 101, "E&xit\tAlt+F4"},
	                                   {0x90, 0, "&Help"},
	                                   {0x90, 0, "More"},
	                                   {0x81, 200, "Deep"},
	                                   {0x00, 300, "after the end"}});
	MacMenu *menu = makeMenu();
	Common::MemoryReadStream stream((const byte *)bytes.data(), bytes.size());
	menu->addWinMenuFromStream(stream);
	ASSERT_EQ(menu->numberOfMenus(), 2);
	EXPECT_EQ(MacGuiTest::utf8(menu->getMenuItem(0)->unicodeText), "File");
	MacMenuSubMenu *file = listOf(menu, 0);
	ASSERT_EQ(file->items.size(), 3u);
	EXPECT_EQ(file->items[0]->shortcut, 'O');
	// The record with an empty name and id 0 turns into a separator.
	EXPECT_TRUE(file->items[1]->isSeparator());
	EXPECT_EQ(file->items[2]->action, 101);
	// Tabbed texts are padded with spaces so that their right parts end together.
	const std::string open = MacGuiTest::utf8(file->items[0]->unicodeText);
	EXPECT_EQ(open.find('\t'), std::string::npos);
	// 6 is the length of "Ctrl+O", so the key text must stand at the very end with no padding
	// behind it.
	EXPECT_EQ(open.rfind("Ctrl+O"), open.size() - 6);
	MacMenuSubMenu *help = listOf(menu, 1);
	ASSERT_EQ(help->items.size(), 1u);
	ASSERT_NE(help->items[0]->submenu, nullptr);
	ASSERT_EQ(help->items[0]->submenu->items.size(), 1u);
	// Bit 0x01 in its flags 0x81 disables the item; its action is still set.
	EXPECT_FALSE(help->items[0]->submenu->items[0]->enabled);
	EXPECT_EQ(help->items[0]->submenu->items[0]->action, 200);

	// Cut anywhere, the reader stops at the data's end.
	for (size_t cut = 0; cut < bytes.size(); cut++) {
		MacMenu *m = makeMenu();
		Common::MemoryReadStream part((const byte *)bytes.data(), cut);
		m->addWinMenuFromStream(part);
		EXPECT_LE(m->numberOfMenus(), 2);
	}
}

// A tab that cannot split a text warns and is dropped; the menu is still built and aligned.
TEST_F(MacMenuTest, MisplacedTabsWarnAndAreDropped) {
	// Leading tabs are dropped together with one warning, so "\t\tX\tY" still splits at the tab
	// between X and Y. After a good split, a further tab cuts off the rest: "A\tB\tC" loses C, and
	// "A\t\tB" loses B because its right part ended empty. A lone tab still makes an item, with no
	// text.
	const struct {
		const char *name;
		const char *shown; // runs of spaces shown as '|'
		std::vector<std::string> said;
	} rows[] = {
	    {"\tLeft", "Left", {"Malformed menu: tab position"}},
	    {"\t\tX\tY", "X|Y", {"Malformed menu: tab position"}},
	    {"A\tB\tC", "A|B", {"Malformed menu: extra tab"}},
	    {"A\t\tB", "A|", {"Malformed menu: extra tab"}},
	    {"\tA\tB\tC", "A|B", {"Malformed menu: tab position", "Malformed menu: extra tab"}},
	    {"\t", "", {"Malformed menu: tab position"}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.shown);
		const size_t before = warnings().size();
		const std::string bytes = winMenu({{0x10, 0, "Menu"}, {0x00, 100, row.name}, {0x80, 101, "Open\tCtrl+O"}});
		MacMenu *menu = makeMenu();
		Common::MemoryReadStream stream((const byte *)bytes.data(), bytes.size());
		menu->addWinMenuFromStream(stream);
		ASSERT_EQ(menu->numberOfMenus(), 1);
		MacMenuSubMenu *list = listOf(menu, 0);
		ASSERT_EQ(list->items.size(), 2u);
		// A run of spaces is folded into one '|', so the comparison does not depend on how wide
		// the padding came out.
		std::string shown;
		for (char c : MacGuiTest::utf8(list->items[0]->unicodeText))
			if (c != ' ' || shown.empty() || shown.back() != '|')
				shown += c == ' ' ? '|' : c;
		EXPECT_EQ(shown, row.shown);
		const std::vector<std::string> all = warnings();
		EXPECT_EQ(std::vector<std::string>(all.begin() + (long)before, all.end()), row.said);
		const std::string open = MacGuiTest::utf8(list->items[1]->unicodeText);
		EXPECT_EQ(open.rfind("Ctrl+O"), open.size() - 6) << "the good item is still aligned";
	}
}

TEST_F(MacMenuTest, TitlesAreLaidOutFromX18AndKeepTheirBoxes) {
	MacMenu *menu = makeMenu();
	menu->addStaticMenus(nullptr);
	ASSERT_EQ(menu->numberOfMenus(), 1);
	EXPECT_EQ(std::string(menu->getMenuItem(0)->text.c_str()), "\xA9"); // built-in fonts: no Apple glyph
	// An empty title is accepted here, whereas addMenuFromStream adds nothing for one.
	menu->addMenuItem(nullptr, Common::String(""));
	menu->addMenuItem(nullptr, Common::String("File"));
	menu->layoutBar();
	const Common::Rect &first = menu->getMenuItem(0)->bbox;
	EXPECT_EQ(first.left, 11);
	EXPECT_EQ(first.top, 1);
	const Common::Rect &blank = menu->getMenuItem(1)->bbox;
	EXPECT_EQ(blank.width(), 13) << "an empty title has only its margins";
	// This has to be a copy. A reference like the two above would follow the item, and the
	// comparison after the second layout would compare the box with itself.
	const Common::Rect before = menu->getMenuItem(2)->bbox;
	menu->setName(menu->getMenuItem(2), "A much longer title");
	menu->layoutBar();
	EXPECT_EQ(menu->getMenuItem(2)->bbox, before);
	EXPECT_FALSE(menu->_layoutPending);
}

TEST_F(MacMenuTest, ALongListScrollsOneItemPerTick) {
	MacMenu *menu = makeMenu(0, 400);
	menu->addMenuItem(nullptr, Common::String("Long"));
	MacMenuSubMenu *list = menu->addSubMenu(nullptr, 0);
	for (int i = 0; i < 40; i++)
		menu->addMenuItem(list, Common::String::format("Item %d", i), i);
	menu->layoutBar();
	// The screen is only 400 high, so the 40 items cannot all fit; the offsets below are expressed
	// through this row count.
	const int rows = menu->visibleRows(list);
	ASSERT_LT(rows, 40);
	EXPECT_LE(list->bbox.bottom, 402);

	send(menu, Common::EVENT_LBUTTONDOWN, menu->getMenuItem(0)->bbox.left + 2, 5);
	ASSERT_EQ(menu->_menuStack.size(), 1u);
	// Rows are 16 high and the last visible one holds the down arrow; the extra 4 puts the pointer
	// inside the row and not on its edge.
	const int arrowY = list->bbox.top + (rows - 1) * 16 + 4;
	send(menu, Common::EVENT_MOUSEMOVE, list->bbox.left + 20, arrowY);
	EXPECT_THAT(timers->names, ElementsAre("Scroll Down Handler@100000"));
	EXPECT_EQ(list->highlight, -1) << "the arrow row highlights nothing";
	// 60 ticks are more than the 40 - rows steps needed, so the offset must stop at its limit and
	// not run on.
	for (int tick = 0; tick < 60; tick++) {
		MacMenu::scrollTimerTick(menu);
		menu->applyScrollSteps();
	}
	EXPECT_EQ(list->scrollOffset, 40 - rows) << "stops once the 40th item shows";

	// Up on the first row, which now shows the up arrow.
	send(menu, Common::EVENT_MOUSEMOVE, list->bbox.left + 20, list->bbox.top + 4);
	// Passing over the second row highlights item 40 - rows + 1, the offset at that moment plus
	// one. Going back to the arrow row restarts the scroll but leaves that highlight in place.
	send(menu, Common::EVENT_MOUSEMOVE, list->bbox.left + 20, list->bbox.top + 20);
	send(menu, Common::EVENT_MOUSEMOVE, list->bbox.left + 20, list->bbox.top + 4);
	EXPECT_EQ(timers->names.back(), "Scroll Up Handler@100000");
	MacMenu::scrollTimerTick(menu);
	MacMenu::scrollTimerTick(menu);
	// No applyScrollSteps here: drawing applies the two counted ticks itself.
	EXPECT_TRUE(menu->draw(wm->getScreen(), true));
	EXPECT_EQ(list->scrollOffset, 40 - rows - 2);

	// Released outside: the list kept its highlight, which is chosen.
	send(menu, Common::EVENT_LBUTTONUP, 600, 300);
	EXPECT_FALSE(menu->_scrollTimerActive);
	// The highlight names an item and not a screen row. With 24 rows, for example, item 17 was
	// highlighted at offset 16, and it is still 17 after scrolling back to 14.
	EXPECT_THAT(chosen.actions, ElementsAre(40 - rows + 1));
}

TEST_F(MacMenuTest, ReleasesRunTheChosenItemOrNothing) {
	MacMenu *menu = makeMenu();
	menu->addMenuItem(nullptr, Common::String("Game"));
	menu->createSubMenuFromString(0, "Open;(-;(Disabled;Nested", 100);
	MacMenuSubMenu *nested = menu->addSubMenu(listOf(menu, 0), 3);
	menu->addMenuItem(nested, Common::String("Inner"), 900);
	menu->addMenuItem(nullptr, Common::String("Off"));
	menu->createSubMenuFromString(1, "Never", 300);
	// Only the title is switched off. Its item stays enabled, so the last part of the test shows
	// that the title alone holds the command back.
	menu->getMenuItem(1)->enabled = false;
	menu->layoutBar();
	MacMenuSubMenu *list = listOf(menu, 0);
	const int x = menu->getMenuItem(0)->bbox.left + 2;
	// One complete gesture: press on the title, drag to the given row, release there.
	auto choose = [&](int row) {
		send(menu, Common::EVENT_LBUTTONDOWN, x, 5);
		send(menu, Common::EVENT_MOUSEMOVE, list->bbox.left + 10, list->bbox.top + row * 16 + 4);
		send(menu, Common::EVENT_LBUTTONUP, list->bbox.left + 10, list->bbox.top + row * 16 + 4);
	};
	choose(0);
	choose(1); // a separator is an enabled item of action 0
	choose(2); // disabled: nothing, and the menu closes
	EXPECT_THAT(chosen.actions, ElementsAre(100, 0));
	EXPECT_FALSE(menu->isActive());
	choose(3); // an item with a list keeps the menu open
	EXPECT_TRUE(menu->isActive());
	// Into the nested list, then back to the parent's row under the pointer.
	send(menu, Common::EVENT_MOUSEMOVE, nested->bbox.left + 10, nested->bbox.top + 4);
	EXPECT_EQ(menu->_menuStack.size(), 2u);
	send(menu, Common::EVENT_MOUSEMOVE, list->bbox.left + 10, list->bbox.top + 4);
	EXPECT_EQ(menu->_menuStack.size(), 1u);
	EXPECT_EQ(list->highlight, 0);
	// The nested list was closed by moving to row 0, so the pointer must cross its parent row
	// again before the list can be entered.
	send(menu, Common::EVENT_MOUSEMOVE, list->bbox.left + 10, list->bbox.top + 3 * 16 + 4);
	send(menu, Common::EVENT_MOUSEMOVE, nested->bbox.left + 10, nested->bbox.top + 4);
	send(menu, Common::EVENT_LBUTTONUP, nested->bbox.left + 10, nested->bbox.top + 4);
	EXPECT_THAT(chosen.actions, ElementsAre(100, 0, 900));

	// A disabled title runs nothing.
	send(menu, Common::EVENT_LBUTTONDOWN, menu->getMenuItem(1)->bbox.left + 2, 5);
	MacMenuSubMenu *off = listOf(menu, 1);
	send(menu, Common::EVENT_MOUSEMOVE, off->bbox.left + 10, off->bbox.top + 4);
	send(menu, Common::EVENT_LBUTTONUP, off->bbox.left + 10, off->bbox.top + 4);
	EXPECT_EQ(chosen.actions.size(), 3u);

	// A press beside the titles activates without a list; a quit closes and goes on.
	send(menu, Common::EVENT_LBUTTONDOWN, 600, 5);
	EXPECT_TRUE(menu->isActive());
	EXPECT_TRUE(menu->_menuStack.empty());
	Common::Event quit;
	quit.type = Common::EVENT_QUIT;
	EXPECT_FALSE(menu->processEvent(quit));
	EXPECT_FALSE(menu->isActive());
}

TEST_F(MacMenuTest, CommandKeysFindTopLevelItems) {
	MacMenu *menu = makeMenu(kWMModeAutohideMenu);
	menu->addMenuItem(nullptr, Common::String("Game"));
	menu->createSubMenuFromString(0, "Quit/Q;Nested", 7);
	MacMenuSubMenu *nested = menu->addSubMenu(listOf(menu, 0), 1);
	// The key 'd' sits one level down, where the search for shortcuts does not go; its row below
	// expects no match.
	menu->addMenuItem(nested, Common::String("Deep"), 8, 0, 'd');
	EXPECT_FALSE(menu->isMenuVisible()) << "hidden, and shortcuts still work";
	// The letter matches in either case, but Ctrl, Alt or Meta must be held; Shift alone is not
	// enough.
	const struct {
		uint16 ascii;
		byte flags;
		bool found;
	} rows[] = {
	    {'q', Common::KBD_CTRL, true},
	    {'Q', Common::KBD_ALT, true},
	    {'q', Common::KBD_META, true},
	    {'Q', Common::KBD_SHIFT, false},
	    {'q', 0, false},
	    {'d', Common::KBD_CTRL, false},
	    {'x', Common::KBD_CTRL, false},
	    {200, Common::KBD_CTRL, false},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.ascii);
		chosen.actions.clear();
		EXPECT_EQ(key(menu, row.ascii, row.flags), row.found);
		EXPECT_EQ(chosen.actions.size(), row.found ? 1u : 0u);
	}
	EXPECT_FALSE(menu->isActive());
	int m, i;
	// "Nested" has no shortcut, which is stored as 0, so a search for 0 must not match it. Both
	// outputs are left unset beforehand, and finding nothing has to write -1 to each.
	menu->findShortcut(0, &m, &i);
	EXPECT_EQ(m, -1);
	EXPECT_EQ(i, -1);
}

TEST_F(MacMenuTest, LookupsAndSwitchesWithTheirWarnings) {
	MacMenu *menu = makeMenu();
	menu->addMenuItem(nullptr, Common::String("File"));
	menu->createSubMenuFromString(0, "Open;Close", 1);
	menu->addMenuItem(nullptr, Common::String("Bare"));
	EXPECT_EQ(menu->getMenuItem("file"), menu->getMenuItem(0));
	EXPECT_EQ(menu->getSubMenuItem(menu->getMenuItem(0), "CLOSE"), listOf(menu, 0)->items[1]);
	EXPECT_EQ(menu->getSubMenuItem(menu->getMenuItem(1), 0), nullptr);
	EXPECT_EQ(menu->getSubMenuItem(menu->getMenuItem(0), 5), nullptr);
	EXPECT_EQ(menu->numberOfMenuItems(nullptr), 0);
	EXPECT_THAT(warnings(), Contains("MacMenu::getSubMenuItem: menu Bare doesn't have submenu"));
	EXPECT_THAT(warnings(), Contains("MacMenu::getSubMenuItem: itemId 5 out of bounds in menu File"));
	EXPECT_THAT(warnings(), Contains("MacMenu::numberOfMenuItems: can not find menu"));

	// Drawing first leaves the menu clean, so the next check can tell that a failed lookup did not
	// mark it.
	menu->draw(wm->getScreen(), true);
	menu->enableCommand("Edit", "Copy", false);
	EXPECT_FALSE(menu->isDirty()) << "no such title: nothing marked";
	menu->enableCommand("file", "open", false);
	EXPECT_FALSE(listOf(menu, 0)->items[0]->enabled);
	menu->enableAllItems();
	EXPECT_TRUE(listOf(menu, 0)->items[0]->enabled);
	menu->disableAllItems();
	EXPECT_TRUE(listOf(menu, 0)->items[0]->enabled) << "the first menu is left alone";

	// Inserting at the count: a list appends, the titles refuse.
	menu->insertMenuItem(listOf(menu, 0), Common::String("Last"), 2, 3);
	EXPECT_EQ(listOf(menu, 0)->items.size(), 3u);
	menu->insertMenuItem(nullptr, Common::String("Never"), 2);
	EXPECT_EQ(menu->numberOfMenus(), 2);
	EXPECT_FALSE(menu->_layoutPending);

	// No callback: the warning, and nothing chosen.
	menu->setCommandsCallback(nullptr, nullptr);
	EXPECT_TRUE(key(menu, 'x', Common::KBD_CTRL) == false);
	EXPECT_FALSE(menu->checkCallback(false));
	EXPECT_THAT(warnings(), Contains("MacMenu: no callback set"));
}

TEST_F(MacMenuTest, DimmedRowsAreDrawnThroughThePattern) {
	MacMenu *menu = makeMenu();
	menu->addMenuItem(nullptr, Common::String("Game"));
	// Both rows have the same text, so a difference in ink comes from the dimming alone.
	menu->createSubMenuFromString(0, "Wide Open Item;(Wide Open Item", 1);
	menu->layoutBar();
	send(menu, Common::EVENT_LBUTTONDOWN, menu->getMenuItem(0)->bbox.left + 2, 5);
	ASSERT_TRUE(menu->draw(wm->getScreen(), true));
	const ManagedSurface *s = menu->getSurface();
	MacMenuSubMenu *list = listOf(menu, 0);
	// Counts black pixels in one 16-pixel row. It starts 17 in from the left and stops 2 short of
	// the right edge, so the frame is not counted.
	auto inked = [&](int row) {
		int n = 0;
		for (int y = list->bbox.top + 1 + row * 16; y < list->bbox.top + 1 + (row + 1) * 16; y++)
			for (int x = list->bbox.left + 17; x < list->bbox.right - 2; x++)
				n += s->getPixel(x, y) == wm->_colorBlack;
		return n;
	};
	const int plain = inked(0), dimmed = inked(1);
	EXPECT_GT(plain, 0);
	EXPECT_GT(dimmed, 0);
	// The limit is 3/4 and not 1/2 because the share of letter pixels that falls into the
	// pattern's gaps varies: with 200 plain pixels, fewer than 150 must remain.
	EXPECT_LT(dimmed, plain * 3 / 4) << "half the pattern's pixels are left out";
	EXPECT_EQ(s->getPixel(list->bbox.right, list->bbox.top + 5), wm->_colorBlack) << "the shadow";
	EXPECT_EQ(s->getPixel(list->bbox.right + 1, list->bbox.bottom + 1), wm->_colorBlack);
	EXPECT_EQ(s->getPixel(list->bbox.left + 2, list->bbox.bottom + 1), wm->_colorGreen) << "starts 3 right";
}

// The holder that gives texts their display order warns once a process: the case runs in a
// fresh one.

class MacMenuDeathTest : public MacMenuTest {
protected:
	// The title drawn with and without its mnemonic: 0 when the underline is the one row more,
	// under the 'l' of "File", and the text went through the display-order holder once.
	int drawnInDisplayOrder() {
		// The child process can report only its exit code, so each failure has its own: 2 nothing
		// drawn, 3 changes in more than one row, 4 a wrong or unrepeatable underline, 5 a wrong
		// number of warnings.
		std::vector<std::vector<uint32>> drawn;
		// The second "Fi&le" must give the same pixels as the first.
		for (const char *text : {"File", "Fi&le", "Fi&le"}) {
			MacMenu *menu = makeMenu();
			menu->addMenuItem(nullptr, Common::U32String(text));
			menu->addMenuItem(nullptr, Common::String("Plain"));
			menu->layoutBar();
			menu->setVisible(true);
			if (!menu->draw(wm->getScreen(), true))
				return 2;
			const ManagedSurface *s = menu->getSurface();
			std::vector<uint32> pixels;
			for (int y = 0; y < 20; y++)
				for (int x = 0; x < 100; x++)
					pixels.push_back(s->getPixel(x, y));
			drawn.push_back(pixels);
		}
		// from starts above to, so if no pixel differs the range stays empty and the check after
		// the loop rejects it.
		int row = -1, from = 100, to = -1;
		for (size_t i = 0; i < drawn[0].size(); i++) {
			if (drawn[0][i] == drawn[1][i])
				continue;
			// Undoes the flattening of the 100-wide crop: index 1234 is x 34 in row 12.
			const int y = (int)i / 100, x = (int)i % 100;
			if (row != -1 && row != y)
				return 3; // more than the underline changed
			row = y;
			from = std::min(from, x);
			to = std::max(to, x);
		}
		if (row <= 0 || to < from || to - from >= 10 || drawn[1] != drawn[2])
			return 4;
		const std::vector<std::string> said = warnings();
		const auto fribidi =
		    std::count(said.begin(), said.end(),
		               std::string("initWithU32String: Fribidi not available, will use input strings as fallback."));
		return fribidi == 1 ? 0 : 5;
	}
};

TEST_F(MacMenuDeathTest, UnicodeTextsAreDrawnInDisplayOrderWithTheirMnemonic) {
	// The threadsafe style starts the test program anew for the child, whereas a plain fork would
	// inherit a warning already given.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(exit(drawnInDisplayOrder()), testing::ExitedWithCode(0), "");
}

// The real timer's thread ticks the scroll while the menu draws on this one.
class ThreadedTimer : public DefaultTimerManager {
public:
	// The time comes from the caller, so timer periods pass without any waiting.
	void runAt(uint32 now) { runDue(now); }
};

class MacMenuThreads : public MacMenuTest {
protected:
	void SetUp() override {
		MacMenuTest::SetUp();
		// The base SetUp has already installed ListedTimers, and this replaces it. Tests of this
		// class must therefore go through threaded and leave timers alone.
		threaded = new ThreadedTimer();
		sys.adoptTimerManager(threaded);
	}
	ThreadedTimer *threaded = nullptr; // the system's
};

TEST_F(MacMenuThreads, TheScrollTickCountsWhileTheListDraws) {
	MacMenu *menu = makeMenu(0, 400);
	menu->addMenuItem(nullptr, Common::String("Long"));
	MacMenuSubMenu *list = menu->addSubMenu(nullptr, 0);
	for (int i = 0; i < 40; i++)
		menu->addMenuItem(list, Common::String::format("Item %d", i), i);
	menu->layoutBar();
	const int rows = menu->visibleRows(list);
	send(menu, Common::EVENT_LBUTTONDOWN, menu->getMenuItem(0)->bbox.left + 2, 5);
	send(menu, Common::EVENT_MOUSEMOVE, list->bbox.left + 20, list->bbox.top + (rows - 1) * 16 + 4);
	ASSERT_TRUE(menu->_scrollTimerActive);

	std::atomic<bool> stop{false};
	// The thread uses the test's locals by reference and must be joined before they go. Only
	// EXPECT checks may stand until then: an ASSERT would return early, and destroying a
	// std::thread that is still joinable ends the process.
	std::thread timer([&] {
		uint32 now = 1; // just past each period, so that each call runs one
		while (!stop) {
			now += 100;
			threaded->runAt(now);
		}
	});
	// Ends only when enough ticks from the other thread have been applied by the draws here;
	// yielding gives that thread a chance to run.
	while (list->scrollOffset < 40 - rows) {
		menu->draw(wm->getScreen(), true);
		std::this_thread::yield();
	}
	// Off the arrow: the timer is removed while its thread may be running it.
	send(menu, Common::EVENT_MOUSEMOVE, list->bbox.left + 20, list->bbox.top + 20);
	EXPECT_FALSE(menu->_scrollTimerActive);
	stop = true;
	timer.join();
	// A step counted just before the removal could still be waiting. This draw would apply it, and
	// the offset must not pass its limit.
	menu->draw(wm->getScreen(), true);
	EXPECT_EQ(list->scrollOffset, 40 - rows) << "stops once the 40th item shows";
}

} // namespace
