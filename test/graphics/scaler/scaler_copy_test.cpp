/*
 * Scales a 5 by 3 picture with a new NormalScaler at several pitches and checks each destination
 * byte, the pixels as well as the padding after them.
 */
#include "graphics/scaler/normal.h"

#include <gtest/gtest.h>

#include <vector>

// Factor 1 copies: one block when the rows are contiguous, else row by row.
TEST(ScalerCopy, Factor1CopiesRowsAndKeepsTheGaps) {
	struct Case {
		int bytes;
		uint32 srcPitch, dstPitch;
	};
	// The last three cases pad the source, the destination or both; {2, 10, 14} leaves 14 - 10 = 4
	// gap bytes per row.
	const Case cases[] = {{1, 5, 5}, {2, 10, 10}, {4, 20, 20}, {2, 12, 10}, {2, 10, 14}, {4, 24, 28}};
	for (const Case &c : cases) {
		const Graphics::PixelFormat fmt = c.bytes == 1   ? Graphics::PixelFormat::createFormatCLUT8()
		                                  : c.bytes == 2 ? Graphics::PixelFormat::createFormatRGB565()
		                                                 : Graphics::PixelFormat::createFormatARGB8888();
		NormalScaler s(fmt);
		const int w = 5, h = 3;
		std::vector<uint8> src(c.srcPitch * h), dst(c.dstPitch * h, 0xEE);
		// At most 24 * 3 = 72 bytes, so values stay distinct and below the 0xEE filler.
		for (size_t i = 0; i < src.size(); ++i)
			src[i] = (uint8)i;
		s.scale(src.data(), c.srcPitch, dst.data(), c.dstPitch, w, h, 0, 0);
		for (int y = 0; y < h; ++y)
			for (uint32 x = 0; x < c.dstPitch; ++x)
				ASSERT_EQ(x < (uint32)w * c.bytes ? src[y * c.srcPitch + x] : 0xEE, dst[y * c.dstPitch + x])
				    << c.bytes << " " << c.srcPitch << " " << c.dstPitch << " at " << x << "," << y;
	}
}
