// YUV 4:2:0 to 32-bit ARGB at 1280 x 720, full range, one thread: ours against libyuv's
// J420ToARGB and libswscale's converter, each writing B, G, R, A bytes as our ARGB8888 words do.
#include "graphics/surface.h"
#include "graphics/yuv_to_rgb.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#if HAVE_LIBYUV
#include <libyuv.h>
#endif

#if HAVE_PEER_LIBSWSCALE
extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}
#endif

namespace {

// Both are even, so each chroma plane is exactly 640 x 360, a quarter of the luminance samples:
// 230400 against 921600.
const int kW = 1280, kH = 720;

// Smooth gradients with some noise, as in a decoded video frame.
struct Frame {
	std::vector<uint8> y, u, v;
	Frame() : y((size_t)kW * kH), u((size_t)kW * kH / 4), v((size_t)kW * kH / 4) {
		// The fixed seed gives each Frame the same bytes, so the converters all work on the same
		// picture.
		std::mt19937 rng(3);
		// Near the lower right corner the sum can pass 255 and wrap: 254 + 63 + 15 = 332 is stored
		// as 76.
		for (int row = 0; row < kH; ++row)
			for (int x = 0; x < kW; ++x)
				y[(size_t)row * kW + x] = (uint8)((x * 255 / kW + row * 64 / kH + rng() % 16) & 0xFF);
		for (int row = 0; row < kH / 2; ++row)
			for (int x = 0; x < kW / 2; ++x) {
				// Chroma fits a byte without a mask: u runs from 64 to 64 + 127 + 7 = 198, v from
				// 65 to 199.
				u[(size_t)row * kW / 2 + x] = (uint8)(64 + x * 128 / (kW / 2) + rng() % 8);
				v[(size_t)row * kW / 2 + x] = (uint8)(192 - row * 128 / (kH / 2) + rng() % 8);
			}
	}
};

void ours(benchmark::State &state) {
	const Frame f;
	Graphics::Surface dst;
	dst.create(kW, kH, Graphics::PixelFormat::createFormatARGB8888());
	for (auto _ : state) {
		// The last two values are the row strides, kW for luminance and kW / 2 for the chroma
		// planes.
		YUVToRGBMan.convert420(&dst, Graphics::YUVToRGBManager::kLuminanceScaleFull, f.y.data(), f.u.data(), f.v.data(),
		                       kW, kH, kW, kW / 2);
		// Keeps the compiler from treating the converted pixels as unused.
		benchmark::DoNotOptimize(dst.getPixels());
	}
	state.SetItemsProcessed(state.iterations() * kW * kH);
	dst.free();
}

#if HAVE_LIBYUV
void libyuvPeer(benchmark::State &state) {
	const Frame f;
	std::vector<uint8> out((size_t)kW * kH * 4);
	for (auto _ : state) {
		libyuv::J420ToARGB(f.y.data(), kW, f.u.data(), kW / 2, f.v.data(), kW / 2, out.data(), kW * 4, kW, kH);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * kW * kH);
}
#endif

#if HAVE_PEER_LIBSWSCALE
void swscalePeer(benchmark::State &state) {
	const Frame f;
	std::vector<uint8> out((size_t)kW * kH * 4);
	// Equal source and target sizes leave swscale a pure format conversion.
	SwsContext *ctx =
	    sws_getContext(kW, kH, AV_PIX_FMT_YUV420P, kW, kH, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
	if (!ctx) {
		state.SkipWithError("libswscale cannot convert yuv420p to bgra");
		return;
	}
	// Full-range BT.601 in, full range out, as ours converts.
	const int *coefficients = sws_getCoefficients(SWS_CS_ITU601);
	// The ones after the coefficient tables select full range for source and target; 0 is neutral
	// brightness, and 1 << 16 is 1.0 in 16.16 fixed point for contrast and saturation.
	sws_setColorspaceDetails(ctx, coefficients, 1, coefficients, 1, 0, 1 << 16, 1 << 16);
	const uint8 *src[4] = {f.y.data(), f.u.data(), f.v.data(), nullptr};
	const int srcStride[4] = {kW, kW / 2, kW / 2, 0};
	uint8 *dst[4] = {out.data(), nullptr, nullptr, nullptr};
	const int dstStride[4] = {kW * 4, 0, 0, 0};
	for (auto _ : state) {
		sws_scale(ctx, src, srcStride, 0, kH, dst, dstStride);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * kW * kH);
	sws_freeContext(ctx);
}
#endif

} // namespace

#if HAVE_LIBYUV
// ours is registered once for each peer that is built in, under a shared prefix, so the two halves
// of a pair can be matched by name.
BENCHMARK(ours)->Name("yuv420_to_argb_720p_vs_libyuv/ours");
BENCHMARK(libyuvPeer)->Name("yuv420_to_argb_720p_vs_libyuv/peer");
#endif
#if HAVE_PEER_LIBSWSCALE
BENCHMARK(ours)->Name("yuv420_to_argb_720p_vs_swscale/ours");
BENCHMARK(swscalePeer)->Name("yuv420_to_argb_720p_vs_swscale/peer");
#endif
#if !HAVE_LIBYUV && !HAVE_PEER_LIBSWSCALE
BENCHMARK(ours)->Name("yuv420_to_argb_720p");
#endif
