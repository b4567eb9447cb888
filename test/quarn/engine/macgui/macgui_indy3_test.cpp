// The Macintosh Last Crusade's verb and inventory band and its text area, on the test clock:
// each update is one frame of the given jiffies.
#include "common/config-manager.h"
#include "common/savefile.h"
#include "common/searchman.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/input/verbs.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/macgui/macgui_indy3.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "graphics/surface.h"
#include "harness.h"
#include "mac_application.h"
#include "mac_indy3_band.h"
#include "mac_resource_file.h"
#include "pict_fixture.h"
#include "script_rig.h"
#include "support/memory_archive.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Quarn;
using QuarnTest::Harness;
using QuarnTest::ScriptRig;
using Inv = MacIndy3Gui::Inventory;

namespace {

const int kEgo = 1;
// The input script copies its three arguments and counts its runs.
const char *const kInputScript = "move V100, L0\nmove V101, L1\nmove V102, L2\nincrement V103\nstopObjectCode";

class MacIndy3Band : public ::testing::Test {
protected:
	void SetUp() override {
		gui.reset();
		rig.reset(); // its harness owns the system the next one installs
		rig.reset(new ScriptRig(3, 0, GID_INDY3, Common::kPlatformMacintosh));
		QuarnTest::prepareIndy3Band(*rig, 10, 5, kEgo);
		rig->setScript(5, kInputScript);
		gui.reset(new MacIndy3Gui(&vm(), Common::Path("Indy")));
	}
	void TearDown() override { gui.reset(); }
	QuarnEngine &vm() { return rig->vm(); }
	VerbSlot &addVerb(int slot, int verbId, const char *text, byte key = 0) {
		return QuarnTest::addIndy3Verb(vm(), slot, verbId, text, key);
	}
	void carry(int count) { QuarnTest::carryObjects(vm(), count, kEgo); }
	int var(int n) { return vm()._quarnVars[n]; }
	struct Call {
		int area, value; // area -1: the input script did not run
	};
	Call inputScript() {
		Call c{var(103) ? var(100) : -1, var(101)};
		vm()._quarnVars[103] = 0;
		return c;
	}
	// A mouse event at a point of the band.
	Common::Event mouse(Common::EventType type, int x, int y) {
		Common::Event e;
		e.type = type;
		e.mouse = Common::Point((int16)x, (int16)(y + gui->bandTop()));
		return e;
	}
	static Common::Event key(Common::KeyCode code, byte flags = 0) {
		Common::Event e;
		e.type = Common::EVENT_KEYDOWN;
		e.kbd = Common::KeyState(code, (uint16)code, flags);
		return e;
	}
	byte bandPixel(int x, int y) { return *(const byte *)gui->band().getBasePtr(x, y); }
	Inv *inventory() { return static_cast<Inv *>(gui->widget(101)); }
	int warnings(const std::string &text) {
		int n = 0;
		for (const TestSupport::LogLine &line : rig->harness().system().logLines())
			n += line.text.find(text) != std::string::npos;
		return n;
	}

	std::unique_ptr<ScriptRig> rig;
	std::unique_ptr<MacIndy3Gui> gui;
};

TEST_F(MacIndy3Band, ShowsOnlyOverTheVerbScreenItReplaces) {
	addVerb(1, 1, "Open");
	const struct {
		const char *name;
		int top, height, verbScript;
		bool shown;
	} rows[] = {
	    {"the verb screen of the game", 144, 56, 5, true},
	    {"a verb screen lower down", 145, 56, 5, false},
	    {"a taller verb screen", 144, 57, 5, false},
	    {"verb script 19 (the game's own screens)", 144, 56, 19, false},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		vm()._virtscr[kLowerBand].top = (uint16)row.top;
		vm()._virtscr[kLowerBand].h = (uint16)row.height;
		TVAR(vm(), VAR_VERB_SCRIPT) = row.verbScript;
		gui->update(1);
		EXPECT_EQ(gui->bandVisible(), row.shown);
		EXPECT_EQ(gui->isVerbGuiActive(), row.shown);
		gui->update(1); // and back to hidden for the next row
		vm()._virtscr[kLowerBand].top = 0;
		gui->update(1);
		EXPECT_FALSE(gui->bandVisible());
	}
}

TEST_F(MacIndy3Band, DrawsTheBackgroundFrameAndAButton) {
	for (bool blackAndWhite : {false, true}) {
		SCOPED_TRACE(blackAndWhite);
		vm()._renderMode = blackAndWhite ? Common::kRenderMacintoshBW : Common::kRenderDefault;
		gui->reset();
		addVerb(1, 1, "Open");
		gui->update(1);
		ASSERT_TRUE(gui->bandVisible());
		EXPECT_EQ(bandPixel(100, 0), 0) << "line 0 black";
		EXPECT_EQ(bandPixel(100, 90), 0) << "lines from 85 black";
		EXPECT_EQ(bandPixel(0, 2), 0) << "the rounded corner";
		EXPECT_EQ(bandPixel(636 + 3, 2 + 3), 0);
		if (blackAndWhite) {
			// The checkerboard's phase follows band coordinates: x + y odd is white.
			EXPECT_EQ(bandPixel(10, 11), 15);
			EXPECT_EQ(bandPixel(10, 12), 0);
		} else {
			EXPECT_EQ(bandPixel(10, 11), 7);
			EXPECT_EQ(bandPixel(10, 12), 7);
		}
		// Verb 1's raised box at (137, 24) 68 x 18: black top, white highlight, black shadow.
		EXPECT_EQ(bandPixel(140, 24), 0);
		EXPECT_EQ(bandPixel(140, 25), 15);
		EXPECT_EQ(bandPixel(137 + 67, 24 + 10), 0);
		EXPECT_EQ(bandPixel(137 + 68, 24 + 10), blackAndWhite ? bandPixel(137 + 68, 24 + 10) : 7)
		    << "nothing past the box";
	}
}

TEST_F(MacIndy3Band, AClickOrTheVerbKeyRunsTheVerbAfterTwelveJiffies) {
	const struct {
		const char *name;
		Common::Event event;
		bool taken;
	} rows[] = {
	    {"a click inside", mouse(Common::EVENT_LBUTTONDOWN, 137, 24), true},
	    {"a click on the right edge", mouse(Common::EVENT_LBUTTONDOWN, 137 + 68, 30), false},
	    {"the key", key(Common::KEYCODE_o), true},
	    {"the key with Shift", key(Common::KEYCODE_o, Common::KBD_SHIFT), true},
	    {"the key with Ctrl", key(Common::KEYCODE_o, Common::KBD_CTRL), false},
	    {"the key with Alt", key(Common::KEYCODE_o, Common::KBD_ALT), false},
	    {"another key", key(Common::KEYCODE_p), false},
	};
	addVerb(1, 1, "Open", 'o');
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		gui->update(1);
		EXPECT_EQ(gui->handleEvent(row.event), row.taken);
		gui->handleEvent(mouse(Common::EVENT_LBUTTONUP, 0, 0));
		gui->update(11);
		EXPECT_EQ(inputScript().area, -1) << "not before the pressed look ends";
		gui->update(1);
		const Call c = inputScript();
		EXPECT_EQ(c.area, row.taken ? 1 : -1);
		if (row.taken) {
			EXPECT_EQ(c.value, 1);
		}
	}
}

TEST_F(MacIndy3Band, KeysNeedTheBandAndUserInputExceptTheSpaceBar) {
	addVerb(1, 1, "Open", 'o');
	addVerb(2, 2, "Pause", ' ');
	gui->update(1);
	vm()._userPut = 0;
	EXPECT_FALSE(gui->handleEvent(key(Common::KEYCODE_o)));
	EXPECT_TRUE(gui->handleEvent(key(Common::KEYCODE_SPACE))) << "the pause key still reaches the verbs";
	EXPECT_FALSE(gui->handleEvent(key(Common::KEYCODE_SPACE, Common::KBD_CTRL)));
	vm()._userPut = 1;
	vm()._virtscr[kLowerBand].top = 0;
	gui->update(1);
	EXPECT_FALSE(gui->bandVisible());
	EXPECT_FALSE(gui->handleEvent(key(Common::KEYCODE_o)));
	EXPECT_FALSE(gui->handleEvent(key(Common::KEYCODE_SPACE))) << "the hidden band's buttons are off";
}

TEST_F(MacIndy3Band, AnUnknownVerbIsWarnedOnce) {
	addVerb(1, 1, "Open");
	addVerb(2, 77, "Dance");
	for (int i = 0; i < 5; i++)
		gui->update(1);
	EXPECT_EQ(warnings("MacIndy3Gui: Unknown verb: 77 Dance"), 1);
	EXPECT_TRUE(gui->bandVisible()) << "the known verb keeps the band";
}

TEST_F(MacIndy3Band, OverlappingWidgetsGoToTheLowerVerbId) {
	// 33 and 34 share a rectangle; both bound, the click goes to 33.
	addVerb(1, 34, "Use");
	addVerb(2, 33, "Push");
	gui->update(1);
	EXPECT_TRUE(gui->handleEvent(mouse(Common::EVENT_LBUTTONDOWN, 350, 66)));
	gui->update(12);
	EXPECT_EQ(inputScript().value, 33);
}

TEST_F(MacIndy3Band, TheInventoryFollowsTheCountAndClampsItsOffset) {
	const struct {
		const char *name;
		int count, stored, offset;
		bool up, down, bar;
		const char *first, *last; // slot 0 and slot 5
	} rows[] = {
	    {"nothing carried", 0, 3, 0, false, false, false, "", ""},
	    {"six: no scrolling", 6, 2, 0, false, false, false, "thing 0", "thing 5"},
	    {"seven at the top", 7, 0, 0, false, true, true, "thing 0", "thing 5"},
	    {"forty in the middle", 40, 10, 10, true, true, true, "thing 10", "thing 15"},
	    {"an offset past count - 6", 40, 50, 34, true, false, true, "thing 34", "thing 39"},
	    {"a negative offset", 40, -4, 0, false, true, true, "thing 0", "thing 5"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		SetUp();
		carry(row.count);
		addVerb(1, 101, "");
		vm()._quarnVars[67] = row.stored;
		gui->update(1);
		Inv *inv = inventory();
		EXPECT_EQ(var(67), row.offset) << "written back";
		EXPECT_EQ(inv->scrollBar()->offset(), row.offset);
		EXPECT_EQ(inv->scrollButton(0)->isEnabled(), row.up);
		EXPECT_EQ(inv->scrollButton(1)->isEnabled(), row.down);
		EXPECT_EQ(inv->scrollBar()->isEnabled(), row.bar);
		EXPECT_EQ(inv->slot(0)->name().c_str(), std::string(row.first));
		EXPECT_EQ(inv->slot(5)->name().c_str(), std::string(row.last));
		EXPECT_EQ(inv->slot(5)->isEnabled(), row.count >= 6);
	}
}

TEST_F(MacIndy3Band, AHeldArrowScrollsAtOnceThenEveryEighteenJiffies) {
	carry(10);
	addVerb(1, 101, "");
	gui->update(1);
	// The down arrow: (574 - 20, 82 - 20), 16 x 16.
	EXPECT_TRUE(gui->handleEvent(mouse(Common::EVENT_LBUTTONDOWN, 560, 70)));
	EXPECT_EQ(var(67), 1) << "at once";
	gui->handleEvent(mouse(Common::EVENT_MOUSEMOVE, 10, 10)); // off the arrow: still held
	gui->update(17);
	EXPECT_EQ(var(67), 1);
	gui->update(1);
	EXPECT_EQ(var(67), 2);
	gui->update(18);
	EXPECT_EQ(var(67), 3);
	gui->update(18);
	gui->update(18);
	EXPECT_EQ(var(67), 4) << "stops at count - 6";
	gui->handleEvent(mouse(Common::EVENT_LBUTTONUP, 10, 10));
	// The up arrow goes back one.
	EXPECT_TRUE(gui->handleEvent(mouse(Common::EVENT_LBUTTONDOWN, 560, 10)));
	EXPECT_EQ(var(67), 3);
	gui->handleEvent(mouse(Common::EVENT_LBUTTONUP, 560, 10));
	gui->update(18);
	EXPECT_EQ(var(67), 3) << "released: no repeat";
}

TEST_F(MacIndy3Band, AScrollBarClickJumpsByWhereItLands) {
	// The bar: (554, 23) 16 x 40; with offset 0 the handle's top is the bar's top, 23.
	const struct {
		const char *name;
		int y, offset;
	} rows[] = {
	    {"at handleTop + 4: to the top", 23 + 4, 0},
	    {"at handleTop + 5: left alone", 23 + 5, 2},
	    {"below: to the last page", 23 + 6, 14},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		SetUp();
		carry(20);
		addVerb(1, 101, "");
		vm()._quarnVars[67] = 2;
		gui->update(1);
		// offset 2 of 14: the handle is 32 * 2 / 14 = 4 lower.
		ASSERT_EQ(inventory()->scrollBar()->handleOffset(), 4);
		vm()._quarnVars[67] = 99; // rewritten by every click
		EXPECT_FALSE(gui->handleEvent(mouse(Common::EVENT_LBUTTONDOWN, 560, row.y + 4))) << "never consumed";
		EXPECT_EQ(var(67), row.offset);
		EXPECT_TRUE(inventory()->scrollBar()->needsRedraw());
	}
}

TEST_F(MacIndy3Band, ASecondClickOnALitSlotRunsTheFirstAtOnce) {
	carry(3);
	addVerb(1, 101, "");
	gui->update(1);
	// Slot 1: (423, 21) 128 x 12.
	EXPECT_TRUE(gui->handleEvent(mouse(Common::EVENT_LBUTTONDOWN, 430, 22)));
	gui->handleEvent(mouse(Common::EVENT_LBUTTONUP, 430, 22));
	gui->update(5);
	EXPECT_EQ(inputScript().area, -1);
	EXPECT_TRUE(gui->handleEvent(mouse(Common::EVENT_LBUTTONDOWN, 430, 22)));
	Call c = inputScript();
	EXPECT_EQ(c.area, 3);
	EXPECT_EQ(c.value, 21);
	gui->update(11);
	EXPECT_EQ(inputScript().area, -1) << "a new highlight of twelve";
	gui->update(1);
	c = inputScript();
	EXPECT_EQ(c.area, 3);
	EXPECT_EQ(c.value, 21);
}

TEST_F(MacIndy3Band, OnlyWhatChangedReachesTheScreen) {
	addVerb(1, 1, "Open");
	gui->update(1);
	EXPECT_TRUE(gui->dirtyRects().empty()) << "flushed";
	gui->markDirty(Common::Rect(10, 10, 50, 50));
	gui->markDirty(Common::Rect(20, 20, 30, 30));
	gui->markDirty(Common::Rect(40, 40, 60, 60));
	EXPECT_EQ(gui->dirtyRects().size(), 2u) << "one inside another is not added";
	gui->flushDirtyRects();
	// The verb vanishes: its button is undrawn into the background.
	vm()._verbs[1].verbid = 0;
	addVerb(2, 2, "Close");
	gui->update(1);
	EXPECT_EQ(bandPixel(140, 24), 7);
	EXPECT_FALSE(gui->widget(1)->isVisible());
	EXPECT_TRUE(gui->widget(2)->isVisible());
}

TEST_F(MacIndy3Band, ResetAfterLoadDropsTheGamesSaveVerbs) {
	addVerb(1, 1, "Open");
	addVerb(2, 104, "Save");
	gui->update(1);
	gui->resetAfterLoad();
	EXPECT_FALSE(gui->bandVisible());
	EXPECT_EQ(vm()._verbs[2].verbid, 0);
	EXPECT_EQ(vm()._verbs[1].verbid, 1);
}

TEST(MacIndy3Strings, FormatsFillOnlyStringsCharactersAndPercents) {
	Common::Array<Common::String> args;
	args.push_back("Vantrel");
	args.push_back("5");
	args.push_back("1");
	const struct {
		const char *format, *expected;
	} rows[] = {
	    {"%s %c.%c", "Vantrel 5.1"},
	    {"%n%s%s", "%nVantrel5"}, // a %n of the game's data is printed, never run
	    {"100%% %d %x %", "100% %d %x %"},
	    {"%s%s%s%s%s", "Vantrel51%s%s"}, // past the arguments: as written
	    {"", ""},
	};
	for (const auto &row : rows)
		EXPECT_EQ(std::string(MacIndy3Gui::formatInterfaceString(row.format, args).c_str()), row.expected)
		    << row.format;
}

TEST_F(MacIndy3Band, MissingRolesAndUnknownFontsAreFatal) {
	EXPECT_EQ(rig->expectFatal([&] { gui->getFontByQuarnId(7); }), "MacIndy3Gui::getFontByQuarnId: Invalid font id 7");
	int id = 0, size = 0, slant = 0;
	EXPECT_EQ(rig->expectFatal([&] { gui->getFontParams(15, id, size, slant); }),
	          "MacIndy3Gui: getFontParams: Unknown font id 15");
	addVerb(1, 1, "Open");
	vm().VAR_VERB_SCRIPT = 0xFF;
	EXPECT_THAT(rig->expectFatal([&] { gui->update(1); }),
	            ::testing::StartsWith("Illegal access to variable VAR_VERB_SCRIPT in file"));
}

// The text area.

class MacIndy3TextArea : public MacIndy3Band {
protected:
	// The rows of the text area that hold colour c.
	std::pair<int, int> rowsOf(byte c) {
		const Graphics::Surface *s = gui->getTextAreaSurface();
		int first = -1, last = -1;
		for (int y = 0; y < s->h; y++)
			for (int x = 0; x < s->w; x++)
				if (*(const byte *)s->getBasePtr(x, y) == c) {
					if (first < 0)
						first = y;
					last = y;
				}
		return {first, last};
	}
};

TEST_F(MacIndy3TextArea, HasTwoLinesAndClipsToItsArea) {
	const Graphics::Surface *s = gui->getTextAreaSurface();
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->w, 448);
	EXPECT_EQ(s->h, 47);
	// Without fonts nothing is drawn, and nothing breaks.
	gui->clearTextArea();
	gui->printCharToTextArea('A', 0, 3, 5);
	gui->printCharToTextArea('A', 600, 60, 5);
	gui->printCharToTextArea('A', -40, -90, 5);
	EXPECT_EQ(rowsOf(5).first, -1);
}

TEST_F(MacIndy3TextArea, TheFrameLeavesRoomForTheName) {
	const Graphics::Surface *s = gui->getTextAreaSurface();
	gui->initTextAreaForActor(0, 4);
	EXPECT_EQ(rowsOf(15).first, -1) << "no actor: cleared only";
	gui->initTextAreaForActor(1, 4); // an actor without a name text
	EXPECT_EQ(*(const byte *)s->getBasePtr(2, 3), 15);
	EXPECT_EQ(*(const byte *)s->getBasePtr(200, 3), 15) << "one full top line";
	EXPECT_EQ(*(const byte *)s->getBasePtr(1, 20), 15);
	EXPECT_EQ(*(const byte *)s->getBasePtr(446, 20), 15);
	EXPECT_EQ(*(const byte *)s->getBasePtr(200, 45), 15);
	EXPECT_EQ(*(const byte *)s->getBasePtr(200, 46), 0);
}

// The dialogs, built from the game's resources through the facade.

class MacIndy3Dialogs : public ::testing::Test {
protected:
	void SetUp() override { SearchMan.add("macgui-indy3", &files, 0, false); }
	void TearDown() override {
		gui.reset();
		SearchMan.remove("macgui-indy3");
		for (const char *key : {"mute", "music_mute", "original_gui_text_speed", "enhancements"})
			ConfMan.removeKey(key, Harness::kTarget);
	}
	MacIndy3Gui *start(std::vector<QuarnTest::MacResource> resources, std::map<int, std::string> texts = {}) {
		int count = 0;
		const MacGuiImpl::ParsingMethod *table = MacGuiImpl::stringsTable(GID_INDY3, 2950, count);
		std::vector<QuarnTest::StrsRow> rows;
		for (int i = 0; i < count; i++)
			rows.push_back({table[i].strId, table[i].parsingMethod, table[i].numStrings});
		texts.insert({{1, "About ^3...;(-"}, {7, "Save as:"}});
		resources.push_back({"STRS", 0, QuarnTest::strsResource(rows, 2950, texts)});
		return open(resources);
	}
	// The executable the test-game writer puts beside a written Last Crusade.
	MacIndy3Gui *startWritten() {
		testgame::GameInfo info;
		info.id = GID_INDY3;
		info.version = 3;
		info.features = testgame::kFeatureMacExecutable;
		return open(testgame::macExecutableResources(info, ""));
	}
	MacIndy3Gui *open(const std::vector<QuarnTest::MacResource> &resources) {
		files.add("Indy", "");
		files.addAltStream("Indy", Common::kAltStreamResourceFork, QuarnTest::resourceFork(resources));
		vm = &h.createEngine(Harness::record(3, 0, Common::kPlatformMacintosh, 0, GID_INDY3));
		if (!vm->_macScreen) {
			vm->_macScreen = new Graphics::Surface();
			vm->_macScreen->create(640, 400, Graphics::PixelFormat::createFormatCLUT8());
		}
		gui.reset(new MacGui(vm, Common::Path("Indy")));
		EXPECT_TRUE(gui->initialize());
		return static_cast<MacIndy3Gui *>(gui->impl());
	}
	static QuarnTest::MacResource dlog(int id) { return {"DLOG", id, QuarnTest::dlogResource(100, 100, 300, 500)}; }
	void optionsRound(bool ok, bool written = false);
	void iqReset(bool enhanced);
	void pushKey(Common::KeyCode code, uint16 ascii) {
		Common::Event e;
		e.type = Common::EVENT_KEYDOWN;
		e.kbd = Common::KeyState(code, ascii);
		h.events().pushTyped(e);
	}
	int warnings(const std::string &text) {
		int n = 0;
		for (const TestSupport::LogLine &line : h.system().logLines())
			n += line.text.find(text) != std::string::npos;
		return n;
	}
	void pushQuit() {
		Common::Event e;
		e.type = Common::EVENT_QUIT;
		h.events().pushTyped(e);
	}
	// A press and release on widget `index` of `kind` in dialog `id`: the same resources give
	// the same window, so a probe of it tells where the widget will be. Typed, they come one a
	// round of the dialog, after what waits in the queue.
	void pushClick(MacIndy3Gui *impl, int id, int kind, int index, bool typed = false) {
		std::unique_ptr<MacGuiImpl::MacDialogWindow> probe(impl->createDialog(id));
		ASSERT_NE(probe, nullptr);
		MacGuiImpl::MacWidget *w = probe->getWidget(kind, index);
		ASSERT_NE(w, nullptr);
		const Common::Rect r = w->getBounds();
		const int x = probe->getBounds().left + probe->margin() + r.left + 5;
		const int y = probe->getBounds().top + probe->margin() + r.top + 5;
		probe.reset();
		for (Common::EventType type : {Common::EVENT_LBUTTONDOWN, Common::EVENT_LBUTTONUP}) {
			Common::Event e;
			e.type = type;
			e.mouse = Common::Point((int16)x, (int16)y);
			if (typed)
				h.events().pushTyped(e);
			else
				h.events().pushEvent(e);
		}
	}

	Harness h;
	TestSupport::MemoryArchive files;
	QuarnEngine *vm = nullptr;
	std::unique_ptr<MacGui> gui;
};

void MacIndy3Dialogs::optionsRound(bool ok, bool written) {
	const std::vector<QuarnTest::DitlItem> items = {
	    {10, 10, 30, 90, 4, "OK"},      {40, 10, 60, 90, 4, "Cancel"},    {70, 10, 86, 200, 5, "Sound"},
	    {90, 10, 106, 200, 5, "Music"}, {110, 10, 126, 200, 5, "Scroll"}, {130, 10, 146, 200, 8, "Speed ^0"},
	};
	ConfMan.setBool("mute", true, Harness::kTarget);
	ConfMan.setBool("music_mute", false, Harness::kTarget);
	MacIndy3Gui *impl = written ? startWritten() : start({dlog(1000), {"DITL", 1000, QuarnTest::ditlResource(items)}});
	vm->_snapScroll = true;
	vm->_defaultTextSpeed = 4;
	if (ok)
		pushKey(Common::KEYCODE_RETURN, 13);
	else
		pushQuit();
	EXPECT_EQ(impl->runOptionsDialog(), ok);
	EXPECT_TRUE(ConfMan.getBool("mute"));
	EXPECT_FALSE(ConfMan.getBool("music_mute"));
	EXPECT_TRUE(vm->_snapScroll) << "the scrolling box opened unticked and stays so";
	EXPECT_EQ(ConfMan.hasKey("original_gui_text_speed", Harness::kTarget), ok);
}

// Sound off and snap scrolling: OK writes what the dialog shows, a quit writes nothing.
TEST_F(MacIndy3Dialogs, OptionsApplyOnOK) {
	optionsRound(true);
}

TEST_F(MacIndy3Dialogs, OptionsLeaveEverythingOnAQuit) {
	optionsRound(false);
}

TEST_F(MacIndy3Dialogs, OptionsOfTheWrittenExecutableApplyOnOK) {
	optionsRound(true, true);
}

TEST_F(MacIndy3Dialogs, ABadSettingWarnsAndCountsAsAbsent) {
	const std::vector<QuarnTest::DitlItem> items = {
	    {10, 10, 30, 90, 4, "OK"},      {40, 10, 60, 90, 4, "Cancel"},    {70, 10, 86, 200, 5, "Sound"},
	    {90, 10, 106, 200, 5, "Music"}, {110, 10, 126, 200, 5, "Scroll"},
	};
	ConfMan.set("mute", "banana", Harness::kTarget);
	MacIndy3Gui *impl = start({dlog(1000), {"DITL", 1000, QuarnTest::ditlResource(items)}});
	pushKey(Common::KEYCODE_RETURN, 13);
	EXPECT_TRUE(impl->runOptionsDialog());
	EXPECT_EQ(warnings("\"mute\" is not a boolean: banana"), 1);
	EXPECT_FALSE(ConfMan.getBool("mute")) << "sound was on, and OK wrote it";
}

TEST_F(MacIndy3Dialogs, SaveWithEverySlotUsedGivesNoSlot) {
	MacIndy3Gui *impl = start({dlog(3999),
	                           {"DITL", 3999,
	                            QuarnTest::ditlResource({{10, 10, 30, 90, 4, "Save"},
	                                                     {40, 10, 60, 90, 4, "Cancel"},
	                                                     {70, 10, 86, 200, 8, "Prompt"},
	                                                     {90, 10, 106, 200, 16, ""}})}});
	for (int s = 0; s < 100; s++)
		h.putSave(s, "x");
	pushKey(Common::KEYCODE_RETURN, 13);
	int slot = 5;
	Common::String name;
	EXPECT_TRUE(impl->runSaveDialog(slot, name));
	EXPECT_EQ(slot, -1) << "nowhere to put it: the caller saves nothing";
}

// While the dialog is open the Music box follows the Sound box: with sound unticked a later
// click on Music does nothing, with sound on it unticks music.
TEST_F(MacIndy3Dialogs, OptionsMusicBoxFollowsTheSoundBoxWhileOpen) {
	const std::vector<QuarnTest::DitlItem> items = {
	    {10, 10, 30, 90, 4, "OK"},      {40, 10, 60, 90, 4, "Cancel"},    {70, 10, 86, 200, 5, "Sound"},
	    {90, 10, 106, 200, 5, "Music"}, {110, 10, 126, 200, 5, "Scroll"},
	};
	const struct { bool clickSound, mute, musicMute; } rows[] = {{true, true, false}, {false, false, true}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.clickSound);
		gui.reset();
		ConfMan.setBool("mute", false, Harness::kTarget);
		ConfMan.setBool("music_mute", false, Harness::kTarget);
		MacIndy3Gui *impl = start({dlog(1000), {"DITL", 1000, QuarnTest::ditlResource(items)}});
		if (row.clickSound)
			pushClick(impl, 1000, kWidgetCheckbox, 0);
		// The first typed event may share the queue's round: a move takes it, so that the sound
		// box's change is handled before the press on Music.
		Common::Event move;
		move.type = Common::EVENT_MOUSEMOVE;
		h.events().pushTyped(move);
		pushClick(impl, 1000, kWidgetCheckbox, 1, true);
		pushKey(Common::KEYCODE_RETURN, 13);
		EXPECT_TRUE(impl->runOptionsDialog());
		EXPECT_EQ(ConfMan.getBool("mute"), row.mute);
		EXPECT_EQ(ConfMan.getBool("music_mute"), row.musicMute);
	}
}

// Open lists the saves in slot order: Return opens the first, a quit opens none; the same in
// the written executable's dialog.
TEST_F(MacIndy3Dialogs, OpenGivesTheChosenSavesSlot) {
	const std::vector<QuarnTest::DitlItem> items = {{10, 260, 30, 340, 4, "Open"},    {40, 260, 60, 340, 4, "Unused"},
	                                                {70, 260, 90, 340, 4, "Cancel"},  {100, 260, 120, 340, 4, "Eject"},
	                                                {130, 260, 150, 340, 4, "Drive"}, {160, 260, 176, 340, 8, "^0 ^1"}};
	// A quit stays asked for: the rows that quit come last.
	for (bool open : {true, false})
		for (bool written : {false, true}) {
			SCOPED_TRACE(std::string(written ? "written, " : "") + (open ? "open" : "quit"));
			gui.reset();
			MacIndy3Gui *impl =
			    written ? startWritten() : start({dlog(4001), {"DITL", 4001, QuarnTest::ditlResource(items)}});
			h.putSave(5, "later");
			h.putSave(2, "earlier");
			if (open)
				pushKey(Common::KEYCODE_RETURN, 13);
			else
				pushQuit();
			int slot = 9;
			EXPECT_EQ(impl->runOpenDialog(slot), open);
			EXPECT_EQ(slot, open ? 2 : -1);
		}
}

// The written executable's dialogs and pictures hold what the interface picks from them: the
// Options' buttons, boxes and text-speed slider, the IQ score's text, Save's prompt and name, Open's
// five buttons and the About box's sprites.
TEST_F(MacIndy3Dialogs, TheWrittenExecutableHoldsEveryDialogsWidgets) {
	MacIndy3Gui *impl = startWritten();
	const struct {
		int dialog;
		std::vector<std::pair<int, int>> widgets; // kind, count
		bool slider;
	} rows[] = {
	    {1000, {{kWidgetButton, 2}, {kWidgetCheckbox, 3}, {kWidgetPicture, 2}}, true},
	    {1001, {{kWidgetButton, 2}, {kWidgetStaticText, 3}}, false},
	    {1002, {{kWidgetButton, 2}, {kWidgetStaticText, 3}}, false},
	    {3998, {{kWidgetButton, 4}, {kWidgetStaticText, 2}, {kWidgetEditText, 1}}, false},
	    {3999, {{kWidgetButton, 4}, {kWidgetStaticText, 2}, {kWidgetEditText, 1}}, false},
	    {4000, {{kWidgetButton, 5}, {kWidgetStaticText, 1}}, false},
	    {4001, {{kWidgetButton, 5}, {kWidgetStaticText, 1}}, false},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.dialog);
		std::unique_ptr<MacGuiImpl::MacDialogWindow> window(impl->createDialog(row.dialog));
		ASSERT_NE(window, nullptr);
		for (const auto &w : row.widgets) {
			EXPECT_NE(window->getWidget(w.first, w.second - 1), nullptr) << "kind " << w.first;
			EXPECT_EQ(window->getWidget(w.first, w.second), nullptr) << "kind " << w.first;
		}
		if (row.slider)
			EXPECT_NE(window->addImageSlider(4, 5, true, 5, 105, 0, 9), nullptr);
	}
	Graphics::Surface *sprites = impl->loadPict(2000);
	ASSERT_NE(sprites, nullptr);
	EXPECT_EQ(sprites->w, 519);
	EXPECT_EQ(sprites->h, 93);
	sprites->free();
	delete sprites;
	EXPECT_EQ(warnings("MacGuiImpl::createDialog()"), 0);
}

// Reset resets at once without the enhancement; with it, it asks first (without a question
// dialog the question is warned about and answered yes).
void MacIndy3Dialogs::iqReset(bool enhanced) {
	const std::vector<QuarnTest::DitlItem> items = {
	    {10, 10, 30, 90, 4, "OK"}, {40, 10, 60, 90, 4, "Reset"}, {70, 10, 86, 200, 8, "^0 ^1"}};
	ConfMan.setInt("enhancements", enhanced ? 0x101 : 1);
	MacIndy3Gui *impl = start({dlog(1002), {"DITL", 1002, QuarnTest::ditlResource(items)}});
	ConfMan.removeKey("enhancements", ConfMan.getActiveDomainName());
	ASSERT_EQ(vm->enhancementEnabled(0x100), enhanced);
	pushClick(impl, 1002, kWidgetButton, 1); // Reset
	pushQuit();
	EXPECT_TRUE(impl->runIqPointsDialog()) << "a quit still counts as closed";
	EXPECT_EQ(warnings("no dialog 502 to ask \"Are you sure you want to reset the series IQ score?\""),
	          enhanced ? 1 : 0);
	// The merge on opening and the reset each look for the game's points (string 7, not written).
	EXPECT_EQ(warnings("Illegal Glob type String (7) num 7"), 2) << "the reset ran";
}

TEST_F(MacIndy3Dialogs, IQResetRunsAtOnceWithoutTheEnhancement) {
	iqReset(false);
}

TEST_F(MacIndy3Dialogs, IQResetAsksFirstWithTheEnhancement) {
	iqReset(true);
}

// With the enhancement the question decides: No keeps the series score, Yes clears it and
// merges this game's points in again. The game has 5 points on puzzle 0, the file 7 on puzzle 1.
TEST_F(MacIndy3Dialogs, IQResetAnsweredNoKeepsTheSeriesPoints) {
	const std::vector<QuarnTest::DitlItem> iq = {
	    {10, 10, 30, 90, 4, "OK"}, {40, 10, 60, 90, 4, "Reset"}, {70, 10, 86, 200, 8, "^0 ^1"}};
	const std::vector<QuarnTest::DitlItem> question = {
	    {10, 10, 30, 90, 4, "Yes"}, {40, 10, 60, 90, 4, "No"}, {70, 10, 86, 200, 8, "^0"}};
	const struct {
		bool yes;
		int series;
		byte puzzle1; // in the file afterwards
	} rows[] = {{false, 12, 7}, {true, 5, 0}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.yes);
		gui.reset();
		ConfMan.setInt("enhancements", 0x101);
		MacIndy3Gui *impl = start({dlog(1002),
		                           {"DITL", 1002, QuarnTest::ditlResource(iq)},
		                           dlog(502),
		                           {"DITL", 502, QuarnTest::ditlResource(question)}});
		ConfMan.removeKey("enhancements", ConfMan.getActiveDomainName());
		ASSERT_TRUE(vm->enhancementEnabled(0x100));
		vm->_res->allocResTypeData(rtString, 0, 10, kResModeDynamic);
		std::string episode(73, '\0');
		episode[0] = 5;
		memcpy(vm->_res->createResource(rtString, 7, (uint32)episode.size()), episode.data(), episode.size());
		const std::string iqFile = vm->getTargetName().c_str() + std::string(".iq");
		{
			Common::OutSaveFile *out = g_system->getSavefileManager()->openForSaving(iqFile.c_str(), false);
			ASSERT_NE(out, nullptr);
			std::string series(73, '\0');
			series[1] = 7;
			out->write(series.data(), (uint32)series.size());
			out->finalize();
			delete out;
		}
		pushClick(impl, 1002, kWidgetButton, 1); // Reset
		// The question comes up on the Reset's round; a move takes the first typed round.
		Common::Event move;
		move.type = Common::EVENT_MOUSEMOVE;
		h.events().pushTyped(move);
		pushClick(impl, 502, kWidgetButton, row.yes ? 0 : 1, true);
		pushClick(impl, 1002, kWidgetButton, 0, true); // OK: a quit would stay for the next row
		EXPECT_TRUE(impl->runIqPointsDialog());
		EXPECT_EQ(h.events().typedPending(), 0u) << "the question took its click";
		EXPECT_EQ(vm->_quarnVars[244], 5);
		EXPECT_EQ(vm->_quarnVars[245], row.series);
		Common::InSaveFile *in = g_system->getSavefileManager()->openForLoading(iqFile.c_str());
		ASSERT_NE(in, nullptr);
		byte puzzles[2] = {};
		EXPECT_EQ(in->read(puzzles, 2), 2u);
		delete in;
		EXPECT_EQ(puzzles[0], 5);
		EXPECT_EQ(puzzles[1], row.puzzle1);
	}
}

// The rows and columns of the text area that hold colour c: top, bottom, left, right (-1: none).
std::vector<int> extentOf(const Graphics::Surface *s, byte c) {
	std::vector<int> e = {-1, -1, -1, -1};
	for (int y = 0; y < s->h; y++)
		for (int x = 0; x < s->w; x++)
			if (*(const byte *)s->getBasePtr(x, y) == c) {
				if (e[0] < 0)
					e[0] = y;
				e[1] = y;
				e[2] = e[2] < 0 ? x : std::min(e[2], x);
				e[3] = std::max(e[3], x);
			}
	return e;
}

TEST_F(MacIndy3Dialogs, TextAreaCharactersLandOnItsTwoLines) {
	MacIndy3Gui *impl = start({});
	const Graphics::Surface *s = impl->getTextAreaSurface();
	auto printed = [&](int x, int y) {
		impl->clearTextArea();
		impl->printCharToTextArea('H', x, y, 5);
		return extentOf(s, 5);
	};
	const std::vector<int> first = printed(0, 0);
	ASSERT_GE(first[0], 11) << "drawn at y + 11";
	EXPECT_EQ(first[2] >= 5, true) << "and x + 5";
	const std::vector<int> minus2 = printed(0, -2);
	EXPECT_EQ(minus2[0], first[0] - 2);
	const std::vector<int> second = printed(0, 1);
	EXPECT_EQ(second[0] - first[0], 28 - 11) << "any y above 0 is the second line, at 28";
	EXPECT_EQ(printed(0, 3), second);
	EXPECT_EQ(printed(0, 200), second);
	EXPECT_EQ(printed(440, 1)[3], 447) << "cut at the area's right edge";
	vm->_renderMode = Common::kRenderMacintoshBW;
	impl->clearTextArea();
	impl->printCharToTextArea('H', 0, 0, 5);
	EXPECT_EQ(extentOf(s, 5)[0], -1);
	EXPECT_EQ(extentOf(s, 15), first) << "white whatever colour is asked";
}

TEST_F(MacIndy3Dialogs, TheNameIsCutAndTheFrameOpensAroundIt) {
	MacIndy3Gui *impl = start({});
	vm->_numActors = 13;
	vm->resetActors();
	vm->_res->allocResTypeData(rtActorName, 0, 13, kResModeDynamic);
	const Graphics::Surface *s = impl->getTextAreaSurface();
	auto white = [&](int x, int y) { return *(const byte *)s->getBasePtr(x, y) == 15; };
	const struct {
		const char *name;
		std::string actorName;
	} rows[] = {{"a short name", "Indy"}, {"sixty characters", std::string(60, 'W')}, {"empty", ""}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		vm->storeStringResource(rtActorName, 1, (const byte *)row.actorName.c_str());
		impl->initTextAreaForActor(1, 4);
		EXPECT_TRUE(white(2, 3));
		EXPECT_TRUE(white(20, 3));
		EXPECT_EQ(white(22, 3), row.actorName.empty()) << "the gap before the name";
		EXPECT_TRUE(white(445, 3) || row.actorName.size() == 60) << "the line goes on after a short name";
		const std::vector<int> text = extentOf(s, 4);
		ASSERT_GE(text[2], 25) << "the name (or the colon) from x 25";
		EXPECT_LE(text[3], 447);
		EXPECT_TRUE(white(1, 20));
		EXPECT_TRUE(white(446, 20));
		EXPECT_TRUE(white(200, 45));
	}
}

} // namespace

// The About box. The test clock runs its steps: without clicks each page lasts its count of
// 100 ms steps, the trolley's two pages its walk from x 417 (64 steps to x 161, 20 held there,
// then 62 more past x -85); a click advances a page, the eighth closes the box; a quit closes it
// at once. Without PICT 2000, or with ones of 37 x 23 and 10 x 10 that hold no sprites, the
// pages show without them; the written executable's sprites change none of the pages' times.
TEST_F(MacIndy3Dialogs, TheAboutBoxAdvancesOnItsClockAndOnClicksAndClosesOnAQuit) {
	const auto click = [&] {
		Common::Event e;
		e.type = Common::EVENT_LBUTTONDOWN;
		e.mouse = Common::Point(320, 200);
		h.events().pushTyped(e);
	};
	// The written executable's sprites slide and walk; the others hold none.
	for (const char *pict : {"", "im_palette.pict", "im_tiny.pict", "written"}) {
		SCOPED_TRACE(pict);
		const bool written = std::string(pict) == "written";
		std::vector<QuarnTest::MacResource> resources;
		if (*pict && !written) {
			resources.push_back({"PICT", 2000, QuarnTest::pictFixture(pict)});
			ASSERT_FALSE(resources.back().bytes.empty());
		}
		MacIndy3Gui *impl = written ? startWritten() : start(resources);
		const Graphics::Surface &screen = *vm->_macScreen;
		const std::vector<byte> saved((const byte *)screen.getPixels(),
		                              (const byte *)screen.getPixels() + (size_t)screen.pitch * screen.h);

		// On the clock alone; the click that closes comes once the last page shows.
		// The pages in the order they came, and when.
		std::vector<int> shown;
		std::vector<uint32> at;
		h.events().setTypingGate([&] {
			if (impl->_aboutStep && (shown.empty() || shown.back() != impl->_aboutStep)) {
				shown.push_back(impl->_aboutStep);
				at.push_back(h.system().getMillis());
			}
			return impl->_aboutStep >= 8;
		});
		click();
		const uint32 opened = h.system().getMillis();
		impl->runAboutDialog();
		ASSERT_EQ(shown, std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8}));
		ASSERT_EQ(at.size(), 8u);
		std::vector<uint32> lasted;
		for (size_t i = 1; i < at.size(); i++)
			lasted.push_back(at[i] - at[i - 1]);
		EXPECT_EQ(lasted, std::vector<uint32>({5000, 8400, 6200, 5000, 5000, 10000, 3000}));
		// The opening sprite slides out in 62 steps of 33 ms before the first page.
		EXPECT_EQ(at[0] - opened >= 62 * 33, written) << at[0] - opened;
		EXPECT_TRUE(memcmp(saved.data(), vm->_macScreen->getPixels(), saved.size()) == 0) << "the screen put back";
		gui.reset();
	}

	// Clicks: one a page, the eighth closing the box (a quit after them is left waiting); a quit
	// on the third page closes it there.
	h.events().setTypingGate(nullptr);
	for (int clicks : {8, 2}) {
		SCOPED_TRACE(clicks);
		MacIndy3Gui *impl = start({});
		for (int i = 0; i < clicks; i++)
			click();
		Common::Event quit;
		quit.type = Common::EVENT_QUIT;
		h.events().pushTyped(quit);
		impl->runAboutDialog();
		EXPECT_EQ(impl->_aboutStep, clicks == 8 ? 8 : 3);
		h.events().clear();
		gui.reset();
	}
}

// Interface string 11 is the game's data used as a format: a %n in it prints as written, the
// engine's string 24 and the version's characters fill only what they may. The About box
// draws the line on its first page; a click a page closes it.
TEST_F(MacIndy3Dialogs, TheVersionLineTakesTheGamesFormatAsText) {
	MacIndy3Gui *impl = start({}, {{11, "%n%s%s"}});
	vm->_res->allocResTypeData(rtString, 0, 30, kResModeDynamic);
	vm->storeStringResource(rtString, 24, (const byte *)"Vantrel");
	EXPECT_EQ(std::string(impl->aboutVersionLine().c_str()), "%nVantrel5");
	for (int i = 0; i < 8; i++) {
		Common::Event e;
		e.type = Common::EVENT_LBUTTONDOWN;
		e.mouse = Common::Point(320, 200);
		h.events().pushTyped(e);
	}
	impl->runAboutDialog();
	EXPECT_EQ(impl->_aboutStep, 8);
}
