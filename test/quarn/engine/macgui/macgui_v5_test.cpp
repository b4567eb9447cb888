// The interface of the version-5 Macintosh releases: the "rough" command, the Window and Speech
// menus, the menu commands, the Options settings and the About boxes' steps on the test clock.
#include "common/config-manager.h"
#include "common/searchman.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/macgui/macgui_impl.h"
#include "engines/quarn/macgui/macgui_variants.h"
#include "engines/quarn/quarn.h"
#include "graphics/macgui/menu.h"
#include "graphics/macgui/window_manager.h"
#include "harness.h"
#include "mac_resource_file.h"
#include "support/memory_archive.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace Quarn;
using QuarnTest::Harness;

namespace {

// The variant with a question that answers as the test says.
class AnsweringV5Gui : public MacV5Gui {
public:
	using MacV5Gui::MacV5Gui;
	bool runQuestion(const Common::String &text) override {
		questions.push_back(text.c_str());
		return answer;
	}
	bool answer = true;
	std::vector<std::string> questions;
};

const char *const kSettings[] = {"subtitles",  "speech_mute",     "mute",
                                 "music_mute", "mac_snd_quality", "original_gui_text_speed",
                                 "talkspeed",  "enhancements"};

class MacV5Interface : public ::testing::Test {
protected:
	void SetUp() override { SearchMan.add("macgui-v5", &files, 0, false); }
	void TearDown() override {
		SearchMan.remove("macgui-v5");
		for (const char *key : kSettings)
			ConfMan.removeKey(key, Harness::kTarget);
	}
	QuarnEngine &engine(byte id) {
		QuarnEngine &vm = h.createEngine(Harness::record(5, 0, Common::kPlatformMacintosh, 0, id));
		vm._useOriginalGUI = true;
		return vm;
	}
	// The executable with STRS 0 (the game's name and, when given, the rough warning) and the
	// menus: Apple, File, Edit, Window, Speech.
	void executable(int gameId, uint32 strsSize, const std::string &roughWarning = "") {
		int count = 0;
		const MacGuiImpl::ParsingMethod *table = MacGuiImpl::stringsTable(gameId, strsSize, count);
		std::vector<QuarnTest::StrsRow> rows;
		for (int i = 0; i < count; i++)
			rows.push_back({table[i].strId, table[i].parsingMethod, table[i].numStrings});
		std::map<int, std::string> texts = {{1, "About ^3...;(-"}, {5, "Monkey"}, {2, roughWarning}};
		const std::vector<std::pair<std::string, char>> window = {{"Hide", 0}, {"-", 0}, {"a", 0}, {"b", 0},
		                                                          {"c", 0},    {"d", 0}, {"e", 0}, {"Smooth", 0}};
		const std::vector<QuarnTest::MacResource> resources = {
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
		files.add("Monkey Island", "");
		files.addAltStream("Monkey Island", Common::kAltStreamResourceFork, QuarnTest::resourceFork(resources));
	}
	static Common::Event key(char c) {
		Common::Event e;
		e.type = Common::EVENT_KEYDOWN;
		e.kbd = Common::KeyState((Common::KeyCode)c, c);
		return e;
	}
	static Common::Event click() {
		Common::Event e;
		e.type = Common::EVENT_LBUTTONDOWN;
		return e;
	}
	Graphics::MacMenuItem *menuItem(MacGuiImpl &gui, const char *title, int item) {
		Graphics::MacMenuItem *m = gui.getWindowManager()->getMenu()->getMenuItem(Common::String(title));
		return m && m->submenu && item < (int)m->submenu->items.size() ? m->submenu->items[item] : nullptr;
	}

	Harness h;
	TestSupport::MemoryArchive files;
};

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
		gui.answer = row.answers.empty() ? true : row.answers[0];
		std::vector<bool> seen;
		for (size_t i = 0; i < row.typed.size(); i++) {
			EXPECT_FALSE(gui.handleEvent(key(row.typed[i])));
			if (row.typed[i] == 'h')
				seen.push_back(vm._useMacGraphicsSmoothing);
		}
		EXPECT_EQ(seen, row.smoothing);
		EXPECT_EQ((int)gui.questions.size(), row.questions);
		if (!gui.questions.empty())
			EXPECT_EQ(gui.questions[0],
			          "Warning: The 'rough' command will make your Mac screen look dangerously like a "
			          "PC.  (eek!)");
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
	PauseToken pause = vm.pauseEngine();
	for (char c : std::string("rough"))
		gui.handleEvent(key(c));
	EXPECT_FALSE(vm._useMacGraphicsSmoothing) << "unchanged while paused";
}

TEST_F(MacV5Interface, TheMenusShowSmoothingAndTheVoiceMode) {
	executable(GID_MONKEY2, 6574);
	QuarnEngine &vm = engine(GID_MONKEY2);
	MacV5Gui gui(&vm, Common::Path("Monkey Island"));
	ASSERT_TRUE(gui.initialize());
	// Pause, and Hide with its neighbours, stay dimmed.
	Graphics::MacMenu *menu = gui.getWindowManager()->getMenu();
	EXPECT_FALSE(menu->getMenuItem(1)->submenu->items[5]->enabled);
	EXPECT_TRUE(menu->getMenuItem(1)->submenu->items[4]->enabled);
	for (int i : {0, 1, 3, 4, 5})
		EXPECT_FALSE(menuItem(gui, "Window", i)->enabled) << i;
	EXPECT_TRUE(menuItem(gui, "Window", 2)->enabled);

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
		vm._useMacGraphicsSmoothing = row.mode % 2;
		const size_t warned = h.warnings().size();
		gui.updateMenus();
		std::vector<bool> marks;
		for (int i = 0; i < 3; i++)
			marks.push_back(menuItem(gui, "Speech", i)->checked);
		EXPECT_EQ(marks, row.marks);
		EXPECT_EQ(menuItem(gui, "Window", 7)->checked, vm._useMacGraphicsSmoothing);
		EXPECT_EQ(h.warnings().size() > warned &&
		              h.warnings().back() == "MacV5Gui::updateMenus(): Invalid voice mode " + std::to_string(row.mode),
		          row.warns);
	}
}

TEST_F(MacV5Interface, MenuCommandsAndWhatTheyWrite) {
	executable(GID_MONKEY, 5986);
	QuarnEngine &vm = engine(GID_MONKEY);
	AnsweringV5Gui gui(&vm, Common::Path("Monkey Island"));
	ASSERT_TRUE(gui.initialize());
	vm._useMacGraphicsSmoothing = true;
	for (int swallowed : {204, 402, 403, 404}) {
		EXPECT_TRUE(gui.handleMenu(swallowed, "")) << swallowed;
		EXPECT_TRUE(vm._useMacGraphicsSmoothing);
	}
	EXPECT_TRUE(gui.handleMenu(405, ""));
	EXPECT_FALSE(vm._useMacGraphicsSmoothing);
	EXPECT_FALSE(ConfMan.getBool("mac_graphics_smoothing"));

	const struct {
		int command;
		bool subtitles, speechMute;
	} speech[] = {{500, false, false}, {501, true, true}, {502, true, false}};
	for (const auto &row : speech) {
		SCOPED_TRACE(row.command);
		EXPECT_TRUE(gui.handleMenu(row.command, ""));
		EXPECT_EQ(ConfMan.getBool("subtitles"), row.subtitles);
		EXPECT_EQ(ConfMan.getBool("speech_mute"), row.speechMute);
	}

	EXPECT_TRUE(gui.handleMenu(205, ""));
	EXPECT_EQ(QuarnTest::calls(vm).count("macgui.runOptionsDialog"), 1);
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
		EXPECT_EQ(o.hasMusicBox, row.musicBox);
		EXPECT_EQ(o.qualityGroup, row.group);
		EXPECT_EQ(o.qualityLevel, row.level);
		EXPECT_EQ(h.warnings().size() > warned, row.warns);
	}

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
		EXPECT_EQ(vm._defaultTextSpeed, row.storedSpeed);
		EXPECT_EQ(ConfMan.getInt("mac_snd_quality"), row.quality);
		EXPECT_EQ(gui.readOptions().qualityGroup, row.group) << "read back as written";
	}
}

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
		strings[42] = row.string42;
		const Common::Array<MacV5Gui::AboutStep> steps = gui.aboutSteps();
		ASSERT_EQ(steps.size(), row.ms.size());
		// The last step waits for a click, given once it has begun.
		const size_t last = row.ms.size() - 1;
		h.events().setTypingGate([&] { return QuarnTest::calls(vm).count("macgui.aboutStep") == (int)row.ms.size(); });
		h.events().pushTyped(click());
		const uint32 start = g_system->getMillis();
		EXPECT_EQ(gui.runAboutSteps(steps), (int)row.ms.size());
		uint32 total = 0;
		for (size_t i = 0; i < row.ms.size(); i++) {
			EXPECT_EQ((int)steps[i].ms, row.ms[i]) << i;
			total += row.ms[i];
		}
		EXPECT_EQ(g_system->getMillis() - start, total);
		EXPECT_TRUE(steps[last].ms == 0 && !steps[last].strings.empty());
		h.events().setTypingGate(nullptr);
	}
}

TEST_F(MacV5Interface, AClickHurriesMonkeyIslandsAnimationAndAQuitEndsTheBox) {
	executable(GID_MONKEY, 5986);
	QuarnEngine &vm = engine(GID_MONKEY);
	MacV5Gui gui(&vm, Common::Path("Monkey Island"));
	ASSERT_TRUE(gui.initialize());
	const Common::Array<MacV5Gui::AboutStep> steps = gui.aboutSteps();
	auto noted = [&] {
		std::vector<int> ms;
		for (const Common::String &c : QuarnTest::calls(vm).callsWithArguments())
			if (c.hasPrefix("macgui.aboutStep(")) {
				int step = 0, wait = 0, rect = 0;
				sscanf(c.c_str(), "macgui.aboutStep(%d,%d,%d)", &step, &wait, &rect);
				ms.push_back(wait);
			}
		return ms;
	};
	auto stepsBegun = [&] { return QuarnTest::calls(vm).count("macgui.aboutStep"); };
	// A click while step 5 waits: steps 6 to 10 take 100 ms, step 11 its own 600 again; the
	// last step ends on a second click.
	h.events().setTypingGate([&] { return stepsBegun() == 6 || stepsBegun() == 18; });
	h.events().pushTyped(click());
	h.events().pushTyped(click());
	EXPECT_EQ(gui.runAboutSteps(steps), 18);
	EXPECT_EQ(noted(), std::vector<int>({3600, 100, 100, 2100, 300, 400, 100, 100, 100, 100, 100, 600, 7000, 4300, 4200,
	                                     4200, 14000, 0}));

	// In Monkey Island 2 a click only ends its own step's wait.
	executable(GID_MONKEY2, 6574);
	QuarnEngine &vm2 = engine(GID_MONKEY2);
	MacV5Gui gui2(&vm2, Common::Path("Monkey Island"));
	ASSERT_TRUE(gui2.initialize());
	auto begun2 = [&] { return QuarnTest::calls(vm2).count("macgui.aboutStep"); };
	h.events().setTypingGate([&] { return begun2() == 5 || begun2() == 13; });
	h.events().pushTyped(click());
	h.events().pushTyped(click());
	const uint32 start = g_system->getMillis();
	EXPECT_EQ(gui2.runAboutSteps(gui2.aboutSteps()), 13);
	EXPECT_EQ(g_system->getMillis() - start, 2800u + 100 + 100 + 2100 + 2800 + 4300 + 4300 + 4200 * 3 + 14000);

	// A quit ends the wait it comes in; no step runs after it.
	h.events().setTypingGate([&] { return begun2() == 13 + 3; });
	Common::Event quit;
	quit.type = Common::EVENT_QUIT;
	h.events().pushTyped(quit);
	EXPECT_EQ(gui2.runAboutSteps(gui2.aboutSteps()), 2);
	EXPECT_EQ(begun2(), 13 + 3);
	h.events().setTypingGate(nullptr);
}

} // namespace
