// The cursors of the HE 70 games' executable: the pixels of the test executable's cursor
// groups against ImageMagick's reading of the same cursors, the cache of ten, the key-colour
// rule, and the cursors that cannot be had.
#include "engines/quarn/he/cursor_he.h"
#include "engines/quarn/he/quarn_he.h"
#include "graphics/cursor.h"
#include "resource_game.h"
#include "script_rig.h"
#include "support/fixture_bytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::ScriptRig;
using QuarnTest::WrittenGame;

const char kGame[] = "game id=puttmoon gid=21 version=6 he=70 platform=windows features=xor pattern=puttmoon "
                     "method=kGenHEPc\nroom 1\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\nend\n";

// The members are built in the order they are declared: the game's folder first, then the copy of
// the executable into it, then the rig and the engine. Moving copied below rig would create the
// engine before the executable is in the folder.
struct CursorGame {
	WrittenGame game{kGame};
	bool copied;
	ScriptRig rig{[this] { return game.record(); }};
	QuarnEngine_v70he &vm = static_cast<QuarnEngine_v70he &>(rig.vm());
	explicit CursorGame(bool withExe = true) : copied(withExe && copyExe()) {
		EXPECT_TRUE(game.ok()) << game.error();
		// expectFatal gives back the text of a fatal error, so the empty string means that init()
		// ran through.
		EXPECT_EQ(rig.expectFatal([&] { EXPECT_EQ(vm.init().getCode(), Common::kNoError); }), "");
	}
	bool copyExe() {
		const std::string exe = TestSupport::fixtureBytes("graphics/cursors/cursors.exe");
		std::ofstream(game.dir() + "/puttmoon.he3", std::ios::binary).write(exe.data(), (std::streamsize)exe.size());
		return !exe.empty();
	}
};

TEST(QuarnHECursors, PixelsMatchImageMagicksReading) {
	CursorGame g;
	const struct {
		int id;
		const char *rgba;
		int width, hotspotX, hotspotY;
	} rows[] = {{1, "cursor1.rgba", 32, 2, 2}, {4, "cursor4.rgba", 32, 31, 0}, {16, "cursor16.rgba", 16, 5, 9}};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.id);
		ASSERT_EQ(g.rig.expectFatal([&] { g.vm.setCursorFromImg(r.id, 1, 1); }), "");
		ASSERT_EQ(g.vm._cursor.width, r.width);
		ASSERT_EQ(g.vm._cursor.height, r.width);
		EXPECT_EQ(g.vm._cursor.hotspotX, r.hotspotX);
		EXPECT_EQ(g.vm._cursor.hotspotY, r.hotspotY);
		const std::string rgba = TestSupport::fixtureBytes(std::string("graphics/cursors/") + r.rgba);
		ASSERT_EQ(rgba.size(), (size_t)(r.width * r.width * 4));
		// A picture pixel takes four bytes with alpha last, a grabbed pixel one byte: 255 for
		// transparent, 253 or 254 for the two opaque colours. An opaque pixel with red 0 must give
		// 253, one with red 255 must give 254.
		for (int i = 0; i < r.width * r.width; ++i) {
			const byte a = (byte)rgba[4 * i + 3];
			const byte got = g.vm._grabbedCursor[i];
			if (a == 0) {
				EXPECT_EQ(got, 255) << "pixel " << i;
			} else {
				EXPECT_TRUE(got == 253 || got == 254) << "pixel " << i;
				if (r.id != 4) // two colours: black is index 0 of the one-bit cursors
					EXPECT_EQ(got == 253, rgba[4 * i] == 0) << "pixel " << i;
			}
		}
	}
}

TEST(QuarnHECursors, MissingCursorsAndExecutablesEndTheProgram) {
	{
		CursorGame g;
		// The death runs in a child process, so the engine in this process stays as it was.
		EXPECT_DEATH(g.vm.setCursorFromImg(2, 1, 1), "Could not extract cursor 2");
	}
	CursorGame g(false);
	EXPECT_DEATH(g.vm.setCursorFromImg(1, 1, 1), "Cannot open file puttmoon\\.he3");
}

// Cursors made up by number: id × id pixels, all of value id.
class CountingExtractor : public ResExtractor {
public:
	using ResExtractor::ResExtractor;
	// The ids in the order they were asked for. A cursor served from the cache adds no entry.
	std::vector<int> extracted;
	bool extractResource(int id, CachedCursor &slot) override {
		extracted.push_back(id);
		// Refused before anything is allocated, which leaves the slot as it came.
		if (id * id > kMaxCursorPixels)
			return false;
		slot.width = slot.height = id;
		slot.bitmap = (byte *)malloc((size_t)(id * id));
		memset(slot.bitmap, id, (size_t)(id * id));
		return true;
	}
};

TEST(QuarnHECursors, TheCacheKeepsTheLastTen) {
	CursorGame g(false);
	CountingExtractor x(&g.vm);
	x.setCursor(3);
	x.setCursor(3);
	EXPECT_EQ(x.extracted, std::vector<int>{3}) << "the same cursor twice is extracted once";
	// Nine more cursors, which with 3 make ten and fill the cache.
	for (int id = 4; id <= 12; ++id)
		x.setCursor(id);
	// This hit must not renew the slot: slots are reused in the order they were filled, not by
	// last use, so 13 still replaces 3.
	x.setCursor(3); // used again just before the eleventh
	x.setCursor(13);
	EXPECT_EQ(x.slot(0).id, 13) << "the eleventh takes the slot filled first";
	// Had 3 still been cached, the last extracted id would have stayed 13.
	x.setCursor(3);
	EXPECT_EQ(x.extracted.back(), 3) << "and the first must be extracted again";
	EXPECT_EQ(g.vm._cursor.width, 3);
	EXPECT_DEATH(x.setCursor(256), "Could not extract cursor 256");
}

// A cursor without a mask whose key colour is 0.
class KeyZeroCursor : public Graphics::Cursor {
public:
	byte pixels[4] = {0, 1, 0, 7};
	uint16 getWidth() const override { return 2; }
	uint16 getHeight() const override { return 2; }
	uint16 getHotspotX() const override { return 0; }
	uint16 getHotspotY() const override { return 0; }
	byte getKeyColor() const override { return 0; }
	const byte *getSurface() const override { return pixels; }
	const byte *getPalette() const override { return nullptr; }
	byte getPaletteStartIndex() const override { return 0; }
	uint16 getPaletteCount() const override { return 0; }
};

TEST(QuarnHECursors, WithoutAMaskTheKeyColourIsTransparent) {
	KeyZeroCursor c;
	byte out[4];
	ResExtractor::convertPixels(c, out);
	// Both zeros match the key and become 255, while 1 and 7 alike become 254.
	EXPECT_EQ(std::vector<byte>(out, out + 4), (std::vector<byte>{255, 254, 255, 254})) << "no pixel gets 253";
}

} // namespace
