/*
 * Drives the Macintosh-style dialogs and their widgets through invented resources, a simulated
 * event queue and a simulated clock, then reads back events, values, log lines and pixels. A
 * fixture builds a resource fork in memory, creates the engine and the interface on top of it, and
 * hands each test the implementation object that makes the windows. Tests that own a window push
 * events and step it with single rounds of its dialog loop, while tests of whole dialogs queue
 * typed input first, because those calls return when the dialog has ended. Drawing is checked in
 * palette indices, so the interface's colours must be in the palette before anything is compared
 * with black or white.
 */
#include "../saveload/save_bytes.h"
#include "common/config-manager.h"
#include "common/searchman.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/macgui/macgui_dialog.h"
#include "engines/quarn/macgui/macgui_impl.h"
#include "engines/quarn/quarn.h"
#include "graphics/macgui/window_manager.h"
#include "graphics/surface.h"
#include "harness.h"
#include "mac_resource_file.h"
#include "support/memory_archive.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Quarn;
using QuarnTest::DitlItem;
using QuarnTest::Harness;
using Window = MacGuiImpl::MacDialogWindow;

namespace {

std::vector<QuarnTest::StrsRow> rowsOf(int gameId, uint32 size) {
	// The table function reports its length through the third argument. Starting from 0 means a
	// pair of game and size that sets no length gives an empty vector.
	int count = 0;
	const MacGuiImpl::ParsingMethod *rows = MacGuiImpl::stringsTable(gameId, size, count);
	std::vector<QuarnTest::StrsRow> out;
	for (int i = 0; i < count; i++)
		out.push_back({rows[i].strId, rows[i].parsingMethod, rows[i].numStrings});
	return out;
}

Common::Event mouseEvent(Common::EventType type, int x, int y) {
	// Fills in the type and the position and nothing else. The position is in whatever coordinates
	// the receiver expects: the screen's when the event is queued, the window's inner area when a
	// widget's handler is called directly.
	Common::Event e;
	e.type = type;
	e.mouse = Common::Point((int16)x, (int16)y);
	return e;
}

Common::Event keyEvent(Common::KeyCode code, uint16 ascii, byte flags = 0) {
	// Makes a key press with no release to follow. Text fields are tested through the ascii value,
	// so a caller may pass KEYCODE_INVALID as the code and still type a character.
	Common::Event e;
	e.type = Common::EVENT_KEYDOWN;
	e.kbd = Common::KeyState(code, ascii, flags);
	return e;
}

class MacGuiDialog : public ::testing::Test {
protected:
	// The archive is a member of this fixture, so it is registered with auto-free off. Otherwise
	// the search manager would delete an object it does not own.
	void SetUp() override { SearchMan.add("macgui-dialog", &files, 0, false); }
	void TearDown() override {
		// The interface goes first, while the engine and the archive with its resources still
		// exist. The archive must then leave the global search manager, which outlives this
		// fixture and would keep a dangling pointer to it.
		gui.reset();
		SearchMan.remove("macgui-dialog");
	}
	// The version-5 Monkey Island with its strings and the resources given.
	MacGuiImpl *start(std::vector<QuarnTest::MacResource> resources, bool enhanced = false) {
		// Added to the caller's resources in each start, so tests list just what they need beyond
		// it. The string ids matter to the tests below: 7 is the prompt of the save dialog and 8
		// is the proposed name, which also fills edit text items. The size 5986 picks the table of
		// rows and is passed on to the builder, so both must stay the same.
		resources.push_back({"STRS", 0,
		                     QuarnTest::strsResource(rowsOf(GID_MONKEY, 5986), 5986,
		                                             {{1, "About ^3...;(-"},
		                                              {3, "Quit?"},
		                                              {4, "Restart?"},
		                                              {5, "Monkey"},
		                                              {7, "Save as:"},
		                                              {8, "Monkey Save"}})});
		// The data fork is empty, as everything the interface loads here sits in the resource
		// fork. Both must be in the archive before initialize() is called, and the name must match
		// the path given to MacGui.
		files.add("Monkey Island", "");
		files.addAltStream("Monkey Island", Common::kAltStreamResourceFork, QuarnTest::resourceFork(resources));
		// The setting has to be in place before the engine is created, and its key is removed from
		// the active domain straight after, so that it does not linger for whatever runs next. A
		// test that wants the other mode needs a new start().
		ConfMan.setInt("enhancements", enhanced ? 0x101 : 1);
		QuarnEngine &engine = h.createEngine(Harness::record(5, 0, Common::kPlatformMacintosh, 0, GID_MONKEY));
		ConfMan.removeKey("enhancements", ConfMan.getActiveDomainName());
		vm = &engine;
		vm->_useOriginalGUI = true;
		// One byte per pixel and 640 bytes per row. Tests below rely on this when they address a
		// pixel as y * 640 + x or compare the whole screen as 640 * 400 bytes.
		vm->_macScreen = new Graphics::Surface();
		vm->_macScreen->create(640, 400, Graphics::PixelFormat::createFormatCLUT8());
		gui.reset(new MacGui(vm, Common::Path("Monkey Island")));
		EXPECT_TRUE(gui->initialize());
		// The interface's colours in the game palette, so that black and white differ.
		MacGuiImpl::setMacGuiColors(vm->_currentPalette);
		gui->impl()->setPaletteDirty();
		return gui->impl();
	}
	// Returns void because the ASSERT_ macros in its body leave the function with a plain return.
	// A failed assertion therefore ends this helper and not the test that called it.
	void popUpRound(bool enhanced);
	void save(int slot, const char *name) {
		// Stores the file under the name the engine itself builds for this target and slot, which
		// is how the dialogs find it when they list the saves.
		h.saves().put(QuarnEngine::makeSavegameName(Harness::kTarget, slot, false).c_str(),
		              QuarnTest::saveBytes(124, name, ""));
	}
	// A press and a release at a point of the window's inner area, one round each.
	void click(Window *w, int x, int y, MacGuiImpl::MacDialogEvent *out = nullptr) {
		// Turns a point of the inner area into screen coordinates by adding the window's origin
		// and the width of its frame. In a window whose inner area starts at (16, 66), the point
		// (20, 20) becomes (36, 86).
		const int sx = w->getBounds().left + w->margin() + x, sy = w->getBounds().top + w->margin() + y;
		h.events().pushEvent(mouseEvent(Common::EVENT_LBUTTONDOWN, sx, sy));
		h.events().pushEvent(mouseEvent(Common::EVENT_LBUTTONUP, sx, sy));
		MacGuiImpl::MacDialogEvent e;
		// One round handles both queued events but returns at most one dialog event. Others that
		// the click caused stay queued in the window, so a caller that needs a clean start must
		// drain them with further rounds.
		const bool got = w->runDialog(e);
		// With no event the result becomes a null widget and type -1, so a caller reusing its
		// variable cannot mistake an older event for the answer to this click.
		if (out)
			*out = got ? e : MacGuiImpl::MacDialogEvent{nullptr, -1};
	}
	Common::Event at(Window *w, Common::EventType type, int x, int y) {
		// Uses the same conversion as click() but queues nothing, which lets a test hold the
		// button down, move between press and release, or slip a key in between.
		return mouseEvent(type, w->getBounds().left + w->margin() + x, w->getBounds().top + w->margin() + y);
	}
	int warnings(const std::string &text) {
		// Counts over the whole log held by the test system, not since the last call, and a line
		// counts once however often it contains the text. Expected numbers are therefore totals up
		// to that point.
		int n = 0;
		for (const TestSupport::LogLine &line : h.system().logLines())
			n += line.text.find(text) != std::string::npos;
		return n;
	}
	// Widgets with their kinds, texts and whether they are enabled, in id order.
	std::vector<std::tuple<int, std::string, bool>> widgets(Window *w) {
		// Copies the texts into std::string, so the tuples can be compared with literals and stay
		// valid after the window is gone. getText() gives the label as stored, with marks such as
		// ^0 not yet substituted.
		std::vector<std::tuple<int, std::string, bool>> out;
		for (uint i = 0; i < w->numWidgets(); i++)
			out.emplace_back(w->getWidget(i)->getKind(), w->getWidget(i)->getText().c_str(),
			                 w->getWidget(i)->isEnabled());
		return out;
	}

	// Members are destroyed in reverse order of declaration, so the harness, which made the
	// engine, is declared first and goes last, after the interface and the archive that are used
	// with it.
	Harness h;
	TestSupport::MemoryArchive files;
	// Borrowed from the harness and not deleted here. It is set by start(), so it is null until a
	// test has called that.
	QuarnEngine *vm = nullptr;
	std::unique_ptr<MacGui> gui;
};

// A window of the version-5 look at a place of the screen, its inner area at (16, 66).
std::unique_ptr<Window> plainWindow(MacGuiImpl *impl, int bottom = 300) {
	// The caller owns the window. The rectangle's width of 390 leaves 378 inside the two frames of
	// 6 pixels, and the default height of 280 leaves 268, which bounds the positions tests can use
	// for their widgets.
	return std::unique_ptr<Window>(impl->createWindow(Common::Rect(10, 20, 400, bottom), 0, 0));
}

// Of the fourteen items, nine become widgets in the order of the list. The user item, the missing
// icon, the control that is not a pop-up and the two unknown types make none, so later ids close
// up. Adding 0x80 to a type marks the item disabled: 0x84 is a disabled button and 130 is type 2
// with that mark, yet its warning names the whole byte.
TEST_F(MacGuiDialog, ItemsBecomeTheirWidgets) {
	MacGuiImpl *impl = start({
	    {"DLOG", 300, QuarnTest::dlogResource(100, 50, 250, 400)},
	    {"DITL", 300,
	     QuarnTest::ditlResource({
	         {10, 10, 30, 90, 4, "OK"},                      // even length
	         {40, 10, 60, 90, 0x84, "Off"},                  // odd length, disabled
	         {70, 10, 86, 200, 5, "Music"},                  // check box
	         {90, 10, 106, 200, 0x85, "Sound"},              // disabled check box
	         {110, 10, 126, 200, 8, "^0 text"},              // static text
	         {130, 10, 146, 200, 0x88, "Grey"},              // disabled static text
	         {0, 0, 10, 10, 0, "user"},                      // user item: nothing
	         {10, 100, 26, 200, 16, "ignored"},              // edit text with string 8
	         {10, 220, 42, 252, 32, QuarnTest::idData(999)}, // missing icon: nothing
	         {50, 220, 82, 252, 64, QuarnTest::idData(998)}, // missing picture: an empty picture
	         {30, 100, 50, 300, 7, QuarnTest::idData(128)},  // pop-up
	         {60, 100, 80, 300, 7, QuarnTest::idData(129)},  // not a pop-up
	         {0, 0, 1, 1, 2, ""},
	         {0, 0, 1, 1, 130, "x"},
	     })},
	    {"CNTL", 128, QuarnTest::cntlResource(60, 200, 1009, "Speed:")},
	    {"CNTL", 129, QuarnTest::cntlResource(60, 200, 1024, "Other:")},
	    {"MENU", 200, QuarnTest::menuResource(200, 0xFFFFFFFF, "Speed", {{"Slow", 0}, {"Fast", 0}})},
	});
	// The dialog is created by its resource number and handed over to the caller, hence the
	// unique_ptr.
	std::unique_ptr<Window> w(impl->createDialog(300));
	ASSERT_NE(w, nullptr);
	using T = std::tuple<int, std::string, bool>;
	EXPECT_THAT(widgets(w.get()),
	            ::testing::ElementsAre(T(kWidgetButton, "OK", true), T(kWidgetButton, "Off", false),
	                                   T(kWidgetCheckbox, "Music", true), T(kWidgetCheckbox, "Sound", false),
	                                   T(kWidgetStaticText, "^0 text", true), T(kWidgetStaticText, "Grey", false),
	                                   T(kWidgetEditText, "Monkey Save", true), T(kWidgetPicture, "Picture", false),
	                                   T(kWidgetPopUpMenu, "Speed:", true)));
	// The DLOG's rectangle, widened by the frame, then moved below the menu bar's rows.
	const int down = 2 * vm->_macScreenDrawOffset;
	// The resource holds top 100, left 50, bottom 250, right 400. Each side grows by 8 pixels and
	// the result moves up by 40 before the added rows are counted: left 50 - 8 = 42, top 100 - 8 -
	// 40 = 52, right 400 + 8 = 408, bottom 250 + 8 - 40 = 218.
	EXPECT_EQ(w->getBounds(), Common::Rect(42, 52 + down, 408, 218 + down));
	// Each value plus 2; the edit field plus (2, 1, 2, 2), all of it selected.
	EXPECT_EQ(w->getWidget(0u)->getBounds(), Common::Rect(12, 12, 92, 32));
	// Items store top, left, bottom, right, and the extra (2, 1, 2, 2) is in that order too, while
	// Rect takes left, top, right, bottom. From (10, 100, 26, 200): left 100 + 2 + 1 = 103, top 10
	// + 2 + 2 = 14, right 200 + 2 + 2 = 204, bottom 26 + 2 + 2 = 30.
	EXPECT_EQ(w->getWidget(6u)->getBounds(), Common::Rect(103, 14, 204, 30));
	auto *edit = static_cast<MacGuiImpl::MacEditText *>(w->getWidget(6u));
	// "Monkey Save" has 11 characters, so the whole proposed name is selected and the first key
	// typed replaces it.
	EXPECT_EQ(edit->selectionLength(), 11);
	EXPECT_EQ(warnings("MacGuiImpl::addPopUpMenu: Unknown control ProcID: 1024"), 1);
	EXPECT_EQ(warnings("MacGuiImpl::createDialog(): Unknown item type 2"), 1);
	EXPECT_EQ(warnings("MacGuiImpl::createDialog(): Unknown item type 130"), 1);
	EXPECT_EQ(impl->createDialog(301), nullptr) << "no DITL, no dialog";
}

// Two dialogs whose numbers cannot be taken at face value must still give windows inside the
// screen and widgets inside their windows. Going on to run and redraw them shows that the drawing
// code copes with the corrected rectangles as well.
TEST_F(MacGuiDialog, DamagedResourcesAreCutToWhatTheyHold) {
	std::string shortDitl = QuarnTest::ditlResource({{10, 10, 30, 90, 4, "OK"}, {10, 100, 30, 190, 4, "No"}});
	// The first two bytes of a DITL hold the number of items less one, so 0xFFFF announces 65536.
	// An item takes 14 bytes plus its text, so the first one ends at byte 18. Cutting at 30 leaves
	// the second with its rectangle but no type, and it is dropped, as the last warning confirms.
	shortDitl[0] = shortDitl[1] = (char)0xFF; // 65536 items said, two there
	shortDitl.resize(30);
	MacGuiImpl *impl = start({
	    {"DLOG", 1, QuarnTest::dlogResource(300, 500, 100, 20)}, // inverted
	    {"DITL", 1,
	     QuarnTest::ditlResource({{-50, -40, 2000, 2000, 4, "Big"},
	                              {90, 80, 10, 20, 8, "Inverted"},
	                              {-30000, 30000, -30000, 30000, 16, ""},
	                              {5, 5, 30, 30, 7, QuarnTest::idData(7)}})},
	    {"DLOG", 2, QuarnTest::dlogResource(-2000, -2000, 2000, 2000)},
	    {"DITL", 2, shortDitl},
	    {"CNTL", 7, QuarnTest::cntlResource(40, 77, 1008, "Gone")},
	});
	for (int id : {1, 2}) {
		SCOPED_TRACE(id);
		std::unique_ptr<Window> w(impl->createDialog(id));
		ASSERT_NE(w, nullptr);
		const Common::Rect screen(640, 400);
		EXPECT_TRUE(screen.contains(w->getBounds()));
		for (uint i = 0; i < w->numWidgets(); i++) {
			const Common::Rect &b = w->getWidget(i)->getBounds();
			EXPECT_TRUE(Common::Rect(w->innerSurface()->w, w->innerSurface()->h).contains(b)) << i;
		}
		MacGuiImpl::MacDialogEvent e;
		w->runDialog(e);
		w->update(true);
	}
	// The control's second number is the menu it refers to. Its kind is accepted as a pop-up, so
	// loading gets as far as the menu, and the missing menu is what is reported.
	EXPECT_EQ(warnings("MacGuiImpl::addPopUpMenu: Could not load MENU 77"), 1);
	EXPECT_EQ(warnings("DITL 2 ends after 1 of 65536 items"), 1);
}

TEST_F(MacGuiDialog, ReturnFlashesTheDefaultButtonAndActivatesIt) {
	MacGuiImpl *impl = start({});
	std::unique_ptr<Window> w = plainWindow(impl);
	MacGuiImpl::MacButton *ok = w->addButton(Common::Rect(10, 10, 90, 30), "OK", true);
	MacGuiImpl::MacEditText *field = w->addEditText(Common::Rect(10, 40, 200, 56), "", true);
	w->setDefaultWidget(ok);
	MacGuiImpl::MacDialogEvent e;
	// A round with no input draws the window and returns false, so the Return that follows meets a
	// dialog already on screen.
	EXPECT_FALSE(w->runDialog(e));

	// The flash waits inside runDialog(), so the time is read before that call. The exact
	// comparison below needs a clock that moves only by such waits and by advanceMillis().
	const uint32 before = h.system().getMillis();
	h.events().pushEvent(keyEvent(Common::KEYCODE_RETURN, 13));
	ASSERT_TRUE(w->runDialog(e));
	EXPECT_EQ(e.widget, ok);
	EXPECT_EQ(e.type, kDialogActivated);
	EXPECT_EQ(h.system().getMillis() - before, 200u) << "pressed 100 ms, released 100 ms";
	// The key is offered to the field as well as to the default button. Had the field accepted it,
	// a second event would be left in the queue here.
	EXPECT_EQ(w->queuedEvents(), 0u) << "the field refuses Return";

	// A disabled or missing default: Return goes to the widgets only.
	ok->setEnabled(false);
	w->setDefaultWidget(ok);
	h.events().pushEvent(keyEvent(Common::KEYCODE_RETURN, 13));
	EXPECT_FALSE(w->runDialog(e));
	w->setDefaultWidget(nullptr);
	h.events().pushEvent(keyEvent(Common::KEYCODE_a, 'a'));
	ASSERT_TRUE(w->runDialog(e));
	EXPECT_EQ(e.widget, field);
	EXPECT_EQ(e.type, kDialogKeyHandled);

	// A key after a press in the same round, before its release, is dropped.
	h.events().pushEvent(at(w.get(), Common::EVENT_LBUTTONDOWN, 300, 200));
	// The press at (300, 200) lies outside both widgets, so it causes no event of its own. The
	// field still holds the "a" typed earlier, which proves that the "b" was dropped and not put
	// off until after the release.
	h.events().pushEvent(keyEvent(Common::KEYCODE_b, 'b'));
	h.events().pushEvent(at(w.get(), Common::EVENT_LBUTTONUP, 300, 200));
	EXPECT_FALSE(w->runDialog(e));
	EXPECT_EQ(std::string(field->getText().c_str()), "a");
}

TEST_F(MacGuiDialog, DoubleClicksNeedTimeAndPlace) {
	MacGuiImpl *impl = start({});
	std::unique_ptr<Window> w = plainWindow(impl);
	Common::Array<Common::String> names;
	for (const char *n : {"one", "two", "three"})
		names.push_back(n);
	MacGuiImpl::MacListBox *list = w->addListBox(Common::Rect(10, 10, 200, 90), names, true);
	// The rows sit on both sides of each limit: a second click counts as double below 500 ms and
	// below 5 pixels on each axis. List rows are 16 high from y = 10, so even y = 25 is still in
	// the first row and distance alone decides.
	const struct {
		uint32 later;
		int dx, dy;
		bool activated;
	} rows[] = {{499, 4, 4, true}, {500, 0, 0, false}, {100, 5, 0, false}, {100, 0, 5, false}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.later);
		MacGuiImpl::MacDialogEvent e;
		// A full second separates the rows of the table, so the first click here cannot pair up
		// with the last one of the row before.
		h.system().advanceMillis(1000);
		click(w.get(), 20, 20);
		// The first click may leave a change of selection in the queue. It has to be drained,
		// because the second click reports just the first event it gets and would otherwise hand
		// back this older one.
		while (w->runDialog(e)) {
		}
		h.system().advanceMillis(row.later);
		click(w.get(), 20 + row.dx, 20 + row.dy, &e);
		EXPECT_EQ(e.widget == list && e.type == kDialogActivated, row.activated);
		while (w->runDialog(e)) {
		}
	}
}

// The buttons have no text, so the pixels probed belong to their frames. The height chooses the
// corner: at 19 pixels the top line starts 2 pixels in, at 20 pixels it starts 3 pixels in.
TEST_F(MacGuiDialog, ButtonsDrawTheirCornersAndDefaultOutline) {
	MacGuiImpl *impl = start({});
	std::unique_ptr<Window> w = plainWindow(impl);
	MacGuiImpl::MacButton *low = w->addButton(Common::Rect(10, 10, 90, 29), "", true);  // 19 high
	MacGuiImpl::MacButton *high = w->addButton(Common::Rect(10, 50, 90, 70), "", true); // 20 high
	MacGuiImpl::MacButton *off = w->addButton(Common::Rect(150, 50, 230, 70), "", false);
	w->setDefaultWidget(off);
	MacGuiImpl::MacDialogEvent e;
	// Widgets are drawn during a round, so one has to run before any pixel is read.
	w->runDialog(e);
	const Graphics::Surface *s = w->innerSurface();
	const uint32 black = impl->getBlack(), white = impl->getWhite();
	auto px = [&](int x, int y) { return s->getPixel(x, y); };
	// Top line from left + r; the corner runs sit at row 1 from 1 and row 2 at 1.
	EXPECT_EQ(px(low->getBounds().left + 2, 10), black);
	EXPECT_EQ(px(low->getBounds().left + 1, 10), white);
	EXPECT_EQ(px(high->getBounds().left + 2, 50), white);
	EXPECT_EQ(px(high->getBounds().left + 3, 50), black);
	EXPECT_EQ(px(11, 11), black);
	EXPECT_EQ(px(12, 11), black);
	EXPECT_EQ(px(11, 12), black);
	// The outline of a disabled default: black where x + y is even, white where it is odd.
	const int oy = 50 - 4;
	for (int x = 150 - 4 + 6; x < 150 - 4 + 12; x++)
		EXPECT_EQ(px(x, oy), (x + oy) % 2 == 0 ? black : white) << x;
}

TEST_F(MacGuiDialog, LabelsTakeTheirSubstitutions) {
	MacGuiImpl *impl = start({});
	std::unique_ptr<Window> w = plainWindow(impl);
	// Substitutions are numbered from 0 in the order they are added, so ^0 gives the eight letters
	// and ^1 gives "B". The lengths differ widely so that a wrong choice shows up in the measured
	// width. A number with no substitution and a lone ^ at the end stay as they are.
	w->addSubstitution("AAAAAAAA");
	w->addSubstitution("B");
	const Graphics::Font *font = impl->getFont(0);
	ASSERT_NE(font, nullptr);
	const struct {
		const char *label;
		std::string shown;
	} rows[] = {{"x^1y", "xBy"}, {"x^0y", "xAAAAAAAAy"}, {"x^5y", "x^5y"}, {"xy^", "xy^"}};
	for (const auto &row : rows) {
		MacGuiImpl::MacStaticText *text = w->addStaticText(Common::Rect(0, 0, 300, 20), row.label, true);
		// The text drawn cannot be read back, so the returned width is compared with what the font
		// measures for the expected string. The 300 pixels of room are meant to be ample for the
		// longest row.
		const int width = text->drawLabelText(row.label, 0, 0, 300, 0, 0, Graphics::kTextAlignLeft, false, 0);
		EXPECT_EQ(width, font->getStringWidth(Common::String(row.shown.c_str()))) << row.label;
	}
}

TEST_F(MacGuiDialog, TheTextFieldEditsInMacRoman) {
	MacGuiImpl *impl = start({});
	std::unique_ptr<Window> w = plainWindow(impl);
	MacGuiImpl::MacEditText *field = w->addEditText(Common::Rect(10, 10, 300, 26), "", true);
	Common::Event e = keyEvent(Common::KEYCODE_a, 'a');
	// The field holds 31 characters. One more is reported as handled but not stored, so the key is
	// not passed on to anything else and the length stays at 31.
	for (int i = 0; i < 31; i++)
		ASSERT_TRUE(field->handleKeyDown(e));
	EXPECT_TRUE(field->handleKeyDown(e)) << "the 32nd character is swallowed";
	EXPECT_EQ(field->getText().size(), 31u);

	field->setText("");
	field->setCaret(0, 0);
	// Keys arrive as Unicode and are stored in Mac Roman: é comes in as 0xE9, is kept as the
	// single byte 0x8E and leaves as two bytes of UTF-8. The euro sign is refused, as is a letter
	// pressed with Ctrl; both return false and leave the text alone.
	Common::Event eAcute = keyEvent(Common::KEYCODE_INVALID, 0xE9);
	EXPECT_TRUE(field->handleKeyDown(eAcute));
	EXPECT_EQ((byte)field->getText()[0], 0x8E);
	EXPECT_EQ(std::string(field->textAsUtf8().c_str()), "\xC3\xA9");
	Common::Event euro = keyEvent(Common::KEYCODE_INVALID, 0x20AC);
	EXPECT_FALSE(field->handleKeyDown(euro));
	Common::Event ctrl = keyEvent(Common::KEYCODE_a, 'a', Common::KBD_CTRL);
	EXPECT_FALSE(field->handleKeyDown(ctrl));

	// Arrows over selections.
	field->setText("abcdefghij");
	Common::Event right = keyEvent(Common::KEYCODE_RIGHT, 0), left = keyEvent(Common::KEYCODE_LEFT, 0);
	// The second number is the length of the selection and is negative when it runs to the left.
	// An arrow moves one place beyond the selection's far end and not just to its edge: 2 + 3 + 1
	// = 6 to the right, 5 - 2 - 1 = 2 to the left. The selection is empty afterwards.
	field->setCaret(2, 3);
	field->handleKeyDown(right);
	EXPECT_EQ(field->caretIndex(), 6);
	field->setCaret(5, -2);
	field->handleKeyDown(left);
	EXPECT_EQ(field->caretIndex(), 2);
	EXPECT_EQ(field->selectionLength(), 0);

	// Double clicks select the run under the caret: spaces, or the last word after the end.
	Common::Event dbl;
	field->setText("a   b");
	field->setCaret(2, 0);
	field->handleDoubleClick(dbl);
	EXPECT_EQ(field->caretIndex(), 1);
	EXPECT_EQ(field->selectionLength(), 3);
	field->setText("ab cd");
	field->setCaret(5, 0);
	field->handleDoubleClick(dbl);
	EXPECT_EQ(field->caretIndex(), 3);
	EXPECT_EQ(field->selectionLength(), 2);
	// Backspace deletes the selection.
	Common::Event back = keyEvent(Common::KEYCODE_BACKSPACE, 8);
	field->handleKeyDown(back);
	EXPECT_EQ(std::string(field->getText().c_str()), "ab ");
}

TEST_F(MacGuiDialog, ScrollBarsPageRepeatAndMapValues) {
	MacGuiImpl *impl = start({});
	std::unique_ptr<Window> w = plainWindow(impl);
	// The bar stands at x = 300 from y = 10, 160 pixels high, with values 0 to 50 and a page of 10
	// lines.
	MacGuiImpl::MacSlider *bar = w->addSlider(300, 10, 160, 0, 50, 10, true);
	MacGuiImpl::MacDialogEvent e;
	w->runDialog(e);
	bar->setValue(20);
	const int h20 = bar->handleTop(20);
	// A press above the handle pages 9 lines.
	h.events().pushEvent(at(w.get(), Common::EVENT_LBUTTONDOWN, 305, h20 - 5));
	// Paging moves one line less than the page, so a line stays in view: 20 - 9 = 11. The release
	// that follows matters, as a button still held would go on acting in later rounds.
	w->runDialog(e);
	EXPECT_EQ(bar->getValue(), 11);
	h.events().pushEvent(at(w.get(), Common::EVENT_LBUTTONUP, 305, h20 - 5));
	w->runDialog(e);

	// Holding the down arrow: the first repeat after 200 ms, then every 80 ms.
	h.events().pushEvent(at(w.get(), Common::EVENT_LBUTTONDOWN, 305, 10 + 160 - 5));
	w->runDialog(e);
	EXPECT_EQ(bar->getValue(), 12);
	EXPECT_TRUE(bar->downArrowPressed());
	h.system().advanceMillis(199);
	w->runDialog(e);
	EXPECT_EQ(bar->getValue(), 12);
	h.system().advanceMillis(1);
	w->runDialog(e);
	EXPECT_EQ(bar->getValue(), 13);
	h.system().advanceMillis(79);
	w->runDialog(e);
	EXPECT_EQ(bar->getValue(), 13);
	h.system().advanceMillis(1);
	w->runDialog(e);
	EXPECT_EQ(bar->getValue(), 14);
	h.events().pushEvent(at(w.get(), Common::EVENT_LBUTTONUP, 305, 10 + 160 - 5));
	w->runDialog(e);
	EXPECT_FALSE(bar->downArrowPressed());

	// Stops win over the linear mapping; an empty range gives its one value and position.
	MacGuiImpl::MacSliderBase base(w.get(), Common::Rect(0, 0, 100, 10), 0, 10, 0, 100, true);
	EXPECT_EQ(base.valueFromPos(40), 4);
	EXPECT_EQ(base.valueFromPos(44), 4);
	EXPECT_EQ(base.valueFromPos(45), 5);
	base.addStop(40, 3);
	EXPECT_EQ(base.valueFromPos(40), 3);
	EXPECT_EQ(base.posFromValue(3), 40);
	// Equal limits would make the linear mapping divide by zero. This slider gives value 7 for a
	// position outside its range, position 30 for a value outside it, and clamps 100 to 7.
	MacGuiImpl::MacSliderBase flat(w.get(), Common::Rect(0, 0, 100, 10), 7, 7, 30, 30, true);
	EXPECT_EQ(flat.valueFromPos(50), 7);
	EXPECT_EQ(flat.posFromValue(9), 30);
	flat.setValue(100);
	EXPECT_EQ(flat.getValue(), 7);
}

TEST_F(MacGuiDialog, AShortListIgnoresItsScrollBarAndTheEnd) {
	MacGuiImpl *impl = start({});
	std::unique_ptr<Window> w = plainWindow(impl);
	Common::Array<Common::String> names;
	for (const char *n : {"one", "two", "three"})
		names.push_back(n);
	MacGuiImpl::MacListBox *list = w->addListBox(Common::Rect(10, 10, 200, 90), names, true); // 5 rows of room
	EXPECT_EQ(list->rowCount(), 3u);
	// Three entries in room for five leave nothing to scroll, so the bar does not claim the mouse
	// even within its own strip.
	EXPECT_FALSE(list->scrollBar()->hitTest(190, 50));
	// The click lands at y = 47, inside the third row, which spans 42 to 58.
	click(w.get(), 20, 10 + 16 * 2 + 5);
	EXPECT_EQ(list->getValue(), 2);
	Common::Event down = keyEvent(Common::KEYCODE_DOWN, 0);
	// At the last entry the key is returned as not handled and the value stays, rather than
	// wrapping round to the first entry.
	EXPECT_FALSE(list->handleKeyDown(down));
	EXPECT_EQ(list->getValue(), 2);
	Common::Event up = keyEvent(Common::KEYCODE_UP, 0);
	list->handleKeyDown(up);
	EXPECT_EQ(list->getValue(), 1);
	EXPECT_EQ(list->row(1)->textColor(), impl->getWhite()) << "the selected row is inverted";
}

// A pop-up of three entries at value 1: it opens 16 pixels above itself, a choice flashes
// and is taken; with enhancements a release on the current entry keeps the list open.
void MacGuiDialog::popUpRound(bool enhanced) {
	// The two modes part at the first release and come together again before the choice is made,
	// so the later checks are the same for both.
	MacGuiImpl *impl = start({}, enhanced);
	std::unique_ptr<Window> w = plainWindow(impl);
	Common::Array<Common::String> items;
	for (const char *n : {"Slow", "Normal", "Fast"})
		items.push_back(n);
	MacGuiImpl::MacPopUpMenu *pop = w->addPopUpMenu(Common::Rect(10, 100, 200, 140), "Speed:", 60, items, true);
	pop->setValue(1);
	MacGuiImpl::MacDialogEvent e;
	w->runDialog(e);
	// The list is placed so that the current entry covers the control: with value 1 it starts at
	// 100 - 16 = 84, which puts "Normal" at 100 to 116 and "Fast" at 116 to 132. Press and release
	// at y = 105 are therefore both on the current entry.
	h.events().pushEvent(at(w.get(), Common::EVENT_LBUTTONDOWN, 100, 105));
	w->runDialog(e);
	ASSERT_TRUE(pop->isListOpen());
	EXPECT_EQ(pop->listRect().top, 100 - 16);
	h.events().pushEvent(at(w.get(), Common::EVENT_LBUTTONUP, 100, 105));
	w->runDialog(e);
	EXPECT_EQ(pop->isListOpen(), enhanced);
	EXPECT_EQ(pop->isSticky(), enhanced);
	// Sticky: the next press inside the list does nothing and its release chooses.
	h.events().pushEvent(at(w.get(), Common::EVENT_LBUTTONDOWN, 100, enhanced ? 121 : 105));
	w->runDialog(e);
	ASSERT_TRUE(pop->isListOpen());
	// The flashing happens within the round that handles the release, so the clock is read before
	// it. Position 121 is in the third entry, hence value 2.
	const uint32 before = h.system().getMillis();
	h.events().pushEvent(at(w.get(), Common::EVENT_MOUSEMOVE, 100, 121));
	h.events().pushEvent(at(w.get(), Common::EVENT_LBUTTONUP, 100, 121));
	ASSERT_TRUE(w->runDialog(e));
	EXPECT_EQ(e.type, kDialogValueChanged);
	EXPECT_EQ(pop->getValue(), 2);
	EXPECT_FALSE(pop->isListOpen());
	EXPECT_EQ(h.system().getMillis() - before, 180u) << "six flash steps of 30 ms";
	// Below the last entry: nothing highlighted, one warning for the open list.
	h.events().pushEvent(at(w.get(), Common::EVENT_LBUTTONDOWN, 100, 105));
	h.events().pushEvent(at(w.get(), Common::EVENT_MOUSEMOVE, 100, 125));
	h.events().pushEvent(at(w.get(), Common::EVENT_MOUSEMOVE, 100, 130));
	w->runDialog(e);
	EXPECT_EQ(pop->highlighted(), -1);
	EXPECT_EQ(warnings("Max selection value exceeded"), 1);
}

TEST_F(MacGuiDialog, PopUpsChooseOnRelease) {
	popUpRound(false);
}

TEST_F(MacGuiDialog, PopUpsStickWithEnhancements) {
	popUpRound(true);
}

TEST_F(MacGuiDialog, FramesCheckBoxesAndTheIBeam) {
	MacGuiImpl *impl = start({});
	std::unique_ptr<Window> w = plainWindow(impl);
	MacGuiImpl::MacCheckbox *box = w->addCheckbox(Common::Rect(10, 10, 200, 26), "Music", true);
	w->addEditText(Common::Rect(10, 40, 200, 56), "name", true);
	MacGuiImpl::MacDialogEvent e;
	// The first round draws the window. The frame is then read down the middle column, away from
	// the corners, on the full surface; its six rows are the margin that inner coordinates leave
	// out.
	w->runDialog(e);
	// The version-5 frame: an outer line, two white rows, a double line.
	const Graphics::Surface *s = w->surface();
	const uint32 black = impl->getBlack(), white = impl->getWhite();
	const int mid = s->w / 2;
	const uint32 want[] = {black, white, white, black, black, white};
	for (int y = 0; y < 6; y++)
		EXPECT_EQ(s->getPixel(mid, y), want[y]) << y;

	// One click on a check box makes two events: the activation comes back first and the change of
	// value waits for the next round, although the value itself is already 1.
	click(w.get(), 15, 18, &e);
	EXPECT_EQ(e.widget, box);
	EXPECT_EQ(e.type, kDialogActivated);
	EXPECT_EQ(box->getValue(), 1);
	ASSERT_TRUE(w->runDialog(e)) << "the value change follows";
	EXPECT_EQ(e.type, kDialogValueChanged);

	// The I-beam: over the field only, gone once a key is handled.
	h.events().pushEvent(at(w.get(), Common::EVENT_MOUSEMOVE, 50, 45));
	w->runDialog(e);
	EXPECT_TRUE(w->hasBeamCursor());
	h.events().pushEvent(at(w.get(), Common::EVENT_MOUSEMOVE, 50, 100));
	w->runDialog(e);
	EXPECT_FALSE(w->hasBeamCursor());
	// The move and the key are handled in the same round and in this order. The pointer is still
	// over the field when the round ends, so it is the key that removes the I-beam.
	h.events().pushEvent(at(w.get(), Common::EVENT_MOUSEMOVE, 50, 45));
	h.events().pushEvent(keyEvent(Common::KEYCODE_x, 'x'));
	w->runDialog(e);
	EXPECT_FALSE(w->hasBeamCursor());
	w->update(false);
}

// Rows of the inner area as letters: B black, W white, . anything else.
std::vector<std::string> rowsOfInner(Window *w, const Common::Rect &r) {
	std::vector<std::string> rows;
	for (int y = r.top; y < r.bottom; y++) {
		std::string row;
		for (int x = r.left; x < r.right; x++) {
			// Compares palette indices, so a dot means a colour other than the window's two.
			// Callers fill the surface with such a colour beforehand to make untouched pixels
			// stand out. The rectangle must lie within the inner surface, as pixels are read
			// without clipping.
			const uint32 p = w->innerSurface()->getPixel(x, y);
			row += p == w->black() ? 'B' : p == w->white() ? 'W' : '.';
		}
		rows.push_back(row);
	}
	return rows;
}

// The interface's colours in the game palette, so that black and white differ.
void useGuiColours(QuarnEngine *vm, MacGuiImpl *impl) {
	MacGuiImpl::setMacGuiColors(vm->_currentPalette);
	impl->setPaletteDirty();
}

TEST_F(MacGuiDialog, PatternShapesFillByTheirFourByFourPatterns) {
	MacGuiImpl *impl = start({});
	useGuiColours(vm, impl);
	std::unique_ptr<Window> w = plainWindow(impl);
	Graphics::Surface *s = w->innerSurface();
	// A pattern is four rows of four bits, read from the top digit down with a set bit for black:
	// 0x2828 starts with 2, or 0010, giving WWBW, then 8, or 1000, giving BWWW. When only
	// darkening, clear bits leave the pixel alone instead of painting it white. A number past the
	// end of the patterns draws nothing.
	const struct {
		const char *name;
		uint32 pattern;
		bool darkenOnly;
		std::vector<std::string> rows; // of (0, 0)-(8, 4)
	} rows[] = {
	    {"0xA5A5", 2, false, {"BWBWBWBW", "WBWBWBWB", "BWBWBWBW", "WBWBWBWB"}},
	    {"0x2828 darkening only", 1, true, {"..B...B.", "B...B...", "..B...B.", "B...B..."}},
	    {"0x2828 again at 7", 7, false, {"WWBWWWBW", "BWWWBWWW", "WWBWWWBW", "BWWWBWWW"}},
	    {"the darkening patterns stop at 4", 5, true, {"........", "........", "........", "........"}},
	    {"past the patterns", 8, false, {"........", "........", "........", "........"}},
	    {"white", 0, false, {"WWWWWWWW", "WWWWWWWW", "WWWWWWWW", "WWWWWWWW"}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		// Colour 7 is neither black nor white here, so each row starts from a surface on which
		// untouched pixels read as dots.
		s->fillRect(Common::Rect(s->w, s->h), 7);
		w->drawPatternRoundRect(Common::Rect(0, 0, 8, 4), 0, row.pattern, true, row.darkenOnly);
		EXPECT_EQ(rowsOfInner(w.get(), Common::Rect(0, 0, 8, 4)), row.rows);
	}
	// An outline with round corners leaves its inside and its corners alone; what lies
	// outside the window is left out.
	s->fillRect(Common::Rect(s->w, s->h), 7);
	// With a radius of 4 the top row leaves three pixels free at each end, so 14 of 20 are black.
	// In the middle rows only the two sides are drawn.
	w->drawPatternRoundRect(Common::Rect(0, 0, 20, 12), 4, 4, false, false);
	EXPECT_EQ(rowsOfInner(w.get(), Common::Rect(0, 0, 20, 1))[0], "...BBBBBBBBBBBBBB...");
	EXPECT_EQ(rowsOfInner(w.get(), Common::Rect(0, 6, 20, 7))[0], "B..................B");
	// The rectangle reaches over the left, top and right edges and ends before row 3, so the fill
	// covers rows 0 to 2. The single B in row 3 is the left side of the outline drawn just before,
	// which begins there below its corner.
	w->drawPatternRoundRect(Common::Rect(-30, -30, s->w + 30, 3), 2, 4, true, true);
	EXPECT_EQ(rowsOfInner(w.get(), Common::Rect(0, 0, 4, 4)),
	          std::vector<std::string>({"BBBB", "BBBB", "BBBB", "B..."}));
}

TEST_F(MacGuiDialog, TextBoxesAndStyledLines) {
	MacGuiImpl *impl = start({});
	useGuiColours(vm, impl);
	std::unique_ptr<Window> w = plainWindow(impl);
	Graphics::Surface *s = w->innerSurface();
	auto count = [&](const Common::Rect &r, uint32 colour) {
		int n = 0;
		for (int y = r.top; y < r.bottom; y++)
			for (int x = r.left; x < r.right; x++)
				n += s->getPixel(x, y) == colour;
		return n;
	};
	using Line = MacGuiImpl::TextLine;
	// A style past 7 ends the list: the third line is not drawn.
	const Line lines[] = {{2, 2, 7, Graphics::kTextAlignLeft, "Hello"},
	                      {2, 20, 8, Graphics::kTextAlignLeft, "Gone"},
	                      {2, 40, 7, Graphics::kTextAlignLeft, "Gone"},
	                      {0, 0, 0, Graphics::kTextAlignLeft, nullptr}};
	for (bool inverse : {false, true}) {
		SCOPED_TRACE(inverse);
		// Refilled for each pass, so that neither the first box nor its corners can stand in for
		// the second.
		s->fillRect(Common::Rect(s->w, s->h), 7);
		const Common::Rect box(10, 10, 110, 70);
		w->drawTextBox(box, lines, inverse, 9);
		const uint32 fg = inverse ? w->white() : w->black(), bg = inverse ? w->black() : w->white();
		// The outline in the text's colour, the round corners left as they were.
		EXPECT_EQ(s->getPixel(60, 10), fg);
		// Rectangles leave out their right and bottom edges, so the box from (10, 10) to (110, 70)
		// has its last column at 109 and its last row at 69.
		EXPECT_EQ(s->getPixel(60, 69), fg);
		EXPECT_EQ(s->getPixel(10, 40), fg);
		EXPECT_EQ(s->getPixel(109, 40), fg);
		EXPECT_EQ(s->getPixel(10, 10), 7u);
		EXPECT_EQ(s->getPixel(109, 69), 7u);
		EXPECT_GT(count(Common::Rect(12, 12, 108, 28), fg), 10) << "the first line";
		EXPECT_EQ(count(Common::Rect(20, 30, 100, 60), fg), 0) << "nothing after the style past 7";
		// The other lines would start at y = 30 and y = 50, both within this area. It must hold
		// nothing but background, which is 80 * 30 = 2400 pixels.
		EXPECT_EQ(count(Common::Rect(20, 30, 100, 60), bg), 80 * 30);
	}
	// The outlined title draws in both colours, on whatever was there.
	s->fillRect(Common::Rect(s->w, s->h), 7);
	const Line title[] = {{20, 0, 0, Graphics::kTextAlignLeft, "Title"}, {0, 0, 0, Graphics::kTextAlignLeft, nullptr}};
	w->drawTexts(Common::Rect(0, 100, 200, 140), title);
	EXPECT_GT(count(Common::Rect(0, 100, 200, 140), w->black()), 10);
	EXPECT_GT(count(Common::Rect(0, 100, 200, 140), w->white()), 5);
	// No black may appear above the box, which shows that the title is placed relative to the
	// rectangle and not to the window.
	EXPECT_EQ(count(Common::Rect(0, 0, s->w, 100), w->black()), 0);
}

TEST_F(MacGuiDialog, TheFileMenuSavesAndOpensThroughItsDialogs) {
	MacGuiImpl *impl = start({});
	// The key must be queued before the menu call, since that call runs the dialog to its end.
	// Return presses the default button.
	h.events().pushTyped(keyEvent(Common::KEYCODE_RETURN, 13));
	ASSERT_TRUE(impl->handleMenu(201, "Save"));
	// The menu does not save by itself; it leaves a request in the engine's fields. With no saves
	// present the first slot is 1, and the description is the name the dialog proposes.
	EXPECT_EQ(vm->_saveLoadFlag, 1);
	EXPECT_EQ(vm->_saveLoadSlot, 1);
	EXPECT_EQ(std::string(vm->_saveLoadDescription.c_str()), "Monkey Save");

	// Cleared so that the flag of 2 checked below must come from the Open command. The one save
	// present, in slot 4, is what Return opens without any selection being made.
	vm->_saveLoadFlag = 0;
	save(4, "Four");
	h.events().pushTyped(keyEvent(Common::KEYCODE_RETURN, 13));
	ASSERT_TRUE(impl->handleMenu(200, "Open"));
	EXPECT_EQ(vm->_saveLoadFlag, 2);
	EXPECT_EQ(vm->_saveLoadSlot, 4);
}

TEST_F(MacGuiDialog, SaveTakesATypedNameAndANewSlot) {
	MacGuiImpl *impl = start({});
	// Return with the proposed name; then a quit answers false.
	for (const char *c : {"M", "y"})
		h.events().pushTyped(keyEvent(Common::KEYCODE_INVALID, (uint16)c[0]));
	h.events().pushTyped(keyEvent(Common::KEYCODE_RETURN, 13));
	// Gives neighbouring rows different colours, so a background put back at the wrong height
	// would differ. The copy is taken now because the dialog draws into this same surface.
	for (int y = 0; y < 400; y++)
		memset(vm->_macScreen->getBasePtr(0, y), y % 7, 640);
	const std::string before((const char *)vm->_macScreen->getPixels(), 640 * 400);
	int slot = -7;
	Common::String name;
	ASSERT_TRUE(impl->runSaveDialog(slot, name));
	EXPECT_EQ(slot, 1);
	EXPECT_EQ(std::string(name.c_str()), "My");
	EXPECT_EQ(std::string((const char *)vm->_macScreen->getPixels(), 640 * 400), before)
	    << "the screen under the dialog is back";
}

TEST_F(MacGuiDialog, ASaveWithNoSlotFreeIsRefused) {
	MacGuiImpl *impl = start({});
	// Fills slots 1 to 99, which leaves none for a new save. Return then cannot finish the dialog,
	// so a quit is queued behind it to end the loop. The slot is set to -1, replacing the 5 passed
	// in.
	for (int s = 1; s < 100; s++)
		save(s, "x");
	h.events().pushTyped(keyEvent(Common::KEYCODE_RETURN, 13));
	Common::Event quit;
	quit.type = Common::EVENT_QUIT;
	h.events().pushTyped(quit);
	int slot = 5;
	Common::String name;
	EXPECT_FALSE(impl->runSaveDialog(slot, name));
	EXPECT_EQ(slot, -1);
}

TEST_F(MacGuiDialog, OpenTakesADoubleClickedSave) {
	MacGuiImpl *impl = start({});
	save(3, "Third");
	save(7, "Seventh");
	// Not a readable save, yet it keeps its place in the list with a warning for a name. Names and
	// slots are parallel arrays in ascending order of slot, here 3, 7 and 9.
	h.saves().put(QuarnEngine::makeSavegameName(Harness::kTarget, 9, false).c_str(), "damaged");
	Common::Array<Common::String> names;
	Common::Array<int> slots;
	impl->listSaveGames(names, slots, 100);
	ASSERT_EQ(slots.size(), 3u);
	EXPECT_EQ(slots[1], 7);
	EXPECT_EQ(std::string(names[1].c_str()), "Seventh");
	EXPECT_EQ(std::string(names[2].c_str()), "WARNING: wrong save version");
	// The third argument limits the number of entries. A limit of 0 also empties the arrays filled
	// by the call before, so results do not pile up across calls.
	impl->listSaveGames(names, slots, 0);
	EXPECT_TRUE(slots.empty());

	// The list's second row at (14, 31 + 16) of the window's inner area.
	const Common::Rect bounds = impl->dialogWindowBounds(Common::Rect(88, 28, 448, 210));
	const int x = bounds.left + 6 + 30, y = bounds.top + 6 + 31 + 16 + 5;
	// Two clicks at one spot with no time between them make a double click. It both selects the
	// second row and opens it, and that row stands for slot 7.
	for (int i = 0; i < 2; i++) {
		h.events().pushTyped(mouseEvent(Common::EVENT_LBUTTONDOWN, x, y));
		h.events().pushTyped(mouseEvent(Common::EVENT_LBUTTONUP, x, y));
	}
	int slot = -1;
	ASSERT_TRUE(impl->runOpenDialog(slot));
	EXPECT_EQ(slot, 7);
}

TEST_F(MacGuiDialog, QuestionsAnswerByTheirButtons) {
	MacGuiImpl *impl =
	    start({{"DITL", 502,
	            QuarnTest::ditlResource(
	                {{50, 20, 70, 100, 4, "Yes"}, {50, 120, 70, 200, 4, "No"}, {10, 20, 40, 300, 8, "^0"}})}});
	const Common::Rect bounds = impl->dialogWindowBounds(Common::Rect(86, 88, 426, 174));
	// The buttons span x 20 to 100 and 120 to 200, moved by 2 when placed, so 50 hits "Yes" and
	// 170 hits "No"; y = 55 is within both. The events are queued in screen coordinates before the
	// question is asked, because the call blocks until it is answered.
	auto press = [&](int x) {
		const int sx = bounds.left + 6 + x, sy = bounds.top + 6 + 55;
		h.events().pushTyped(mouseEvent(Common::EVENT_LBUTTONDOWN, sx, sy));
		h.events().pushTyped(mouseEvent(Common::EVENT_LBUTTONUP, sx, sy));
	};
	press(170);
	EXPECT_FALSE(impl->runQuestion("Quit?"));
	press(50);
	EXPECT_TRUE(impl->runQuestion("Quit?"));
	h.events().requestQuit();
	EXPECT_TRUE(impl->runQuestion("Quit?")) << "a quit request answers yes";
	EXPECT_FALSE(vm->isPaused()) << "the engine runs again after each question";
}

// The banner: a window at (70, 189)-(570, 211) with the double rounded frame, its text centred
// in the interface's font 16; the screen under it comes back when it goes, and the engine's
// Macintosh banner waits for a key between the two.
TEST_F(MacGuiDialog, TheBannerShowsItsTextUntilAKeyAndPutsTheScreenBack) {
	MacGuiImpl *impl = start({});
	h.system().initSize(640, 400);
	// The Macintosh screen and the system screen are both set to colour 5. The banner has to be
	// checked on the one the user sees and, once removed, must leave it as it was.
	vm->_macScreen->fillRect(Common::Rect(640, 400), 5);
	h.system().copyRectToScreen(vm->_macScreen->getPixels(), 640, 0, 0, 640, 400);
	// Windows move down with the rows the Macintosh screen adds above the game's.
	const int down = 2 * vm->_macScreenDrawOffset;
	const auto at = [&](int x, int y) { return (uint32)h.system().screen()[(size_t)((y + down) * 640 + x)]; };
	const auto area = [&] {
		std::vector<uint32> out;
		// Reaches 4 rows beyond the banner above and below and 10 columns on each side, so stray
		// drawing outside the window is caught as well.
		for (int y = 185; y < 215; y++) // the banner's rows
			for (int x = 60; x < 580; x++)
				out.push_back(at(x, y));
		return out;
	};
	const std::vector<uint32> before = area();
	impl->drawBanner("Paused");
	ASSERT_NE(impl->bannerWindow(), nullptr);
	const uint32 black = impl->bannerWindow()->black(), white = impl->bannerWindow()->white();
	EXPECT_EQ(at(70, 189), 5u) << "the rounded corner leaves the screen";
	EXPECT_EQ(at(72, 189), black);
	EXPECT_EQ(at(567, 210), black);
	EXPECT_EQ(at(70, 200), black);
	EXPECT_EQ(at(80, 191), black) << "the inner frame";
	EXPECT_EQ(at(75, 195), white);
	// Finds the leftmost and rightmost black pixel within the frame. The limits start out crossed,
	// so with no text drawn left stays above right and the assertion below fails. The middle
	// expected is (70 + 570) / 2 = 320.
	int left = 640, right = -1;
	for (int y = 195; y < 206; y++)
		for (int x = 76; x < 564; x++)
			if (at(x, y) == black) {
				left = std::min(left, x);
				right = std::max(right, x);
			}
	ASSERT_LT(left, right) << "the text is drawn";
	EXPECT_NEAR((left + right) / 2, 320, 3) << "centred";
	impl->undrawBanner();
	EXPECT_EQ(area(), before);

	// The key is queued before the call that waits for it, or the wait would find nothing to end
	// it.
	h.events().pushEvent(keyEvent(Common::KEYCODE_a, 'a'));
	const Common::KeyState key = vm->mac_showBannerAndPause("Paused", -1);
	EXPECT_EQ(key.ascii, 'a');
	EXPECT_EQ(std::string(vm->_lastBannerText.c_str()), "Paused");
	EXPECT_FALSE(vm->isMessageBannerActive());
	EXPECT_EQ(area(), before);
	EXPECT_EQ(gui->impl()->bannerWindow(), nullptr);
}

// The Standard File dialogs as they show, probed at the places their layout gives (in the
// window's inner area) and searched for their 16 x 16 decorations.
const uint16 kFolder[16] = {0x0000, 0x0000, 0x0000, 0x0000, 0x1E00, 0x21FC, 0x2002, 0xFFE2,
                            0x8012, 0x4012, 0x400A, 0x200A, 0x2006, 0x1FFE, 0x0000, 0x0000};
const uint16 kTriangle[16] = {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x3FF8, 0x1FF0, 0x0FE0,
                              0x07C0, 0x0380, 0x0100, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000};
const uint16 kDisk[16] = {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x7FFE, 0x8001, 0x8001,
                          0xA001, 0x8001, 0x7FFE, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000};

TEST_F(MacGuiDialog, TheOpenAndSaveDialogsShowTheStandardFileLayout) {
	const struct {
		const char *name;
		Common::Rect bounds;
		int defaultTop, cancelTop, separator, listBottom;
		bool save;
	} rows[] = {
	    {"Open", Common::Rect(88, 28, 448, 210), 137, 106, 93, 161, false},
	    {"Save", Common::Rect(110, 27, 470, 231), 163, 132, 121, 129, true},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		MacGuiImpl *impl = start({});
		save(2, "Second");
		h.system().initSize(640, 400);
		// The Macintosh screen as the dialog's first round has drawn it, then a quit ends the dialog.
		std::vector<byte> shown;
		// The dialog has to be captured while it is open. The gate is called before typed events
		// are let through, so its first call sees the finished drawing; later calls keep that
		// copy. Returning true lets the quit pass.
		h.events().setTypingGate([&] {
			if (shown.empty())
				shown.assign((const byte *)vm->_macScreen->getPixels(),
				             (const byte *)vm->_macScreen->getPixels() + 640 * 400);
			return true;
		});
		Common::Event quit;
		quit.type = Common::EVENT_QUIT;
		h.events().pushTyped(quit);
		h.events().resetQuit();
		int slot = 0;
		Common::String name;
		EXPECT_FALSE(row.save ? impl->runSaveDialog(slot, name) : impl->runOpenDialog(slot));
		// The gate refers to variables of this loop round, so it has to be removed before they go
		// out of scope.
		h.events().setTypingGate(nullptr);
		ASSERT_EQ(shown.size(), 640u * 400u);
		const Common::Rect bounds = impl->dialogWindowBounds(row.bounds);
		const uint32 black = impl->getBlack();
		// Takes a point of the inner area and tests the captured screen there. Points off the
		// screen count as blank, so searches near an edge need no limits of their own.
		const auto ink = [&](int x, int y) {
			const int sx = bounds.left + 6 + x, sy = bounds.top + 6 + y;
			return sx >= 0 && sx < 640 && sy >= 0 && sy < 400 && shown[(size_t)(sy * 640 + sx)] == black;
		};
		const auto inkRow = [&](int y, int x0, int x1) {
			int n = 0;
			for (int x = x0; x <= x1; x++)
				n += ink(x, y);
			return n;
		};
		const auto inkColumn = [&](int x, int y0, int y1) {
			int n = 0;
			for (int y = y0; y <= y1; y++)
				n += ink(x, y);
			return n;
		};
		// A button's frame: its top and bottom rows and its sides, inside the rounded corners.
		for (int top : {row.defaultTop, row.cancelTop, 62, 34}) {
			SCOPED_TRACE(top);
			// Each button covers x 254 to 333 and 20 rows. From 260 to 328 are 69 pixels and from
			// top + 6 to top + 13 are 8 rows, so the expected numbers mean unbroken lines.
			EXPECT_EQ(inkRow(top, 260, 328), 69);
			EXPECT_EQ(inkRow(top + 19, 260, 328), 69);
			EXPECT_EQ(inkColumn(254, top + 6, top + 13), 8);
			EXPECT_EQ(inkColumn(333, top + 6, top + 13), 8);
			EXPECT_EQ(inkColumn(256, top + 3, top + 16), 0) << "nothing just inside the frame";
		}
		// The dotted separator: every other pixel from 253 to 334.
		EXPECT_EQ(inkRow(row.separator, 253, 334), 41);
		// The separator is one row thick: the 82 pixels from 253 to 334 hold 41 dots, and the rows
		// directly above and below hold none.
		EXPECT_EQ(inkRow(row.separator - 1, 253, 334) + inkRow(row.separator + 1, 253, 334), 0);
		// The list's frame.
		EXPECT_EQ(inkColumn(14, 32, row.listBottom - 2), row.listBottom - 33);
		EXPECT_EQ(inkRow(31, 15, 230), 216);
		// The decorations: each bitmap found once where its box says.
		const auto find = [&](const uint16 *bitmap, const Common::Rect &within) {
			std::vector<Common::Point> at;
			// The highest bit of each word is the leftmost pixel. Blank pixels have to match as
			// well as black ones, so a solid area or an overlapping line does not pass for the
			// bitmap, and a hit fixes its exact top left corner.
			for (int y = within.top; y + 16 <= within.bottom; y++)
				for (int x = within.left; x + 16 <= within.right; x++) {
					bool same = true;
					for (int r = 0; r < 16 && same; r++)
						for (int c = 0; c < 16 && same; c++)
							same = ink(x + c, y + r) == ((bitmap[r] & (0x8000 >> c)) != 0);
					if (same)
						at.push_back(Common::Point((int16)x, (int16)y));
				}
			return at;
		};
		const std::vector<Common::Point> folder = find(kFolder, Common::Rect(14, 8, 232, 27));
		const std::vector<Common::Point> triangle = find(kTriangle, Common::Rect(14, 8, 232, 27));
		const std::vector<Common::Point> disk = find(kDisk, Common::Rect(232, 10, 344, 28));
		ASSERT_EQ(folder.size(), 1u);
		ASSERT_EQ(triangle.size(), 1u);
		ASSERT_EQ(disk.size(), 1u);
		EXPECT_EQ(folder[0].y, 9);
		EXPECT_EQ(triangle[0].y, 9);
		EXPECT_EQ(disk[0].y, 10);
		// The folder box about the middle of (14, 232): its text from tx1 to tx2.
		const int tx1 = folder[0].x + 19, tx2 = triangle[0].x - 4;
		EXPECT_NEAR(tx1 + tx2, 14 + 232, 1);
		// The columns from tx1 - 23 to tx2 + 23 number tx2 - tx1 + 47. The last belongs to the
		// shadow, which starts lower down, so the top row has one black pixel fewer.
		EXPECT_EQ(inkRow(8, tx1 - 23, tx2 + 23), tx2 - tx1 + 46) << "the box's top, the shadow's column aside";
		EXPECT_EQ(inkRow(26, tx1 - 20, tx2 + 23), tx2 - tx1 + 44) << "its shadow";
		EXPECT_EQ(inkColumn(tx2 + 23, 11, 26), 16);
		if (row.save) {
			// The name field's frame, and "New" disabled above Cancel.
			EXPECT_EQ(inkRow(156, 14, 231), 218);
			EXPECT_EQ(inkRow(177, 14, 231), 218);
			EXPECT_EQ(inkColumn(14, 156, 177), 22);
			EXPECT_EQ(inkColumn(231, 156, 177), 22);
			EXPECT_EQ(inkRow(90, 260, 328), 69);
		}
	}
}

// The later games' frame in the interface's blue-grey colours, its outermost ring left to the
// screen; and a dialog opened from the bar greys the bar (style 1) or lights the first title
// (style 2), on the system screen and the Macintosh screen alike.
TEST_F(MacGuiDialog, TheLaterFrameAndTheMenuBarUnderADialog) {
	MacGuiImpl *impl = start({});
	h.system().initSize(640, 400);
	// The window manager keeps a palette of its own, so it needs the same 256 colours before its
	// drawing can be compared by index.
	impl->getWindowManager()->passPalette(vm->_currentPalette, 256);
	const uint32 black = impl->getBlack(), white = impl->getWhite();
	// The interface's entries: (102, 102, 153), (187, 187, 187), (204, 204, 255).
	const uint32 dark = 246, mid = 247, light = 248;
	// The version picks the frame when the window is created, so it is changed first. The inner
	// block destroys that window before the version goes back to 5.
	vm->_game.version = 6;
	{
		vm->_macScreen->fillRect(Common::Rect(640, 400), 5);
		std::unique_ptr<Window> w = plainWindow(impl);
		const Graphics::Surface *s = w->surface();
		const int cx = s->w / 2, cy = s->h / 2;
		// The raised look comes from swapping light and dark between the top and left sides and
		// the bottom and right ones. All four lists run from the outside inwards, and their first
		// entry, 5, is the screen colour showing through.
		const std::vector<uint32> top = {5, light, mid, dark, black, white};
		const std::vector<uint32> bottom = {5, dark, mid, light, black, white};
		std::vector<uint32> gotTop, gotLeft, gotBottom, gotRight;
		for (int i = 0; i < 6; i++) {
			gotTop.push_back(s->getPixel(cx, i));
			gotLeft.push_back(s->getPixel(i, cy));
			gotBottom.push_back(s->getPixel(cx, s->h - 1 - i));
			gotRight.push_back(s->getPixel(s->w - 1 - i, cy));
		}
		EXPECT_EQ(gotTop, top);
		EXPECT_EQ(gotLeft, top);
		EXPECT_EQ(gotBottom, bottom);
		EXPECT_EQ(gotRight, bottom);
	}
	vm->_game.version = 5;

	h.system().lendScreen = true; // as the window's backends do
	impl->getWindowManager()->activateMenu();
	ASSERT_TRUE(impl->getWindowManager()->isMenuActive());
	for (int style : {1, 2}) {
		SCOPED_TRACE(style);
		// The bar's rows: black on the left half, colour 5 on the right.
		Graphics::Surface *screen = h.system().lockScreen();
		for (int y = 0; y < 20; y++)
			for (int x = 0; x < 640; x++)
				screen->setPixel(x, y, x < 24 ? black : 5);
		h.system().unlockScreen();
		std::unique_ptr<Window> w(impl->createWindow(Common::Rect(10, 60, 400, 300), 0, style));
		// Style 1 whitens the pixels with an even sum from x 5 to 634: (6, 4) turns white, (7, 4)
		// stays. Style 2 swaps the title's colours, so x = 12 goes from black to white and x = 30
		// from colour 5 to black. Row 19 is left alone by both.
		const auto want = [&](int x, int y) -> uint32 {
			const uint32 was = x < 24 ? black : 5;
			if (y == 19)
				return was;
			if (style == 1)
				return x >= 5 && x <= 634 && (x + y) % 2 == 0 ? white : was;
			if (y >= 1 && x >= 10 && x <= 37)
				return was == black ? white : black;
			return was;
		};
		int wrong = 0, wrongMac = 0;
		for (int y = 0; y < 20; y++)
			for (int x = 0; x < 640; x++) {
				wrong += h.system().screen()[(size_t)(y * 640 + x)] != want(x, y);
				if (y < 19)
					wrongMac += *(const byte *)vm->_macScreen->getBasePtr(x, y) != want(x, y);
			}
		EXPECT_EQ(wrong, 0);
		EXPECT_EQ(wrongMac, 0);
	}
}

// The handle, 13 pixels wide: pressed on it, it keeps the grab point; pressed beside it, it
// comes centred under the pointer; it stays within its limits, and with snapping it rests on
// the places of whole values only. Its black picture moves over the white background.
TEST_F(MacGuiDialog, ImageSlidersKeepTheGrabOrCentreTheHandle) {
	MacGuiImpl *impl = start({{"cicn", 300, QuarnTest::cicnResource(13, 16)}});
	useGuiColours(vm, impl);
	std::unique_ptr<Window> w = plainWindow(impl);
	MacGuiImpl::MacImage *handle = w->addIcon(10, 100, 300, true);
	ASSERT_NE(handle, nullptr);
	// The slider is 200 wide and the handle 13, so its left edge can go from 0 to 187. Values 0 to
	// 10 are spread over those positions.
	MacGuiImpl::MacImageSlider *s = w->addImageSlider(Common::Rect(10, 100, 210, 116), handle, true, 0, 187, 0, 10);
	ASSERT_NE(s, nullptr);
	s->setValue(0);
	// Calls the slider's handlers directly instead of going through the event queue, so
	// coordinates are those of the inner area and the handle's place can be read after each single
	// step.
	const auto mouse = [&](Common::EventType type, int x) {
		Common::Event e = mouseEvent(type, 10 + x, 108);
		if (type == Common::EVENT_LBUTTONDOWN)
			s->handleMouseDown(e);
		else if (type == Common::EVENT_MOUSEMOVE)
			s->handleMouseMove(e);
		else
			s->handleMouseUp(e);
		return s->handleAt();
	};
	const auto inked = [&](int x) { return w->innerSurface()->getPixel(10 + x, 105) == impl->getBlack(); };
	EXPECT_EQ(s->handleAt(), 0);
	const struct {
		Common::EventType type;
		int x, handleAt;
		const char *why;
	} steps[] = {
	    {Common::EVENT_LBUTTONDOWN, 3, 0, "on the handle: held 3 pixels in"},
	    {Common::EVENT_MOUSEMOVE, 53, 50, "the grab point kept"},
	    {Common::EVENT_MOUSEMOVE, 500, 187, "the right limit"},
	    {Common::EVENT_MOUSEMOVE, -50, 0, "the left limit"},
	    {Common::EVENT_LBUTTONUP, -50, 0, ""},
	    {Common::EVENT_LBUTTONDOWN, 150, 144, "beside it: centred"},
	    {Common::EVENT_MOUSEMOVE, 160, 154, "then held at its middle"},
	};
	for (const auto &step : steps) {
		SCOPED_TRACE(step.why);
		EXPECT_EQ(mouse(step.type, step.x), step.handleAt);
		// The handle is 13 wide, so column 6 is its middle. Testing it after each step shows that
		// the picture moved along with the reported position.
		EXPECT_TRUE(inked(step.handleAt + 6));
	}
	EXPECT_FALSE(inked(144 - 1)) << "the background put back where it was";
	mouse(Common::EVENT_LBUTTONUP, 160);
	EXPECT_EQ(s->getValue(), s->valueFromPos(154));

	// Snapped: 60 centres the handle at 54, whose value 3 rests at 56.
	s->setSnapToStops(true);
	EXPECT_EQ(mouse(Common::EVENT_LBUTTONDOWN, 60), 56);
	mouse(Common::EVENT_LBUTTONUP, 60);
	EXPECT_EQ(s->getValue(), 3);
}

// A disabled text is the enabled one with every pixel where x + y is even in the background,
// within the line's box as the font reports it (a descender below it stays).
TEST_F(MacGuiDialog, DisabledTextsAreGreyedByTheEvenPixels) {
	MacGuiImpl *impl = start({});
	useGuiColours(vm, impl);
	std::unique_ptr<Window> w = plainWindow(impl);
	// The same words twice, enabled above and disabled 30 rows lower, so that each pixel of one
	// can be compared with its counterpart in the other.
	w->addStaticText(Common::Rect(0, 0, 200, 20), "Mummy Wombat", true);
	w->addStaticText(Common::Rect(0, 30, 200, 50), "Mummy Wombat", false);
	MacGuiImpl::MacDialogEvent e;
	w->runDialog(e);
	const uint32 black = impl->getBlack(), white = impl->getWhite();
	const Graphics::Font *font = impl->getFont(0);
	ASSERT_NE(font, nullptr);
	int inked = 0, wrong = 0;
	// Stops at the font's height because the greying covers that box and no more; parts of letters
	// that hang below it would not match.
	for (int y = 0; y < font->getFontHeight(); y++)
		for (int x = 0; x < 200; x++) {
			const uint32 plain = w->innerSurface()->getPixel(x, y), grey = w->innerSurface()->getPixel(x, y + 30);
			inked += plain == black;
			// Rows 30 apart: the parity of x + y is the same in both.
			wrong += grey != ((x + y) % 2 == 0 ? white : plain);
		}
	// Makes sure there was text to compare, as two blank areas would also differ nowhere.
	EXPECT_GT(inked, 40);
	EXPECT_EQ(wrong, 0);
}

} // namespace
