// The alpha-blended blit of a 640 x 480 32-bit surface against pixman's OVER compositing on
// the same pixels: a quarter transparent, a quarter opaque, the rest partly transparent.
#include "graphics/blit.h"
#include "graphics/managed_surface.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#ifdef HAVE_PEER_PIXMAN_1
#include <pixman.h>
#endif

namespace {

const int kW = 640, kH = 480;
const Graphics::PixelFormat kARGB8888 = Graphics::PixelFormat::createFormatARGB8888();

std::vector<uint32> mixedAlpha(uint seed) {
	std::vector<uint32> v((size_t)kW * kH);
	std::mt19937 rng(seed);
	for (uint32 &p : v) {
		const uint32 pick = rng() % 4;
		// Picks 2 and 3 draw any alpha, so a few of those pixels still come out as 0 or 255.
		const uint32 a = pick == 0 ? 0 : pick == 1 ? 255 : rng() & 0xFF;
		p = (rng() & 0x00FFFFFF) | a << 24;
	}
	return v;
}

// The alpha is full everywhere, so the blits below blend over an opaque background.
std::vector<uint32> opaque(uint seed) {
	std::vector<uint32> v((size_t)kW * kH);
	std::mt19937 rng(seed);
	for (uint32 &p : v)
		p = rng() | 0xFF000000;
	return v;
}

void alphaBlitOurs(benchmark::State &state) {
	const std::vector<uint32> src = mixedAlpha(1);
	std::vector<uint32> dst = opaque(2);
	// The destination is not restored between passes: each blends over the last result, while the
	// source stays the same.
	for (auto _ : state) {
		Graphics::alphaCrossBlit((byte *)dst.data(), (const byte *)src.data(), kW * 4, kW * 4, kW, kH, kARGB8888,
		                         kARGB8888, Graphics::kFlipNone, 255);
		benchmark::DoNotOptimize(dst.data());
	}
	// Items are pixels, 307,200 a pass, so the figure reads as pixels per second.
	state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(alphaBlitOurs)->Name("alpha_blit_640x480/ours");

// The same through the managed surface's front end, with its clipping and loop choice.
void managedAlphaBlitOurs(benchmark::State &state) {
	const std::vector<uint32> pixels = mixedAlpha(1);
	Graphics::ManagedSurface src(kW, kH, kARGB8888);
	// A single copy fits only while the surface's rows have no padding, that is, a pitch of 640 *
	// 4 = 2560 bytes. Seeds 1 and 2 give the same pixels as the raw blit above.
	memcpy(src.getPixels(), pixels.data(), pixels.size() * 4);
	Graphics::ManagedSurface dst(kW, kH, kARGB8888);
	const std::vector<uint32> background = opaque(2);
	memcpy(dst.getPixels(), background.data(), background.size() * 4);
	for (auto _ : state) {
		dst.simpleBlitFrom(src, Graphics::kFlipNone, true, 255);
		benchmark::DoNotOptimize(dst.getPixels());
	}
	state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(managedAlphaBlitOurs)->Name("managed_alpha_blit_640x480/ours");

#ifdef HAVE_PEER_PIXMAN_1

void pixmanOver(benchmark::State &state) {
	std::vector<uint32> src = mixedAlpha(1);
	std::vector<uint32> dst = opaque(2);
	// pixman wraps the vectors' memory without taking it over, so both must outlive the images,
	// and the unref calls free just the wrappers.
	pixman_image_t *srcImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, src.data(), kW * 4);
	pixman_image_t *dstImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, dst.data(), kW * 4);
	for (auto _ : state) {
		pixman_image_composite(PIXMAN_OP_OVER, srcImage, nullptr, dstImage, 0, 0, 0, 0, 0, 0, kW, kH);
		benchmark::DoNotOptimize(dst.data());
	}
	pixman_image_unref(srcImage);
	pixman_image_unref(dstImage);
	state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(pixmanOver)->Name("alpha_blit_640x480/peer");
// Registered a second time so that the managed blit has a peer under its own name too.
BENCHMARK(pixmanOver)->Name("managed_alpha_blit_640x480/peer");

#endif

} // namespace
