// The interface of the version-6 Macintosh releases: the game's screen put aside under menus and
// dialogs, the menu marks and commands, the Options dialog, the Open dialog's thumbnail, the
// About screen and the cursors.
#include "common/config-manager.h"
#include "common/memstream.h"
#include "common/searchman.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/gfx/mac_gamma.h"
#include "engines/quarn/macgui/macgui_dialog.h"
#include "engines/quarn/macgui/macgui_variants.h"
#include "engines/quarn/quarn.h"
#include "graphics/macgui/menu.h"
#include "graphics/macgui/window_manager.h"
#include "graphics/surface.h"
#include "harness.h"
#include "image/pict.h"
#include "mac_application.h"
#include "mac_resource_file.h"
#include "support/memory_archive.h"

#include <gmock/gmock.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Quarn;
using QuarnTest::Harness;
using Window = MacGuiImpl::MacDialogWindow;

namespace {

// Keys that the menu commands and dialogs write. The configuration manager is one object for the
// whole process, so a value left by one test would be read by the next. TearDown therefore drops
// these keys, and a test that makes the interface write another key has to add it here.
const char *const kSettings[] = {"subtitles",  "speech_mute",   "mute",
                                 "music_mute", "sfx_mute",      "music_volume",
                                 "sfx_volume", "speech_volume", "original_gui_text_speed"};

// Shared ground for the tests that drive a MacV6Gui. SetUp publishes an in-memory archive to the
// global file search, start() fills it with an executable and builds engine and interface, and the
// queue helpers feed input. The dialogs run their own loops and return only when they are done, so
// a test queues its clicks and keys, or requests a quit, before it calls one.
class MacV6Interface : public ::testing::Test {
protected:
	// The archive is a member of the fixture, so it is registered with false for automatic
	// deletion. The search manager holds only its address, which is why TearDown has to take it
	// out again before the fixture is destroyed.
	void SetUp() override { SearchMan.add("macgui-v6", &files, 0, false); }
	void TearDown() override {
		// The interface goes first, while the engine it points to and the archive it opened its
		// files from still exist.
		gui.reset();
		SearchMan.remove("macgui-v6");
		// Both domains are cleared because a lookup falls back from the target's own domain to the
		// application's; a key left in either would still be found.
		for (const char *key : kSettings) {
			ConfMan.removeKey(key, Harness::kTarget);
			ConfMan.removeKey(key, ConfMan.kApplicationDomain);
		}
	}
	// The executable: MBAR 128 with Apple, File, Edit, Graphics and Sound, the Options dialog
	// with its voice pop-up and the sliders' handle; the engine with its Macintosh screen.
	MacV6Gui &start(byte id, int version = 6, uint32 features = 0, std::vector<QuarnTest::MacResource> extra = {},
	                bool written = false) {
		// Rectangles are given as top, left, bottom, right, and the queued clicks rely on them. In
		// dialog 257, Defaults covers x 20 to 100 and y 210 to 230, so a click at (40, 220) lands
		// on it, and (220, 220) lands on Cancel. Item type 4 is a button, 16 an edit field, and 7
		// a control whose data is the id of a CNTL; CNTL 128 in turn carries 200, the MENU with
		// the pop-up's entries.
		std::vector<QuarnTest::MacResource> resources = {
		    {"MBAR", 128, QuarnTest::menuBarResource({128, 129, 130, 131, 132})},
		    {"MENU", 128, QuarnTest::menuResource(128, 0xFFFFFFFF, "\x14", {{"About ^3...", 0}})},
		    {"MENU", 129,
		     QuarnTest::menuResource(
		         129, 0xFFFFFFFF, "File",
		         {{"Open", 0}, {"Save", 0}, {"Skip", 0}, {"Pause", 0}, {"Restart", 0}, {"Options", 0}, {"Quit", 0}})},
		    {"MENU", 130, QuarnTest::menuResource(130, 0xFFFFFFFF, "Edit", {{"Undo", 0}})},
		    {"MENU", 131,
		     QuarnTest::menuResource(131, 0xFFFFFFFF, "Graphics",
		                             {{"Large", 0}, {"Small", 0}, {"Normal", 0}, {"Smooth", 0}})},
		    {"MENU", 132,
		     QuarnTest::menuResource(132, 0xFFFFFFFF, "Sound",
		                             {{"Music", 0},
		                              {"Effects", 0},
		                              {"a", 0},
		                              {"b", 0},
		                              {"c", 0},
		                              {"Text Only", 0},
		                              {"Voice Only", 0},
		                              {"Voice and Text", 0}})},
		    {"DLOG", 257, QuarnTest::dlogResource(100, 100, 340, 460)},
		    {"DITL", 257,
		     QuarnTest::ditlResource({{210, 270, 230, 340, 4, "OK"},
		                              {210, 190, 230, 260, 4, "Cancel"},
		                              {210, 20, 230, 100, 4, "Defaults"},
		                              {140, 20, 160, 300, 7, QuarnTest::idData(128)}})},
		    {"CNTL", 128, QuarnTest::cntlResource(60, 200, 1009, "Voice:")},
		    {"MENU", 200, QuarnTest::menuResource(200, 0xFFFFFFFF, "Voice", {{"Text", 0}, {"Voice", 0}, {"Both", 0}})},
		    {"cicn", 300, QuarnTest::cicnResource(13, 16)},
		    {"DLOG", 256, QuarnTest::dlogResource(60, 60, 260, 590)},
		    {"DITL", 256,
		     QuarnTest::ditlResource({{170, 420, 190, 500, 4, "Open"}, {140, 420, 160, 500, 4, "Cancel"}})},
		    {"DLOG", 258, QuarnTest::dlogResource(60, 100, 260, 460)},
		    {"DITL", 258,
		     QuarnTest::ditlResource(
		         {{170, 260, 190, 340, 4, "Save"}, {140, 260, 160, 340, 4, "Cancel"}, {150, 16, 166, 230, 16, ""}})},
		    {"DLOG", 128, QuarnTest::dlogResource(100, 100, 200, 400)},
		    {"DITL", 128, QuarnTest::ditlResource({{60, 200, 80, 280, 4, "Quit"}, {60, 100, 80, 180, 4, "Stay"}})},
		};
		// Extra resources join the standard ones, so their ids must not clash with those above.
		resources.insert(resources.end(), extra.begin(), extra.end());
		// The written executable replaces the whole list, the extra resources included; a caller
		// uses one or the other.
		if (written) {
			testgame::GameInfo info;
			info.id = id;
			resources = testgame::macExecutableResources(info, "");
		}
		// The data fork is empty and everything sits in the resource fork, added under the same
		// name. That name is also the path given to MacV6Gui below.
		files.add("Game", "");
		files.addAltStream("Game", Common::kAltStreamResourceFork, QuarnTest::resourceFork(resources));
		// The engine is not made for version 7; its interface is reached by setting the number.
		vm = &h.createEngine(Harness::record(6, 0, Common::kPlatformMacintosh, features, id));
		// Version, flags and screen are set before the interface is constructed and initialized.
		// The screen has one byte a pixel, so the tests can compare palette indices directly
		// through getBasePtr.
		vm->_game.version = (byte)version;
		vm->_useOriginalGUI = true;
		vm->_hasMacMenuBar = true;
		vm->_macScreen = new Graphics::Surface();
		vm->_macScreen->create(640, 480, Graphics::PixelFormat::createFormatCLUT8());
		vm->_macScreenHas480Lines = true;
		// A second start() in one test deletes the interface of the first, so a reference returned
		// earlier is dead from here on. Tests that loop over rows take a new reference, or go
		// through gui, in each round.
		gui.reset(new MacV6Gui(vm, Common::Path("Game")));
		// An EXPECT and not an ASSERT, since the fatal form cannot be used in a function that
		// returns a value. A failure here lets the test go on with an interface that is not
		// initialized.
		EXPECT_TRUE(gui->initialize());
		return *gui;
	}
	// Menus count from 0 along the bar: 0 is Apple, 1 File, 2 Edit, 3 Graphics, 4 Sound. The
	// result is null for a missing menu, a menu without entries or an index past the last one.
	// Most callers use it unchecked, so they depend on the entries that start() defines.
	Graphics::MacMenuItem *item(int menu, int i) {
		Graphics::MacMenuItem *m = gui->getWindowManager()->getMenu()->getMenuItem(menu);
		return m && m->submenu && i < (int)m->submenu->items.size() ? m->submenu->items[i] : nullptr;
	}
	// Counts the warnings that contain the text, each once however often the text occurs in it.
	// Nothing is cleared here, so tests that loop over rows compare with a running total or with a
	// count taken beforehand.
	int warnings(const std::string &text) {
		int n = 0;
		for (const std::string &w : h.warnings())
			n += w.find(text) != std::string::npos;
		return n;
	}
	// A press and release at a point of a dialog's inner area, queued for its loop.
	void queueClick(const Common::Rect &bounds, int margin, int x, int y) {
		for (Common::EventType t : {Common::EVENT_LBUTTONDOWN, Common::EVENT_LBUTTONUP}) {
			Common::Event e;
			e.type = t;
			// Dialog coordinates become screen coordinates by adding the outer rectangle's corner
			// and the border's width. Both values come from a probe dialog made beforehand,
			// because the dialog being tested exists only while its own loop runs.
			e.mouse = Common::Point((int16)(bounds.left + margin + x), (int16)(bounds.top + margin + y));
			h.events().pushEvent(e);
		}
	}
	// Queues the press alone, without a release. The tests use Return to accept a dialog and
	// Escape to leave the About screen.
	void queueKey(Common::KeyCode code, uint16 ascii) {
		Common::Event e;
		e.type = Common::EVENT_KEYDOWN;
		e.kbd = Common::KeyState(code, ascii);
		h.events().pushEvent(e);
	}
	static bool setting(const char *key) { return ConfMan.getBool(key); }

	// Declared first and so destroyed last, after the interface that points to its engine.
	Harness h;
	TestSupport::MemoryArchive files;
	// Borrowed from the harness and not deleted here; each start() points it to a new engine.
	QuarnEngine *vm = nullptr;
	std::unique_ptr<MacV6Gui> gui;
};

// The interface is neither initialized nor given an existing file, so the name and the 128 strings
// must come from the game's id and features alone. The demo flag adds " Demo" to the name, and
// GID_DIG shows that an id without a name gets a placeholder, which takes the suffix as well.
TEST_F(MacV6Interface, NamesTheGameAndItsDemo) {
	const struct {
		byte id;
		uint32 features;
		const char *name;
	} rows[] = {{GID_TENTACLE, 0, "Day of the Tentacle"},
	            {GID_SAMNMAX, GF_DEMO, "Sam & Max Demo"},
	            {GID_MANIAC, 0, "Maniac Mansion"},
	            {GID_ATLANTIS, 0, "Fate of Atlantis PowerPC"},
	            {GID_DIG, GF_DEMO, "Some Game I Do Not Know Demo"}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		QuarnEngine &engine = h.createEngine(Harness::record(6, 0, Common::kPlatformMacintosh, row.features, row.id));
		MacV6Gui v6(&engine, Common::Path("none"));
		EXPECT_EQ(v6.name(), row.name);
		EXPECT_TRUE(v6.readStrings());
		EXPECT_EQ(v6.strings().size(), 128u);
	}
}

// Follows the nesting of saves: the menu takes the count to 1, the dialog over it to 2, and
// closing each takes it back down. The game's pixels and palette must reappear only when the count
// reaches 0, so the checks after the dialog closes still expect the interface's black.
TEST_F(MacV6Interface, AMenuAndADialogSaveTheScreenOnceAndItComesBackWhenBothClose) {
	MacV6Gui &v6 = start(GID_TENTACLE);
	// Each row holds its number modulo 128, so no game pixel can be mistaken for the interface's
	// 255. Row 300, the one checked below, holds 300 - 256 = 44.
	for (int y = 0; y < 480; y++)
		memset(vm->_macScreen->getBasePtr(0, y), y & 0x7F, 640);
	byte game[768];
	// An arbitrary pattern, wrapping at 256, that differs from the interface's palette; the memcmp
	// at the end then proves that all 768 bytes came back.
	for (int i = 0; i < 768; i++)
		game[i] = (byte)(i * 7);
	h.system().palette.setPalette(game, 0, 256);

	v6.pushArrowCursor(); // the menu opens
	EXPECT_EQ(v6.screenSaveCount(), 1);
	EXPECT_EQ(*(byte *)vm->_macScreen->getBasePtr(5, 300), 255) << "the interface's black";
	byte shown[768];
	h.system().palette.grabPalette(shown, 0, 256);
	// In the interface's palette entry 254 is white and 255 black. White is 255 passed through the
	// gamma table, while black stays 0.
	EXPECT_EQ(shown[3 * 254], macGammaTable()[255]);
	EXPECT_EQ(shown[3 * 255], 0);

	std::unique_ptr<Window> w(v6.createDialog(128));
	ASSERT_NE(w, nullptr);
	EXPECT_EQ(v6.screenSaveCount(), 2);
	// The dialog's grey through the gamma table: the correction is on unless the user turns it off.
	h.system().palette.grabPalette(shown, 0, 256);
	// Entry 0 is the dialog's background, a grey of 205.
	EXPECT_EQ(shown[0], macGammaTable()[205]);
	w.reset();
	// The first dialog is already gone at this point. With reset(createDialog()) alone, the second
	// would be built while the first still held its save, and the count would pass through 3.
	vm->_enableGammaCorrection = false;
	w.reset(v6.createDialog(128));
	h.system().palette.grabPalette(shown, 0, 256);
	EXPECT_EQ(shown[0], 205);
	w.reset();
	EXPECT_EQ(v6.screenSaveCount(), 1);
	EXPECT_EQ(*(byte *)vm->_macScreen->getBasePtr(5, 300), 255) << "the menu is still open";

	v6.popArrowCursor();
	EXPECT_EQ(v6.screenSaveCount(), 0);
	EXPECT_EQ(*(byte *)vm->_macScreen->getBasePtr(5, 300), 300 & 0x7F);
	h.system().palette.grabPalette(shown, 0, 256);
	EXPECT_EQ(0, memcmp(shown, game, 768));

	v6.restoreScreen(); // one too many
	// A restore without a save warns, leaves the count at 0 instead of taking it to -1, and does
	// not disturb the picture.
	EXPECT_EQ(v6.screenSaveCount(), 0);
	EXPECT_EQ(warnings("the screen was not saved"), 1);
	EXPECT_EQ(*(byte *)vm->_macScreen->getBasePtr(5, 300), 300 & 0x7F);
}

// Skip does not send its Escape at once but leaves it pending, and updateWindowManager() releases
// it when no saved screen is left. With two saves open the update changes nothing at counts 2 and
// 1, and clears the pending state at 0.
TEST_F(MacV6Interface, EscapeOfTheSkipCommandWaitsUntilEverythingHasClosed) {
	MacV6Gui &v6 = start(GID_TENTACLE);
	v6.saveScreen();
	v6.saveScreen();
	// Commands of the File menu count from 200: Open is 200, Save 201 and Skip 202.
	EXPECT_TRUE(v6.handleMenu(202, ""));
	v6.updateWindowManager();
	EXPECT_TRUE(v6.pendingEscape());
	v6.restoreScreen();
	v6.updateWindowManager();
	EXPECT_TRUE(v6.pendingEscape()) << "one dialog is still open";
	v6.restoreScreen();
	v6.updateWindowManager();
	EXPECT_FALSE(v6.pendingEscape());
}

TEST_F(MacV6Interface, MenusAreDisabledAndMarkedPerGame) {
	// Voice mode 0 is voice only, 1 voice and text, 2 text only. In bits, 2 stands for music and 1
	// for effects. So Tentacle with mode 1 and bits 2 has Music (0) and Voice and Text (7) ticked.
	// Atlantis has a single sound entry at 0, and its voice entries sit one place higher up: text
	// only is 4 instead of 5, voice only 5 instead of 6. Mode 3 is invalid and ticks no voice
	// entry.
	const struct {
		byte id;
		int voiceMode, bits;
		bool smoothing;
		std::vector<int> checked; // of the Sound menu
	} rows[] = {
	    {GID_TENTACLE, 0, 3, true, {0, 1, 6}}, {GID_TENTACLE, 1, 2, false, {0, 7}}, {GID_TENTACLE, 2, 1, true, {1, 5}},
	    {GID_ATLANTIS, 2, 3, true, {0, 4}},    {GID_ATLANTIS, 0, 0, true, {5}},     {GID_TENTACLE, 3, 0, true, {}},
	};
	// Totals the rows with an invalid mode, as each should warn exactly once.
	int invalid = 0;
	for (const auto &row : rows) {
		SCOPED_TRACE(testing::Message() << (int)row.id << " mode " << row.voiceMode);
		start(row.id);
		EXPECT_FALSE(gui->getWindowManager()->getMenu()->getMenuItem(2)->enabled);
		EXPECT_FALSE(item(3, 0)->enabled);
		EXPECT_FALSE(item(3, 1)->enabled);
		EXPECT_TRUE(item(3, 2)->enabled);
		vm->_voiceMode = row.voiceMode;
		vm->_soundEnabled = row.bits;
		vm->_useMacGraphicsSmoothing = row.smoothing;
		// The marks are set by hand before the update, so that a tick found afterwards was put
		// there by updateMenus(). Atlantis's entry 7 starts out ticked and is left out of the
		// comparison below.
		for (int i = 0; i < 8; i++)
			item(4, i)->checked = row.id == GID_ATLANTIS && i == 7; // Atlantis leaves its last one
		gui->updateMenus();
		std::vector<int> checked;
		for (int i = 0; i < 8; i++)
			if (item(4, i)->checked && !(row.id == GID_ATLANTIS && i == 7))
				checked.push_back(i);
		EXPECT_EQ(checked, row.checked);
		EXPECT_TRUE(item(3, 2)->checked);
		EXPECT_EQ(item(3, 3)->checked, row.smoothing);
		invalid += row.voiceMode == 3;
	}
	EXPECT_EQ(warnings("MacV6Gui::updateMenus(): Invalid voice mode 3"), invalid);

	// Here the whole Sound menu is disabled, and the smoothing entry must stay without a tick even
	// though the engine's flag is on.
	start(GID_MANIAC);
	EXPECT_FALSE(gui->getWindowManager()->getMenu()->getMenuItem(4)->enabled);
	vm->_useMacGraphicsSmoothing = true;
	item(3, 3)->checked = false;
	gui->updateMenus();
	EXPECT_FALSE(item(3, 3)->checked) << "Maniac Mansion has no smoothing";
}

// Each row sets the sound bits and voice mode, sends one command, and checks the engine's bits and
// the keys written. The general mute is set only if music and effects are both off and the mode is
// text only: the first two rows differ in the voice mode, and only the first mutes. The cycling
// command goes from voice and text to text only, then to voice only, then back to both.
TEST_F(MacV6Interface, SoundCommandsWriteTheirSettings) {
	const struct {
		const char *name;
		byte id;
		int command, bits, voiceMode;
		int bitsAfter;
		std::vector<std::pair<const char *, bool>> written;
		bool handled;
	} rows[] = {
	    {"music off, effects off, text only: mute",
	     GID_TENTACLE,
	     500,
	     2 | 8,
	     2,
	     0,
	     {{"music_mute", true}, {"mute", true}},
	     true},
	    {"music off with voices", GID_TENTACLE, 500, 2, 1, 0, {{"music_mute", true}, {"mute", false}}, true},
	    {"music on again", GID_TENTACLE, 500, 1, 2, 3, {{"music_mute", false}, {"mute", false}}, true},
	    {"effects off", GID_TENTACLE, 501, 3, 2, 2, {{"sfx_mute", true}, {"mute", false}}, true},
	    {"cycle from voice and text", GID_TENTACLE, 502, 3, 1, 3, {{"subtitles", true}, {"speech_mute", true}}, true},
	    {"cycle from text only", GID_TENTACLE, 502, 3, 2, 3, {{"subtitles", false}, {"speech_mute", false}}, true},
	    {"cycle from voice only", GID_TENTACLE, 502, 3, 0, 3, {{"subtitles", true}, {"speech_mute", false}}, true},
	    {"Atlantis 501 cycles", GID_ATLANTIS, 501, 3, 1, 3, {{"subtitles", true}, {"speech_mute", true}}, true},
	    {"Atlantis 504 is both", GID_ATLANTIS, 504, 3, 1, 3, {{"subtitles", true}, {"speech_mute", false}}, true},
	    {"Atlantis 505 is no command", GID_ATLANTIS, 505, 3, 1, 3, {}, false},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		start(row.id);
		// Without this, a key written in an earlier row would satisfy hasKey() even if the command
		// under test wrote nothing.
		for (const char *key : kSettings)
			ConfMan.removeKey(key, ConfMan.getActiveDomainName());
		vm->_soundEnabled = row.bits;
		vm->_voiceMode = row.voiceMode;
		EXPECT_EQ(gui->handleMenu(row.command, ""), row.handled);
		// Only the music and effects bits are compared; the first row also sets bit 8, whose later
		// state is not checked.
		EXPECT_EQ(vm->_soundEnabled & 3, row.bitsAfter & 3);
		for (const auto &w : row.written) {
			ASSERT_TRUE(ConfMan.hasKey(w.first)) << w.first;
			EXPECT_EQ(setting(w.first), w.second) << w.first;
		}
	}
	// Atlantis has no effects command of its own, so its numbers from 501 on move up by one before
	// they are handled: 501 acts as 502, and 505 is reported as 506.
	EXPECT_EQ(warnings("Unknown menu command: 506"), 1);

	start(GID_TENTACLE);
	// A voice mode outside the cycle warns and writes no setting, yet the command still counts as
	// handled.
	vm->_voiceMode = 4;
	ConfMan.removeKey("subtitles", ConfMan.getActiveDomainName());
	EXPECT_TRUE(gui->handleMenu(502, ""));
	EXPECT_EQ(warnings("Invalid voice mode 4"), 1);
	EXPECT_FALSE(ConfMan.hasKey("subtitles"));
}

// From version 7 on, the File menu's numbers are moved up by one before they are handled, so 204
// is treated as 205. The test also covers the edge at 299 and a game that has no Options dialog.
TEST_F(MacV6Interface, LaterReleasesShiftTheirFileMenu) {
	start(GID_DIG, 7);
	// Requested before the command, since the dialog's loop would otherwise wait for input that
	// nobody queued. The rise in screen updates is then the proof that it was drawn at all.
	h.events().requestQuit(); // the dialog closes at once
	const int updates = h.system().updateCount;
	EXPECT_TRUE(gui->handleMenu(204, "")) << "204 is Options";
	h.events().resetQuit();
	EXPECT_GT(h.system().updateCount, updates) << "the options dialog showed";
	EXPECT_TRUE(gui->handleMenu(299, "")) << "299 becomes 300: nothing";
	EXPECT_TRUE(gui->handleMenu(403, ""));
	EXPECT_EQ(warnings("Unknown menu command"), 0);

	start(GID_FT, 7);
	EXPECT_FALSE(gui->runOptionsDialog());
	EXPECT_EQ(warnings("MacV6Gui::runOptionsDialog: Unknown game"), 1) << "a warning, not the end";
}

// A slider step is worth 16, limited to the range from 0 to 256: 15 gives 240, 17 would give 272
// and becomes 256, and -1 would give -16 and becomes 0. The result must reach both the stored
// setting and the mixer.
TEST_F(MacV6Interface, VolumesAreSixteenthsUpTo256) {
	start(GID_TENTACLE);
	const struct {
		int index, value, volume;
		const char *key;
		Audio::Mixer::SoundType type;
	} rows[] = {{0, 16, 256, "music_volume", Audio::Mixer::kMusicSoundType},
	            {1, 15, 240, "sfx_volume", Audio::Mixer::kSFXSoundType},
	            {2, 17, 256, "speech_volume", Audio::Mixer::kSpeechSoundType},
	            {0, -1, 0, "music_volume", Audio::Mixer::kMusicSoundType}};
	for (const auto &row : rows) {
		gui->applyVolume(row.index, row.value);
		EXPECT_EQ(ConfMan.getInt(row.key), row.volume);
		EXPECT_EQ(vm->mixer()->getVolumeForSoundType(row.type), row.volume);
	}
}

// Checks that a slider's ticks, its positions and its values agree over three ranges, one of which
// does not start at 0, and then checks the dotted frame that is drawn around a group.
TEST_F(MacV6Interface, TickedSlidersStopAtTheirValues) {
	MacV6Gui &v6 = start(GID_TENTACLE);
	std::unique_ptr<Window> w(v6.createDialog(257));
	ASSERT_NE(w, nullptr);
	const struct {
		int x, y, minValue, maxValue, major;
	} rows[] = {{152, 63, 0, 16, 4}, {151, 177, 1, 9, 4}, {152, 72, 0, 9, 5}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.maxValue);
		MacGuiImpl::MacImageSlider *s =
		    v6.addTickedSlider(w.get(), row.x, row.y, 147, row.minValue, row.maxValue, row.major);
		ASSERT_NE(s, nullptr);
		EXPECT_EQ(s->getValue(), row.minValue);
		const Graphics::Surface *inner = w->innerSurface();
		for (int i = 0; i <= row.maxValue - row.minValue; i++) {
			// A slider 147 pixels wide has 146 pixels of travel, divided with truncation. In the
			// range 0 to 16, step 1 lies at 146 / 16 = 9, step 8 at 73 and step 16 at 146. The way
			// back cannot truncate as well: 9 * 16 / 146 would give 0 instead of 1.
			const int p = i * 146 / (row.maxValue - row.minValue);
			EXPECT_EQ(s->posFromValue(row.minValue + i), p);
			EXPECT_EQ(s->valueFromPos(p), row.minValue + i);
			EXPECT_EQ(*(const byte *)inner->getBasePtr(row.x + p, row.y + 16), 255);
			// Ticks are counted from the slider's minimum, not from zero. In the range 1 to 9 with
			// a major tick every 4 steps, the long ones stand at 1, 5 and 9. Short ticks reach row
			// y + 16 but not y + 18.
			const bool major = i % row.major == 0;
			EXPECT_EQ(*(const byte *)inner->getBasePtr(row.x + p, row.y + 18) == 255, major) << i;
		}
		s->setValue(row.maxValue);
		EXPECT_EQ(s->handleAt(), 146);
	}
	// The frame draws a pixel where x + y is even, with a gap in the top edge from 21 to 137 for
	// the group's title. The probe at 23 has an even sum, 64, so it would be black if the gap were
	// missing. The rectangle's right and bottom are exclusive, which puts the last column at 336
	// and the last row at 112.
	v6.drawDottedGroupFrame(w.get(), Common::Rect(12, 41, 337, 113), 21, 137);
	const Graphics::Surface *inner = w->innerSurface();
	auto at = [&](int x, int y) { return *(const byte *)inner->getBasePtr(x, y); };
	EXPECT_EQ(at(13, 41), 255);
	EXPECT_NE(at(14, 41), 255) << "odd x + y";
	EXPECT_EQ(at(21, 41), 255) << "the gap's ends are drawn";
	EXPECT_NE(at(23, 41), 255) << "inside the gap";
	EXPECT_EQ(at(137, 41), 255);
	EXPECT_EQ(at(12, 112), 255) << "bottom row";
	EXPECT_EQ(at(336, 110), 255) << "right column";
}

// The first part presses Defaults and then OK for two games; the second accepts the dialog
// untouched and then cancels it. The settings are read back from the configuration afterwards.
TEST_F(MacV6Interface, OptionsShowTheSettingsAndDefaultsPerGame) {
	const struct {
		byte id;
		int music, effects, speech, text; // after Defaults and OK
	} rows[] = {{GID_TENTACLE, 256, 256, 256, 5}, {GID_SAMNMAX, 256, 192, 256, 5}};
	for (const auto &row : rows) {
		SCOPED_TRACE((int)row.id);
		MacV6Gui &v6 = start(row.id);
		// Where the dialog stands: the same rectangle every time it is made.
		Common::Rect bounds;
		int margin;
		{
			// The probe lives in a scope of its own so that it is closed, and its saved screen
			// given back, before the real dialog opens.
			std::unique_ptr<Window> probe(v6.createDialog(257));
			ASSERT_NE(probe, nullptr);
			bounds = probe->getBounds();
			margin = probe->margin();
		}
		// Starting values that differ from all the defaults, so the expected numbers can only come
		// from the Defaults button. The voice mode starts as text only for the same reason.
		ConfMan.setInt("music_volume", 128);
		ConfMan.setInt("sfx_volume", 64);
		ConfMan.setInt("speech_volume", 15);
		vm->_voiceMode = 2;
		queueClick(bounds, margin, 40, 220); // Defaults
		queueKey(Common::KEYCODE_RETURN, 13);
		EXPECT_TRUE(v6.runOptionsDialog());
		EXPECT_EQ(ConfMan.getInt("music_volume"), row.music);
		EXPECT_EQ(ConfMan.getInt("sfx_volume"), row.effects);
		EXPECT_EQ(ConfMan.getInt("speech_volume"), row.speech);
		EXPECT_EQ(ConfMan.getInt("original_gui_text_speed"), row.text);
		EXPECT_FALSE(setting("subtitles")) << "the voice pop-up's entry 1";
		EXPECT_FALSE(setting("speech_mute"));
		EXPECT_EQ(v6.screenSaveCount(), 0);
	}

	// Cancel keeps everything; the sliders opened on the settings.
	MacV6Gui &v6 = start(GID_TENTACLE);
	ConfMan.setInt("music_volume", 128);
	ConfMan.setInt("speech_volume", 15);
	// This game's dialog has no effects slider. The unreadable text is therefore never parsed, and
	// on OK it is overwritten with the speech slider's value.
	ConfMan.set("sfx_volume", "abc");
	Common::Rect bounds;
	int margin;
	{
		std::unique_ptr<Window> probe(v6.createDialog(257));
		bounds = probe->getBounds();
		margin = probe->margin();
	}
	// Accepting without touching anything still rewrites the volumes in whole slider steps. 128 /
	// 16 is 8 and returns as 128, whereas 15 falls to step 0 and returns as 0.
	queueKey(Common::KEYCODE_RETURN, 13);
	EXPECT_TRUE(v6.runOptionsDialog());
	EXPECT_EQ(ConfMan.getInt("music_volume"), 128) << "slider 8";
	EXPECT_EQ(ConfMan.getInt("speech_volume"), 0) << "15 / 16 is 0";
	EXPECT_EQ(ConfMan.getInt("sfx_volume"), 0) << "from the speech slider";
	EXPECT_EQ(warnings("sfx_volume"), 0) << "no slider reads it here";
	queueClick(bounds, margin, 220, 220); // Cancel
	EXPECT_FALSE(v6.runOptionsDialog());
}

// A volume that is not a number warns once, when the dialog reads it, and its slider opens on
// the mixer's volume as if the setting were absent; a good one beside it is read as it is.
TEST_F(MacV6Interface, OptionsCountABadVolumeAsAbsent) {
	for (const char *bad : {"sfx_volume", "music_volume"}) {
		SCOPED_TRACE(bad);
		gui.reset();
		MacV6Gui &v6 = start(GID_SAMNMAX);
		ConfMan.setInt("music_volume", 128);
		ConfMan.setInt("sfx_volume", 64);
		ConfMan.setInt("speech_volume", 32);
		ConfMan.set(bad, "abc");
		const bool sfx = std::string(bad) == "sfx_volume";
		const Audio::Mixer::SoundType type = sfx ? Audio::Mixer::kSFXSoundType : Audio::Mixer::kMusicSoundType;
		// The mixer's volume as it looks after a trip through the slider, rounded down to a
		// multiple of 16: 200 would become step 12 and come back as 192.
		const int absent = vm->mixer()->getVolumeForSoundType(type) / 16 * 16;
		// Taken as a base because the second round may still see the first round's warning. The
		// check that names the key needs no base, since each key is bad in one round only.
		const int before = warnings("is not a number: abc");
		queueKey(Common::KEYCODE_RETURN, 13);
		EXPECT_TRUE(v6.runOptionsDialog());
		EXPECT_EQ(warnings("is not a number: abc"), before + 1);
		EXPECT_EQ(warnings(std::string("\"") + bad + "\" is not a number: abc"), 1);
		EXPECT_EQ(ConfMan.getInt("music_volume"), sfx ? 128 : absent);
		EXPECT_EQ(ConfMan.getInt("sfx_volume"), sfx ? absent : 64);
		EXPECT_EQ(ConfMan.getInt("speech_volume"), 32);
	}
}

// Saving picks the lowest slot without a save, and opening starts with the first existing save
// selected. Return accepts both dialogs.
TEST_F(MacV6Interface, SaveAndOpenTakeTheFirstFreeAndTheChosenSlot) {
	MacV6Gui &v6 = start(GID_TENTACLE);
	h.putSave(0, "First");
	h.putSave(2, "Third");
	// The name field starts on interface string 8, which these games leave empty.
	const_cast<Common::Array<Common::String> &>(v6.strings())[8] = "Tentacle";
	queueKey(Common::KEYCODE_RETURN, 13);
	// Neither a valid slot nor the -1 that reports failure, so an output that was not written
	// would show.
	int slot = -5;
	Common::String name;
	EXPECT_TRUE(v6.runSaveDialog(slot, name));
	EXPECT_EQ(slot, 1) << "the first free slot from 0";
	EXPECT_EQ(name, "Tentacle");
	EXPECT_EQ(v6.screenSaveCount(), 0);

	// Fills slots 0 to 99. With no free slot left the dialog must return false and set the slot to
	// -1.
	for (int s = 0; s < 100; s++)
		h.putSave(s, "Full");
	// Return alone could not show how the dialog ends when there is nowhere to save, so a quit
	// closes it. It has to be withdrawn again, or the Open dialog below would close as well.
	h.events().requestQuit();
	slot = -5;
	EXPECT_FALSE(v6.runSaveDialog(slot, name)) << "nowhere to save";
	EXPECT_EQ(slot, -1);
	h.events().resetQuit();

	queueKey(Common::KEYCODE_RETURN, 13);
	EXPECT_TRUE(v6.runOpenDialog(slot));
	EXPECT_EQ(slot, 0) << "the first save is selected";
}

// A thumbnail whose row y is green 50 + 2 (y - 10), framed by red rows above and below.
Graphics::Surface *thumbnail(int w, int h) {
	// Owned by the caller, who has to call free() for the pixels and then delete the surface
	// itself.
	Graphics::Surface *s = new Graphics::Surface();
	const Graphics::PixelFormat rgb565(2, 5, 6, 5, 0, 11, 5, 0, 0);
	s->create(w, h, rgb565);
	// For 120 rows this is 10, which leaves ten red rows above and below. For 100 rows it is 0 and
	// there is no frame.
	const int yMin = (h - 100) / 2;
	for (int y = 0; y < h; y++) {
		const bool inside = y >= yMin && y < yMin + 100;
		// The last inner row reaches 50 + 2 * 99 = 248, so the green still fits in a byte.
		const uint32 c = inside ? rgb565.RGBToColor(0, (byte)(50 + 2 * (y - yMin)), 0) : rgb565.RGBToColor(255, 0, 0);
		for (int x = 0; x < w; x++)
			s->setPixel(x, y, c);
	}
	return s;
}

// A thumbnail is drawn only if it is 160 pixels wide and 100 or 120 rows high. Any other size, and
// a null pointer, must leave the area as it was.
TEST_F(MacV6Interface, AThumbnailShowsItsMiddleHundredRows) {
	MacV6Gui &v6 = start(GID_TENTACLE);
	const Common::Rect area(12, 32, 172, 132);
	const struct {
		int w, h;
		bool drawn;
	} rows[] = {{160, 120, true},  {160, 100, true},  {160, 99, false},
	            {160, 101, false}, {161, 120, false}, {0, 0, false}};
	for (const auto &row : rows) {
		SCOPED_TRACE(testing::Message() << row.w << " x " << row.h);
		std::unique_ptr<Window> w(v6.createDialog(256));
		ASSERT_NE(w, nullptr);
		Graphics::Surface *inner = w->innerSurface();
		// Painted white first, so that an untouched area can be recognised: all 16000 pixels are
		// then still 254.
		inner->fillRect(area, 254);
		Graphics::Surface *t = row.w ? thumbnail(row.w, row.h) : nullptr;
		v6.drawThumbnail(w.get(), area, t);
		// Read after the drawing, because the pixels are indices and have to be judged by the
		// palette in force at that point.
		byte palette[768];
		h.system().palette.grabPalette(palette, 0, 256);
		int wrong = 0, white = 0;
		for (int y = 0; y < 100; y++) {
			for (int x = 0; x < 160; x++) {
				const byte p = *(const byte *)inner->getBasePtr(area.left + x, area.top + y);
				white += p == 254;
				const int green = 50 + 2 * y;
				// The tolerance allows for the 5 and 6 bit channels of the thumbnail and for the
				// choice of a near palette entry. A red frame row exceeds the limit of 16 at once.
				wrong += palette[3 * p] > 16 || palette[3 * p + 2] > 16 || abs(palette[3 * p + 1] - green) > 12;
			}
		}
		if (row.drawn)
			EXPECT_EQ(wrong, 0) << "each row is its own, and no red row";
		else
			EXPECT_EQ(white, 160 * 100) << "left blank";
		if (t) {
			t->free();
			delete t;
		}
	}
}

// The first part calls readAboutScreen() with files cut at different lengths; the second goes
// through the dialog. The file is a palette of 768 bytes followed by 299 rows of 480 pixels, and
// what is not covered by the picture gets the fill colour.
TEST_F(MacV6Interface, TheAboutFileShowsWhatItHolds) {
	// 768 palette bytes, entries 3 and 9 black; then rows of x + y.
	std::string full;
	for (int i = 0; i < 256; i++)
		for (int c = 0; c < 3; c++)
			full += (char)(i == 3 || i == 9 ? 0 : i + c);
	// Pixel values run from 20 to 219, so they cannot be confused with the fill colours 9 and 255
	// or with the 77 the screen starts on.
	for (int y = 0; y < MacV6Gui::kAboutHeight; y++)
		for (int x = 0; x < MacV6Gui::kAboutWidth; x++)
			full += (char)((x + y) % 200 + 20);
	// A file too short for its palette gives the fill 255 and no picture. 1768 bytes hold the
	// palette and 1000 pixels: two whole rows of 480 and 40 pixels of the third. The fill is then
	// 9, the later of the two black entries.
	const struct {
		size_t size;
		int fill, rows; // whole rows shown
		int partial;    // pixels of the row after them
	} rows[] = {{0, 255, 0, 0}, {100, 255, 0, 0}, {1768, 9, 2, 40}, {full.size(), 9, 299, 0}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.size);
		Graphics::Surface screen;
		screen.create(640, 480, Graphics::PixelFormat::createFormatCLUT8());
		// A value used by neither picture nor fill, so a pixel that was not written is counted on
		// neither side and the totals fall short.
		memset(screen.getPixels(), 77, 640 * 480);
		Common::MemoryReadStream file((const byte *)full.data(), (uint32)row.size);
		byte palette[768];
		EXPECT_EQ(MacV6Gui::readAboutScreen(file, screen, palette, nullptr), row.fill);
		// The picture is centred: (640 - 480) / 2 = 80 and (480 - 299) / 2 = 90, rounded down.
		const int left = 80, top = 90;
		int shown = 0, filled = 0;
		for (int y = 0; y < 480; y++) {
			for (int x = 0; x < 640; x++) {
				const byte p = *(const byte *)screen.getBasePtr(x, y);
				const int ax = x - left, ay = y - top;
				const bool picture =
				    ax >= 0 && ax < 480 && ay >= 0 && (ay < row.rows || (ay == row.rows && ax < row.partial));
				if (picture)
					shown += p == (ax + ay) % 200 + 20;
				else
					filled += p == row.fill;
			}
		}
		EXPECT_EQ(shown, row.rows * 480 + row.partial);
		EXPECT_EQ(filled, 640 * 480 - row.rows * 480 - row.partial);
		screen.free();
	}

	// Through the menu: the file beside the game, its palette through the gamma table.
	MacV6Gui &v6 = start(GID_TENTACLE);
	files.add("ABOUT", full);
	vm->_enableGammaCorrection = true;
	// The letter must not close the screen. If it did, the Escape would remain in the queue and
	// the check for pending events would fail.
	queueKey(Common::KEYCODE_a, 'a');
	queueKey(Common::KEYCODE_ESCAPE, 27);
	v6.runAboutDialog();
	// Pixel (5, 7) of the picture holds (5 + 7) % 200 + 20 = 32.
	EXPECT_EQ(*(const byte *)vm->_macScreen->getBasePtr(80 + 5, 90 + 7), 32);
	EXPECT_EQ(*(const byte *)vm->_macScreen->getBasePtr(0, 0), 9);
	byte palette[768];
	h.system().palette.grabPalette(palette, 0, 256);
	// The green byte of entry 100 is 100 + 1 in the file, and the palette shown holds it after the
	// gamma table.
	EXPECT_EQ(palette[3 * 100 + 1], macGammaTable()[101]);
	EXPECT_EQ(h.events().pending(), 0u) << "both keys were read";
	EXPECT_FALSE(vm->isPaused());
}

// Two games get a built-in cursor, a cross with an open centre and an arrow. For others
// setupCursor() must leave its arguments alone, which the -1 values make visible.
TEST_F(MacV6Interface, AtlantisAndManiacMansionHaveCursorsOfTheirOwn) {
	const struct {
		byte id;
		int w, h, hx, hy;
		std::vector<std::string> picture; // rows: 0 black, 1 white, 3 transparent
	} rows[] = {
	    {GID_ATLANTIS,
	     15,
	     15,
	     7,
	     7,
	     {"333333313333333", "333333313333333", "333333313333333", "333333313333333", "333333313333333",
	      "333333313333333", "333333333333333", "111111333111111", "333333333333333", "333333313333333",
	      "333333313333333", "333333313333333", "333333313333333", "333333313333333", "333333313333333"}},
	    {GID_MANIAC,
	     11,
	     16,
	     1,
	     1,
	     {"00333333333", "01033333333", "01103333333", "01110333333", "01111033333", "01111103333", "01111110333",
	      "01111111033", "01111111103", "01111100000", "01101103333", "01030110333", "00330110333", "03333011033",
	      "33333011033", "33333300033"}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE((int)row.id);
		start(row.id);
		int w = -1, hh = -1, hx = -1, hy = -1, animate = -1;
		gui->setupCursor(w, hh, hx, hy, animate);
		EXPECT_EQ(std::vector<int>({w, hh, hx, hy, animate}), std::vector<int>({row.w, row.h, row.hx, row.hy, 0}));
		const auto &c = h.system().cursor;
		// Fatal checks, because the loop below indexes the pixel buffer with the expected size.
		ASSERT_EQ(c.w, (uint)row.w);
		ASSERT_EQ(c.h, (uint)row.h);
		std::vector<std::string> got;
		for (int y = 0; y < row.h; y++) {
			std::string line;
			for (int x = 0; x < row.w; x++)
				line += (char)('0' + c.pixels[y * row.w + x]);
			got.push_back(line);
		}
		EXPECT_EQ(got, row.picture);
	}
	start(GID_TENTACLE);
	int w = -1, hh = -1, hx = -1, hy = -1, animate = -1;
	gui->setupCursor(w, hh, hx, hy, animate);
	EXPECT_EQ(std::vector<int>({w, hh, hx, hy, animate}), std::vector<int>({-1, -1, -1, -1, -1}));
}

} // namespace

namespace {

// Runs the interface on the resources that testgame writes instead of the small set in start(), so
// a mismatch between the writer and the dialogs' reader shows up here.
TEST_F(MacV6Interface, TheWrittenExecutableHoldsEveryDialogAndTheAboutScreen) {
	MacV6Gui &v6 = start(GID_TENTACLE, 6, 0, {}, true);
	EXPECT_EQ(v6.name(), "Day of the Tentacle");
	// MENU 128's title, character 0x14, is drawn as the Apple logo.
	Graphics::MacMenu *bar = v6.getWindowManager()->getMenu();
	EXPECT_EQ(bar->getMenuItem(0)->text, bar->appleTitle());
	EXPECT_EQ(bar->getMenuItem(1)->text, "File");
	// The start's own warnings (missing font bundles) are not the dialogs'.
	const size_t startWarnings = h.warnings().size();
	const struct {
		int id, buttons, popUps, editTexts;
	} dialogs[] = {{256, 4, 0, 0}, {257, 3, 2, 0}, {258, 4, 0, 1}, {128, 2, 0, 0}, {137, 2, 0, 0}};
	for (const auto &d : dialogs) {
		SCOPED_TRACE(d.id);
		std::unique_ptr<Window> w(v6.createDialog(d.id));
		ASSERT_NE(w, nullptr);
		// Looks past the expected number on purpose: an index below it must give a widget and an
		// index from it on must give null, which pins the count and not just a minimum.
		for (int i = 0; i < 5; i++) {
			EXPECT_EQ(w->getWidget(kWidgetButton, i) != nullptr, i < d.buttons) << i;
			EXPECT_EQ(w->getWidget(kWidgetPopUpMenu, i) != nullptr, i < d.popUps) << i;
			EXPECT_EQ(w->getWidget(kWidgetEditText, i) != nullptr, i < d.editTexts) << i;
		}
		// Every widget inside the dialog's inner area.
		const Common::Rect inner(w->getBounds().width() - 2 * w->margin(), w->getBounds().height() - 2 * w->margin());
		for (int i = 0; i < 12; i++) {
			if (MacGuiImpl::MacWidget *widget = w->getWidget((uint)i)) {
				EXPECT_TRUE(inner.contains(widget->getBounds())) << "widget " << i;
			}
		}
	}
	// The message is evaluated only when the check fails. The list has then grown, so back() has
	// an element to return.
	EXPECT_EQ(h.warnings().size(), startWarnings) << h.warnings().back();

	// Options: Defaults, then OK, writes the sliders' defaults; its sliders find the handle.
	Common::Rect bounds;
	int margin;
	{
		std::unique_ptr<Window> probe(v6.createDialog(257));
		bounds = probe->getBounds();
		margin = probe->margin();
	}
	queueClick(bounds, margin, 60, 228);
	queueKey(Common::KEYCODE_RETURN, 13);
	EXPECT_TRUE(v6.runOptionsDialog());
	EXPECT_EQ(ConfMan.getInt("music_volume"), 256);
	EXPECT_EQ(ConfMan.getInt("speech_volume"), 256);
	EXPECT_EQ(ConfMan.getInt("original_gui_text_speed"), 5);

	// The writer's About screen, centred on its fill colour.
	const std::vector<uint8_t> about = testgame::macAboutScreen();
	ASSERT_EQ(about.size(), 768u + 299 * 480);
	files.add("ABOUT", std::string(about.begin(), about.end()));
	queueKey(Common::KEYCODE_ESCAPE, 27);
	v6.runAboutDialog();
	int same = 0;
	for (int y = 0; y < 299; y++)
		for (int x = 0; x < 480; x++)
			same += *(const byte *)vm->_macScreen->getBasePtr(80 + x, 90 + y) == about[768 + (size_t)(y * 480 + x)];
	EXPECT_EQ(same, 299 * 480);
	EXPECT_EQ(*(const byte *)vm->_macScreen->getBasePtr(0, 0), 255) << "the last black entry";
}

// A 16 x 16 colour icon of 8 bits a pixel whose colour table holds `colours`, pixel i in entry
// i modulo their number, its mask all set.
std::string eightBitIcon(const std::vector<std::array<uint8_t, 3>> &colours) {
	// Writes the big-endian cicn layout by hand: a pixel map head of 50 bytes, two bitmap heads of
	// 14, a 4-byte handle, two 32-byte bitmaps, the colour table and 256 pixels. With 150 colours
	// that is 82 + 64 + 8 + 1200 + 256 = 1610 bytes. The list must hold 1 to 256 colours, as an
	// empty one would divide by zero in the pixel loop.
	std::string r;
	const auto be = [&](uint32_t v, int bytes) { testgame::putBE(r, v, bytes); };
	be(0, 4);
	// The top bit marks a pixel map as opposed to a 1-bit bitmap; the rest is 16 pixels of one
	// byte each.
	be(0x8000 | 16, 2); // the pixels' row bytes
	for (int v : {0, 0, 16, 16})
		be((uint32_t)v, 2);
	be(0, 2); // version
	be(0, 2); // packing
	be(0, 4); // packed size
	// The resolution, 72 in 16.16 fixed point, once across and once down.
	be(0x480000, 4);
	be(0x480000, 4);
	be(0, 2); // pixel type
	be(8, 2); // pixel size
	be(1, 2);
	be(8, 2);
	be(0, 4);
	be(0, 4);
	be(0, 4);
	for (int i = 0; i < 2; i++) { // the mask's and the 1-bit icon's heads
		be(0, 4);
		be(2, 2);
		for (int v : {0, 0, 16, 16})
			be((uint32_t)v, 2);
	}
	be(0, 4);
	// The mask comes first and then the 1-bit icon. With all mask bits set every pixel is drawn,
	// so no background shows through in the colour test.
	r += std::string(2 * 16, (char)0xFF) + std::string(2 * 16, (char)0xFF);
	be(0, 4);
	be(0, 2);
	// A colour table stores its last index, not its length: 149 for 150 colours.
	be((uint32_t)colours.size() - 1, 2);
	for (size_t i = 0; i < colours.size(); i++) {
		be((uint32_t)i, 2);
		// Components are 16 bits wide. Multiplying by 0x101 repeats the byte in both halves, so
		// 100 becomes 0x6464.
		for (int c = 0; c < 3; c++)
			be(colours[i][(size_t)c] * 0x101u, 2);
	}
	for (int i = 0; i < 256; i++)
		r += (char)(i % (int)colours.size());
	return r;
}

// Two icons of 150 colours each: the dialog's palette collects 246 of the 301 (the grey first),
// keeps the interface's own ten entries, and the icon past the limit is drawn in collected
// entries only.
TEST_F(MacV6Interface, ADialogOfThreeHundredIconColoursKeepsTheInterfacesEntries) {
	// The two lists share no colour with each other, since green is 0 throughout the first and at
	// least 1 throughout the second. Neither contains the grey, which makes 301 distinct colours.
	std::vector<std::array<uint8_t, 3>> first, second;
	for (int i = 0; i < 150; i++) {
		first.push_back({(uint8_t)i, 0, (uint8_t)(255 - i)});
		second.push_back({0, (uint8_t)(i + 1), 100});
	}
	MacV6Gui &v6 = start(GID_TENTACLE, 6, 0,
	                     {{"cicn", 400, eightBitIcon(first)},
	                      {"cicn", 401, eightBitIcon(second)},
	                      {"DLOG", 600, QuarnTest::dlogResource(100, 100, 300, 400)},
	                      {"DITL", 600,
	                       QuarnTest::ditlResource({{10, 10, 26, 26, 32, QuarnTest::idData(400)},
	                                                {10, 40, 26, 56, 32, QuarnTest::idData(401)},
	                                                {100, 200, 120, 280, 4, "OK"}})}});
	// Switched off before the dialog is made, so the palette can be compared with the icons' raw
	// values.
	vm->_enableGammaCorrection = false;
	std::unique_ptr<Window> w(v6.createDialog(600));
	ASSERT_NE(w, nullptr);
	const byte *pal = h.system().palette.colours;
	EXPECT_EQ(std::vector<int>({pal[0], pal[1], pal[2]}), std::vector<int>({205, 205, 205}));
	for (int i = 0; i < 150; i++)
		ASSERT_EQ(std::vector<int>({pal[3 * (i + 1)], pal[3 * (i + 1) + 1], pal[3 * (i + 1) + 2]}),
		          std::vector<int>({first[(size_t)i][0], first[(size_t)i][1], first[(size_t)i][2]}))
		    << i;
	// Entry 0 is the grey and 1 to 150 belong to the first icon, which leaves 246 - 151 = 95
	// places for the second. Its remaining 55 colours find no room.
	for (int i = 0; i < 95; i++)
		ASSERT_EQ(std::vector<int>({pal[3 * (i + 151)], pal[3 * (i + 151) + 1], pal[3 * (i + 151) + 2]}),
		          std::vector<int>({second[(size_t)i][0], second[(size_t)i][1], second[(size_t)i][2]}))
		    << i;
	byte interfaceColours[3 * 256];
	MacGuiImpl::setMacGuiColors(interfaceColours);
	// Entries 246 to 255 must be exactly those of setMacGuiColors(), as the interface draws with
	// them by number.
	EXPECT_EQ(std::vector<byte>(pal + 3 * 246, pal + 768),
	          std::vector<byte>(interfaceColours + 3 * 246, interfaceColours + 768));
	// The second icon at (42, 12) of the inner area: its last colours are not in the palette.
	MacGuiImpl::MacDialogEvent e;
	w->runDialog(e);
	std::set<uint32> used;
	for (int y = 12; y < 28; y++)
		for (int x = 42; x < 58; x++)
			used.insert(w->innerSurface()->getPixel(x, y));
	ASSERT_FALSE(used.empty());
	// The set is ordered, so its last element is the highest index used. The check on the size
	// then rules out an icon squeezed into a handful of colours.
	EXPECT_LT(*used.rbegin(), 246u) << "mapped to collected entries";
	EXPECT_GT(used.size(), 50u);
}

// The writer's pictures: rows of fewer than 8 bytes unpacked, rows past 250 bytes with
// two-byte counts and several runs; a cut picture is refused or short, never read past.
TEST(WrittenPictures, DecodeToTheirPixelsAndPalette) {
	// Widths of 3 and 7 fall below the limit of 8 bytes a row, 9 lies just above it, and 300 needs
	// the wider count.
	for (const auto &size : std::vector<std::pair<int, int>>{{3, 2}, {7, 3}, {9, 2}, {300, 3}}) {
		SCOPED_TRACE(size.first);
		std::vector<uint8_t> pixels, palette;
		// Values repeat as 0, 2, 4, 1, 3, so neighbours in a row differ and each index stays
		// within the five palette entries.
		for (int i = 0; i < size.first * size.second; i++)
			pixels.push_back((uint8_t)(i * 7 % 5));
		for (int i = 0; i < 15; i++)
			palette.push_back((uint8_t)(i * 17));
		const std::string pict = QuarnTest::pictResource(size.first, size.second, pixels, palette);
		Common::MemoryReadStream stream((const byte *)pict.data(), (uint32)pict.size());
		Image::PICTDecoder decoder;
		ASSERT_TRUE(decoder.loadStream(stream));
		const Graphics::Surface *s = decoder.getSurface();
		ASSERT_EQ(s->w, size.first);
		ASSERT_EQ(s->h, size.second);
		int same = 0;
		for (int y = 0; y < s->h; y++)
			for (int x = 0; x < s->w; x++)
				same += *(const byte *)s->getBasePtr(x, y) == pixels[(size_t)(y * s->w + x)];
		EXPECT_EQ(same, s->w * s->h);
		// Fatal, because the buffer below holds five entries of three bytes.
		ASSERT_EQ(decoder.getPalette().size(), 5u);
		byte rgb[15];
		decoder.getPalette().grab(rgb, 0, 5);
		EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 15), palette);
		// Half the data ends within the picture and 12 bytes end close to its start. The result of
		// loadStream() is not checked, since both a refusal and a partial picture are accepted;
		// the decoder only has to return.
		for (size_t cut : {pict.size() / 2, (size_t)12}) {
			Common::MemoryReadStream part((const byte *)pict.data(), (uint32)cut);
			Image::PICTDecoder d;
			d.loadStream(part);
		}
	}
}

} // namespace
