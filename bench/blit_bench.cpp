// The blit loops against memcpy and SDL's software blitters, on a 640 x 480 frame.
#include "graphics/blit.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#ifdef HAVE_PEER_SDL2
#include <SDL.h>
#endif

namespace {

const uint kW = 640, kH = 480;
// Rows of the source live in a wider buffer, so that neither side can copy one block.
const uint kPad = 32;

// The same seed gives the same bytes, so the two sides of a comparison work on equal input.
std::vector<byte> noise(size_t n, uint seed) {
	std::vector<byte> v(n);
	std::mt19937 rng(seed);
	for (byte &b : v)
		b = rng() & 0xFF;
	return v;
}

// Both buffers start on a cache line; the destination rows then begin `offset` bytes into
// one, as rows of the screen and the overlay can.
struct RowBuffers {
	// (640 + 32) * 4 = 2688 bytes, of which a copy takes 2560 and skips 128. As 2688 is 42 * 64,
	// each row begins at the same place within a cache line as the first, and one offset holds for
	// the whole frame. A pad that broke this would mix alignments within a run.
	static const uint kPitch = (kW + kPad) * 4;
	byte *src, *dst;
	// The destination block is 64 bytes longer to make room for the shift, so offset may be at
	// most 64.
	explicit RowBuffers(uint offset)
	    : src((byte *)aligned_alloc(64, kPitch * kH)), dst((byte *)aligned_alloc(64, kPitch * kH + 64) + offset),
	      _offset(offset) {
		const std::vector<byte> bytes = noise(kPitch * kH, 1);
		memcpy(src, bytes.data(), bytes.size());
		// Besides clearing the rows, this touches their pages, so that first-use page faults do
		// not fall into the timed loop.
		memset(dst, 0, kPitch * kH);
	}
	~RowBuffers() {
		free(src);
		// free needs the address that aligned_alloc returned, so the shift is taken off again.
		free(dst - _offset);
	}

private:
	// Declared after dst and therefore initialised after it, which is why dst's initialiser reads
	// the parameter and not this field.
	uint _offset;
};

void copyBlitOurs(benchmark::State &state) {
	RowBuffers b((uint)state.range(0));
	for (auto _ : state) {
		Graphics::copyBlit(b.dst, b.src, RowBuffers::kPitch, RowBuffers::kPitch, kW, kH, 4);
		benchmark::DoNotOptimize(b.dst);
	}
	// Counts the 1,228,800 bytes of picture in a frame; the padding is not copied and not counted.
	state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}

// Through a pointer the compiler cannot see through, so the peer is the C library's memcpy
// and not an inlined copy of a known size.
void *(*volatile g_peerCopy)(void *, const void *, size_t) = memcpy;

void copyBlitPeer(benchmark::State &state) {
	RowBuffers b((uint)state.range(0));
	for (auto _ : state) {
		// The volatile pointer is read once a frame, so the 480 row copies share one load and each
		// pays only for an indirect call.
		void *(*const copy)(void *, const void *, size_t) = g_peerCopy;
		for (uint y = 0; y < kH; ++y)
			copy(b.dst + y * RowBuffers::kPitch, b.src + y * RowBuffers::kPitch, kW * 4);
		benchmark::DoNotOptimize(b.dst);
	}
	state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}

// Each offset's two sides run one after the other.
BENCHMARK(copyBlitOurs)->Name("copy_blit_32bpp/ours")->ArgName("dst_offset")->Arg(0);
BENCHMARK(copyBlitPeer)->Name("copy_blit_32bpp/peer")->ArgName("dst_offset")->Arg(0);
// 4 shifts the rows by one pixel, which takes them off 16-byte alignment.
BENCHMARK(copyBlitOurs)->Name("copy_blit_32bpp/ours")->ArgName("dst_offset")->Arg(4);
BENCHMARK(copyBlitPeer)->Name("copy_blit_32bpp/peer")->ArgName("dst_offset")->Arg(4);
// 16 keeps 16-byte alignment but loses 32-byte alignment.
BENCHMARK(copyBlitOurs)->Name("copy_blit_32bpp/ours")->ArgName("dst_offset")->Arg(16);
BENCHMARK(copyBlitPeer)->Name("copy_blit_32bpp/peer")->ArgName("dst_offset")->Arg(16);
// 48 is also aligned to 16 bytes and not to 32, but leaves just 16 bytes before the next cache
// line.
BENCHMARK(copyBlitOurs)->Name("copy_blit_32bpp/ours")->ArgName("dst_offset")->Arg(48);
BENCHMARK(copyBlitPeer)->Name("copy_blit_32bpp/peer")->ArgName("dst_offset")->Arg(48);

#ifdef HAVE_PEER_SDL2

const Graphics::PixelFormat kRGB565 = Graphics::PixelFormat::createFormatRGB565();
const Graphics::PixelFormat kARGB8888 = Graphics::PixelFormat::createFormatARGB8888();

// The same two formats described twice, once for each library. The descriptions must agree, or the
// two sides would do different work.
struct Conversion {
	Graphics::PixelFormat from, to;
	Uint32 sdlFrom, sdlTo;
};

// Built from the two formats above, so it has to stay below them: they are initialised in the
// order of definition.
const Conversion kTo32 = {kRGB565, kARGB8888, SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_ARGB8888};
const Conversion kTo16 = {kARGB8888, kRGB565, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB565};

void crossBlitOurs(benchmark::State &state, const Conversion &c) {
	std::vector<byte> src = noise(kW * kH * c.from.bytesPerPixel, 2), dst(kW * kH * c.to.bytesPerPixel);
	for (auto _ : state) {
		Graphics::crossBlit(dst.data(), src.data(), kW * c.to.bytesPerPixel, kW * c.from.bytesPerPixel, kW, kH, c.to,
		                    c.from);
		benchmark::DoNotOptimize(dst.data());
	}
	// Counts pixels rather than bytes, 307,200 a frame, so the rates of the two directions can be
	// compared although their pixel sizes differ.
	state.SetItemsProcessed(state.iterations() * kW * kH);
}

void crossBlitPeer(benchmark::State &state, const Conversion &c) {
	std::vector<byte> src = noise(kW * kH * c.from.bytesPerPixel, 2), dst(kW * kH * c.to.bytesPerPixel);
	for (auto _ : state) {
		// SDL takes the source first, crossBlit the destination, so format, pointer and pitch swap
		// places here.
		SDL_ConvertPixels(kW, kH, c.sdlFrom, src.data(), kW * c.from.bytesPerPixel, c.sdlTo, dst.data(),
		                  kW * c.to.bytesPerPixel);
		benchmark::DoNotOptimize(dst.data());
	}
	state.SetItemsProcessed(state.iterations() * kW * kH);
}

BENCHMARK_CAPTURE(crossBlitOurs, to32, kTo32)->Name("cross_blit_565_to_8888/ours");
BENCHMARK_CAPTURE(crossBlitPeer, to32, kTo32)->Name("cross_blit_565_to_8888/peer");
BENCHMARK_CAPTURE(crossBlitOurs, to16, kTo16)->Name("cross_blit_8888_to_565/ours");
BENCHMARK_CAPTURE(crossBlitPeer, to16, kTo16)->Name("cross_blit_8888_to_565/peer");

// A sprite-like source: a quarter of the pixels are the key colour.
std::vector<uint32> keyedSource() {
	std::vector<uint32> src(kW * kH);
	// Two bits of a draw choose the key, one time in four. The other pixels get a top byte of 0xFF
	// and 24 random bits, so one of them equals the key by chance about once in 16.8 million.
	std::mt19937 rng(3);
	for (uint32 &p : src)
		p = (rng() & 3) == 0 ? 0xFFFF00FFu : (rng() | 0xFF000000u);
	return src;
}

void keyBlitOurs(benchmark::State &state) {
	std::vector<uint32> src = keyedSource(), dst(kW * kH);
	for (auto _ : state) {
		// The last argument must be the value that keyedSource writes, or no pixel would count as
		// transparent by design.
		Graphics::keyBlit((byte *)dst.data(), (const byte *)src.data(), kW * 4, kW * 4, kW, kH, 4, 0xFFFF00FFu);
		benchmark::DoNotOptimize(dst.data());
	}
	state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(keyBlitOurs)->Name("key_blit_32bpp/ours");

void keyBlitPeer(benchmark::State &state) {
	std::vector<uint32> src = keyedSource(), dst(kW * kH);
	// The surfaces use the vectors' pixels in place, so the vectors must outlive them, and
	// SDL_FreeSurface leaves that memory alone.
	SDL_Surface *s = SDL_CreateRGBSurfaceWithFormatFrom(src.data(), kW, kH, 32, kW * 4, SDL_PIXELFORMAT_ARGB8888);
	SDL_Surface *d = SDL_CreateRGBSurfaceWithFormatFrom(dst.data(), kW, kH, 32, kW * 4, SDL_PIXELFORMAT_ARGB8888);
	// SDL turns alpha blending on for a surface with an alpha channel. Without this the peer would
	// blend, not copy.
	SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
	// The key is a pixel value in the surface's own format; both are ARGB8888, so the raw number
	// serves.
	SDL_SetColorKey(s, SDL_TRUE, 0xFFFF00FFu);
	for (auto _ : state) {
		SDL_BlitSurface(s, nullptr, d, nullptr);
		benchmark::DoNotOptimize(dst.data());
	}
	SDL_FreeSurface(s);
	SDL_FreeSurface(d);
	state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(keyBlitPeer)->Name("key_blit_32bpp/peer");

// Nearest-neighbour upscaling of a 320 x 240 frame to 640 x 480, and downscaling back.
void scaleBlitOurs(benchmark::State &state, bool up) {
	// Up reads 320 x 240 and writes 640 x 480; down swaps the two. The peer below uses the same
	// sizes and the same noise seed.
	const uint sw = up ? kW / 2 : kW, sh = up ? kH / 2 : kH, dw = up ? kW : kW / 2, dh = up ? kH : kH / 2;
	std::vector<byte> src = noise(sw * sh * 4, 4), dst(dw * dh * 4);
	for (auto _ : state) {
		Graphics::scaleBlit(dst.data(), src.data(), dw * 4, sw * 4, dw, dh, sw, sh, kARGB8888);
		benchmark::DoNotOptimize(dst.data());
	}
	// Counts destination pixels: 307,200 a round going up, 76,800 going down.
	state.SetItemsProcessed(state.iterations() * dw * dh);
}

void scaleBlitPeer(benchmark::State &state, bool up) {
	const uint sw = up ? kW / 2 : kW, sh = up ? kH / 2 : kH, dw = up ? kW : kW / 2, dh = up ? kH : kH / 2;
	std::vector<byte> src = noise(sw * sh * 4, 4), dst(dw * dh * 4);
	SDL_Surface *s = SDL_CreateRGBSurfaceWithFormatFrom(src.data(), sw, sh, 32, sw * 4, SDL_PIXELFORMAT_ARGB8888);
	SDL_Surface *d = SDL_CreateRGBSurfaceWithFormatFrom(dst.data(), dw, dh, 32, dw * 4, SDL_PIXELFORMAT_ARGB8888);
	// Blending is off for the same reason as in keyBlitPeer.
	SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
	for (auto _ : state) {
		// Null rectangles stretch the whole source over the whole destination, so the surfaces'
		// sizes alone set the factor of two.
		SDL_BlitScaled(s, nullptr, d, nullptr);
		benchmark::DoNotOptimize(dst.data());
	}
	SDL_FreeSurface(s);
	SDL_FreeSurface(d);
	state.SetItemsProcessed(state.iterations() * dw * dh);
}

BENCHMARK_CAPTURE(scaleBlitOurs, up, true)->Name("scale_blit_2x_up/ours");
BENCHMARK_CAPTURE(scaleBlitPeer, up, true)->Name("scale_blit_2x_up/peer");
BENCHMARK_CAPTURE(scaleBlitOurs, down, false)->Name("scale_blit_2x_down/ours");
BENCHMARK_CAPTURE(scaleBlitPeer, down, false)->Name("scale_blit_2x_down/peer");

#endif

} // namespace
