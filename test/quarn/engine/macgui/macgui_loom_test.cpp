// The Macintosh Loom interface: the practice box and its drag, the drafts, the Options
// settings, the About pages on the test clock and the interface-string formatter.
#include "common/config-manager.h"
#include "common/searchman.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/macgui/macgui_dialog.h"
#include "engines/quarn/macgui/macgui_impl.h"
#include "engines/quarn/macgui/macgui_variants.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "graphics/fonts/macfont_writer.h"
#include "graphics/macgui/menu.h"
#include "graphics/macgui/window_manager.h"
#include "graphics/surface.h"
#include "harness.h"
#include "mac_application.h"
#include "mac_resource_file.h"
#include "support/memory_archive.h"

#include <gmock/gmock.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Quarn;
using QuarnTest::Harness;

namespace {

// TearDown removes these keys so that a value set by one test can't leak into the next. A test
// that writes any other key of the target has to add it here.
const char *const kSettings[] = {"mute", "music_mute", "mac_snd_quality", "original_gui_text_speed", "enhancements"};

// Each test calls start() to build a fresh engine and interface. The tests that loop over rows
// reset gui after each row, so the old interface is gone before start() makes another engine and
// the next row begins without a practice box.
class MacLoomInterface : public ::testing::Test {
protected:
	// The last argument leaves ownership with the fixture. The archive is a member, so SearchMan
	// must not delete it.
	void SetUp() override { SearchMan.add("macgui-loom", &files, 0, false); }
	// The interface is destroyed while the archive it was loaded from is still registered.
	void TearDown() override {
		gui.reset();
		SearchMan.remove("macgui-loom");
		for (const char *key : kSettings)
			ConfMan.removeKey(key, Harness::kTarget);
	}
	// Loom with its strings and the game's font family "Loom": the note glyphs 16 to 23 of
	// size 13, each a solid block.
	MacLoomGui &start(bool enhanced = false, const std::vector<QuarnTest::MacResource> &extra = {}) {
		// The rows are copied from the table the interface itself uses for this string layout, so
		// the STRS resource built here and the code that reads it agree on ids, kinds and counts.
		int count = 0;
		const MacGuiImpl::ParsingMethod *table = MacGuiImpl::stringsTable(GID_LOOM, 3184, count);
		std::vector<QuarnTest::StrsRow> rows;
		for (int i = 0; i < count; i++)
			rows.push_back({table[i].strId, table[i].parsingMethod, table[i].numStrings});
		std::map<int, std::string> texts;
		// The other texts are short and distinct, such as "S3" at index 3, so one string can't
		// pass for another.
		texts[1] = "About Loom...";
		for (int i = 3; i <= 40; i++)
			texts[i] = "S" + std::to_string(i);
		// MENU 129 supplies the File menu whose first two items, Open and Save, are checked by the
		// menu test.
		std::vector<QuarnTest::MacResource> resources = {
		    {"STRS", 0, QuarnTest::strsResource(rows, 3184, texts)},
		    {"MENU", 129, QuarnTest::menuResource(129, 0xFFFFFFFF, "File", {{"Open", 0}, {"Save", 0}})}};
		// Tests pass their own dialogs, cursors and pictures here. They should not repeat the
		// strings, menu or font that start() already supplies.
		resources.insert(resources.end(), extra.begin(), extra.end());
		MacFontWriter::Fond fond;
		fond.famID = 1300;
		MacFontWriter::Nfnt nfnt;
		nfnt.firstChar = 16;
		nfnt.lastChar = 23;
		nfnt.widMax = nfnt.fRectWidth = 6;
		nfnt.fRectHeight = nfnt.ascent = 10;
		// One glyph is needed for each character from firstChar to lastChar, in order, which makes
		// eight. Being solid, a glyph shows its note's colour wherever it is drawn, so a test can
		// look at a whole cell without knowing the glyph's shape.
		for (int c = 16; c <= 23; c++) {
			MacFontWriter::Glyph g;
			g.rows.assign(10, std::string(6, '#'));
			g.width = 6;
			nfnt.glyphs.push_back(g);
		}
		// A blank glyph one pixel wide stands for the characters outside 16 to 23, so they leave
		// no colour on the screen.
		nfnt.missingGlyph.rows.assign(10, ".");
		nfnt.missingGlyph.width = 1;
		// This ties size 13 in plain style to NFNT 1313. The number has to match the id of the
		// NFNT resource added next, or the family would point at no font.
		fond.assoc.push_back({13, 0, 1313});
		resources.push_back({"NFNT", 1313, MacFontWriter::writeNfnt(nfnt)});
		resources.push_back({"FOND", 1300, MacFontWriter::writeFond(fond), "Loom"});
		// The data fork is empty. Everything the interface reads from "Loom" is in the resource
		// fork, added as an alternate stream under the same name.
		files.add("Loom", "");
		files.addAltStream("Loom", Common::kAltStreamResourceFork, QuarnTest::resourceFork(resources));
		// The drag test shows the difference: with 0x101 the box moves by single pixels, with 1 it
		// goes in steps of 16.
		ConfMan.setInt("enhancements", enhanced ? 0x101 : 1, Harness::kTarget);
		vm = &h.createEngine(Harness::record(3, 0, Common::kPlatformMacintosh, 0, GID_LOOM));
		vm->_useOriginalGUI = true;
		vm->_userPut = 1;
		// This sets the index of the variable, not its value. Tests store the sound card itself in
		// _quarnVars[vm->VAR_SOUNDCARD], which is slot 48.
		vm->VAR_SOUNDCARD = 48;
		h.system().initSize(640, 480);
		vm->_macScreen = new Graphics::Surface();
		vm->_macScreen->create(640, 480, Graphics::PixelFormat::createFormatCLUT8());
		// Colour 5 is used by neither the box, its frame nor the notes tested here, so finding it
		// again shows that the game's screen was put back.
		vm->_macScreen->fillRect(Common::Rect(640, 480), 5);
		gui.reset(new MacLoomGui(vm, Common::Path("Loom")));
		// EXPECT_TRUE rather than ASSERT_TRUE, because the ASSERT macros return without a value
		// and this method returns a reference.
		EXPECT_TRUE(gui->initialize());
		return *gui;
	}
	// The screen is one flat run of 8-bit pixels, 640 to a row, as set by initSize in start().
	int screenAt(int x, int y) { return h.system().screen()[(size_t)(y * 640 + x)]; }
	// The colours other than the box's black inside a rectangle of the screen.
	std::set<int> coloursIn(const Common::Rect &r) {
		// An area that is wholly black gives an empty set, which is how the tests recognise a
		// place without a note.
		std::set<int> out;
		for (int y = r.top; y < r.bottom; y++)
			for (int x = r.left; x < r.right; x++)
				if (screenAt(x, y) != 0)
					out.insert(screenAt(x, y));
		return out;
	}
	static Common::Event mouse(Common::EventType type, int x, int y) {
		Common::Event e;
		e.type = type;
		e.mouse = Common::Point((int16)x, (int16)y);
		return e;
	}

	// Members are destroyed in reverse order, so the interface goes first and the harness, which
	// made the engine, goes last.
	Harness h;
	TestSupport::MemoryArchive files;
	QuarnEngine *vm = nullptr;
	std::unique_ptr<MacLoomGui> gui;
};

// Variable 50 holds four notes of 4 bits each, the lowest nibble leftmost. 0x9872 reads 2, 7, 8, 9
// and gives colours 4, 3, 9 and 15, while 0x3000 leaves three empty places and puts note 3, colour
// 12, in the last one.
TEST_F(MacLoomInterface, ThePracticeBoxShowsTheNotesOfVariable50) {
	const struct {
		const char *name;
		int notes;
		bool blackAndWhite;
		int frame;
		std::vector<std::set<int>> cells; // left to right
	} rows[] = {
	    {"notes 2, 7, 8, 9", 0x9872, false, 7, {{4}, {3}, {9}, {15}}},
	    {"in black and white", 0x9872, true, 15, {{15}, {15}, {15}, {15}}},
	    {"nibbles 0, 1 and 10 leave their places empty", 0x0A10, false, 7, {{}, {}, {}, {}}},
	    {"note 3 last", 0x3000, false, 7, {{}, {}, {}, {12}}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		MacLoomGui &loom = start();
		vm->_renderMode = row.blackAndWhite ? Common::kRenderMacintoshBW : Common::kRenderDefault;
		loom.update(0);
		EXPECT_EQ(loom.practiceBox(), nullptr) << "no notes, no box";
		vm->_quarnVars[50] = row.notes;
		loom.update(0);
		ASSERT_NE(loom.practiceBox(), nullptr);
		EXPECT_EQ(loom.practiceBoxPos(), Common::Point(215, 416));
		// The frame runs one pixel inside the box and starts beside the corner, so these two
		// points belong to its top and left sides.
		EXPECT_EQ(screenAt(215 + 2, 416 + 1), row.frame);
		EXPECT_EQ(screenAt(215 + 1, 416 + 2), row.frame);
		EXPECT_EQ(screenAt(215, 416), 0) << "the corners stay black";
		// The cells are 13 pixels wide and start 9 pixels in. The last covers columns 48 to 60 of
		// the box, and rows 2 to 21 are read, so the frame's colour stays out of every set.
		for (int k = 0; k < 4; k++)
			EXPECT_EQ(coloursIn(Common::Rect(215 + 9 + 13 * k, 416 + 2, 215 + 9 + 13 * k + 13, 416 + 22)), row.cells[k])
			    << k;
		gui.reset();
	}

	// Variable 128 holds the box back; notes 0 take it away and put back the screen.
	MacLoomGui &loom = start();
	vm->_quarnVars[50] = 0x9872;
	vm->_quarnVars[128] = 1;
	loom.update(0);
	EXPECT_EQ(loom.practiceBox(), nullptr);
	vm->_quarnVars[128] = 0;
	loom.update(0);
	ASSERT_NE(loom.practiceBox(), nullptr);
	vm->_quarnVars[50] = 0;
	loom.update(0);
	EXPECT_EQ(loom.practiceBox(), nullptr);
	// The rectangle is the whole box, 64 by 24 pixels from its usual position.
	EXPECT_EQ(coloursIn(Common::Rect(215, 416, 279, 440)), std::set<int>({5}));
}

// From (215, 416), a move of 35 right and 3 up leads to (250, 413). Without the enhancements x
// ends at 240, the multiple of 16 below 250, while y keeps its single pixels. The last row shows
// the limits at the left and top, x 0 and y 40.
TEST_F(MacLoomInterface, APressOnTheBoxClicksOrDrags) {
	const struct {
		const char *name;
		bool enhanced;
		int dx, dy;
		bool click;
		Common::Point at;
	} rows[] = {
	    {"2 pixels is a click", false, 2, -2, true, Common::Point(215, 416)},
	    {"3 pixels drags, in steps of 16", false, 35, -3, false, Common::Point(240, 413)},
	    {"with the enhancements by single pixels", true, 35, -3, false, Common::Point(250, 413)},
	    {"held inside the screen", false, -400, -500, false, Common::Point(0, 40)},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		MacLoomGui &loom = start(row.enhanced);
		vm->_quarnVars[50] = 0x22;
		loom.update(0);
		// With the clock well past 0, a click stamped with the current time can't leave
		// _lastClickTime at 0, so a 0 afterwards means that no click was passed on.
		h.system().advanceMillis(10000);
		vm->_lastClickTime = 0;
		// The press as the event manager saw it; the rest arrives while the box is held.
		h.events().pushEvent(mouse(Common::EVENT_LBUTTONDOWN, 220, 420));
		Common::Event press;
		// Polling the press lets the event manager record the button as down, which the hold
		// depends on.
		ASSERT_TRUE(h.events().pollEvent(press));
		// The move and the release are queued beforehand because handleEvent keeps the press to
		// itself until the hold ends.
		h.events().pushTyped(mouse(Common::EVENT_MOUSEMOVE, 220 + row.dx, 420 + row.dy));
		h.events().pushTyped(mouse(Common::EVENT_LBUTTONUP, 220 + row.dx, 420 + row.dy));
		EXPECT_TRUE(loom.handleEvent(press));
		EXPECT_EQ(vm->_lastClickTime != 0, row.click) << "the input script runs for a click only";
		EXPECT_EQ(loom.practiceBoxPos(), row.at);
		if (!row.click) {
			EXPECT_EQ(screenAt(row.at.x + 2, row.at.y + 1), 7) << "the box is drawn where it went";
		}
		gui.reset();
	}

	// A release the window never saw: the button state ends the hold.
	MacLoomGui &loom = start();
	vm->_quarnVars[50] = 0x22;
	loom.update(0);
	h.events().pushEvent(mouse(Common::EVENT_LBUTTONDOWN, 220, 420));
	h.events().pushEvent(mouse(Common::EVENT_LBUTTONUP, 220, 420));
	Common::Event press, lost;
	// Both events are polled before the box sees the press, so the button is already up and no
	// release is left in the queue. A hold that waited for the release event alone would never
	// return.
	ASSERT_TRUE(h.events().pollEvent(press));
	ASSERT_TRUE(h.events().pollEvent(lost));
	EXPECT_TRUE(loom.handleEvent(press));
	// Outside the box, or with the input off, the press is the game's.
	vm->_userPut = 0;
	EXPECT_FALSE(loom.handleEvent(press));
	vm->_userPut = 1;
	// x 100 is left of the box, which starts at 215.
	EXPECT_FALSE(loom.handleEvent(mouse(Common::EVENT_LBUTTONDOWN, 100, 420)));
}

// Bit 0x2000 marks a draft as known, and the low 12 bits hold four notes of 3 bits, lowest first.
// The third row packs 1, 2, 3 and 7, which reads "defC". 0x1FFF has all the note bits but not
// 0x2000, so it stays unknown.
TEST_F(MacLoomInterface, DraftsShowTheirNotesOnceKnown) {
	const struct {
		int value;
		const char *name, *notes;
	} rows[] = {{0x2000, "Opening:", "cccc"},
	            {0x2FFF, "Opening:", "CCCC"},
	            {0x2000 | 1 | 2 << 3 | 3 << 6 | 7 << 9, "Opening:", "defC"},
	            {0x1FFF, "Unknown:", "????"},
	            {0, "Unknown:", "????"}};
	for (const auto &row : rows) {
		EXPECT_EQ(MacLoomGui::draftName(0, row.value), row.name) << row.value;
		EXPECT_EQ(MacLoomGui::draftNotes(row.value), row.notes) << row.value;
	}
	EXPECT_EQ(MacLoomGui::draftName(15, 0x2000), "Transcendence:");

	// The inventory opens from the menu and a click closes it.
	MacLoomGui &loom = start();
	vm->_quarnVars[55] = 0x2FFF;
	// The click has to be waiting already, since handleMenu returns only after the inventory has
	// closed.
	h.events().pushTyped(mouse(Common::EVENT_LBUTTONDOWN, 300, 200));
	EXPECT_TRUE(loom.handleMenu(101, ""));
	EXPECT_EQ(h.events().typedPending(), 0u) << "the inventory took the click";
	// An id the menu doesn't know is reported as not handled.
	EXPECT_FALSE(loom.handleMenu(999, ""));
}

// The stored quality splits into a group and a level and is joined again as group * 3 + level + 1:
// group 1, level 1 gives 5, and group 2, level 1 gives 8. A quality that is 0, absent or unusable
// falls back to level 1 of group 0 on sound card 10, or of group 2 on card 48.
TEST_F(MacLoomInterface, OptionsOpenOnTheSettingsAndWriteThemBack) {
	const struct {
		const char *name;
		const char *quality; // null: absent
		int soundCard;
		int group, level, written;
		const char *warning; // null: none
	} rows[] = {
	    {"quality 5", "5", 48, 1, 1, 5, nullptr},
	    {"quality 5 on sound card 10", "5", 10, 1, 1, 5, nullptr},
	    {"quality 0 on sound card 10", "0", 10, 0, 1, 2, nullptr},
	    {"absent on another card", nullptr, 48, 2, 1, 8, nullptr},
	    {"not a number counts as absent", "loud", 48, 2, 1, 8, "\"mac_snd_quality\" is not a number: loud"},
	    {"out of range counts as absent", "12", 10, 0, 1, 2, "\"mac_snd_quality\" is out of range: 12"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		MacLoomGui &loom = start();
		// The key is removed explicitly because applyOptions wrote one in the row before, and it
		// would otherwise still be there.
		if (row.quality)
			ConfMan.set("mac_snd_quality", row.quality, Harness::kTarget);
		else
			ConfMan.removeKey("mac_snd_quality", Harness::kTarget);
		vm->_quarnVars[vm->VAR_SOUNDCARD] = row.soundCard;
		// The harness gathers warnings across rows, so only those added after this point count for
		// readOptions.
		const size_t warned = h.warnings().size();
		MacLoomGui::Options o = loom.readOptions();
		EXPECT_EQ(o.qualityGroup, row.group);
		EXPECT_EQ(o.qualityLevel, row.level);
		std::vector<std::string> warnings = h.warnings();
		warnings.erase(warnings.begin(), warnings.begin() + (long)warned);
		if (row.warning) {
			ASSERT_EQ(warnings.size(), 1u) << "once";
			EXPECT_THAT(warnings[0], ::testing::HasSubstr(row.warning));
		} else {
			// The streamed message is evaluated only when the check fails, so warnings[0] is not
			// touched while the list is empty.
			EXPECT_TRUE(warnings.empty()) << warnings[0];
		}
		// The options go back unchanged, yet a fallback is stored as a real value: an absent key
		// on card 48 becomes 8.
		loom.applyOptions(o);
		EXPECT_EQ(ConfMan.getInt("mac_snd_quality"), row.written);
		gui.reset();
	}

	MacLoomGui &loom = start();
	// The machine speed is the reverse of the animation option: 1 reads as no animation, and
	// turning animation on writes 0.
	vm->_quarnVars[vm->VAR_MACHINE_SPEED] = 1;
	ConfMan.setBool("music_mute", true, Harness::kTarget);
	MacLoomGui::Options o = loom.readOptions();
	EXPECT_FALSE(o.animation);
	EXPECT_TRUE(o.sound);
	EXPECT_FALSE(o.music);
	// A text speed of 12 is above the range and is stored as 9, both in the engine and in the
	// configuration.
	o.textSpeed = 12;
	o.sound = false;
	// Music is asked for while sound is off, so music_mute has to remain set.
	o.music = true;
	o.animation = true;
	// Smooth scrolling is stored reversed, as _snapScroll.
	o.smoothScrolling = false;
	loom.applyOptions(o);
	EXPECT_EQ(vm->_defaultTextSpeed, 9);
	EXPECT_EQ(ConfMan.getInt("original_gui_text_speed"), 9);
	EXPECT_TRUE(ConfMan.getBool("mute"));
	EXPECT_TRUE(ConfMan.getBool("music_mute")) << "no music without sound";
	EXPECT_EQ(vm->_quarnVars[vm->VAR_MACHINE_SPEED], 0);
	EXPECT_TRUE(vm->_snapScroll);
	// Without its dialog the game keeps its settings.
	EXPECT_FALSE(loom.runOptionsDialog());
}

// The test-game writer's Loom: its cursor is CURS 1000 (hotspot 7, 7) rather than the arrow,
// its Options dialog holds both sliders and OK applies, and the About pictures load.
TEST_F(MacLoomInterface, TheWrittenExecutableGivesTheCursorOptionsAndAboutPictures) {
	testgame::GameInfo info;
	info.id = GID_LOOM;
	info.version = 3;
	info.features = testgame::kFeatureMacExecutable;
	std::vector<QuarnTest::MacResource> written;
	// Only these four types are taken, because start() already supplies the strings, the menu and
	// the font.
	for (const QuarnTest::MacResource &r : testgame::macExecutableResources(info, ""))
		if (r.type == "CURS" || r.type == "DLOG" || r.type == "DITL" || r.type == "PICT")
			written.push_back(r);
	MacLoomGui &loom = start(false, written);
	// animate starts at -1 so that the 0 expected below must have been written by setupCursor.
	int width = 0, height = 0, x = 0, y = 0, animate = -1;
	loom.setupCursor(width, height, x, y, animate);
	EXPECT_EQ(std::vector<int>({width, height, x, y, animate}), std::vector<int>({16, 16, 7, 7, 0})) << "CURS 1000";

	// The caller owns the dialog. This one only checks the items and is closed before
	// runOptionsDialog opens its own.
	std::unique_ptr<MacGuiImpl::MacDialogWindow> probe(loom.createDialog(1000));
	ASSERT_NE(probe, nullptr);
	for (int n = 0; n < 4; n++)
		EXPECT_NE(probe->getWidget(kWidgetCheckbox, n), nullptr) << n;
	EXPECT_NE(probe->addImageSlider(4, 5, true, 5, 105, 0, 9), nullptr);
	EXPECT_NE(probe->addImageSlider(8, 9, true, 5, 69, 0, 2, 6, 4), nullptr);
	probe.reset();
	ConfMan.setBool("mute", true, Harness::kTarget);
	Common::Event ret;
	// Return presses the dialog's default button, OK.
	ret.type = Common::EVENT_KEYDOWN;
	ret.kbd = Common::KeyState(Common::KEYCODE_RETURN, 13);
	h.events().pushEvent(ret);
	EXPECT_TRUE(loom.runOptionsDialog());
	EXPECT_TRUE(ConfMan.getBool("mute")) << "OK writes what the dialog showed";
	// Nothing set this key before, so its presence shows that the options were applied.
	EXPECT_TRUE(ConfMan.hasKey("original_gui_text_speed", Harness::kTarget));

	const struct { int id, width, height; } pictures[] = {{5000, 136, 80}, {5001, 214, 40}};
	for (const auto &p : pictures) {
		// The caller owns the surface: free() releases the pixels and delete the object itself.
		Graphics::Surface *s = loom.loadPict(p.id);
		ASSERT_NE(s, nullptr) << p.id;
		EXPECT_EQ(std::vector<int>({s->w, s->h}), std::vector<int>({p.width, p.height})) << p.id;
		s->free();
		delete s;
	}
}

// Items count from 0 in DITL order, so OK is 0, Cancel 1, the Sound box 2 and Music 3. Moving an
// entry would change what a click or a slider refers to.
TEST_F(MacLoomInterface, TheOptionsDialogAppliesOnOkOnly) {
	// The release's item order: the sliders' pictures are items 4 and 5, 8 and 9.
	const std::vector<QuarnTest::MacResource> dialog = {
	    {"DLOG", 1000, QuarnTest::dlogResource(100, 50, 300, 400)},
	    {"DITL", 1000,
	     QuarnTest::ditlResource({{10, 10, 30, 90, 4, "OK"},
	                              {10, 100, 30, 180, 4, "Cancel"},
	                              {40, 10, 56, 150, 5, "Sound"},
	                              {60, 10, 76, 150, 5, "Music"},
	                              {80, 10, 96, 130, 64, QuarnTest::idData(4)},
	                              {80, 10, 96, 20, 64, QuarnTest::idData(5)},
	                              {100, 10, 116, 150, 5, "Smooth"},
	                              {120, 10, 136, 150, 5, "Animation"},
	                              {140, 10, 156, 90, 64, QuarnTest::idData(8)},
	                              {140, 10, 156, 20, 64, QuarnTest::idData(9)}})}};
	// Clicks are relative to the window's contents. (15, 48) falls in the Sound box, which covers
	// x 10 to 150 and y 40 to 56, (20, 20) in OK and (120, 20) in Cancel. A negative x means that
	// nothing is clicked before the button.
	const struct {
		const char *name;
		Common::Point click; // in the window, before the button
		Common::Point button;
		bool answer, mute;
	} rows[] = {
	    {"OK keeps the settings", Common::Point(-1, -1), Common::Point(20, 20), true, false},
	    {"sound off, then OK", Common::Point(15, 48), Common::Point(20, 20), true, true},
	    {"sound off, then Cancel", Common::Point(15, 48), Common::Point(120, 20), false, false},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		MacLoomGui &loom = start(false, dialog);
		ConfMan.setInt("mac_snd_quality", 5, Harness::kTarget);
		ConfMan.setBool("mute", false, Harness::kTarget);
		// This dialog is opened only to learn where the window and its margin lie, and is deleted
		// before the real one runs.
		MacGuiImpl::MacDialogWindow *probe = loom.createDialog(1000);
		ASSERT_NE(probe, nullptr);
		const Common::Rect bounds = probe->getBounds();
		const int margin = probe->margin();
		delete probe;
		auto in = [&](Common::EventType type, Common::Point p) {
			return mouse(type, bounds.left + margin + p.x, bounds.top + margin + p.y);
		};
		// The check box comes before the button, since the button ends the dialog.
		for (Common::Point p : {row.click, row.button}) {
			if (p.x < 0)
				continue;
			h.events().pushTyped(in(Common::EVENT_LBUTTONDOWN, p));
			h.events().pushTyped(in(Common::EVENT_LBUTTONUP, p));
		}
		EXPECT_EQ(loom.runOptionsDialog(), row.answer);
		EXPECT_EQ(ConfMan.getBool("mute"), row.mute);
		// Quality 5 becomes group 1, level 1 and joins to 5 again on OK, and Cancel leaves it
		// alone, so every row expects the same number.
		EXPECT_EQ(ConfMan.getInt("mac_snd_quality"), 5) << "written back as it was";
		gui.reset();
	}

	// A quit closes it without applying anything.
	MacLoomGui &loom = start(false, dialog);
	// With the key absent, any write by applyOptions would show, even one of a default.
	ConfMan.removeKey("mac_snd_quality", Harness::kTarget);
	Common::Event quit;
	quit.type = Common::EVENT_QUIT;
	h.events().pushTyped(quit);
	EXPECT_FALSE(loom.runOptionsDialog());
	EXPECT_FALSE(ConfMan.hasKey("mac_snd_quality"));
}

TEST_F(MacLoomInterface, TheAboutPagesLastTheirTicks) {
	std::vector<int> ticks;
	for (const auto &page : MacLoomGui::aboutPages())
		ticks.push_back(page.ticks);
	// The final 0 is no duration: the last page stays until a click.
	EXPECT_EQ(ticks, std::vector<int>({60, 40, 130, 80, 80, 80, 80, 260, 0}));

	// Without clicks the first page comes after the first animation's ticks: 0 to 72 and back
	// to 48 in steps of 2, one more at the stop, 50 ms each.
	MacLoomGui &loom = start();
	const uint32 begin = h.system().getMillis();
	uint32 firstPage = 0;
	// The gate decides when queued typed events may arrive. Being asked repeatedly while the
	// dialog runs, it also serves to note the time when _aboutStep first reaches 1.
	h.events().setTypingGate([&] {
		if (!firstPage && loom._aboutStep == 1)
			firstPage = h.system().getMillis() - begin;
		return loom._aboutStep >= 1;
	});
	// One click cuts the first page short, then a quit closes the box.
	h.events().pushTyped(mouse(Common::EVENT_LBUTTONDOWN, 300, 200));
	Common::Event quit;
	quit.type = Common::EVENT_QUIT;
	h.events().pushTyped(quit);
	loom.runAboutDialog();
	// 0 to 72 in steps of 2 takes 36 ticks, 72 back to 48 takes 12 and the stop one more, so 49
	// ticks or 2450 ms.
	EXPECT_EQ(firstPage, (36 + 12 + 1) * 50u);
	EXPECT_EQ(loom._aboutStep, 1) << "the quit came during the next animation";
}

// Without clicks every page comes after the page before it has waited its ticks and the
// animation between them has run, 50 ms a tick. An animation shrinks its rectangle by 2 a tick
// from where the last one left it to the turn line, grows it back to the stop line and ticks
// once more there: from 0 to 72 and back to 48 first (49 ticks), then 48 to 72 to 48 (25),
// 48 to 64 to 32 once the lines move (25), and 32 to 64 to 32 from then on (33).
TEST_F(MacLoomInterface, EveryAboutPageComesOnTheClock) {
	MacLoomGui &loom = start();
	const uint32 begin = h.system().getMillis();
	std::vector<uint32> at;
	// One time is added for each page reached, so the size of the list follows _aboutStep even if
	// it rose by more than one between two calls. The click is held back until all nine pages have
	// come.
	h.events().setTypingGate([&] {
		while ((int)at.size() < loom._aboutStep)
			at.push_back(h.system().getMillis() - begin);
		return loom._aboutStep >= 9;
	});
	// The last page waits for this click.
	h.events().pushTyped(mouse(Common::EVENT_LBUTTONDOWN, 300, 200));
	loom.runAboutDialog();
	// The gate refers to locals of this test, so it is removed once the dialog has closed.
	h.events().setTypingGate(nullptr);
	ASSERT_EQ(at.size(), 9u);
	const std::vector<int> pageTicks = {60, 40, 130, 80, 80, 80, 80, 260};
	const std::vector<int> animationTicks = {49, 25, 25, 33, 33, 33, 33, 33, 33};
	uint32 expected = 0;
	// The first page comes at 49 * 50 = 2450 ms. It stays 60 ticks, 3000 ms, and the next
	// animation takes 25 ticks, 1250 ms, so the second page comes at 6700 ms. The ninth page has
	// no ticks to add, hence the check on the size of pageTicks.
	for (size_t page = 0; page < at.size(); page++) {
		expected += (uint32)animationTicks[page] * 50;
		EXPECT_EQ(at[page], expected) << "page " << page;
		if (page < pageTicks.size())
			expected += (uint32)pageTicks[page] * 50;
	}
	EXPECT_EQ(h.system().getMillis() - begin, at.back()) << "the click closes the last page at once";
}

TEST_F(MacLoomInterface, OnlyFontZeroIsTheGameText) {
	MacLoomGui &loom = start();
	EXPECT_NE(loom.getFontByQuarnId(0), nullptr);
	// An invalid id ends the program, so the call runs in a child process and its error output is
	// matched against the text.
	EXPECT_DEATH(loom.getFontByQuarnId(1), "MacLoomGui::getFontByQuarnId: Invalid font id 1");
}

// Each refused row differs from the first in one value only, so every condition is shown to be
// enough by itself to disable both items.
TEST_F(MacLoomInterface, OpenAndSaveNeedTheGameToTakeInput) {
	const struct {
		const char *name;
		int var221, verbScript, userPut;
		bool allowed;
	} rows[] = {{"taking input", 0, 5, 1, true},
	            {"bit 0x4000 of variable 221", 0x4000, 5, 1, false},
	            {"another verb script", 0, 4, 1, false},
	            {"input off", 0, 5, 0, false}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		MacLoomGui &loom = start();
		vm->_quarnVars[221] = row.var221;
		vm->_quarnVars[vm->VAR_VERB_SCRIPT] = row.verbScript;
		vm->_userPut = (int8)row.userPut;
		// These settings make the engine's own load and save checks pass, as asserted below, so a
		// disabled item can only come from the interface's extra conditions.
		vm->_setupIsComplete = true;
		vm->_currentRoom = 1;
		// 0xFF marks a variable the game doesn't have, and it must not be used as an index.
		if (vm->VAR_MAINMENU_KEY != 0xFF)
			vm->_quarnVars[vm->VAR_MAINMENU_KEY] = 319;
		ASSERT_TRUE(vm->canLoadGameStateCurrently() && vm->canSaveGameStateCurrently());
		loom.updateMenus();
		// Index 1 is the File menu built in start(), with Open as item 0 and Save as item 1.
		Graphics::MacMenuItem *file = loom.getWindowManager()->getMenu()->getMenuItem(1);
		ASSERT_TRUE(file && file->submenu && file->submenu->items.size() >= 2);
		EXPECT_EQ(file->submenu->items[0]->enabled, row.allowed);
		EXPECT_EQ(file->submenu->items[1]->enabled, row.allowed);
		gui.reset();
	}
}

// Verb 53 is cleared in every slot that holds it, here 1 and 3, and verb 7 between them is kept.
TEST_F(MacLoomInterface, ALoadTakesAwayThePracticeVerb) {
	MacLoomGui &loom = start();
	vm->_numVerbs = 4;
	// The resource table gets four entries to match _numVerbs, so that each verb slot has its
	// place when verbs are reset or removed.
	vm->_res->allocResTypeData(rtVerb, 0, 4, kResModeDynamic);
	// The reset comes before the ids are set, or it would wipe them.
	vm->resetVerbs();
	vm->_verbs[1].verbid = 53;
	vm->_verbs[2].verbid = 7;
	vm->_verbs[3].verbid = 53;
	loom.resetAfterLoad();
	EXPECT_EQ(vm->_verbs[1].verbid, 0);
	EXPECT_EQ(vm->_verbs[2].verbid, 7);
	EXPECT_EQ(vm->_verbs[3].verbid, 0);
}

// %s and %c each take the next argument and %% becomes one percent sign. Anything else, such as
// %n, %d or a lone % at the end, is copied as it stands and uses up no argument. With four
// arguments the fifth and sixth %s also remain as text.
TEST_F(MacLoomInterface, InterfaceStringsFillOnlyTheirArguments) {
	const struct {
		const char *format, *out;
	} rows[] = {{"%s version %c.%c.%c", "Loom version 5.1.6"},
	            {"%n%s%s", "%nLoom5"},
	            {"100%% %d %s", "100% %d Loom"},
	            {"%s%s%s%s%s%s", "Loom516%s%s"},
	            {"ends in %", "ends in %"}};
	Common::Array<Common::String> args;
	for (const char *a : {"Loom", "5", "1", "6"})
		args.push_back(a);
	for (const auto &row : rows)
		EXPECT_EQ(MacGuiImpl::formatInterfaceString(row.format, args), row.out) << row.format;
}

} // namespace
