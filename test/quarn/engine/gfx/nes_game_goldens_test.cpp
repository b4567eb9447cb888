// The written NES Maniac Mansion through the engine's own start, with the writer's ROM table
// installed: its two title screens, then its room, object, sprite actor and line of text, each
// equal to the reference renderer's golden.
#include "../resource/installed_rom.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/gfx/gdi.h"
#include "game_folder.h"
#include "harness.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace QuarnTest;

const char *const kGoldenDir = VANTREL_TEST_DATA_DIR "/fixtures/quarn/nes_maniac";

// NES colour numbers as the goldens' grey values.
RGBPicture grey(const byte *p, int pitch, int w, int h) {
	RGBPicture out;
	out.width = w;
	out.height = h;
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x)
			out.rgb.insert(out.rgb.end(), 3, p[y * pitch + x]);
	return out;
}

RGBPicture golden(const std::string &name) {
	RGBPicture g;
	std::string error;
	EXPECT_TRUE(readPPM(std::string(kGoldenDir) + "/" + name, g, &error)) << error;
	return g;
}

TEST(QuarnNESGame, TheWrittenGameShowsItsTitlesRoomActorAndTextAsTheirGoldens) {
	WrittenGame game(exampleDescription("nes_maniac.txt"), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	InstalledROM installed(game.out);
	Quarn::QuarnEngine &vm = h.createEngine(nesRecord(game));
	HeadlessSystem &sys = h.system();

	// Each picture the system shows, with the time it came: the first title screen, then after
	// 5000 ms on the harness clock the second, 400 ms before its first sparkle, then the room.
	struct Shown {
		uint32 at;
		std::vector<byte> pixels;
	};
	std::vector<Shown> shown;
	bool titles = true;
	sys.events().setTypingGate([&]() {
		const std::vector<byte> &s = sys.screen();
		if (!titles || sys.screenWidth() != 256 || s.size() < 256 * 240)
			return false;
		if (shown.empty() || !std::equal(s.begin(), s.begin() + 256 * 240, shown.back().pixels.begin()))
			shown.push_back({sys.getMillis(), std::vector<byte>(s.begin(), s.begin() + 256 * 240)});
		return false;
	});
	ASSERT_EQ(h.runGame(4).getCode(), Common::kNoError);
	titles = false;
	sys.events().setTypingGate(nullptr);
	const RGBPicture title0 = golden("title0.pgm"), title1 = golden("title1.pgm");
	size_t first = 0;
	while (first < shown.size() && firstDifference(grey(shown[first].pixels.data(), 256, 256, 240), title0) != "")
		++first;
	ASSERT_LT(first + 1, shown.size()) << "the first title screen never shows as its golden";
	EXPECT_EQ(firstDifference(grey(shown[first + 1].pixels.data(), 256, 256, 240), title1), "");
	EXPECT_GE(shown[first + 1].at - shown[first].at, 5000u);
	EXPECT_LE(shown[first + 1].at - shown[first].at, 5020u);
	// The second screen, with its sparkles below row 60, stays until the sparkle loop ends
	// 5500 ms on; the next picture is the room's.
	const size_t kTitleRows = 60 * 256;
	size_t room = first + 2;
	while (room < shown.size() && std::equal(shown[room].pixels.begin(), shown[room].pixels.begin() + kTitleRows,
	                                         shown[first + 1].pixels.begin()))
		++room;
	ASSERT_LT(room, shown.size()) << "the room never shows after the titles";
	EXPECT_LT(shown[room - 1].at - shown[first + 1].at, 5500u) << "the last sparkle frame";
	EXPECT_GE(shown[room].at - shown[first + 1].at, 5500u);
	EXPECT_LE(shown[room].at - shown[first + 1].at, 5520u);

	ASSERT_EQ(vm._currentRoom, 1);
	Quarn::VirtScreen &vs = vm._virtscr[Quarn::kRoomScreen];
	ASSERT_EQ(vs.w, 256);
	ASSERT_EQ(vs.h, 128);
	EXPECT_EQ(firstDifference(grey(vs.getBackPixels(0, 0), vs.pitch, 256, 128), golden("room1.pgm")), "");
	// The z-plane: a bit a pixel, eight a byte, the leftmost in bit 7.
	std::vector<byte> plane(256 * 128);
	for (int y = 0; y < 128; ++y)
		for (int x = 0; x < 256; ++x)
			plane[y * 256 + x] = (*vm._gdi->getMaskBuffer(x / 8, y, 1) >> (7 - (x & 7))) & 1;
	EXPECT_EQ(firstDifference(grey(plane.data(), 256, 256, 128), golden("room1_zplanes.pgm")), "");

	// The actor over the room, and its line as the screen shows it where the charset put it.
	const Quarn::Actor *a = vm._actors[1];
	EXPECT_EQ(a->_pos.x, 12); // in strips
	EXPECT_EQ(a->_pos.y, 60); // in pairs of rows
	EXPECT_EQ(firstDifference(grey(vs.getPixels(0, 0), vs.pitch, 256, 128), golden("room1_actor.pgm")), "");
	// The line stands in the upper band, which draws 16 pixels right of the pen.
	const Common::Rect &text = vm._charset->_str;
	ASSERT_EQ(text.width(), 16);
	ASSERT_EQ(text.height(), 8);
	EXPECT_EQ(text.top, 16);
	EXPECT_EQ(
	    firstDifference(grey(sys.screen().data() + text.top * 256 + text.left + 16, 256, 16, 8), golden("text_hi.pgm")),
	    "");
}

} // namespace
