// Cinepak at 640x480 against libavcodec's decoder of the same packets (from libavcodec's
// encoder), and BMP and TGA decoding of 1024x768 images against stb_image; the 8-bit bitmap
// against SDL's loader, which keeps palette indices as ours does (stb_image expands them).
#include "common/memstream.h"
#include "image/bmp.h"
#include "image/codecs/cinepak.h"
#include "image/tga.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#ifdef HAVE_PEER_SDL2
#include <SDL.h>
#endif

#if defined(HAVE_PEER_LIBAVCODEC) && defined(HAVE_PEER_LIBAVUTIL)
// This guards both Cinepak cases, ours as well as the peer's, because the packets that both decode
// come from libavcodec's encoder.
#define HAVE_LIBAV 1
#include "support/libav_decode.h"
#endif

#if __has_include(<stb/stb_image.h>)
// The implementation macro below makes the header emit the function bodies, so only one source
// file of a program may define it. The two ONLY macros limit stb_image to the formats measured
// here.
#define HAVE_STB 1
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#include <stb/stb_image.h>
#endif

namespace {

typedef std::vector<byte> Bytes;

// A gradient with a block that moves with t, so that frames differ in part.
byte shade(int x, int y, int t, int channel) {
	// The block moves 7 right and 5 down per frame and wraps at 400 and 300. It is 120 x 80, so
	// its far edges stay within 519 and 379, inside a 640 x 480 frame.
	const int bx = (t * 7) % 400, by = (t * 5) % 300;
	if (x >= bx && x < bx + 120 && y >= by && y < by + 80)
		return (byte)(channel == 0 ? 230 : channel == 1 ? 40 : 60);
	// Each channel slopes differently: (x + 3y) / 4, (2x + 2y) / 4 and (3x + y) / 4. The cast
	// wraps at 256, so channel 1 at x = 1000, y = 500 is 750, stored as 238.
	return (byte)((x * (channel + 1) + y * (3 - channel)) / 4);
}

#ifdef HAVE_LIBAV
const int kFrames = 20;

const std::vector<Bytes> &cinepakPackets() {
	// The packets are encoded on the first call and shared by both benchmarks. An empty result is
	// not remembered, so the next call encodes again, and callers compare the count with kFrames
	// before using the packets.
	static std::vector<Bytes> packets;
	if (!packets.empty())
		return packets;
	const int w = 640, h = 480;
	packets = BenchSupport::encodeWithLibav(AV_CODEC_ID_CINEPAK, w, h, AV_PIX_FMT_RGB24, AVRational{1, 15}, 10, kFrames,
	                                        [&](AVFrame &frame, int t) {
		                                        for (int y = 0; y < h; ++y) {
			                                        // Rows are found through linesize because libav may
			                                        // pad them beyond the 1,920 bytes that 640 RGB
			                                        // pixels need.
			                                        byte *row = frame.data[0] + (ptrdiff_t)y * frame.linesize[0];
			                                        for (int x = 0; x < w; ++x)
				                                        for (int c = 0; c < 3; ++c)
					                                        row[x * 3 + c] = shade(x, y, t, c);
		                                        }
	                                        });
	return packets;
}

void cinepakOurs(benchmark::State &state) {
	const std::vector<Bytes> &packets = cinepakPackets();
	if ((int)packets.size() != kFrames) {
		state.SkipWithError("encoding failed");
		return;
	}
	for (auto _ : state) {
		// Cinepak frames can build on the frames before them, so each pass starts with a new
		// decoder and feeds it the packets in order. Reusing one would carry the last picture into
		// the first packet of the next pass.
		Image::CinepakDecoder codec(24);
		for (const Bytes &p : packets) {
			Common::MemoryReadStream stream(p.data(), (uint32)p.size());
			benchmark::DoNotOptimize(codec.decodeFrame(stream));
		}
	}
	state.SetItemsProcessed(state.iterations() * kFrames);
}

void cinepakPeer(benchmark::State &state) {
	const std::vector<Bytes> &packets = cinepakPackets();
	if ((int)packets.size() != kFrames) {
		state.SkipWithError("encoding failed");
		return;
	}
	BenchSupport::decodeWithLibav(state, AV_CODEC_ID_CINEPAK, 640, 480, 24, packets);
}

BENCHMARK(cinepakOurs)->Name("Cinepak640/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(cinepakPeer)->Name("Cinepak640/peer")->Unit(benchmark::kMicrosecond);
#endif

const int kW = 1024, kH = 768;

// A 24-bit bitmap through our own writer, and an 8-bit one with a colour table.
const Bytes &bmpFile(int bits) {
	static Bytes files[2];
	// The comparison is used as an index: 24 bits goes to slot 0 and 8 bits to slot 1. Each file
	// is built once, and the returned reference stays valid for the life of the program.
	Bytes &file = files[bits == 8];
	if (!file.empty())
		return file;
	Graphics::Surface s;
	s.create(kW, kH,
	         bits == 8 ? Graphics::PixelFormat::createFormatCLUT8()
	                   : Graphics::PixelFormat(3, 8, 8, 8, 0, 16, 8, 0, 0));
	byte palette[768];
	// Three consecutive bytes share one value, so entry n is the grey (n, n, n): bytes 765 to 767
	// give 255.
	for (int i = 0; i < 768; ++i)
		palette[i] = (byte)(i / 3);
	// With 8 bits the shade of channel 1 is stored directly as the palette index; otherwise the
	// three channels are packed into one colour.
	for (int y = 0; y < kH; ++y)
		for (int x = 0; x < kW; ++x)
			s.setPixel(x, y,
			           bits == 8 ? shade(x, y, 0, 1)
			                     : s.format.RGBToColor(shade(x, y, 0, 0), shade(x, y, 0, 1), shade(x, y, 0, 2)));
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Image::writeBMP(out, s, palette, 256);
	// The bytes are copied out because the stream owns its buffer and frees it when it goes out of
	// scope.
	file.assign(out.getData(), out.getData() + out.size());
	s.free();
	return file;
}

// 24-bit TGA, bottom-up, raw (type 2) or run-length coded (type 10) with runs and raw packets;
// its rows left to right or right to left.
const Bytes &tgaFile(bool rle, bool rightToLeft = false) {
	static Bytes files[2][2];
	Bytes &file = files[rle][rightToLeft];
	if (!file.empty())
		return file;
	// The 18 bytes are the TGA header, and fields left at zero mean no identification text and no
	// colour map. Width and height are little-endian: 1024 is stored as 0x00, 0x04 and 768 as
	// 0x00, 0x03.
	file.assign(18, 0);
	file[2] = rle ? 10 : 2;
	file[12] = (byte)kW;
	file[13] = (byte)(kW >> 8);
	file[14] = (byte)kH;
	file[15] = (byte)(kH >> 8);
	file[16] = 24;
	// Bit 4 of the descriptor marks rows stored right to left, and bit 5, left clear, means the
	// bottom row comes first. Only the flag changes with rightToLeft; the pixel bytes are written
	// in the same order either way.
	file[17] = rightToLeft ? 0x10 : 0;
	// The loop starts at the last line because the first row in a bottom-up file is the lowest one
	// of the picture.
	for (int y = kH - 1; y >= 0; --y) {
		for (int x = 0; x < kW;) {
			const int n = std::min(64, kW - x);
			if (rle && (x / 64) % 2) {
				// Packets of 64 alternate between raw and run. The header holds the length less
				// one in its low 7 bits, with the top bit marking a run, so a run of 64 is 0xBF
				// and a raw packet 0x3F. A run stores a single pixel, in the file's blue, green,
				// red order.
				file.push_back((byte)(0x80 | (n - 1)));
				for (int c = 2; c >= 0; --c)
					file.push_back(shade(x, y, 0, c));
			} else {
				if (rle)
					file.push_back((byte)(n - 1));
				for (int i = 0; i < n; ++i)
					for (int c = 2; c >= 0; --c)
						file.push_back(shade(x + i, y, 0, c));
			}
			x += n;
		}
	}
	return file;
}

template<typename Decoder>
void decodeOurs(benchmark::State &state, const Bytes &file) {
	for (auto _ : state) {
		// Reading moves the stream on, so each pass gets a new one over the same bytes, along with
		// a new decoder.
		Common::MemoryReadStream stream(file.data(), (uint32)file.size());
		Decoder decoder;
		if (!decoder.loadStream(stream)) {
			state.SkipWithError("not loaded");
			break;
		}
		benchmark::DoNotOptimize(decoder.getSurface()->pixels);
	}
	// The 8-bit case is also counted at 3 bytes a pixel, 2,359,296 a pass. The peers use the same
	// formula, so the rates of a pair stay comparable.
	state.SetBytesProcessed(state.iterations() * (int64_t)kW * kH * 3);
}

void bmp24Ours(benchmark::State &state) {
	decodeOurs<Image::BitmapDecoder>(state, bmpFile(24));
}
void bmp8Ours(benchmark::State &state) {
	decodeOurs<Image::BitmapDecoder>(state, bmpFile(8));
}
void tgaOurs(benchmark::State &state) {
	decodeOurs<Image::TGADecoder>(state, tgaFile(false));
}
void tgaRleOurs(benchmark::State &state) {
	decodeOurs<Image::TGADecoder>(state, tgaFile(true));
}
void tgaRightToLeftOurs(benchmark::State &state) {
	decodeOurs<Image::TGADecoder>(state, tgaFile(false, true));
}
void tgaRleRightToLeftOurs(benchmark::State &state) {
	decodeOurs<Image::TGADecoder>(state, tgaFile(true, true));
}
// 22 bytes that claim 5127 x 2331 pixels, right to left and bottom first: the cost should be
// that of the zero-filled surface, not of turning twelve million empty pixels round.
void tgaTinyClaimingHugeOurs(benchmark::State &state) {
	// Bytes 12 to 15 give the size: 0x1407 = 5127 and 0x091B = 2331. Type 10 is run-length coded,
	// and 0x18 means 8 alpha bits, right to left, bottom first. After the header, 0x80 starts a
	// run of one 32-bit pixel, but only three of its four bytes follow.
	const Bytes file = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x07, 0x14, 0x1B, 0x09, 32, 0x18, 0x80, 1, 2, 3};
	for (auto _ : state) {
		Common::MemoryReadStream stream(file.data(), (uint32)file.size());
		Image::TGADecoder decoder;
		if (!decoder.loadStream(stream)) {
			state.SkipWithError("not loaded");
			break;
		}
		benchmark::DoNotOptimize(decoder.getSurface()->pixels);
	}
}
BENCHMARK(bmp24Ours)->Name("BMP24_1024/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(bmp8Ours)->Name("BMP8_1024/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(tgaOurs)->Name("TGA24_1024/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(tgaRleOurs)->Name("TGA24RLE_1024/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(tgaRightToLeftOurs)->Name("TGA24RightToLeft_1024/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(tgaRleRightToLeftOurs)->Name("TGA24RLERightToLeft_1024/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(tgaTinyClaimingHugeOurs)->Name("TGATinyClaiming5127x2331/ours")->Unit(benchmark::kMicrosecond);

#ifdef HAVE_STB
void decodePeer(benchmark::State &state, const Bytes &file) {
	for (auto _ : state) {
		int w, h, n;
		// The final 0 asks for the channels the file has, so no time goes into adding or dropping
		// one.
		stbi_uc *pixels = stbi_load_from_memory(file.data(), (int)file.size(), &w, &h, &n, 0);
		if (!pixels) {
			state.SkipWithError("not loaded");
			break;
		}
		benchmark::DoNotOptimize(pixels);
		stbi_image_free(pixels);
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)kW * kH * 3);
}
void bmp24Peer(benchmark::State &state) {
	decodePeer(state, bmpFile(24));
}
void tgaPeer(benchmark::State &state) {
	decodePeer(state, tgaFile(false));
}
void tgaRlePeer(benchmark::State &state) {
	decodePeer(state, tgaFile(true));
}
BENCHMARK(bmp24Peer)->Name("BMP24_1024/peer")->Unit(benchmark::kMicrosecond);
BENCHMARK(tgaPeer)->Name("TGA24_1024/peer")->Unit(benchmark::kMicrosecond);
BENCHMARK(tgaRlePeer)->Name("TGA24RLE_1024/peer")->Unit(benchmark::kMicrosecond);
#endif

#ifdef HAVE_PEER_SDL2
// An 8-bit surface with its palette, as our decoder makes.
void bmp8Peer(benchmark::State &state) {
	const Bytes &file = bmpFile(8);
	for (auto _ : state) {
		// The final 1 makes SDL close the memory stream itself, even when loading fails, so
		// nothing here has to release it.
		SDL_Surface *s = SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data(), (int)file.size()), 1);
		// The depth is checked so that the comparison holds only while SDL keeps palette indices.
		// SDL_FreeSurface accepts null, so one branch serves both failures.
		if (!s || s->format->BitsPerPixel != 8) {
			state.SkipWithError("not loaded as 8 bits");
			SDL_FreeSurface(s);
			break;
		}
		benchmark::DoNotOptimize(s->pixels);
		SDL_FreeSurface(s);
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)kW * kH * 3);
}
BENCHMARK(bmp8Peer)->Name("BMP8_1024/peer")->Unit(benchmark::kMicrosecond);
#endif

} // namespace
