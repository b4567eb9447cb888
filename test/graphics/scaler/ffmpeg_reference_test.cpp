// AdvMame and SuperSAI held against FFmpeg's epx and super2xsai filters on a small pixel-art
// frame (test/fixtures/graphics/scaler, made by regen.sh there). FFmpeg pads outside the frame
// its own way, so the comparison leaves out the output of the source pixels whose
// neighbourhood leaves the frame: one pixel on each side for the 3 by 3 rules, one on the left
// and top and two on the right and bottom for the 4 by 4 one.
//
// Blends agree to the bit (each channel rounded down). The one known difference is SuperSAI's
// vote where A = D and B = Q: super2xsai weighs other neighbour pairs, so at the rim of a
// checkerboard the two pick differently among A, B and avg(A, B) for TR and BR.
#include "scaler_frames.h"

#include "test/support/fixture_bytes.h"

#include <gtest/gtest.h>

using namespace ScalerTest;

namespace {

const int kW = 24, kH = 16;

// A raw RGBA fixture as 32-bit pixels in memory order; every channel is a byte of its own, so
// any 8888 layout with alpha blends it the same way.
std::vector<uint32> readRgba(const char *name, int w, int h) {
	const std::string bytes = TestSupport::fixtureBytes(std::string("graphics/scaler/") + name);
	std::vector<uint32> px((size_t)w * h);
	if (bytes.size() != px.size() * 4) {
		ADD_FAILURE() << name << " holds " << bytes.size() << " bytes, not " << px.size() * 4;
		return {};
	}
	memcpy(px.data(), bytes.data(), bytes.size());
	return px;
}

// The source with its edge pixels repeated into the border.
Frame sourceFrame(int border) {
	const std::vector<uint32> px = readRgba("source.rgba", kW, kH);
	Frame f(kW, kH, 4, border);
	if (px.empty())
		return f;
	for (int y = -border; y < kH + border; ++y)
		for (int x = -border; x < kW + border; ++x)
			f.set(x, y, px[(size_t)std::min(std::max(y, 0), kH - 1) * kW + std::min(std::max(x, 0), kW - 1)]);
	return f;
}

struct Case {
	const char *scaler;
	uint factor;
	const char *peer;
	int left, top, right, bottom; // source pixels left out at each side
	int voteDifferences;          // output pixels where only the tie vote differs
};

// A SuperSAI output pixel that super2xsai may decide otherwise: TR or BR of a block whose A = D
// and B = Q with A != B, both answers being A, B or their average.
bool onlyVoteDiffers(const Frame &f, const Graphics::PixelFormat &fm, int ox, int oy, uint32 ours, uint32 peer) {
	const int x = ox / 2, y = oy / 2;
	const uint32 A = f.get(x, y), B = f.get(x + 1, y), Q = f.get(x, y + 1), D = f.get(x + 1, y + 1);
	if (!(ox & 1) || A != D || B != Q || A == B)
		return false;
	const uint32 half = avgRef(fm, A, B);
	const auto choice = [&](uint32 v) { return v == A || v == B || v == half; };
	return choice(ours) && choice(peer);
}

// Compares every output pixel of the source pixels inside the margins; returns how many were
// equal, and counts the vote differences.
int compareInside(const Case &c, const Frame &src, const Picture &ours, const std::vector<uint32> &peer, int &votes) {
	int compared = 0;
	const int f = (int)c.factor;
	const Graphics::PixelFormat fm = Graphics::PixelFormat::createFormatARGB8888();
	for (int y = c.top * f; y < (kH - c.bottom) * f; ++y)
		for (int x = c.left * f; x < (kW - c.right) * f; ++x) {
			const uint32 want = peer[(size_t)y * kW * f + x];
			if (ours.at(x, y) != want && c.voteDifferences && onlyVoteDiffers(src, fm, x, y, ours.at(x, y), want)) {
				++votes;
				continue;
			}
			if (ours.at(x, y) != want) {
				ADD_FAILURE() << c.scaler << " x" << f << " differs from " << c.peer << " at output " << x << "," << y
				              << ": " << std::hex << ours.at(x, y) << " against " << want;
				return compared;
			}
			++compared;
		}
	return compared;
}

} // namespace

TEST(ScalerPeers, EqualFfmpegAwayFromTheBorder) {
	const Case cases[] = {
	    {"advmame", 2, "epx2.rgba", 1, 1, 1, 1, 0},
	    {"advmame", 3, "epx3.rgba", 1, 1, 1, 1, 0},
	    // Eight blocks at the top and bottom rims of the checkerboard, TR and BR in each.
	    {"supersai", 2, "super2xsai.rgba", 1, 1, 2, 2, 16},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.peer);
		const std::vector<uint32> peer = readRgba(c.peer, kW * c.factor, kH * c.factor);
		ASSERT_FALSE(peer.empty());
		std::unique_ptr<Scaler> s = makeScaler(c.scaler, Graphics::PixelFormat::createFormatARGB8888());
		ASSERT_TRUE(s);
		s->setFactor(c.factor);
		Frame f = sourceFrame(4);
		const Picture ours = scaleFrame(*s, f);
		int votes = 0;
		EXPECT_EQ((kW - c.left - c.right) * (kH - c.top - c.bottom) * (int)(c.factor * c.factor) - c.voteDifferences,
		          compareInside(c, f, ours, peer, votes));
		EXPECT_EQ(c.voteDifferences, votes);
	}
}
