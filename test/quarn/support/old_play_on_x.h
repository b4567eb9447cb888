#ifndef TEST_QUARN_SUPPORT_OLD_PLAY_ON_X_H
#define TEST_QUARN_SUPPORT_OLD_PLAY_ON_X_H

// The play-through of a written game of versions 0 to 2 in the real program's window: the room
// area compared with the reference renderer's goldens, the line the game prints in the band above
// it, the sound SDL's disk audio driver heard, a save with Alt+1 (these versions have no main-menu
// key) and the saved room back at a start with `-x 1`. Only for sources that know the program
// (VANTREL_PROGRAM).

#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QuarnTest {

class OldPlayOnX : public GameOnX {
protected:
	OldPlayOnX(const char *name, const char *windowClass) : GameOnX(name, windowClass) {}

	// The game written from the example `description`, its target `target`, with the goldens
	// `names` of test/fixtures/quarn/`folder`; the room area's first row and height on the screen.
	void writePlayable(const std::string &description, const std::string &folder,
	                   const std::vector<const char *> &names, int roomTop, int roomHeight,
	                   const char *target = "maniac") {
		if (!TestSupport::requireTool("python3"))
			GTEST_SKIP() << "python3 not installed";
		writeGame(exampleDescription(description));
		_target = target;
		_roomTop = roomTop;
		_roomHeight = roomHeight;
		// The program's own saving message and quit key, whatever the default of the games' own
		// interface.
		std::ofstream(_root + "/vantrel.ini") << "[vantrel]\noriginal_gui=false\n";
		for (const char *name : names) {
			RGBPicture golden;
			std::string error;
			ASSERT_TRUE(readPPM(std::string(VANTREL_TEST_DATA_DIR "/fixtures/quarn/") + folder + "/" + name + ".ppm",
			                    golden, &error))
			    << error;
			_goldens[name] = scaledForWindow(golden, kFactor);
		}
	}

	RGBPicture roomArea(const RGBPicture &p) const {
		return cropped(p, 0, _roomTop * kFactor, 320 * kFactor, _roomHeight * kFactor);
	}
	// The games' lines are printed in the band above the room.
	bool lineBandBlack(const RGBPicture &p) const {
		const RGBPicture band = cropped(p, 0, 0, 320 * kFactor, _roomTop * kFactor);
		for (uint8_t v : band.rgb)
			if (v > kWindowChannelTolerance)
				return false;
		return true;
	}
	static bool big(const RGBPicture &p) { return p.width >= 320 * kFactor && p.height >= 200 * kFactor; }
	// The pointer rests at the screen's bottom right, off the room and the verbs.
	void pointerAway() { xdo("mousemove --window " + _window + " " + std::to_string(318 * kFactor) + " 398"); }
	// Pictures until the room area is the golden, act done first; "" then, else the last
	// difference.
	std::string roomBecomes(
	    const char *golden, const std::function<void()> &act = [] {}) {
		RGBPicture got;
		const RGBPicture &want = _goldens.at(golden);
		if (actUntil([&](const RGBPicture &p) { return big(p) && alike(roomArea(p), want); }, got, act))
			return "";
		return std::string(golden) + ": " +
		       (big(got) ? firstDifference(roomArea(got), want, kWindowChannelTolerance) : "no picture");
	}
	// A click on game pixel (x, y) itself: the window's pixel at its top left, which maps back to
	// it however the window's pixels are rounded to the game's.
	void clickExactly(int x, int y) {
		xdo("mousemove --window " + _window + " " + std::to_string(x * kFactor) + " " + std::to_string(y * kFactor) +
		    " click 1");
	}
	// The room of the boot is the golden "boot"; a click on the floor at (x, y) of the room area
	// then walks the kid there, the golden "walked". "" then, else what failed. With `exactly`
	// the click is on that game pixel itself, for a room whose actors stand on any pixel.
	std::string bootsAndWalksTo(int x, int y, bool exactly = false) {
		pointerAway();
		std::string last = roomBecomes("boot");
		if (!last.empty())
			return "the boot: " + last;
		last = roomBecomes("walked", [&] {
			if (exactly)
				clickExactly(x, _roomTop + y);
			else
				clickGame(x, _roomTop + y);
			pointerAway();
		});
		return last.empty() ? "" : "a click on the floor: " + last;
	}
	// act, then pictures until the band above the room holds a line, then until it is black again;
	// "" then, else what was missing.
	std::string lineShowsAndGoes(const std::function<void()> &act) {
		RGBPicture got;
		if (!actUntil([&](const RGBPicture &p) { return big(p) && !lineBandBlack(p); }, got, act))
			return "no line showed";
		if (!actUntil([&](const RGBPicture &p) { return big(p) && lineBandBlack(p); }, got, [] {}))
			return "the line stayed";
		return "";
	}

	// The sound is to start from now on: the disk driver's output so far must be silence.
	void silentUntilNow() { _beforeSound = audioBytes(); }
	// The game played with the sound to the disk driver: once room 1 is loaded, beforeSave ("" or
	// what failed); then Alt+1 until the game is saved in slot 1; then afterSave; then Alt+X. The
	// result of both, "" when both passed, in failure; and the program's end, with the sound heard.
	StartupTest::ChildResult playSavingBetween(const std::vector<std::string> &options,
	                                           const std::function<std::string()> &beforeSave,
	                                           const std::function<std::string()> &afterSave, std::string &failure) {
		_audioFile = _root + "/sound.raw";
		failure = "not reached";
		int step = 0;
		std::unique_ptr<Repeating> save;
		const StartupTest::ChildResult r = play(
		    [&](const std::string &out, pid_t pid) {
			    if (step == 0 && has(out, "Loading room 1")) {
				    ++step;
				    if (!findWindow()) {
					    kill(-pid, SIGKILL);
					    return;
				    }
				    failure = beforeSave();
				    if (!failure.empty()) {
					    kill(-pid, SIGKILL);
					    return;
				    }
				    failure = "not saved";
				    save.reset(new Repeating([this] { key("alt+1"); }));
			    } else if (step == 1 && has(out, "State saved as '" + _target + ".s01'")) {
				    ++step;
				    save->stop();
				    failure = afterSave();
				    if (failure.empty())
					    key("alt+x");
				    else
					    kill(-pid, SIGKILL);
			    }
		    },
		    options);
		if (save)
			save->stop();
		return r;
	}

	// The play of playSavingBetween passed and ended with 0, its sound heard; then a start that
	// loads slot 1 shows the golden `saved`.
	void expectPlayedThenLoaded(const StartupTest::ChildResult &r, const std::string &failure, const char *saved) {
		ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
		ASSERT_EQ(failure, "") << r.out;
		EXPECT_EQ(r.status, 0) << "Alt+X ends the program\n" << r.out;
		EXPECT_EQ(silentThenHeard(_beforeSound), "")
		    << "the game's sound reached the audio driver, and only once started";
		EXPECT_FALSE(has(r.out, "Sanitizer")) << r.out;
		loadsSlotOneAs(saved);
	}

	// Started with `-x 1`: the room area of slot 1 is the golden, and Alt+X ends the program
	// with 0.
	void loadsSlotOneAs(const char *golden) {
		StartupTest::ChildResult r;
		const std::string failure = startedUntil(
		    "State loaded from '" + _target + ".s01'", {"-x", "1"},
		    [&](pid_t pid) {
			    pointerAway();
			    const std::string back = roomBecomes(golden);
			    if (back.empty())
				    key("alt+x");
			    else
				    kill(-pid, SIGKILL);
			    return back;
		    },
		    r);
		ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
		EXPECT_EQ(failure, "") << "the load of slot 1\n" << r.out;
		EXPECT_EQ(r.status, 0) << r.out;
		EXPECT_FALSE(has(r.out, "Sanitizer")) << r.out;
	}
	int _roomTop = 16, _roomHeight = 128;
	off_t _beforeSound = 0; // the disk driver's bytes before the sound's instruction
	std::map<std::string, RGBPicture> _goldens;
};

} // namespace QuarnTest

#endif
