// Decodes the input's frames with one of the frame codecs, chosen by the first byte; the next
// bytes give the frame size, the depth and whether to dither. Every frame must come back in
// the one surface of the codec (none, for a run-length codec of the wrong depth), and nothing
// may be read or written outside what is held
// (the sanitizers watch). Input: selector, width, height, depth, flags, then frames, each a
// 16-bit big-endian length and its bytes. Seeds from make_video_codec_seeds.py.
#include "common/memstream.h"
#include "image/codecs/bmp_raw.h"
#include "image/codecs/dither.h"
#include "image/codecs/msrle.h"
#include "image/codecs/msvideo1.h"
#include "image/codecs/qtrle.h"
#include "image/codecs/rpza.h"
#include "image/codecs/smc.h"

#include "fuzz/support/fuzz_script.h"

#include <memory>

namespace {

using FuzzSupport::Script;

const int kRawDepths[] = {1, 4, 8, 16, 24, 32, 2};
const int kQTRLEDepths[] = {1, 2, 4, 8, 16, 24, 32, 33, 34, 36, 40, 12};

// A palette that spreads over the colour cube, so that the dither table has every kind of cell.
const byte *ditherPalette() {
	static byte palette[768];
	static bool made = false;
	if (!made) {
		for (int i = 0; i < 256; ++i) {
			palette[i * 3] = (byte)((i & 7) * 36);
			palette[i * 3 + 1] = (byte)(((i >> 3) & 7) * 36);
			palette[i * 3 + 2] = (byte)((i >> 6) * 85);
		}
		made = true;
	}
	return palette;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	Script script = {input, size};
	const byte selector = script.next();
	const byte widthByte = script.next(), heightByte = script.next();
	const byte depth = script.next();
	const byte flags = script.next();
	// Mostly small frames; now and then one too wide for a surface, kept short so that a
	// codec which wrongly accepts it would still fit in memory.
	uint width = widthByte & 0x7F, height = heightByte & 0x7F;
	if (widthByte & 0x80) {
		width += 32700;
		height &= 3;
	}

	// The run-length codecs refuse every frame of a depth not their own.
	const bool refusesFrames = (selector % 8 == 1 || selector % 8 == 2) && (depth & 1);
	std::unique_ptr<Image::Codec> codec;
	switch (selector % 8) {
		case 0:
			codec.reset(
			    new Image::BitmapRawDecoder((int)width, (int)height, kRawDepths[depth % 7], flags & 2, flags & 4));
			break;
		case 1:
			codec.reset(new Image::MSRLEDecoder((uint16)width, (uint16)height, (depth & 1) ? 4 : 8));
			break;
		case 2:
			codec.reset(new Image::MSRLE4Decoder((uint16)width, (uint16)height, (depth & 1) ? 8 : 4));
			break;
		case 3:
			codec.reset(new Image::MSVideo1Decoder((uint16)width, (uint16)height, (depth & 1) ? 16 : 8));
			break;
		case 4:
		case 7:
			codec.reset(new Image::QTRLEDecoder((uint16)width, (uint16)height, (byte)kQTRLEDepths[depth % 12]));
			break;
		case 5:
			codec.reset(new Image::RPZADecoder((uint16)width, (uint16)height));
			break;
		default:
			codec.reset(new Image::SMCDecoder((uint16)width, (uint16)height));
			break;
	}
	if (flags & 1) {
		// Dither in the codec when it can, else through the dither codec around it.
		if (codec->canDither(Image::Codec::kDitherTypeQT)) {
			codec->setDither(Image::Codec::kDitherTypeQT, ditherPalette());
		} else {
			Image::DitherCodec *wrapper = new Image::DitherCodec(codec.release(), DisposeAfterUse::YES);
			wrapper->setDither(Image::Codec::kDitherTypeQT, ditherPalette());
			codec.reset(wrapper);
		}
	}

	const Graphics::Surface *first = nullptr;
	for (int frame = 0; frame < 4 && script.size; ++frame) {
		uint32 length = (uint32)script.next() << 8;
		length |= script.next();
		if (length > script.size)
			length = (uint32)script.size;
		Common::MemoryReadStream stream(script.data, length);
		script.data += length;
		script.size -= length;
		const Graphics::Surface *surface = codec->decodeFrame(stream);
		FUZZ_CHECK((surface == nullptr) == refusesFrames);
		if (!surface)
			continue;
		FUZZ_CHECK(!first || surface == first);
		first = surface;
		FUZZ_CHECK(surface->format == codec->getPixelFormat());
		FUZZ_CHECK(surface->pixels || surface->w == 0 || surface->h == 0);
		// Touch every pixel the surface claims: a claim beyond its buffer shows at once.
		uint32 sum = 0;
		for (int y = 0; y < surface->h && surface->pixels; ++y)
			for (int x = 0; x < surface->w * surface->format.bytesPerPixel; ++x)
				sum += ((const byte *)surface->pixels)[(size_t)y * surface->pitch + x];
		(void)sum;
	}
	return 0;
}
