// The two sides of the strip format against each other: random strips encoded by the test-game
// writer's encoders, decoded by the engine's strip decoders. Every codec the writer writes,
// heights from one row to more than a room's, colours as many as the codec holds, with the
// transparent colour in the strip and absent from it: every pixel as encoded (through the
// room's colour map), the transparent ones left as they were, the transparency answer of the
// codec, no byte beside the strip written, no read past the strip's bytes.

#include "engines/quarn/gfx/gdi.h"
#include "quarn/random_strip.h"
#include "script_rig.h"
#include "strips.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Quarn::StripResult;
using strip_corpus::randomStrip;

const int kPitch = 24; // the strip at column 8, with neighbours on both sides
const int kLeft = 8;

byte mapped(int colour) {
	return (byte)(colour * 7 + 3);
}

// A colour the strip does not use (the last one when it uses all 256).
uint8_t absentFrom(const std::vector<uint8_t> &px) {
	bool used[256] = {};
	for (uint8_t c : px)
		used[c] = true;
	int c = 255;
	while (c > 0 && used[c])
		--c;
	return (uint8_t)c;
}

// The codecs of the writer's table.
std::vector<int> writtenCodecs() {
	std::vector<int> out;
	for (int c = 0; c < 256; ++c)
		if (testgame::codecInfo(c).known)
			out.push_back(c);
	return out;
}

TEST(QuarnCodecCorpus, TheWritersStripsDecodeToTheirPixels) {
	QuarnTest::ScriptRig rig(5);
	Quarn::Gdi &gdi = *rig.vm()._gdi;
	// A colour map that moves every colour, so that a codec that forgets it shows.
	for (int i = 0; i < 256; ++i)
		rig.vm()._roomPalette[i] = mapped(i);
	std::mt19937 rng(47);
	const std::vector<int> codecs = writtenCodecs();
	ASSERT_EQ(codecs.size(), 60u);
	for (int codec : codecs) {
		const testgame::CodecInfo info = testgame::codecInfo(codec);
		for (int height : {1, 2, 3, 8, 40, 144, 200, 300}) {
			for (int round = 0; round < 4; ++round) {
				SCOPED_TRACE("codec " + std::to_string(codec) + ", " + std::to_string(height) + " rows, round " +
				             std::to_string(round));
				const std::vector<uint8_t> px = randomStrip(rng, height, info.colours);
				// Even rounds skip a colour of the strip, odd ones one that it lacks.
				const uint8_t transparent = round % 2 ? absentFrom(px) : px[rng() % px.size()];
				testgame::Bytes data;
				std::string error;
				ASSERT_TRUE(testgame::encodeStrip(codec, px.data(), height, data, error)) << error;

				std::vector<byte> buffer((size_t)kPitch * height);
				for (byte &b : buffer)
					b = (byte)rng();
				const std::vector<byte> before = buffer;
				std::unique_ptr<byte[]> exact(new byte[data.size()]);
				std::copy(data.begin(), data.end(), exact.get());
				gdi._transparentIndex = transparent;
				gdi._stripHasLeftNeighbour = true;
				const StripResult result =
				    gdi.decompressBitmap(buffer.data() + kLeft, kPitch, exact.get(), (uint32)data.size(), height);
				ASSERT_NE(result, Quarn::kStripTruncated);
				EXPECT_EQ(result == Quarn::kStripTransparent, info.answersTransparent);
				for (int y = 0; y < height; ++y)
					for (int x = 0; x < kPitch; ++x) {
						const size_t at = (size_t)y * kPitch + x;
						const int sx = x - kLeft;
						int want = before[at];
						if (sx >= 0 && sx < 8) {
							const uint8_t c = px[(size_t)y * 8 + sx];
							if (!(info.checksTransparency && c == transparent))
								want = mapped(c);
						}
						ASSERT_EQ(buffer[at], want) << "at " << sx << "," << y;
					}
			}
		}
	}
}

} // namespace
