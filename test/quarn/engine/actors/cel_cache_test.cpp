// Cels drawn through the cache of decoded cels against the same cels drawn straight from their
// runs: random cels, places, scales, mirroring, clipping bounds and mask planes, each drawn
// twice (a decode, then a hit), and a cel whose runs change at the same address.

#include "engines/quarn/actors/costume.h"
#include "engines/quarn/gfx/screen.h"
#include "graphics/blit/cpu_features.h"
#include "script_rig.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using namespace QuarnTest;
typedef std::vector<byte> Bytes;

const int kScreenW = 160, kScreenH = 96, kStrips = kScreenW / 8;

// Draws the cel in data as limb 0 into a screen of its own behind a mask plane.
class Cel : public Quarn::BaseCostumeRenderer {
public:
	Cel(Quarn::QuarnEngine *vm, bool cached) : BaseCostumeRenderer(vm) {
		setCelCacheEnabled(cached);
		for (int i = 0; i < 256; ++i)
			_palette[i] = (uint16)(255 - i);
		pixels.assign((size_t)kScreenW * kScreenH, 0xEE);
		screen.pixels = pixels.data();
		screen.pitch = kScreenW;
		screen.w = kScreenW;
		screen.h = kScreenH;
		screen.format = Graphics::PixelFormat::createFormatCLUT8();
	}

	byte drawLimb(const Quarn::Actor *, int limb) override {
		if (limb)
			return 0;
		_celWidth = width;
		_celHeight = height;
		_celSrc = data.data();
		_mirror = mirror;
		Quarn::CelDrawState st;
		st.scaleTable = Quarn::kSmallCostumeScaleTable;
		st.scaleIndexMask = 255;
		st.x = _posX;
		st.y = _posY;
		st.srcEnd = data.data() + data.size();
		bool decode = true;
		const byte flag = placeCel(0, 0, 16, 128, false, false, st, decode);
		if (decode) {
			if (!mask.empty()) {
				st.maskPtr = mask.data();
				st.maskRows = maskRows;
			}
			byleRLEDecode(st);
		}
		return flag;
	}

	void draw(int x, int y, byte scale) {
		_posX = x;
		_posY = y;
		_scaleX = _scaleY = scale;
		_drawTop = 0x7FFFFFFF;
		_drawBottom = 0;
		drawCostume(screen, kStrips, nullptr, false);
	}

	uint16 *palette() { return _palette; }

	Bytes data, mask;
	int width = 0, height = 0, maskRows = 0;
	bool mirror = false;
	Quarn::VirtScreen screen;
	Bytes pixels;
};

// Random 16-colour runs for a cel of w x h, with long runs, transparent stretches (none in a
// solid cel, so that whole rows are opaque) and now and then a cut end.
Bytes randomRuns(std::mt19937 &rng, int w, int h, bool solid) {
	Bytes out;
	int left = w * h;
	while (left > 0) {
		const int color = solid ? 1 + (int)(rng() % 15) : rng() % 3 == 0 ? 0 : (int)(rng() % 16);
		const int n = std::min(left, (int)(rng() % 4 == 0 ? 16 + rng() % 60 : 1 + rng() % 15));
		if (n <= 15) {
			out.push_back((byte)(color << 4 | n));
		} else {
			out.push_back((byte)(color << 4));
			out.push_back((byte)n);
		}
		left -= n;
	}
	if (rng() % 8 == 0)
		out.resize(out.size() / 2);
	return out;
}

TEST(QuarnCelCache, CachedCelsDrawExactlyAsTheirRuns) {
	ScriptRig rig(5);
	std::mt19937 rng(1234);
	const byte scales[] = {255, 128, 200, 37, 0};
	for (bool vectors : {true, false}) {
		Graphics::Internal::allowVectorBlits(vectors);
		for (int round = 0; round < 300; ++round) {
			Cel direct(&rig.vm(), false), cached(&rig.vm(), true);
			const int w = 1 + (int)(rng() % 100), h = 1 + (int)(rng() % 70);
			const Bytes runs = randomRuns(rng, w, h, round % 4 == 3);
			Bytes mask;
			const int maskRows = rng() % 3 ? (int)(rng() % (kScreenH + 1)) : 0;
			if (maskRows) {
				mask.resize((size_t)maskRows * kStrips);
				for (byte &m : mask)
					m = rng() % 2 ? 0 : rng() % 2 ? 0xFF : (byte)rng();
			}
			const bool mirror = rng() % 2;
			const byte scale = scales[rng() % 5];
			for (Cel *c : {&direct, &cached}) {
				c->data = runs;
				c->width = w;
				c->height = h;
				c->mask = mask;
				c->maskRows = maskRows;
				c->mirror = mirror;
			}
			// The second draw of each place finds the first one's entry.
			for (int k = 0; k < 3; ++k) {
				const int x = (int)(rng() % (kScreenW + 80)) - 40, y = (int)(rng() % (kScreenH + 60)) - 30;
				for (int again = 0; again < 2; ++again) {
					direct.draw(x, y, scale);
					cached.draw(x, y, scale);
					ASSERT_EQ(direct.pixels, cached.pixels)
					    << "round " << round << " cel " << w << "x" << h << " at " << x << "," << y << " scale "
					    << (int)scale << (mirror ? " mirrored" : "") << (vectors ? "" : " plain");
				}
			}
		}
	}
	Graphics::Internal::allowVectorBlits(true);
}

TEST(QuarnCelCache, NewRunsOrColoursAtTheSameAddressAreDecodedAgain) {
	ScriptRig rig(5);
	Cel cel(&rig.vm(), true);
	cel.width = 2;
	cel.height = 4;
	cel.data = {0x14, 0x24}; // a column of 1s, a column of 2s
	cel.draw(10, 10, 255);
	EXPECT_EQ(cel.pixels[10 * kScreenW + 10], 254);
	cel.data[0] = 0x34; // same address, same size, other colour
	cel.draw(10, 10, 255);
	EXPECT_EQ(cel.pixels[10 * kScreenW + 10], 252);
	for (int i = 0; i < 16; ++i)
		cel.palette()[i] = 7;
	cel.draw(10, 10, 255);
	EXPECT_EQ(cel.pixels[10 * kScreenW + 10], 7);
}

TEST(QuarnCelCache, ACelWithoutRunsIsFoundAgainAndDrawsNothing) {
	ScriptRig rig(5);
	Cel cel(&rig.vm(), true);
	cel.width = 2;
	cel.height = 4;
	cel.data = {0x14};
	cel.data.clear(); // the data ends before the first run
	const Bytes before = cel.pixels;
	for (int i = 0; i < 2; ++i)
		cel.draw(10, 10, 255);
	EXPECT_EQ(cel.pixels, before);
}

} // namespace
