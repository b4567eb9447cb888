/*
 * Exercises SourceScaler through a subclass whose kernel logs its arguments, so the tests see what
 * the base class hands down. Each scale() reaches the kernel and appends a KernelCall, whose old
 * pointers are then compared with the base's own buffers. The previous frame needs setSource,
 * enableSource and a full-frame scale, in that order.
 */
#include "graphics/scalerplugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct KernelCall {
	const uint8 *oldSrc;
	uint32 oldSrcPitch;
	const uint8 *oldOut;
	uint32 oldOutPitch;
	int width, height;
};

// Doubles 16-bit pixels and records what the kernel was handed.
class RecordingScaler : public SourceScaler {
public:
	// Stepping leaves the factor alone, so the tests change it through setFactor only.
	RecordingScaler() : SourceScaler(Graphics::PixelFormat::createFormatRGB565()) { _factor = 2; }
	uint increaseFactor() override { return _factor; }
	uint decreaseFactor() override { return _factor; }
	std::vector<KernelCall> calls;
	const Graphics::Surface &previousOutput() const { return _previousOutput; }
	const byte *previousSource() const { return _previousSource; }

protected:
	void scaleWithOldSource(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, const uint8 *oldSrc,
	                        uint32 oldSrcPitch, int width, int height, const uint8 *oldOut,
	                        uint32 oldOutPitch) override {
		calls.push_back({oldSrc, oldSrcPitch, oldOut, oldOutPitch, width, height});
		// Nearest neighbour: at factor 2, output pixel 5 reads source pixel 5 / 2 = 2. Pitches
		// count bytes, hence the * 2 for x alone.
		for (int y = 0; y < height * (int)_factor; ++y)
			for (int x = 0; x < width * (int)_factor; ++x)
				memcpy(dst + y * dstPitch + x * 2, src + (y / _factor) * srcPitch + (x / _factor) * 2, 2);
	}
};

} // namespace

TEST(SourceScaler, DisabledPreviousFrameGivesNullPointers) {
	RecordingScaler s;
	std::vector<uint8> src(8 * 4 * 2, 3), dst(16 * 8 * 2);
	s.setSource(src.data(), 16, 8, 4, 0);
	s.scale(src.data(), 16, dst.data(), 32, 8, 4, 0, 0);
	ASSERT_EQ(1u, s.calls.size());
	EXPECT_EQ(nullptr, s.calls[0].oldSrc);
	EXPECT_EQ(0u, s.calls[0].oldSrcPitch);
	EXPECT_EQ(nullptr, s.calls[0].oldOut);
	EXPECT_EQ(0u, s.calls[0].oldOutPitch);
}

TEST(SourceScaler, SetFactorBeforeSourceOnlyStoresIt) {
	RecordingScaler s;
	EXPECT_EQ(2u, s.setFactor(3));
	EXPECT_EQ(nullptr, s.previousOutput().getPixels());
	std::vector<uint8> src(10 * 2 * 6);
	s.setSource(src.data(), 20, 10, 6, 2);
	// The recorded output leaves out the border of 2: 10 * 3 = 30 by 6 * 3 = 18. Once a source is
	// set, setFactor resizes it at once.
	EXPECT_EQ(30, s.previousOutput().w);
	EXPECT_EQ(18, s.previousOutput().h);
	s.setFactor(2);
	EXPECT_EQ(20, s.previousOutput().w);
	EXPECT_EQ(12, s.previousOutput().h);
}

// The previous frame is offered only once the whole frame has been scaled after setSource or a
// factor change: a cleared output never stands in for unchanged pixels.
TEST(SourceScaler, PreviousFrameOnlyAfterAFullFrame) {
	const int w = 6, h = 4, border = 1, pitch = (w + 2 * border) * 2;
	std::vector<uint8> frame(pitch * (h + 2 * border));
	for (size_t i = 0; i < frame.size(); ++i)
		frame[i] = (uint8)(i * 7);
	// setSource takes the start of the bordered buffer, scale the first picture pixel, here 16 + 2
	// = 18 bytes further on.
	const uint8 *origin = frame.data() + border * pitch + border * 2;
	std::vector<uint8> out(w * 2 * 2 * h * 2);
	const uint32 outPitch = w * 2 * 2;

	RecordingScaler s;
	s.setSource(frame.data(), pitch, w, h, border);
	s.enableSource(true);
	s.scale(origin + pitch + 2, pitch, out.data(), outPitch, 2, 2, 1, 1);
	EXPECT_EQ(nullptr, s.calls.back().oldSrc) << "nothing scaled yet";
	// This call fills the record but still gets null itself; the next one is the first to see it.
	s.scale(origin, pitch, out.data(), outPitch, w, h, 0, 0);
	EXPECT_EQ(nullptr, s.calls.back().oldSrc);
	s.scale(origin + pitch + 2, pitch, out.data() + 2 * outPitch + 4 * 2, outPitch, 2, 2, 1, 1);
	// The reference holds only until the next scale, which may reallocate calls.
	const KernelCall &c = s.calls.back();
	ASSERT_NE(nullptr, c.oldSrc);
	// Picture pixel (1, 1) is (2, 2) in the bordered copy: 2 * 16 + 2 * 2 = 36 bytes in.
	EXPECT_EQ(s.previousSource() + (1 + border) * pitch + (1 + border) * 2, c.oldSrc);
	EXPECT_EQ((uint32)pitch, c.oldSrcPitch);
	EXPECT_EQ((const uint8 *)s.previousOutput().getBasePtr(2, 2), c.oldOut);
	EXPECT_EQ(0, memcmp(c.oldSrc, origin + pitch + 2, 4)) << "the source was recorded";
	// Row 0 still comes from the full frame, as the partial scale wrote from output row 2 down.
	EXPECT_EQ(0, memcmp(s.previousOutput().getBasePtr(0, 0), out.data(), outPitch)) << "the output was recorded";

	s.setFactor(3);
	std::vector<uint8> out3(w * 3 * 2 * h * 3);
	s.scale(origin, pitch, out3.data(), w * 3 * 2, 2, 2, 0, 0);
	EXPECT_EQ(nullptr, s.calls.back().oldSrc) << "a factor change forgets the previous frame";
}
