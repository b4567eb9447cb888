// The real program boots the written version-4 game v4_minimal, added as the 16-colour Monkey
// Island ("monkey-ega"), under a virtual X server: its room is drawn from its image in the EGA
// colours, as the reference renderer draws it, and Alt+X ends the program with 0.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

namespace {

using namespace QuarnTest;

class QuarnV4MinimalOnX : public GameOnX {
protected:
	QuarnV4MinimalOnX() : GameOnX("quarn-v4-minimal-x", "vantrel-v4-minimal-test") {}
};

TEST_F(QuarnV4MinimalOnX, ItsRoomShowsAsTheReferenceDrawsIt) {
	writeGame(exampleDescription("v4_minimal.txt"));
	// The 16-colour variant, as --add names it; the program's own quit key.
	std::ofstream(_root + "/vantrel.ini") << "[vantrel]\noriginal_gui=false\n\n[monkey-ega]\nengineid=quarn\n"
	                                         "gameid=monkey\nextra=EGA\nplatform=pc\n";
	_target = "monkey-ega";
	RGBPicture golden;
	std::string error;
	ASSERT_TRUE(readPPM(VANTREL_TEST_DATA_DIR "/fixtures/quarn/v4_minimal/room1.ppm", golden, &error)) << error;
	const RGBPicture want = scaledForWindow(golden, kFactor);

	std::string failure = "not reached";
	bool started = false;
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (started || !has(out, "Loading room 1"))
			return;
		started = true;
		if (!findWindow()) {
			kill(-pid, SIGKILL);
			return;
		}
		xdo("mousemove --window " + _window + " " + std::to_string(318 * kFactor) + " 398");
		RGBPicture got;
		const bool shown = actUntil(
		    [&](const RGBPicture &p) {
			    return p.width >= want.width && p.height >= 16 * kFactor + want.height &&
			           alike(cropped(p, 0, 16 * kFactor, want.width, want.height), want);
		    },
		    got, [] {});
		failure = shown ? ""
		                : "the room: " + (got.height >= 16 * kFactor + want.height
		                                      ? firstDifference(cropped(got, 0, 16 * kFactor, want.width, want.height),
		                                                        want, kWindowChannelTolerance)
		                                      : std::string("no picture"));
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

} // namespace

#endif
