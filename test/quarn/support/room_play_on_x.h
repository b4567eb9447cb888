#ifndef TEST_QUARN_SUPPORT_ROOM_PLAY_ON_X_H
#define TEST_QUARN_SUPPORT_ROOM_PLAY_ON_X_H

// A play test of the real program on a written example whose room area is 320 x 128 pixels from
// screen row 16, with its verbs in one row below it (screen row 152), as the versions 1 to 3 lay
// their screens out: the room area's goldens of a fixture folder, scaled for the window; pictures until
// the room area is one of them; a verb clicked and then a spot of the room; and the band above the
// room, where these versions show a spoken line. Its story, played as a user plays it: the room
// as the boot shows it, a click on the floor that walks the actor there, a verb and an object that
// make the actor say a line (shown above the room, then gone), a verb and the same object that
// change it, a sound heard on SDL's disk audio driver after silence, Alt+1 that saves, a verb and
// a door into the second room, Alt+X that ends the program with 0; and a start with `-x 1` that
// shows the changed room again. Only for sources that know the program (VANTREL_PROGRAM).

#include "game_folder.h"
#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace QuarnTest {

// A game pixel of the screen.
struct ScreenSpot {
	int x, y;
};

// One example's story. Its goldens, in test/fixtures/quarn/GOLDENS: "boot", "walked" (the actor
// where the floor's click took it), CHANGED (the object changed) and "hut" (the second room).
struct RoomStory {
	const char *example, *target, *goldens, *saveFile;
	std::vector<std::string> options; // given to both starts, before the target
	ScreenSpot floor, object, door;
	int talkVerb, changeVerb, walkVerb; // a pixel of each verb's name in the verbs' row
	const char *changed;
};

class RoomPlayOnX : public GameOnX {
protected:
	static const int kRoomTop = 16, kRoomHeight = 128, kVerbRow = 155;

	RoomPlayOnX(const char *name, const char *windowClass) : GameOnX(name, windowClass) {}

	// The goldens NAME.ppm of test/fixtures/quarn/FOLDER.
	void readGoldens(const std::string &folder, std::initializer_list<const char *> names) {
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
		return cropped(p, 0, kRoomTop * kFactor, 320 * kFactor, kRoomHeight * kFactor);
	}
	bool lineBandBlack(const RGBPicture &p) const {
		const RGBPicture band = cropped(p, 0, 0, 320 * kFactor, kRoomTop * kFactor);
		return std::all_of(band.rgb.begin(), band.rgb.end(), [](uint8_t v) { return v <= kWindowChannelTolerance; });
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
	// Pictures until the band above the room shows a line (shown true) or none (false).
	bool lineShows(
	    bool shown, const std::function<void()> &act = [] {}) {
		RGBPicture got;
		return actUntil([&](const RGBPicture &p) { return big(p) && lineBandBlack(p) != shown; }, got, act);
	}
	// The first room's part of the story up to the save: "" when each step showed, else the first
	// that did not; beforeSound the disk driver's bytes before the object is used.
	std::string firstRoom(const RoomStory &story, off_t &beforeSound) {
		pointerAway();
		std::string last = roomBecomes("boot");
		if (!last.empty())
			return "the boot: " + last;
		last = roomBecomes("walked", [&] {
			clickExactly(story.floor);
			pointerAway();
		});
		if (!last.empty())
			return "a click on the floor: " + last;
		beforeSound = audioBytes();
		if (!lineShows(true, [&] { verbThen(story.talkVerb, story.object.x, story.object.y); }))
			return "the talk verb and the object showed no line";
		if (!lineShows(false))
			return "the line stayed";
		last = roomBecomes(story.changed, [&] { verbThen(story.changeVerb, story.object.x, story.object.y); });
		return last.empty() ? "" : "the verb that changes the object: " + last;
	}
	// A click on a verb, then one in the room, the pointer away after it.
	void verbThen(int verbX, int x, int y) {
		clickGame(verbX, kVerbRow);
		clickGame(x, y);
		pointerAway();
	}

	// A click on game pixel (x, y) itself: the window's pixel at its top left, which maps back to
	// it however the window's pixels are rounded to the game's.
	void clickExactly(const ScreenSpot &at) {
		xdo("mousemove --window " + _window + " " + std::to_string(at.x * kFactor) + " " +
		    std::to_string(at.y * kFactor) + " click 1");
	}
	off_t audioBytes() const {
		struct stat st;
		return stat(_audioFile.c_str(), &st) == 0 ? st.st_size : 0;
	}

	void playsItsStory(const RoomStory &story) {
		ASSERT_NO_FATAL_FAILURE(writeGame(exampleDescription(story.example)));
		_target = story.target;
		// The program's own saving message and quit key, whatever the default of the games' own
		// interface.
		std::ofstream(_root + "/vantrel.ini") << "[vantrel]\noriginal_gui=false\n";
		ASSERT_NO_FATAL_FAILURE(readGoldens(story.goldens, {"boot", "walked", story.changed, "hut"}));
		_audioFile = _root + "/sound.raw";
		const std::string saved = std::string("State saved as '") + story.saveFile + "'";
		std::string failure = "not reached";
		off_t beforeSound = 0;
		int step = 0;
		std::unique_ptr<Repeating> save;
		StartupTest::ChildResult r = play(
		    [&](const std::string &out, pid_t pid) {
			    if (step == 0 && has(out, "Loading room 1")) {
				    ++step;
				    if (!findWindow()) {
					    kill(-pid, SIGKILL);
					    return;
				    }
				    failure = firstRoom(story, beforeSound);
				    if (!failure.empty()) {
					    kill(-pid, SIGKILL);
					    return;
				    }
				    save.reset(new Repeating([this] { key("alt+1"); }));
			    } else if (step == 1 && has(out, saved)) {
				    ++step;
				    save->stop();
				    failure = roomBecomes("hut", [&] { verbThen(story.walkVerb, story.door.x, story.door.y); });
				    if (!failure.empty()) {
					    failure = "the walk verb and the door: " + failure;
					    kill(-pid, SIGKILL);
					    return;
				    }
				    key("alt+x");
			    }
		    },
		    story.options);
		if (save)
			save->stop();
		ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
		ASSERT_EQ(failure, "") << r.out;
		ASSERT_EQ(step, 2) << "the game was saved\n" << r.out;
		EXPECT_EQ(r.status, 0) << "Alt+X ends the program\n" << r.out;
		EXPECT_FALSE(has(r.out, "Sanitizer")) << r.out;
		const std::vector<int16_t> left = diskOutputLeft(_audioFile);
		const size_t mark = std::min(left.size(), (size_t)beforeSound / 4);
		EXPECT_TRUE(std::all_of(left.begin(), left.begin() + mark, [](int16_t s) { return s == 0; }))
		    << "silence before the object is used";
		EXPECT_TRUE(std::any_of(left.begin() + mark, left.end(), [](int16_t s) { return s != 0; }))
		    << "the object's sound is heard";

		// Loaded from slot 1 at the start: the changed room, the actor where it stood.
		_audioFile.clear();
		failure = "not reached";
		bool started = false;
		r = play(
		    [&](const std::string &out, pid_t pid) {
			    if (started || !has(out, std::string("State loaded from '") + story.saveFile + "'"))
				    return;
			    started = true;
			    if (!findWindow()) {
				    kill(-pid, SIGKILL);
				    return;
			    }
			    pointerAway();
			    failure = roomBecomes(story.changed);
			    if (failure.empty())
				    key("alt+x");
			    else
				    kill(-pid, SIGKILL);
		    },
		    [&] {
			    std::vector<std::string> options = story.options;
			    options.insert(options.end(), {"-x", "1"});
			    return options;
		    }());
		ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
		EXPECT_EQ(failure, "") << "the load of slot 1\n" << r.out;
		EXPECT_EQ(r.status, 0) << r.out;
		EXPECT_FALSE(has(r.out, "Sanitizer")) << r.out;
	}

	std::map<std::string, RGBPicture> _goldens;
};

} // namespace QuarnTest

#endif
