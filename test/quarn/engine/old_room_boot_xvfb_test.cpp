// The real program boots the written small-header games v4_minimal (added as the 16-colour Monkey
// Island, "monkey-ega") and v3_256colors (the 256-colour Indiana Jones, "indy3-vga") under a
// virtual X server: the room the boot enters is drawn from its image, as the reference renderer
// draws it, and Alt+X ends the program with 0.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

namespace {

using namespace QuarnTest;

class QuarnOldRoomBootOnX : public GameOnX {
protected:
	QuarnOldRoomBootOnX() : GameOnX("quarn-old-room-boot-x", "vantrel-old-room-boot-test") {}
};

TEST_F(QuarnOldRoomBootOnX, TheBootsRoomShowsAsTheReferenceDrawsIt) {
	const struct {
		const char *example, *target, *section, *golden, *entered;
	} rows[] = {
	    {"v4_minimal", "monkey-ega", "gameid=monkey\nextra=EGA\n", "room1.ppm", "Loading room 1"},
	    {"v3_256colors", "indy3-vga", "gameid=indy3\nextra=VGA\n", "room2.ppm", "Loading room 2"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.example);
		writeGame(exampleDescription(std::string(row.example) + ".txt"));
		// The variant as --add names it; the program's own quit key.
		std::ofstream(_root + "/vantrel.ini")
		    << "[vantrel]\noriginal_gui=false\n\n[" << row.target << "]\nengineid=quarn\nplatform=pc\n"
		    << row.section;
		_target = row.target;
		RGBPicture golden;
		std::string error;
		ASSERT_TRUE(readPPM(std::string(VANTREL_TEST_DATA_DIR "/fixtures/quarn/") + row.example + "/" + row.golden,
		                    golden, &error))
		    << error;
		const RGBPicture want = scaledForWindow(golden, kFactor);
		const auto roomArea = [&](const RGBPicture &p) { return cropped(p, 0, 16 * kFactor, want.width, want.height); };

		std::string failure = "not reached";
		bool started = false;
		StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
			if (started || !has(out, row.entered))
				return;
			started = true;
			if (!findWindow()) {
				kill(-pid, SIGKILL);
				return;
			}
			xdo("mousemove --window " + _window + " " + std::to_string(318 * kFactor) + " 398");
			RGBPicture got;
			const auto fits = [&](const RGBPicture &p) {
				return p.width >= want.width && p.height >= 16 * kFactor + want.height;
			};
			const bool shown =
			    actUntil([&](const RGBPicture &p) { return fits(p) && alike(roomArea(p), want); }, got, [] {});
			failure = shown       ? ""
			          : fits(got) ? "the room: " + firstDifference(roomArea(got), want, kWindowChannelTolerance)
			                      : "no picture";
			if (shown)
				key("alt+x");
			else
				kill(-pid, SIGKILL);
		});
		ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
		EXPECT_EQ(failure, "") << r.out;
		EXPECT_EQ(r.status, 0) << r.out;
		EXPECT_FALSE(has(r.out, "Sanitizer")) << r.out;
	}
}

} // namespace

#endif
