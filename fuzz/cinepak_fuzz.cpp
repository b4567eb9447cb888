// Decodes the input's frames with the Cinepak codec. The first byte picks the output: bit 0
// an 8-bit stream, bit 1 dithering (bit 2 the fixed table, else QuickTime's), bit 3 RGB565.
// Then frames, each a 16-bit little-endian length and its bytes. Every frame must come back in
// the codec's one surface. Seeds: the packets of test/fixtures/image/still/cinepak.avi.
#include "common/memstream.h"
#include "image/codecs/cinepak.h"
#include "support/fuzz_script.h"
#include "support/fuzz_system.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	static FuzzSystem fuzzSystem;
	g_system = &fuzzSystem;
	FuzzSupport::Script script = {input, size};
	const byte mode = script.next();
	Image::CinepakDecoder codec((mode & 1) ? 8 : 24);
	if (mode & 2) {
		const Image::Codec::DitherType type = (mode & 4) ? Image::Codec::kDitherTypeFixed : Image::Codec::kDitherTypeQT;
		if (codec.canDither(type)) {
			byte palette[768];
			for (int i = 0; i < 768; ++i)
				palette[i] = (byte)(i * 37);
			codec.setDither(type, palette);
		}
	} else if (mode & 8) {
		codec.setOutputPixelFormat(Graphics::PixelFormat::createFormatRGB565());
	}
	const Graphics::Surface *first = nullptr;
	while (script.size) {
		const uint32 length = script.next16();
		const uint32 n = length < script.size ? length : (uint32)script.size;
		std::vector<byte> frame(script.data, script.data + n);
		script.data += n;
		script.size -= n;
		Common::MemoryReadStream stream(frame.data(), (uint32)frame.size());
		const Graphics::Surface *s = codec.decodeFrame(stream);
		FUZZ_CHECK(s);
		if (!first)
			first = s;
		FUZZ_CHECK(s == first);
		FUZZ_CHECK(s->format == codec.getPixelFormat());
	}
	return 0;
}
