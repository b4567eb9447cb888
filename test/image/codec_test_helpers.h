/*
 * Feeds literal bytes to a codec and reads the decoded surface back as plain numbers or text. The
 * surface from decode() is never freed by the tests and belongs to the codec, so the codec has to
 * outlive the checks made with pixel() or rows().
 */
#ifndef TEST_IMAGE_CODEC_TEST_HELPERS_H
#define TEST_IMAGE_CODEC_TEST_HELPERS_H

#include "common/memstream.h"
#include "image/codecs/codec.h"

#include <string>
#include <vector>

namespace CodecTest {

typedef std::vector<byte> Bytes;

// Decodes one frame held in memory.
inline const Graphics::Surface *decode(Image::Codec &codec, const Bytes &bytes) {
	Common::MemoryReadStream stream(bytes.data(), (uint32)bytes.size());
	return codec.decodeFrame(stream);
}

inline uint32 pixel(const Graphics::Surface *s, int x, int y) {
	const byte *p = (const byte *)s->pixels + (ptrdiff_t)y * s->pitch + (ptrdiff_t)x * s->format.bytesPerPixel;
	switch (s->format.bytesPerPixel) {
		case 1:
			return *p;
		case 2:
			return READ_UINT16(p);
		case 3:
			// There is no 3-byte read, so the value is built low byte first: bytes 01 02 03 give
			// 0x030201.
			return p[0] | (p[1] << 8) | (p[2] << 16);
		default:
			return READ_UINT32(p);
	}
}

// The rows of a 1-byte surface as hex strings, top first, for readable comparisons.
inline std::vector<std::string> rows(const Graphics::Surface *s, int width = -1, int height = -1) {
	static const char kHex[] = "0123456789abcdef";
	std::vector<std::string> out;
	// A negative size, the default, means the whole surface.
	if (width < 0)
		width = s->w;
	if (height < 0)
		height = s->h;
	for (int y = 0; y < height; ++y) {
		std::string row;
		for (int x = 0; x < width; ++x) {
			const byte b = ((const byte *)s->pixels)[y * s->pitch + x];
			row += kHex[b >> 4];
			row += kHex[b & 15];
		}
		out.push_back(row);
	}
	return out;
}

} // namespace CodecTest

#endif
