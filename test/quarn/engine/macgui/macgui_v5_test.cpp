// The interface of the version-5 Macintosh releases: the "rough" command, the Window and Speech
// menus, the menu commands, the Options settings and the About boxes' steps on the test clock.
#include "common/config-manager.h"
#include "common/searchman.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/macgui/macgui_dialog.h"
#include "engines/quarn/macgui/macgui_impl.h"
#include "engines/quarn/macgui/macgui_variants.h"
#include "engines/quarn/quarn.h"
#include "graphics/macgui/menu.h"
#include "graphics/macgui/window_manager.h"
#include "harness.h"
#include "mac_application.h"
#include "mac_resource_file.h"
#include "pict_fixture.h"
#include "support/memory_archive.h"

#include <gmock/gmock.h>

#include <map>
#include <memory>

#include <string>
#include <vector>

using namespace Quarn;
using QuarnTest::Harness;

namespace {

// The variant with a question that answers as the test says.
class AnsweringV5Gui : public MacV5Gui {
public:
	using MacV5Gui::MacV5Gui;
	// Opens no dialog: it keeps the text for the test to compare and answers at once, so a test
	// can count the questions and needs no input events for them.
	bool runQuestion(const Common::String &text) override {
		questions.push_back(text.c_str());
		return answer;
	}
	bool answer = true;
	std::vector<std::string> questions;
};

// The settings these tests write. They are removed between tests and between the rows of the
// Options dialog test, so that a value left by one case is not read by the next.
const char *const kSettings[] = {"subtitles",  "speech_mute",     "mute",
                                 "music_mute", "mac_snd_quality", "original_gui_text_speed",
                                 "talkspeed",  "enhancements"};

// Shares one harness and one in-memory archive among a test's steps. A test first calls
// executable() to put the resources in the archive, then engine() or engineWithScreen(), then
// makes the interface and calls initialize(), which reads those resources.
class MacV5Interface : public ::testing::Test {
protected:
	// The archive is a member of the fixture, so the last argument keeps the search manager from
	// owning it, and TearDown() must take it out before the fixture goes.
	void SetUp() override { SearchMan.add("macgui-v5", &files, 0, false); }
	void TearDown() override {
		SearchMan.remove("macgui-v5");
		for (const char *key : kSettings)
			ConfMan.removeKey(key, Harness::kTarget);
	}
	// Makes a version-5 Macintosh engine for the game. The flag is set here, before a test
	// constructs its interface on the engine.
	QuarnEngine &engine(byte id) {
		QuarnEngine &vm = h.createEngine(Harness::record(5, 0, Common::kPlatformMacintosh, 0, id));
		vm._useOriginalGUI = true;
		return vm;
	}
	// The executable with STRS 0 (the game's name and, when given, the rough warning) and the
	// menus: Apple, File, Edit, Window, Speech.
	void executable(int gameId, uint32 strsSize, const std::string &roughWarning = "",
	                std::vector<QuarnTest::MacResource> more = {}) {
		int count = 0;
		// The game and the size together select the string table. The tests pass 5986 for Monkey
		// Island, 6574 for Monkey Island 2 and 6312 for Fate of Atlantis; another pair may have no
		// table and so no rows.
		const MacGuiImpl::ParsingMethod *table = MacGuiImpl::stringsTable(gameId, strsSize, count);
		std::vector<QuarnTest::StrsRow> rows;
		for (int i = 0; i < count; i++)
			rows.push_back({table[i].strId, table[i].parsingMethod, table[i].numStrings});
		// Keyed by string id. Only 1, 2 and 5 get a text here; a test that needs others writes
		// them into the interface's strings after initialize().
		std::map<int, std::string> texts = {{1, "About ^3...;(-"}, {5, "Monkey"}, {2, roughWarning}};
		// Eight items, because the tests address them by position: Smooth must stay at index 7,
		// where the check mark for smoothing is read.
		const std::vector<std::pair<std::string, char>> window = {{"Hide", 0}, {"-", 0}, {"a", 0}, {"b", 0},
		                                                          {"c", 0},    {"d", 0}, {"e", 0}, {"Smooth", 0}};
		std::vector<QuarnTest::MacResource> resources = {
		    {"STRS", 0, QuarnTest::strsResource(rows, strsSize, texts)},
		    {"MENU", 129,
		     QuarnTest::menuResource(
		         129, 0xFFFFFFFF, "File",
		         {{"Open", 0}, {"Save", 0}, {"Restart", 0}, {"Pause", 0}, {"Options", 0}, {"Quit", 0}})},
		    {"MENU", 130, QuarnTest::menuResource(130, 0xFFFFFFFF, "Edit", {{"Undo", 0}})},
		    {"MENU", 131, QuarnTest::menuResource(131, 0xFFFFFFFF, "Window", window)},
		    {"MENU", 132,
		     QuarnTest::menuResource(132, 0xFFFFFFFF, "Speech",
		                             {{"Voice Only", 0}, {"Text Only", 0}, {"Voice and Text", 0}})}};
		// The extra resources follow the common ones; they must not repeat a type and id used
		// above.
		resources.insert(resources.end(), more.begin(), more.end());
		files.add("Monkey Island", "");
		// The data fork is empty and the resources lie in the alternate stream of the same name.
		// Tests with several games write this name again, and the next initialize() has to see the
		// newest fork.
		files.addAltStream("Monkey Island", Common::kAltStreamResourceFork, QuarnTest::resourceFork(resources));
	}
	// Uses one character as both key code and ASCII value, which holds for the lower-case letters
	// typed here.
	static Common::Event key(char c) {
		Common::Event e;
		e.type = Common::EVENT_KEYDOWN;
		e.kbd = Common::KeyState((Common::KeyCode)c, c);
		return e;
	}
	// Has no position, which is enough for the About boxes, where a click counts wherever it
	// falls. The Options dialog needs at() instead.
	static Common::Event click() {
		Common::Event e;
		e.type = Common::EVENT_LBUTTONDOWN;
		return e;
	}
	// The engine with its Macintosh screen, filled with a colour no dialog draws.
	QuarnEngine &engineWithScreen(byte id) {
		QuarnEngine &vm = engine(id);
		vm._macScreen = new Graphics::Surface();
		// One byte per pixel, so a pixel's value is its palette index and the tests can compare
		// bytes with getBlack() and getWhite().
		vm._macScreen->create(640, 400, Graphics::PixelFormat::createFormatCLUT8());
		vm._macScreen->fillRect(Common::Rect(640, 400), 9);
		MacGuiImpl::setMacGuiColors(vm._currentPalette);
		return vm;
	}
	// Copies the screen row by row without gaps: pixel (x, y) is byte y * 640 + x of the 256000.
	// Being a copy, it stays as it was when later steps draw.
	static std::string screenBytes(const QuarnEngine &vm) {
		return std::string((const char *)vm._macScreen->getPixels(), 640 * 400);
	}
	Common::Event at(int type, int x, int y) {
		Common::Event e;
		e.type = (Common::EventType)type;
		e.mouse = Common::Point((int16)x, (int16)y);
		return e;
	}
	// Gives null for an unknown title, a menu without a submenu or an index past its end. The
	// index counts from 0 and must not be negative.
	Graphics::MacMenuItem *menuItem(MacGuiImpl &gui, const char *title, int item) {
		Graphics::MacMenuItem *m = gui.getWindowManager()->getMenu()->getMenuItem(Common::String(title));
		return m && m->submenu && item < (int)m->submenu->items.size() ? m->submenu->items[item] : nullptr;
	}

	Harness h;
	TestSupport::MemoryArchive files;
};

// Types each row's letters one by one and notes the smoothing flag at every h, where a word ends.
// Turning smoothing off may ask first; turning it on does not. For "roughrough" with a yes, the
// flag goes from true to false with one question, then back to true with none.
TEST_F(MacV5Interface, TheRoughCommandAsksOnceAndTogglesSmoothing) {
	const struct {
		const char *name;
		byte id;
		bool enhanced;
		std::string typed;
		std::vector<bool> answers;   // one per question asked
		std::vector<bool> smoothing; // after each "rough"
		int questions;
	} rows[] = {
	    // The second r starts the count again, so the first word does nothing.
	    {"rrough in Monkey Island 2", GID_MONKEY2, false, "rrough", {}, {true}, 0},
	    {"yes, then back on without asking", GID_MONKEY2, false, "roughrough", {true}, {false, true}, 1},
	    {"no keeps smoothing; the next one does not ask", GID_ATLANTIS, false, "roughrough", {false}, {true, false}, 1},
	    {"Monkey Island without enhancements", GID_MONKEY, false, "rough", {}, {true}, 0},
	    {"Monkey Island with them", GID_MONKEY, true, "rough", {true}, {false}, 1},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		// The rows share one configuration, so the setting is removed for the others and the
		// result does not hang on their order.
		if (row.enhanced)
			ConfMan.setInt("enhancements", 0x1FF, Harness::kTarget);
		else
			ConfMan.removeKey("enhancements", Harness::kTarget);
		executable(row.id, row.id == GID_MONKEY2 ? 6574 : row.id == GID_ATLANTIS ? 6312 : 5986);
		QuarnEngine &vm = engine(row.id);
		vm._useMacGraphicsSmoothing = true;
		AnsweringV5Gui gui(&vm, Common::Path("Monkey Island"));
		ASSERT_TRUE(gui.initialize());
		// A game without a warning of its own (an empty string cannot be written into STRS).
		const_cast<Common::Array<Common::String> &>(gui.strings())[2].clear();
		// One answer serves a whole row, since no row expects more than one question.
		gui.answer = row.answers.empty() ? true : row.answers[0];
		std::vector<bool> seen;
		for (size_t i = 0; i < row.typed.size(); i++) {
			// The interface watches the letters without claiming them: the result is false even
			// for the h that completes the word.
			EXPECT_FALSE(gui.handleEvent(key(row.typed[i])));
			// One entry per typed word, so "roughrough" gives two. In "rrough" the second r is
			// used up by the reset, and the h completes nothing.
			if (row.typed[i] == 'h')
				seen.push_back(vm._useMacGraphicsSmoothing);
		}
		EXPECT_EQ(seen, row.smoothing);
		EXPECT_EQ((int)gui.questions.size(), row.questions);
		// String 2 was cleared above, so the text asked here is the interface's built-in one.
		if (!gui.questions.empty()) {
			EXPECT_EQ(gui.questions[0],
			          "Warning: The 'rough' command will make your Mac screen look dangerously like a "
			          "PC.  (eek!)");
		}
	}
	// The game's own warning, when it has one; a paused engine types nothing.
	executable(GID_MONKEY2, 6574, "Rough?");
	QuarnEngine &vm = engine(GID_MONKEY2);
	vm._useMacGraphicsSmoothing = true;
	AnsweringV5Gui gui(&vm, Common::Path("Monkey Island"));
	ASSERT_TRUE(gui.initialize());
	for (char c : std::string("rough"))
		gui.handleEvent(key(c));
	EXPECT_THAT(gui.questions, ::testing::ElementsAre("Rough?"));
	// The engine stays paused as long as the token lives, so it has to be a named variable that
	// outlasts the typing below.
	PauseToken pause = vm.pauseEngine();
	for (char c : std::string("rough"))
		gui.handleEvent(key(c));
	// The first word turned smoothing off. Had the second been counted, it would have turned it on
	// again without a question, so false shows that it was ignored.
	EXPECT_FALSE(vm._useMacGraphicsSmoothing) << "unchanged while paused";
}

// Checks which items are dimmed after initialize(), then sets the engine's state directly and lets
// updateMenus() carry it into the check marks.
TEST_F(MacV5Interface, TheMenusShowSmoothingAndTheVoiceMode) {
	executable(GID_MONKEY2, 6574);
	QuarnEngine &vm = engine(GID_MONKEY2);
	MacV5Gui gui(&vm, Common::Path("Monkey Island"));
	ASSERT_TRUE(gui.initialize());
	// Pause, and Hide with its neighbours, stay dimmed.
	Graphics::MacMenu *menu = gui.getWindowManager()->getMenu();
	EXPECT_FALSE(menu->getMenuItem(1)->submenu->items[5]->enabled);
	EXPECT_TRUE(menu->getMenuItem(1)->submenu->items[4]->enabled);
	// Index 2 is left out of the loop because it is the one item among the first six that is
	// enabled.
	for (int i : {0, 1, 3, 4, 5})
		EXPECT_FALSE(menuItem(gui, "Window", i)->enabled) << i;
	EXPECT_TRUE(menuItem(gui, "Window", 2)->enabled);

	// The modes do not follow the menu's order: mode 1 marks the third item, Voice and Text, and
	// mode 2 the second, Text Only. Mode 3 is out of range, so it clears the marks of the row
	// before and warns.
	const struct {
		int mode;
		std::vector<bool> marks;
		bool warns;
	} rows[] = {{0, {true, false, false}, false},
	            {1, {false, false, true}, false},
	            {2, {false, true, false}, false},
	            {3, {false, false, false}, true}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.mode);
		vm._voiceMode = row.mode;
		// Alternates off and on over the four rows, so the check mark is seen to be cleared as
		// well as set.
		vm._useMacGraphicsSmoothing = row.mode % 2;
		const size_t warned = h.warnings().size();
		gui.updateMenus();
		std::vector<bool> marks;
		for (int i = 0; i < 3; i++)
			marks.push_back(menuItem(gui, "Speech", i)->checked);
		EXPECT_EQ(marks, row.marks);
		EXPECT_EQ(menuItem(gui, "Window", 7)->checked, vm._useMacGraphicsSmoothing);
		// The count is compared first, so that a warning left by an earlier row cannot pass for
		// this one's.
		EXPECT_EQ(h.warnings().size() > warned &&
		              h.warnings().back() == "MacV5Gui::updateMenus(): Invalid voice mode " + std::to_string(row.mode),
		          row.warns);
	}
}

// Sends command ids straight to handleMenu(). True means the command was taken, even if it did
// nothing; false comes back for an unknown id. The quit that is confirmed stands last because the
// check that "no" keeps playing needs shouldQuit() still unset.
TEST_F(MacV5Interface, MenuCommandsAndWhatTheyWrite) {
	executable(GID_MONKEY, 5986);
	QuarnEngine &vm = engine(GID_MONKEY);
	AnsweringV5Gui gui(&vm, Common::Path("Monkey Island"));
	ASSERT_TRUE(gui.initialize());
	vm._useMacGraphicsSmoothing = true;
	// These commands are accepted without effect; the flag is set to true beforehand so that a
	// wrong toggle would show.
	for (int swallowed : {204, 402, 403, 404}) {
		EXPECT_TRUE(gui.handleMenu(swallowed, "")) << swallowed;
		EXPECT_TRUE(vm._useMacGraphicsSmoothing);
	}
	// The toggle changes the running engine and the stored setting together.
	EXPECT_TRUE(gui.handleMenu(405, ""));
	EXPECT_FALSE(vm._useMacGraphicsSmoothing);
	EXPECT_FALSE(ConfMan.getBool("mac_graphics_smoothing"));

	const struct {
		int command;
		bool subtitles, speechMute;
	} speech[] = {{500, false, false}, {501, true, true}, {502, true, false}};
	// The ids follow the Speech menu: 500 is voice only, so no subtitles; 501 is text only, so
	// speech is muted; 502 keeps both.
	for (const auto &row : speech) {
		SCOPED_TRACE(row.command);
		EXPECT_TRUE(gui.handleMenu(row.command, ""));
		EXPECT_EQ(ConfMan.getBool("subtitles"), row.subtitles);
		EXPECT_EQ(ConfMan.getBool("speech_mute"), row.speechMute);
	}

	// executable() was called without dialog 1000, so the command only warns, yet it still counts
	// as handled.
	EXPECT_TRUE(gui.handleMenu(205, ""));
	EXPECT_EQ(h.warnings().back(), "MacV5Gui::runOptionsDialog(): the game has no dialog 1000");
	gui.answer = false;
	EXPECT_TRUE(gui.handleMenu(206, ""));
	EXPECT_FALSE(Engine::shouldQuit()) << "no keeps playing";
	EXPECT_FALSE(gui.handleMenu(207, ""));
	EXPECT_EQ(h.warnings().back(), "Unknown menu command: 207");
	gui.answer = true;
	EXPECT_TRUE(gui.handleMenu(206, ""));
	EXPECT_TRUE(Engine::shouldQuit());
}

TEST_F(MacV5Interface, OptionsOpenOnTheSettingsAndOKWritesThem) {
	// A stored quality from 1 to 9 is 1 + 3 * group + level: 5 less 1 is 4, which gives group 1
	// and level 1. Absent and 0 both give the default, group 2 and level 1, without a warning;
	// "abc" and 10 give the same default with one.
	const struct {
		const char *name;
		byte id;
		const char *mute, *musicMute, *quality; // null: absent
		bool sound, music, musicBox;
		int group, level;
		bool warns;
	} reads[] = {
	    {"absent", GID_MONKEY, nullptr, nullptr, nullptr, true, true, true, 2, 1, false},
	    {"quality 5", GID_MONKEY, "false", "true", "5", true, false, true, 1, 1, false},
	    {"quality 0", GID_MONKEY2, "true", "true", "0", false, true, false, 2, 1, false},
	    {"quality abc", GID_ATLANTIS, "maybe", nullptr, "abc", true, true, false, 2, 1, true},
	    {"quality 10", GID_MONKEY, nullptr, nullptr, "10", true, true, true, 2, 1, true},
	};
	for (const auto &row : reads) {
		SCOPED_TRACE(row.name);
		QuarnEngine &vm = engine(row.id);
		const std::pair<const char *, const char *> settings[] = {
		    {"mute", row.mute}, {"music_mute", row.musicMute}, {"mac_snd_quality", row.quality}};
		// A null in the row removes the key, since the value of the row before would otherwise
		// still be read.
		for (const auto &s : settings)
			if (s.second)
				ConfMan.set(s.first, s.second);
			else
				ConfMan.removeKey(s.first, ConfMan.getActiveDomainName());
		const size_t warned = h.warnings().size();
		MacV5Gui gui(&vm, Common::Path("Monkey Island"));
		const MacV5Gui::Options o = gui.readOptions();
		EXPECT_EQ(o.sound, row.sound);
		EXPECT_EQ(o.music, row.music);
		// Only Monkey Island has the music box. Without it the stored music_mute is ignored, so
		// the "quality 0" row reads music as on although the setting is "true".
		EXPECT_EQ(o.hasMusicBox, row.musicBox);
		EXPECT_EQ(o.qualityGroup, row.group);
		EXPECT_EQ(o.qualityLevel, row.level);
		EXPECT_EQ(h.warnings().size() > warned, row.warns);
		const std::vector<std::string> warnings = h.warnings();
		int qualityWarnings = 0;
		// Counts just the warnings about the quality, because the "maybe" row may also warn about
		// its mute value.
		for (size_t i = warned; i < warnings.size(); i++)
			qualityWarnings += warnings[i].find("\"mac_snd_quality\" is ") != std::string::npos;
		EXPECT_EQ(qualityWarnings, row.quality && row.warns ? 1 : 0) << "a bad quality is warned once";
	}

	// Text speeds are held to 0 to 9, so 12 is stored as 9 and -1 as 0. The quality is put
	// together the other way round: group 2 and level 2 give 1 + 6 + 2 = 9, group 1 and level 0
	// give 4.
	const struct {
		const char *name;
		byte id;
		bool sound, music;
		int speed, group, level;
		bool mute, musicMute;
		int storedSpeed, quality;
	} writes[] = {
	    {"sound off mutes the music too", GID_MONKEY, false, true, 3, 0, 0, true, true, 3, 1},
	    {"no music box: music comes on", GID_MONKEY2, true, false, 12, 2, 2, false, false, 9, 9},
	    {"the music box of Monkey Island", GID_MONKEY, true, false, -1, 1, 0, false, true, 0, 4},
	};
	for (const auto &row : writes) {
		SCOPED_TRACE(row.name);
		QuarnEngine &vm = engine(row.id);
		MacV5Gui gui(&vm, Common::Path("Monkey Island"));
		// Starting from readOptions() fills hasMusicBox for the game. The five fields set below
		// replace what the row before stored, so only that flag comes from the reading.
		MacV5Gui::Options o = gui.readOptions();
		o.sound = row.sound;
		o.music = row.music;
		o.textSpeed = row.speed;
		o.qualityGroup = row.group;
		o.qualityLevel = row.level;
		gui.applyOptions(o);
		EXPECT_EQ(ConfMan.getBool("mute"), row.mute);
		EXPECT_EQ(ConfMan.getBool("music_mute"), row.musicMute);
		EXPECT_EQ(ConfMan.getInt("original_gui_text_speed"), row.storedSpeed);
		// The speed takes effect in the running engine too, with the limited value and not the one
		// asked for.
		EXPECT_EQ(vm._defaultTextSpeed, row.storedSpeed);
		EXPECT_EQ(ConfMan.getInt("mac_snd_quality"), row.quality);
		EXPECT_EQ(gui.readOptions().qualityGroup, row.group) << "read back as written";
	}
}

// Checks each step's length in the table and then runs the steps, so the lengths are seen both as
// data and as time on the clock.
TEST_F(MacV5Interface, AboutBoxesRunTheirStepsForTheirDurations) {
	const struct {
		const char *name;
		byte id;
		uint32 strsSize;
		const char *string42; // Fate of Atlantis: B when not empty
		std::vector<int> ms;  // of every step; 0 waits for a click
	} rows[] = {
	    {"Monkey Island",
	     GID_MONKEY,
	     5986,
	     "",
	     {3600, 100, 100, 2100, 300, 400, 400, 300, 400, 100, 100, 600, 7000, 4300, 4200, 4200, 14000, 0}},
	    {"Monkey Island 2",
	     GID_MONKEY2,
	     6574,
	     "",
	     {2800, 100, 100, 2100, 500, 2800, 4300, 4300, 4200, 4200, 4200, 14000, 0}},
	    {"Fate of Atlantis A",
	     GID_ATLANTIS,
	     6312,
	     "",
	     {2800, 100, 100, 2100, 500, 2900, 4200, 4300, 4200, 4200, 4200, 14100, 0}},
	    {"Fate of Atlantis B", GID_ATLANTIS, 6312, "x", {3500, 100, 100, 100, 2100, 7000, 4200, 4200, 4200, 14100, 0}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		executable(row.id, row.strsSize);
		QuarnEngine &vm = engine(row.id);
		MacV5Gui gui(&vm, Common::Path("Monkey Island"));
		ASSERT_TRUE(gui.initialize());
		Common::Array<Common::String> &strings = const_cast<Common::Array<Common::String> &>(gui.strings());
		// Must be set before aboutSteps(), which picks between the two Fate of Atlantis versions
		// by this string.
		strings[42] = row.string42;
		const Common::Array<MacV5Gui::AboutStep> steps = gui.aboutSteps();
		ASSERT_EQ(steps.size(), row.ms.size());
		// The last step waits for a click, given once it has begun.
		const size_t last = row.ms.size() - 1;
		// _aboutStep counts the steps begun, so it equals the table's size while the last one
		// waits. The gate holds the click back until then; let through earlier, it would cut short
		// another step.
		h.events().setTypingGate([&] { return gui._aboutStep == (int)row.ms.size(); });
		h.events().pushTyped(click());
		const uint32 start = g_system->getMillis();
		EXPECT_EQ(gui.runAboutSteps(steps), (int)row.ms.size());
		uint32 total = 0;
		for (size_t i = 0; i < row.ms.size(); i++) {
			EXPECT_EQ((int)steps[i].ms, row.ms[i]) << i;
			total += row.ms[i];
		}
		// The test clock moves by the waits alone, so the sum is exact: Monkey Island's steps come
		// to 42200 ms, and the click on the last one adds nothing.
		EXPECT_EQ(g_system->getMillis() - start, total);
		EXPECT_TRUE(steps[last].ms == 0 && !steps[last].lines.empty());
		// The gate refers to this row's interface, which is gone after the iteration.
		h.events().setTypingGate(nullptr);
	}
}

TEST_F(MacV5Interface, AClickHurriesMonkeyIslandsAnimationAndAQuitEndsTheBox) {
	executable(GID_MONKEY, 5986);
	QuarnEngine &vm = engine(GID_MONKEY);
	MacV5Gui gui(&vm, Common::Path("Monkey Island"));
	ASSERT_TRUE(gui.initialize());
	const Common::Array<MacV5Gui::AboutStep> steps = gui.aboutSteps();
	// When each step began: each one's wait is the time to the next.
	std::vector<uint32> begunAt;
	// Notes the clock when it first sees a new step count. The gate calls it while a step waits,
	// so entry 0 is the start of the first step and 18 steps give 18 entries.
	auto stepsBegun = [&] {
		while ((int)begunAt.size() < gui._aboutStep)
			begunAt.push_back(g_system->getMillis());
		return gui._aboutStep;
	};
	// A click as step 6 begins ends its wait at once: steps 7 to 11 take 100 ms, step 12 its own
	// 600 again; the last step ends on a second click.
	h.events().setTypingGate([&] { return stepsBegun() == 6 || stepsBegun() == 18; });
	h.events().pushTyped(click());
	h.events().pushTyped(click());
	EXPECT_EQ(gui.runAboutSteps(steps), 18);
	ASSERT_EQ(begunAt.size(), 18u);
	std::vector<int> waits;
	// The difference between entries i - 1 and i is the wait of the i-th step counting from 1. The
	// last step has no successor, so there are 17 waits, and the sixth is 0 because of the click.
	for (size_t i = 1; i < begunAt.size(); i++)
		waits.push_back((int)(begunAt[i] - begunAt[i - 1]));
	EXPECT_EQ(waits, std::vector<int>(
	                     {3600, 100, 100, 2100, 300, 0, 100, 100, 100, 100, 100, 600, 7000, 4300, 4200, 4200, 14000}));

	// In Monkey Island 2 a click only ends its own step's wait.
	executable(GID_MONKEY2, 6574);
	QuarnEngine &vm2 = engine(GID_MONKEY2);
	MacV5Gui gui2(&vm2, Common::Path("Monkey Island"));
	ASSERT_TRUE(gui2.initialize());
	auto begun2 = [&] { return gui2._aboutStep; };
	h.events().setTypingGate([&] { return begun2() == 5 || begun2() == 13; });
	h.events().pushTyped(click());
	h.events().pushTyped(click());
	const uint32 start = g_system->getMillis();
	EXPECT_EQ(gui2.runAboutSteps(gui2.aboutSteps()), 13);
	// The fifth step's 500 ms are missing from the sum, and the steps after it keep their full
	// lengths: 43100 ms in place of 43600.
	EXPECT_EQ(g_system->getMillis() - start, 2800u + 100 + 100 + 2100 + 2800 + 4300 + 4300 + 4200 * 3 + 14000);

	// A quit ends the wait it comes in; no step runs after it.
	h.events().setTypingGate([&] { return begun2() == 3; });
	Common::Event quit;
	quit.type = Common::EVENT_QUIT;
	h.events().pushTyped(quit);
	// The interface is used again with its count at 13 from the run before, so the gate at 3
	// depends on the count starting afresh. The result covers finished steps, 2, while _aboutStep
	// also counts the one the quit broke off, 3.
	EXPECT_EQ(gui2.runAboutSteps(gui2.aboutSteps()), 2);
	EXPECT_EQ(begun2(), 3);
	// The gate reaches gui2 through a reference and must not outlive it.
	h.events().setTypingGate(nullptr);
}

// Dialog 1000 as the test-game writer lays it out for Monkey Island (with its music box) or
// Monkey Island 2 (a label there): OK, Cancel, the sound box, the music box or the label, and
// the two sliders' pictures.
std::vector<QuarnTest::MacResource> optionsDialog(bool musicBox) {
	// Takes only the dialog, its item list and the pictures from 4000 to 4999 out of the written
	// executable. The rest stays out because executable() already supplies its own strings and
	// menus.
	testgame::GameInfo info;
	info.id = musicBox ? GID_MONKEY : GID_MONKEY2;
	std::vector<QuarnTest::MacResource> out;
	for (const QuarnTest::MacResource &r : testgame::macExecutableResources(info, ""))
		if ((r.type == "DLOG" || r.type == "DITL") ? r.id == 1000 : r.type == "PICT" && r.id >= 4000 && r.id < 5000)
			out.push_back(r);
	return out;
}

// Opens the dialog once to learn where its widgets lie, queues a row's input for those places,
// then runs the real dialog and compares the stored settings and the screen.
TEST_F(MacV5Interface, TheOptionsDialogWritesItsSettingsOnOKOnly) {
	// The first six are places on the screen and need an entry in the points map; kReturn and
	// kQuit are sent as events of their own.
	enum Target { kOK, kCancel, kSound, kMusic, kSpeedRight, kQualityLeft, kReturn, kQuit };
	// Quality 8 is the default, group 2 and level 1. The quality slider moves the level within the
	// group, so its left end gives level 0 and 1 + 6 + 0 = 7.
	const struct {
		const char *name;
		byte id;
		bool muted; // "mute" before
		std::vector<Target> input;
		bool answer;
		const char *mute, *musicMute, *speed, *quality; // after; null: not written
	} rows[] = {
	    {"OK as it opens, music off", GID_MONKEY, false, {kOK}, true, "false", "true", "2", "8"},
	    {"Return is OK", GID_MONKEY2, false, {kReturn}, true, "false", "false", "2", "8"},
	    {"sound off", GID_MONKEY, false, {kSound, kOK}, true, "true", "true", "2", "8"},
	    {"music off", GID_MONKEY, false, {kMusic, kOK}, true, "false", "true", "2", "8"},
	    // The music box is dimmed while the sound is off: the first click misses it.
	    {"sound on again enables music", GID_MONKEY, true, {kMusic, kSound, kOK}, true, "false", "false", "2", "8"},
	    {"no music box: music on", GID_ATLANTIS, true, {kSound, kOK}, true, "false", "false", "2", "8"},
	    {"the sliders", GID_MONKEY2, false, {kSpeedRight, kQualityLeft, kOK}, true, "false", "false", "9", "7"},
	    {"Cancel", GID_MONKEY, false, {kSound, kSpeedRight, kCancel}, false, "false", nullptr, nullptr, nullptr},
	    {"a quit", GID_MONKEY, false, {kSound, kQuit}, false, "false", nullptr, nullptr, nullptr},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		for (const char *key : kSettings)
			ConfMan.removeKey(key, ConfMan.getActiveDomainName());
		executable(row.id,
		           row.id == GID_MONKEY2    ? 6574
		           : row.id == GID_ATLANTIS ? 6312
		                                    : 5986,
		           "", optionsDialog(row.id == GID_MONKEY));
		QuarnEngine &vm = engineWithScreen(row.id);
		// The speed slider opens at this value, since the text speed setting has just been
		// removed; hence the "2" in the rows that leave the slider alone.
		vm._defaultTextSpeed = 2;
		ConfMan.setBool("mute", row.muted);
		// The extra setting is tied to the row's name, so the two must be changed together.
		if (std::string(row.name) == "OK as it opens, music off")
			ConfMan.setBool("music_mute", true);
		MacV5Gui gui(&vm, Common::Path("Monkey Island"));
		ASSERT_TRUE(gui.initialize());
		const std::string before = screenBytes(vm);

		// Where the widgets lie on the screen, from the dialog as it opens.
		std::map<Target, Common::Point> points;
		{
			// This window is only measured. It is destroyed at the end of the block, before
			// runOptionsDialog() makes its own from the same settings, so the points fit both.
			std::unique_ptr<MacGuiImpl::MacDialogWindow> w(gui.createOptionsWindow(gui.readOptions()));
			ASSERT_TRUE(w);
			// Widget bounds count from the window's inner area, so the margin is added to reach
			// screen coordinates.
			const Common::Point origin(w->getBounds().left + w->margin(), w->getBounds().top + w->margin());
			auto centre = [&](const Common::Rect &r) {
				return Common::Point(origin.x + (r.left + r.right) / 2, origin.y + (r.top + r.bottom) / 2);
			};
			points[kOK] = centre(w->getWidget(kWidgetButton, 0)->getBounds());
			points[kCancel] = centre(w->getWidget(kWidgetButton, 1)->getBounds());
			points[kSound] =
			    centre(static_cast<MacGuiImpl::MacCheckbox *>(w->getWidget(kWidgetCheckbox, 0))->hitBounds());
			// In the layout without a music box this checkbox is missing and kMusic gets no point.
			// Rows for those games must not click it: the lookup below would yield (0, 0).
			if (MacGuiImpl::MacWidget *music = w->getWidget(kWidgetCheckbox, 1))
				points[kMusic] = centre(static_cast<MacGuiImpl::MacCheckbox *>(music)->hitBounds());
			const Common::Rect speed = w->getWidget(kWidgetImageSlider, 0)->getBounds();
			const Common::Rect quality = w->getWidget(kWidgetImageSlider, 1)->getBounds();
			// The right edge lies outside the rectangle, so 1 is taken off to stay on the slider.
			points[kSpeedRight] = Common::Point(origin.x + speed.right - 1, origin.y + speed.top + 4);
			points[kQualityLeft] = Common::Point(origin.x + quality.left + 1, origin.y + quality.top + 4);
			EXPECT_EQ(w->getWidget(kWidgetCheckbox, 0)->getValue(), !row.muted);
			EXPECT_EQ(w->getWidget(kWidgetImageSlider, 0)->getValue(), 2);
			// The slider holds the level alone, 1 of 0 to 2; the quality's group is not in its
			// value.
			EXPECT_EQ(w->getWidget(kWidgetImageSlider, 1)->getValue(), 1);
		}
		for (Target t : row.input) {
			if (t == kReturn) {
				Common::Event e;
				e.type = Common::EVENT_KEYDOWN;
				e.kbd = Common::KeyState(Common::KEYCODE_RETURN, 13);
				h.events().pushTyped(e);
			} else if (t == kQuit) {
				h.events().pushTyped(at(Common::EVENT_QUIT, 0, 0));
			} else {
				// A press and a release at the same place make one click. The whole input is
				// queued beforehand because runOptionsDialog() does not return until the dialog
				// has ended.
				h.events().pushTyped(at(Common::EVENT_LBUTTONDOWN, points[t].x, points[t].y));
				h.events().pushTyped(at(Common::EVENT_LBUTTONUP, points[t].x, points[t].y));
			}
		}
		EXPECT_EQ(gui.runOptionsDialog(), row.answer);
		auto setting = [](const char *key) {
			return ConfMan.hasKey(key) ? std::string(ConfMan.get(key).c_str()) : std::string("absent");
		};
		EXPECT_EQ(setting("mute"), row.mute);
		// Null stands for a key that must not exist. The mute column has no nulls, as the test
		// itself writes that key before the dialog opens.
		EXPECT_EQ(setting("music_mute"), row.musicMute ? row.musicMute : "absent");
		EXPECT_EQ(setting("original_gui_text_speed"), row.speed ? row.speed : "absent");
		EXPECT_EQ(setting("mac_snd_quality"), row.quality ? row.quality : "absent");
		// 640 * 20 bytes are the top 20 rows, which are left out of the comparison on both sides.
		EXPECT_EQ(screenBytes(vm).substr(640 * 20), before.substr(640 * 20)) << "the screen is back";
	}
}

TEST_F(MacV5Interface, AboutBoxesDrawTheirStepsOnTheTestClock) {
	const struct {
		const char *name;
		byte id;
		uint32 strsSize;
		uint32 total; // ms, the click on the last step given at once
	} rows[] = {
	    {"Monkey Island", GID_MONKEY, 5986,
	     3600 + 100 + 100 + 2100 + 300 + 400 + 400 + 300 + 400 + 100 + 100 + 600 + 7000 + 4300 + 4200 + 4200 + 14000},
	    {"Monkey Island 2", GID_MONKEY2, 6574, 2800 + 100 + 100 + 2100 + 500 + 2800 + 4300 + 4300 + 4200 * 3 + 14000},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		executable(row.id, row.strsSize);
		QuarnEngine &vm = engineWithScreen(row.id);
		MacV5Gui gui(&vm, Common::Path("Monkey Island"));
		ASSERT_TRUE(gui.initialize());
		Common::Array<Common::String> &strings = const_cast<Common::Array<Common::String> &>(gui.strings());
		// executable() writes none of these strings, so the credit steps are given a text to draw.
		for (int i = 10; i <= 48; i++)
			strings[i] = "Credit line";
		const std::string before = screenBytes(vm);
		const Common::Rect bounds = gui.dialogWindowBounds(MacV5Gui::aboutBounds());
		// The 6 pixels are the window's margin on each side; the steps' coordinates count from the
		// inner area that begins there.
		const int left = bounds.left + 6, top = bounds.top + 6;
		const size_t steps = gui.aboutSteps().size();
		// The screen as each step waits, by the steps begun.
		std::map<int, std::string> shots;
		auto begun = [&] { return gui._aboutStep; };
		// Keeps the first screen seen for each count of steps begun, which is after the step has
		// drawn and while it waits. The gate opens only on the last step, so the queued click cuts
		// no earlier one short.
		h.events().setTypingGate([&] {
			const int n = begun();
			if (!shots.count(n))
				shots[n] = screenBytes(vm);
			return n == (int)steps;
		});
		h.events().pushTyped(click());
		const uint32 start = g_system->getMillis();
		gui.runAboutDialog();
		h.events().setTypingGate(nullptr);
		EXPECT_EQ(g_system->getMillis() - start, row.total);
		// One shot for each step: a step the gate did not see would leave a gap in the map, and
		// pixel() would then index an empty string.
		ASSERT_EQ(shots.size(), steps);
		// The box put the interface's colours in the palette.
		const uint32 black = gui.getBlack(), white = gui.getWhite();
		ASSERT_NE(black, white);
		// A pixel of the box's inner area after a step.
		auto pixel = [&](size_t step, int x, int y) {
			// Step numbers count from 0 and shots from 1, so step 3 is in shots[4]. The cast to
			// byte keeps palette indices above 127 from turning negative.
			return (uint32)(byte)shots[(int)step + 1][(top + y) * 640 + left + x];
		};
		auto countIn = [&](size_t step, const Common::Rect &r, uint32 colour) {
			int n = 0;
			for (int y = r.top; y < r.bottom; y++)
				for (int x = r.left; x < r.right; x++)
					n += pixel(step, x, y) == colour;
			return n;
		};
		// Step 0: black inside the box's rectangle (2, 2)-(402, 152), the window's white round it.
		EXPECT_EQ(pixel(0, 2, 2), black);
		EXPECT_EQ(pixel(0, 401, 151), black);
		EXPECT_EQ(pixel(0, 1, 1), white);
		EXPECT_EQ(pixel(0, 402, 152), white);
		EXPECT_EQ(countIn(2, Common::Rect(2, 2, 402, 152), row.id == GID_MONKEY ? white : black), 400 * 150)
		    << "step 2 fills it";
		// Step 3's title, centred, in the text colour; Monkey Island 2 writes white on black.
		const uint32 ink = row.id == GID_MONKEY ? black : white;
		EXPECT_GT(countIn(3, Common::Rect(2, 70, 402, 100), ink), 20);
		// No ink above row 60 shows that the title is the only text of the step.
		EXPECT_EQ(countIn(3, Common::Rect(2, 2, 402, 60), ink), 0);
		EXPECT_EQ(countIn(3, Common::Rect(2, 70, 120, 100), ink), 0) << "centred";
		if (row.id == GID_MONKEY) {
			// Step 1 lightens the black with 0xD7D7; steps 4 to 8 draw grey shapes.
			EXPECT_EQ(pixel(1, 2, 4), white);
			EXPECT_EQ(pixel(1, 3, 4), black);
			EXPECT_EQ(pixel(1, 4, 5), white);
			EXPECT_EQ(pixel(1, 5, 5), black);
			std::string shape;
			// The grey is made of alternate pixels: black at x 77, 79, 81, 83 and 85, then white
			// from 86 on.
			for (int x = 76; x <= 87; x++)
				shape += pixel(4, x, 141) == black ? 'B' : 'W';
			EXPECT_EQ(shape, "WBWBWBWBWBWW");
			EXPECT_EQ(pixel(8, 49, 137), black);
			EXPECT_EQ(pixel(8, 48, 146), black);
			EXPECT_EQ(pixel(8, 47, 137), white);
			// Step 13's box in rect 2, (176, 10)-(394, 144), with round corners.
			EXPECT_EQ(pixel(13, 285, 10), black);
			// Samples the middle of each side, y 77 being halfway from 10 to 144. The rectangle's
			// right edge is exclusive, so its last column is 393.
			EXPECT_EQ(pixel(13, 176, 77), black);
			EXPECT_EQ(pixel(13, 393, 77), black);
			EXPECT_EQ(pixel(13, 285, 11), white);
			EXPECT_NE(pixel(13, 176, 10), black);
		} else {
			// Monkey Island 2's box is rect 1, (10, 63)-(394, 144), white round black.
			EXPECT_EQ(pixel(6, 200, 63), white);
			// The frame is one pixel thick: row 63 is white and row 64 is black again.
			EXPECT_EQ(pixel(6, 200, 64), black);
			EXPECT_EQ(pixel(6, 10, 100), white);
		}
		EXPECT_EQ(screenBytes(vm).substr(640 * 20), before.substr(640 * 20)) << "the screen is back";
	}

	// A quit while step 3 waits ends the box there and puts the screen back.
	executable(GID_ATLANTIS, 6312);
	QuarnEngine &vm = engineWithScreen(GID_ATLANTIS);
	MacV5Gui gui(&vm, Common::Path("Monkey Island"));
	ASSERT_TRUE(gui.initialize());
	const std::string before = screenBytes(vm);
	// Four steps begun means that step 3 is the one waiting.
	h.events().setTypingGate([&] { return gui._aboutStep == 4; });
	h.events().pushTyped(at(Common::EVENT_QUIT, 0, 0));
	gui.runAboutDialog();
	h.events().setTypingGate(nullptr);
	// The count would be higher if a step had begun after the quit.
	EXPECT_EQ(gui._aboutStep, 4);
	EXPECT_EQ(screenBytes(vm).substr(640 * 20), before.substr(640 * 20));
}

// A picture drawn without clipping still stays in the box's inner area: Monkey Island's step 9
// puts picture 5001, here a black one larger than the window, at (2, 18). It covers the inner
// area to its right and bottom edges, past the steps' rectangle, and nothing round it.
TEST_F(MacV5Interface, AboutPicturesDrawnWithoutClippingStayInTheWindow) {
	const std::string wide = QuarnTest::pictFixture("im_wide.pict");
	// An empty fixture would leave the step with no picture, and the checks below would say
	// nothing about clipping.
	ASSERT_FALSE(wide.empty());
	executable(GID_MONKEY, 5986, "", {{"PICT", 5001, wide}});
	QuarnEngine &vm = engineWithScreen(GID_MONKEY);
	MacV5Gui gui(&vm, Common::Path("Monkey Island"));
	ASSERT_TRUE(gui.initialize());
	const Common::Rect bounds = gui.dialogWindowBounds(MacV5Gui::aboutBounds());
	// Takes the 6-pixel margin off each side. The area is 404 by 154, 2 pixels more on the right
	// and bottom than the steps' rectangle that ends at (402, 152).
	const Common::Rect inner(bounds.left + 6, bounds.top + 6, bounds.right - 6, bounds.bottom - 6);
	ASSERT_EQ(inner.width(), 404);
	ASSERT_EQ(inner.height(), 154);
	// The screen while steps 8 and 9 wait, by the steps begun; a quit once steps 10 and 11 have
	// cleared under it and drawn it again lower.
	std::map<int, std::string> shots;
	// Count 9 is step 8, before the picture, and count 10 is step 9, which draws it. Waiting for
	// 12 lets the two redrawing steps run as well before the quit.
	h.events().setTypingGate([&] {
		const int n = gui._aboutStep;
		if (!shots.count(n))
			shots[n] = screenBytes(vm);
		return n >= 12;
	});
	h.events().pushTyped(at(Common::EVENT_QUIT, 0, 0));
	gui.runAboutDialog();
	h.events().setTypingGate(nullptr);
	ASSERT_TRUE(shots.count(9) && shots.count(10));
	const std::string &before = shots[9], &after = shots[10];
	// Compares the screens around step 9. Outside the inner area no pixel may differ, and from (2,
	// 18) to its right and bottom edges the picture has to be black.
	int changedOutside = 0, blackInside = 0;
	for (int y = 0; y < 400; y++)
		for (int x = 0; x < 640; x++) {
			const size_t i = (size_t)y * 640 + x;
			if (!inner.contains(x, y))
				changedOutside += before[i] != after[i];
			else if (x >= inner.left + 2 && y >= inner.top + 18)
				blackInside += (uint32)(byte)after[i] == gui.getBlack();
		}
	EXPECT_EQ(changedOutside, 0);
	// 402 columns by 136 rows, 54672 pixels: fewer would mean the picture was cut off at the
	// steps' rectangle.
	EXPECT_EQ(blackInside, (404 - 2) * (154 - 18)) << "to the inner area's edges";
}

} // namespace
