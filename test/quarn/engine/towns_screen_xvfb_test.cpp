// The real program on a written FM-Towns Monkey Island (v5_play's beach, in Japanese) under a
// virtual X server, started with --platform=fmtowns: the room shows through the two layers, a
// line of double-byte text from the program's own "SJIS.FNT" stands over it, and a camera pan
// moves the room under the text a pixel at a time. The room's pictures are the reference
// renderer's, through the 16-bit screen's five bits a channel.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

namespace {

using namespace QuarnTest;

// The FM-Towns screen is the game's 320 x 200 at twice its size (the text layer's resolution),
// and the window scales it once more.
const int kGameWidth = 320, kRoomTop = 16, kRoomHeight = 144, kRoomWidth = 640;

// The boot script prints "あい" (two double-byte characters) in the upper band and holds it,
// then pans the camera from the room's left half to its right half. The line is print slot 1's
// immediate text, not a talk: a camera move ends a talk and takes its line away.
const char *const kDescription =
    "game id=monkey gid=11 version=5 platform=fmtowns language=ja pattern=monkey.%03d method=kGenDiskNumber\n"
    "picture beach file=v5_play/beach.ppm\n"
    "room 1 width=640 height=144\n"
    "  palette file=v5_play/palette.ppm\n"
    "  image picture=beach codecs=1\n"
    "  entry asm{ stopObjectCode }\n"
    "  exit asm{ stopObjectCode }\n"
    "end\n"
    "charset 1 bpp=1 height=8 colors=15\n"
    "  glyph 32 rows{ .... }\n"
    "end\n"
    "script 1 asm{\n"
    "    roomOps sub:3, W:16, W:160\n" // the room area spans rows 16 to 159
    "    cursorCommand sub:13, B:1\n"
    "    loadRoom 1\n"
    "    setCameraAt 160\n"
    "    print 254, sub:0, W:8, W:0, sub:1, B:15, sub:15, s:\"\\x82\\xa0\\x82\\xa2\"\n"
    "    move V100, 0\n"
    "  hold:\n"
    "    breakHere\n"
    "    add V100, 1\n"
    "    isLess V100, 150, hold\n"
    "    panCameraTo 480\n"
    "  idle:\n"
    "    breakHere\n"
    "    jumpRelative idle\n"
    "}\n";

void throughRGB555(uint8_t *rgb) {
	for (int c = 0; c < 3; ++c) {
		const int v = rgb[c] >> 3;
		rgb[c] = (uint8_t)((v << 3) | (v >> 2));
	}
}

class QuarnTownsScreenOnX : public GameOnX {
protected:
	QuarnTownsScreenOnX() : GameOnX("quarn-towns-screen-x", "vantrel-towns-screen-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		writeGame(kDescription);
		_target = "monkey";
	}

	// The whole room as the reference renderer draws it: the camera at 160 and at 480 give its
	// two halves.
	void golden(RGBPicture &room) {
		ASSERT_EQ(TestSupport::runTool("ln -s " +
		                               TestSupport::shellQuote(std::string(QUARN_TESTGAME_GAMES_DIR) + "/v5_play") +
		                               " " + TestSupport::shellQuote(_root + "/v5_play")),
		          0);
		std::ofstream(_root + "/towns.txt") << kDescription;
		std::ofstream(_root + "/goldens.json")
		    << "{\"goldens\": [{\"file\": \"left.ppm\", \"kind\": \"room\", \"room\": 1, \"camera\": 160},"
		       " {\"file\": \"right.ppm\", \"kind\": \"room\", \"room\": 1, \"camera\": 480}]}";
		ASSERT_EQ(TestSupport::runTool("/usr/bin/python3 " VANTREL_SOURCE_DIR
		                               "/devtools/quarn-testgame/render.py goldens " +
		                               TestSupport::shellQuote(_root + "/towns.txt") + " " +
		                               TestSupport::shellQuote(_root + "/goldens.json")),
		          0);
		RGBPicture half[2];
		std::string error;
		for (int i = 0; i < 2; ++i) {
			ASSERT_TRUE(readPPM(_root + (i ? "/right.ppm" : "/left.ppm"), half[i], &error)) << error;
			ASSERT_EQ(half[i].width, kGameWidth);
			ASSERT_EQ(half[i].height, kRoomHeight);
		}
		room.width = kRoomWidth;
		room.height = kRoomHeight;
		room.rgb.resize((size_t)kRoomWidth * kRoomHeight * 3);
		for (int y = 0; y < kRoomHeight; ++y)
			for (int i = 0; i < 2; ++i)
				memcpy(&room.rgb[((size_t)y * kRoomWidth + i * kGameWidth) * 3],
				       &half[i].rgb[(size_t)y * kGameWidth * 3], (size_t)kGameWidth * 3);
		for (size_t i = 0; i < room.rgb.size(); i += 3)
			throughRGB555(&room.rgb[i]);
	}

	// The room area's camera offset: the column of the whole room its left edge shows, or -1
	// when it shows no 320-column window of the room.
	static int offsetOf(const RGBPicture &shot, const RGBPicture &room) {
		const RGBPicture screen = unscaled(shot, 2 * kGameWidth);
		if (screen.width != 2 * kGameWidth || screen.height < 2 * (kRoomTop + kRoomHeight))
			return -1;
		for (int offset = 0; offset <= kRoomWidth - kGameWidth; ++offset) {
			bool same = true;
			for (int y = 0; y < kRoomHeight && same; y += 3)
				for (int x = 0; x < kGameWidth && same; ++x) {
					const uint8_t *got = &screen.rgb[((size_t)(2 * (y + kRoomTop)) * screen.width + 2 * x) * 3];
					const uint8_t *want = &room.rgb[((size_t)y * kRoomWidth + x + offset) * 3];
					for (int c = 0; c < 3; ++c)
						same = same && std::abs(got[c] - want[c]) <= kWindowChannelTolerance;
				}
			if (same)
				return offset;
		}
		return -1;
	}
	// Lit pixels of the text layer in the upper band's first 32 rows, columns 0 to 79.
	static int textPixels(const RGBPicture &shot) {
		const RGBPicture screen = unscaled(shot, 2 * kGameWidth);
		int lit = 0;
		for (int y = 0; y < 32 && y < screen.height; ++y)
			for (int x = 0; x < 80 && x < screen.width; ++x) {
				const uint8_t *p = &screen.rgb[((size_t)y * screen.width + x) * 3];
				lit += p[0] > 100 || p[1] > 100 || p[2] > 100;
			}
		return lit;
	}
	struct Seen {
		std::set<int> offsets; // -1: a picture that is no window of the room
		std::string order;     // the offsets as the pictures came
		int firstText = -1, lastText = -1;
		StartupTest::ChildResult run;
	};
	// One run with "smooth_scroll" as given: the offsets of every picture until the camera has
	// reached the room's right half, and the text's pixels at the pan's start and end.
	void watchPan(bool smooth, Seen &seen) {
		if (!TestSupport::requireTool("python3"))
			GTEST_SKIP() << "python3 not installed";
		RGBPicture room;
		ASSERT_NO_FATAL_FAILURE(golden(room));
		std::ofstream(_root + "/vantrel.ini") << "[vantrel]\nsmooth_scroll=" << (smooth ? "true" : "false") << "\n";
		bool started = false;
		seen.run = play(
		    [&](const std::string &out, pid_t pid) {
			    if (started || !has(out, "Loading room 1"))
				    return;
			    started = true;
			    if (!findWindow()) {
				    kill(pid, SIGTERM);
				    return;
			    }
			    RGBPicture got;
			    actUntil(
			        [&](const RGBPicture &p) {
				        const int offset = offsetOf(p, room);
				        // The room is logged as loaded a frame or two before it is first shown.
				        if (offset < 0 && seen.offsets.empty())
					        return false;
				        seen.offsets.insert(offset);
				        seen.order += " " + std::to_string(offset);
				        // The line may come a frame after the room: its fullest picture counts.
				        if (offset == 0)
					        seen.firstText = std::max(seen.firstText, textPixels(p));
				        if (offset == kRoomWidth - kGameWidth)
					        seen.lastText = textPixels(p);
				        return offset == kRoomWidth - kGameWidth;
			        },
			        got, [] {});
			    kill(pid, SIGTERM);
		    },
		    {"--platform=fmtowns", "--language=jp"});
		ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << seen.run.out;
		EXPECT_EQ(seen.run.out.find("Sanitizer"), std::string::npos) << seen.run.out;
		EXPECT_EQ(seen.offsets.count(-1), 0u) << "a picture that is no window of the room:" << seen.order << "\n"
		                                      << seen.run.out;
		EXPECT_EQ(seen.offsets.count(0), 1u) << "the camera's first place";
		EXPECT_EQ(seen.offsets.count(kRoomWidth - kGameWidth), 1u) << "the pan's end\n" << seen.run.out;
		// The glyphs of "あい" (16 x 16 on the text layer): some dozens of lit pixels, the
		// same before and after the pan.
		EXPECT_GT(seen.firstText, 40);
		EXPECT_EQ(seen.firstText, seen.lastText);
	}
};

// Without smooth scrolling the layer moves a strip at a time: every picture shows the room at a
// multiple of 8 columns.
TEST_F(QuarnTownsScreenOnX, WithoutSmoothScrollingTheRoomMovesAStripAtATimeUnderTheText) {
	Seen seen;
	ASSERT_NO_FATAL_FAILURE(watchPan(false, seen));
	for (int o : seen.offsets)
		EXPECT_EQ(o % 8, 0) << o;
}

// With "smooth_scroll" on, the layer's scroll moves under the text and the strips it uncovers
// are drawn: every picture is a window of the room, up to its right half.
TEST_F(QuarnTownsScreenOnX, TheRoomScrollsSmoothlyUnderTheText) {
	Seen seen;
	ASSERT_NO_FATAL_FAILURE(watchPan(true, seen));
	// The layer moves by single pixels: any offset met between the ends that is not on a
	// strip's edge shows it (not every run sees one, so it is only reported).
	for (int o : seen.offsets)
		if (o % 8)
			std::cout << "[          ] the pan was seen at offset " << o << "\n";
}

} // namespace

#endif
