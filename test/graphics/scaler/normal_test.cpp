/*
 * Checks that the normal scaler repeats each source pixel as a square block and writes nowhere
 * else, and that its plugin entry and factor stepping behave as callers expect. Most tests get an
 * instance through the plugin list, set a factor and then call scale() on buffers they own.
 * Destinations are mostly filled with 0xEE beforehand, so a stray write shows up as a changed
 * byte. The death tests at the end pin down the assertions on alignment, pixel size and the source
 * calls.
 */
#include "graphics/scaler/normal.h"
#include "graphics/scalerplugin.h"

#include "scaler_frames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using ScalerTest::formatOfSize;

// Copying bytes permits offsets that are not aligned for the pixel size, as the odd pitches below
// produce. Bytes beyond the pixel stay 0, so narrow pixels compare cleanly.
uint32 pixelAt(const std::vector<uint8> &buf, size_t offset, int bytes) {
	uint32 v = 0;
	memcpy(&v, &buf[offset], bytes);
	return v;
}

// An unknown name also yields index 0, which is this very plugin, so a failed lookup would go
// unnoticed here.
std::unique_ptr<Scaler> normalScaler(int bytes) {
	const ScalerPluginObject *plugin = getScalerPlugins()[findScalerPluginIndex("normal")];
	return std::unique_ptr<Scaler>(plugin->createInstance(formatOfSize(bytes)));
}

} // namespace

TEST(NormalScaler, PluginDescribesItself) {
	const ScalerPluginArray &plugins = getScalerPlugins();
	ASSERT_FALSE(plugins.empty());
	const ScalerPluginObject *normal = plugins[0];
	EXPECT_STREQ("normal", normal->getName());
	EXPECT_STREQ("Normal", normal->getPrettyName());
	EXPECT_EQ(2u, normal->getDefaultFactor());
	EXPECT_EQ(0u, normal->extraPixels());
	EXPECT_TRUE(normal->canDrawCursor());
	EXPECT_FALSE(normal->useOldSource());
	const Common::Array<uint> &factors = normal->getSupportedFactors();
	ASSERT_EQ(5u, factors.size());
	for (uint i = 0; i < 5; ++i)
		EXPECT_EQ(i + 1, factors[i]);
	std::unique_ptr<Scaler> instance(normal->createInstance(formatOfSize(2)));
	// A new instance starts at factor 1, not at the plugin's default of 2, so tests that need
	// another factor set it first.
	EXPECT_EQ(1u, instance->getFactor());
}

TEST(ScalerList, SlotsKeepPluginOrder) {
	static const char *const kIds[] = {"normal",   "hq",         "edge", "advmame",   "sai",
	                                   "supersai", "supereagle", "pm",   "dotmatrix", "tv"};
	const ScalerPluginSlot *slots = getScalerPluginSlots();
	for (int i = 0; i < kScalerPluginSlots; ++i)
		EXPECT_STREQ(kIds[i], slots[i].id) << i;
	EXPECT_EQ(0u, findScalerPluginIndex("normal"));
	EXPECT_EQ(0u, findScalerPluginIndex("no such scaler"));
}

TEST(NormalScaler, FactorStepsStopAtTheEnds) {
	std::unique_ptr<Scaler> s = normalScaler(2);
	EXPECT_EQ(1u, s->getFactor());
	EXPECT_EQ(1u, s->decreaseFactor());
	for (uint f = 2; f <= 5; ++f)
		EXPECT_EQ(f, s->increaseFactor());
	EXPECT_EQ(5u, s->increaseFactor());
	EXPECT_EQ(5u, s->getFactor());
	// setFactor returns the factor it replaces, hence 5 here; the decrease that follows starts
	// from 3.
	EXPECT_EQ(5u, s->setFactor(3));
	EXPECT_EQ(2u, s->decreaseFactor());
}

// Every factor at every pixel size, with odd sizes and pitches wider than the rows.
TEST(NormalScaler, ReplicatesEachPixelIntoABlock) {
	for (int bytes : {1, 2, 4}) {
		for (uint factor = 1; factor <= 5; ++factor) {
			const int w = 7, h = 3;
			const uint32 srcPitch = w * bytes + 6, dstPitch = w * factor * bytes + 8;
			// The 16 extra bytes lie below the last output row and catch a write past the end.
			std::vector<uint8> src(srcPitch * h), dst(dstPitch * h * factor + 16, 0xEE);
			// 37 is odd, so values repeat only after 256 bytes. The largest source has 102, so
			// every byte is unique and a pixel taken from the wrong place cannot match.
			for (size_t i = 0; i < src.size(); ++i)
				src[i] = (uint8)(i * 37 + 11);
			std::unique_ptr<Scaler> s = normalScaler(bytes);
			s->setFactor(factor);
			s->scale(src.data(), srcPitch, dst.data(), dstPitch, w, h, 0, 0);
			for (uint y = 0; y < h * factor; ++y) {
				for (uint x = 0; x < w * factor; ++x) {
					// Integer division maps a block back to its source: at factor 3, columns 6 to
					// 8 all read pixel 2.
					const uint32 want = pixelAt(src, (y / factor) * srcPitch + (x / factor) * bytes, bytes);
					ASSERT_EQ(want, pixelAt(dst, y * dstPitch + x * bytes, bytes))
					    << bytes << " bytes, factor " << factor << " at " << x << "," << y;
				}
				for (uint32 pad = w * factor * bytes; pad < dstPitch; ++pad)
					ASSERT_EQ(0xEE, dst[y * dstPitch + pad]) << "bytes between rows stay untouched";
			}
			ASSERT_EQ(0xEE, dst[dstPitch * h * factor]) << "nothing below the output";
		}
	}
}

TEST(NormalScaler, Factor3TurnsTwoPixelsIntoThreeRows) {
	const uint16 src[2] = {0x1234, 0xABCD};
	uint16 dst[3][6];
	memset(dst, 0, sizeof(dst));
	std::unique_ptr<Scaler> s = normalScaler(2);
	s->setFactor(3);
	s->scale((const uint8 *)src, 4, (uint8 *)dst, 12, 2, 1, 0, 0);
	for (int row = 0; row < 3; ++row)
		for (int i = 0; i < 6; ++i)
			EXPECT_EQ(i < 3 ? 0x1234 : 0xABCD, dst[row][i]);
}

TEST(NormalScaler, EmptyRectangleWritesNothing) {
	for (uint factor = 1; factor <= 5; ++factor) {
		std::vector<uint8> src(64, 1), dst(256, 0xEE);
		std::unique_ptr<Scaler> s = normalScaler(2);
		s->setFactor(factor);
		// Width and height are zeroed in separate calls, since a loop that tests its count after
		// the body would write in either case.
		s->scale(src.data(), 8, dst.data(), 40, 0, 4, 0, 0);
		s->scale(src.data(), 8, dst.data(), 40, 4, 0, 0, 0);
		for (uint8 b : dst)
			ASSERT_EQ(0xEE, b);
	}
}

TEST(NormalScaler, UnhandledFactorLeavesTheDestination) {
	std::vector<uint8> src(16, 1), dst(256, 0xEE);
	std::unique_ptr<Scaler> s = normalScaler(1);
	// A factor above the supported 5 must end in no output, not in an assertion.
	s->setFactor(6);
	s->scale(src.data(), 4, dst.data(), 24, 4, 4, 0, 0);
	for (uint8 b : dst)
		ASSERT_EQ(0xEE, b);
}

TEST(NormalScalerDeathTest, MisalignedDestinationAndOddPixelSizes) {
	std::vector<uint8> src(64, 1), dst(512, 0);
	std::unique_ptr<Scaler> s16 = normalScaler(2);
	s16->setFactor(2);
	// The patterns quote the assertion's own text, so rewording that expression breaks the test.
	EXPECT_DEATH(s16->scale(src.data(), 8, dst.data() + 2, 16, 4, 4, 0, 0), "IS_ALIGNED\\(dstPtr, 4\\)");
	std::unique_ptr<Scaler> s8 = normalScaler(1);
	s8->setFactor(3);
	EXPECT_DEATH(s8->scale(src.data(), 8, dst.data() + 1, 16, 4, 4, 0, 0), "IS_ALIGNED\\(dstPtr, 2\\)");
	// Built directly with a three-byte format. The destination is left aligned so that the pixel
	// size assertion is the one that fires.
	NormalScaler s24(Graphics::PixelFormat::createFormatRGB888());
	s24.setFactor(2);
	EXPECT_DEATH(s24.scale(src.data(), 12, dst.data(), 24, 4, 4, 0, 0), "_format.bytesPerPixel == 4");
	// An empty pattern accepts any message; only the abort counts.
	EXPECT_DEATH(s8->setSource(src.data(), 8, 4, 4, 0), "");
	EXPECT_DEATH(s8->enableSource(true), "");
}
