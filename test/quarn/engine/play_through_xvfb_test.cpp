// The real program under a virtual X server plays each family's written example through as a user
// does: the room shows as the reference renderer's golden draws it (the ego standing where the boot
// put it), a click in the room walks the ego away, "Look at" and the shell make the ego say its
// line, which shows and goes, "Pick up" and the shell take the shell out of the room and start a
// song on the family's own sound device (SDL's disk audio driver hears nothing before and the
// song after), Alt+1 saves, "Walk to" and the path enter the second room, Alt+X ends the program
// with 0; started again with "-x 1" it shows the saved picture. A family whose games save only
// through their own interface (HE 70) saves with its S key and, started again, loads with L. The
// program's output at debug level 1 tells when the room is loaded and the save is made.
#ifdef VANTREL_PROGRAM

#include "game_folder.h"
#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace QuarnTest;

struct Spot {
	int x, y;
};
struct Area {
	int x, y, w, h;
};

// One family's example. Every example lays its game out as v5_play does: the beach 320 pixels of
// it on screen (the room area from screen row 16), the ego put at (160, 120), the shell at (200,
// 112), the path at the screen's right and the verbs in the lower band.
struct PlayedFamily {
	const char *example;  // the description in test/quarn/games
	const char *target;   // the target the program is given
	const char *goldens;  // the folder of its goldens under test/fixtures/quarn
	const char *saveFile; // slot 1's file, or the file the game's own save names
	// The target's section in the configuration, as --add writes it, when the game's name alone
	// would start another variant (and the family's own sound device); none when it does not.
	const char *section = nullptr;
	bool ownKeys = false; // the game's S and L keys save and load, not Alt+1 and -x 1
	// The target --add makes (its files alone name no single variant); none: the program finds
	// the target's game in the folder itself.
	bool added = false;
	// The family's own sound device, when not the default: given on the command line, as the
	// examples' page starts it.
	const char *musicDriver = nullptr;
};

void PrintTo(const PlayedFamily &family, std::ostream *os) {
	*os << family.example;
}

const PlayedFamily kFamilies[] = {
    {"v5_play.txt", "monkey", "v5_play", "monkey.s01"},
    {"v6_play.txt", "tentacle", "v6_play", "tentacle.s01"},
    {"he60_play.txt", "puttputt", "he60_play", "puttputt.s01"},
    {"v4_play.txt", "monkey-ega", "v4_play", "monkey-ega.s01",
     "engineid=quarn\ngameid=monkey\nextra=EGA\nplatform=pc\n", false, false, "pcspk"},
    {"he70_play.txt", "puttmoon", "he70_play", "puttmoon+puttmoon.sg1", nullptr, true},
    {"v3_play.txt", "indy3-vga", "v3_play", "indy3-vga.s01", nullptr, false, true, "pcspk"},
};

// Screen pixels: a free spot of walk box 1 left of the ego, the verbs, the shell and the path.
const int kRoomTop = 16;
const Spot kWalkTo = {130, 136}, kWalkVerb = {16, 170}, kPickUpVerb = {96, 170}, kLookAtVerb = {176, 170},
           kShell = {208, 132}, kPath = {300, 100};
// Room-area pixels: what the ego covers where the boot put it, the shell, where the ego's line
// shows once it stands at kWalkTo (above its head), and a part of the second room it never reaches.
const Area kEgoAtBoot = {148, 96, 24, 28}, kShellArea = {200, 112, 16, 8}, kLineArea = {40, 0, 160, 80},
           kSecondRoomPart = {120, 0, 200, 144};

class PlayThroughOnX : public GameOnX, public testing::WithParamInterface<PlayedFamily> {
protected:
	PlayThroughOnX() : GameOnX("quarn-play-x", "vantrel-play-test") {}
	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		const PlayedFamily &f = GetParam();
		ASSERT_NO_FATAL_FAILURE(writeGame(exampleDescription(f.example)));
		_target = f.target;
		ASSERT_TRUE(golden("boot_ego.ppm", _boot));
		ASSERT_TRUE(golden("room1_cam160.ppm", _room));
		ASSERT_TRUE(golden("room1_cam160_shell0.ppm", _noShell));
		ASSERT_TRUE(golden("room2_cam160.ppm", _second));
		// The program's own save message and quit key, not the game's menus.
		std::ofstream ini(_root + "/vantrel.ini");
		ini << "[vantrel]\noriginal_gui=false\n";
		if (f.section)
			ini << "\n[" << f.target << "]\n" << f.section;
		ini.close();
		if (f.added) {
			const StartupTest::ChildResult r = addGame();
			ASSERT_EQ(r.status, 0) << r.out;
			ASSERT_NE(r.out.find("  Target:   " + std::string(f.target) + "\n"), std::string::npos) << r.out;
		}
	}

	bool golden(const char *file, RGBPicture &scaled) {
		RGBPicture p;
		std::string error;
		const bool ok =
		    readPPM(std::string(VANTREL_TEST_DATA_DIR "/fixtures/quarn/") + GetParam().goldens + "/" + file, p, &error);
		EXPECT_TRUE(ok) << error;
		scaled = scaledForWindow(p, kFactor);
		return ok;
	}
	// The window's room area, an area of it (room-area pixels) or all of it.
	RGBPicture roomArea(const RGBPicture &window, const Area &a) const {
		return cropped(window, a.x * kFactor, (kRoomTop + a.y) * kFactor, a.w * kFactor, a.h * kFactor);
	}
	Area wholeRoom(const RGBPicture &golden) const { return {0, 0, golden.width / kFactor, golden.height / kFactor}; }
	// Whether the window's area a is the golden's (a cut to the golden's rows: version 3's room
	// area is 128 rows high).
	bool shows(const RGBPicture &window, const RGBPicture &golden, Area a) const {
		a.h = std::min(a.h, golden.height / kFactor - a.y);
		return alike(roomArea(window, a), cropped(golden, a.x * kFactor, a.y * kFactor, a.w * kFactor, a.h * kFactor));
	}
	// The pointer out of the way: below the verbs, outside the room area.
	void pointerAway() {
		xdo("mousemove --window " + _window + " " + std::to_string(GameWindow::kPointerX) + " " +
		    std::to_string(GameWindow::kPointerY));
	}
	std::string seen(const char *what, const std::function<bool(const RGBPicture &)> &wanted,
	                 const std::function<void()> &act = nullptr) {
		return GameOnX::seen(what, wanted, act, [this] { pointerAway(); });
	}
	void sentence(const Spot &verb, const Spot &object) {
		clickGame(verb.x, verb.y);
		clickGame(object.x, object.y);
	}
	// Whether the save is made: the program's own shows its message, which is gone; the
	// game's own saves without a word.
	bool savedAs(const std::string &out) const {
		const size_t at = out.find("State saved as '" + std::string(GetParam().saveFile));
		return GetParam().ownKeys ? at != std::string::npos : has(out, "Timed message closed", at);
	}
	bool showsSaved(const RGBPicture &p, const RGBPicture &saved) const {
		return alike(roomArea(p, wholeRoom(_room)), roomArea(saved, wholeRoom(_room)));
	}

	RGBPicture _boot, _room, _noShell, _second;
};

TEST_P(PlayThroughOnX, WalksTalksTakesPlaysSavesAndLoads) {
	const PlayedFamily &f = GetParam();
	_audioFile = _root + "/sound.raw";
	std::string booted = "not reached", walked = "not reached", lineShown = "not reached", lineGone = "not reached",
	            taken = "not reached", secondRoom = "not reached";
	off_t beforeSong = 0;
	RGBPicture saved;
	int step = 0;
	std::vector<std::string> options;
	if (f.musicDriver)
		options.push_back("--music-driver=" + std::string(f.musicDriver));
	StartupTest::ChildResult r = play(
	    [&](const std::string &out, pid_t pid) {
		    if (step == 0 && has(out, "Loading room 1")) {
			    ++step;
			    if (!findWindow()) {
				    kill(pid, SIGTERM);
				    return;
			    }
			    booted = seen("boot", [&](const RGBPicture &p) { return shows(p, _boot, wholeRoom(_boot)); });
			    walked = seen(
			        "walked", [&](const RGBPicture &p) { return shows(p, _room, kEgoAtBoot); },
			        [&] { clickGame(kWalkTo.x, kWalkTo.y); });
			    lineShown = seen(
			        "line-shown", [&](const RGBPicture &p) { return !shows(p, _room, kLineArea); },
			        [&] { sentence(kLookAtVerb, kShell); });
			    lineGone = seen("line-gone", [&](const RGBPicture &p) { return shows(p, _room, kLineArea); });
			    beforeSong = audioBytes();
			    taken = seen(
			        "taken", [&](const RGBPicture &p) { return shows(p, _noShell, kShellArea); },
			        [&] { sentence(kPickUpVerb, kShell); });
			    shot(saved);
			    key(f.ownKeys ? "s" : "alt+1");
		    } else if (step == 1 && savedAs(out)) {
			    ++step;
			    seen("saved", [&](const RGBPicture &p) { return showsSaved(p, saved); });
			    secondRoom = seen(
			        "second-room", [&](const RGBPicture &p) { return shows(p, _second, kSecondRoomPart); },
			        [&] { sentence(kWalkVerb, kPath); });
			    key("alt+x");
		    }
	    },
	    options);
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(booted, "") << "the room and the ego as the boot puts them";
	EXPECT_EQ(walked, "");
	EXPECT_EQ(lineShown, "");
	EXPECT_EQ(lineGone, "") << "the line goes";
	EXPECT_EQ(taken, "");
	EXPECT_EQ(secondRoom, "");
	ASSERT_EQ(step, 2) << r.out;
	EXPECT_EQ(r.status, 0) << "Alt+X ends the program\n" << r.out;

	EXPECT_EQ(silentThenHeard(beforeSong), "") << "the song starts once the shell is picked up";

	// The second run loads slot 1 as it starts, or the game loads its file on its key.
	// A game loading on its key is pressed again until the picture comes back: a key the game
	// was not ready for is lost.
	// Started with the device it saved with: a save of another sound card asks about it first.
	std::vector<std::string> loadOptions = options;
	if (!f.ownKeys)
		loadOptions.insert(loadOptions.end(), {"-x", "1"});
	const std::string loadedFrom = "State loaded from '" + std::string(f.saveFile);
	const std::string loaded = startedUntil(
	    f.ownKeys ? "Loading room 1" : loadedFrom, loadOptions,
	    [&](pid_t) {
		    const std::string back = seen(
		        "loaded", [&](const RGBPicture &p) { return showsSaved(p, saved); },
		        [&] {
			        if (f.ownKeys)
				        key("l");
		        });
		    key("alt+x");
		    return back;
	    },
	    r);
	EXPECT_TRUE(has(r.out, loadedFrom)) << (f.ownKeys ? "L loads the file\n" : "-x 1 loads the slot\n") << r.out;
	EXPECT_EQ(loaded, "") << "the saved picture comes back";
	EXPECT_EQ(r.status, 0) << r.out;
}

INSTANTIATE_TEST_SUITE_P(QuarnPlayThrough, PlayThroughOnX, testing::ValuesIn(kFamilies),
                         [](const testing::TestParamInfo<PlayedFamily> &info) {
	                         std::string name = info.param.example;
	                         return name.substr(0, name.find('.'));
                         });

} // namespace

#endif
