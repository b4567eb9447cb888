// A save's thumbnail from a 1920 x 1080 screen: the grab and the box and bilinear reduction to
// 160 x 120, against pixman reducing the same RGB565 picture with a box filter. Both average
// every source pixel into the thumbnail (a bilinear transform would read only four of the
// 144 behind each thumbnail pixel).
#include "graphics/scaler/thumbnail_intern.h"
#include "support/test_system.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

#ifdef HAVE_PEER_PIXMAN_1
#include <pixman.h>
#endif

namespace {

const int kW = 1920, kH = 1080;

// A system whose screen is a full-HD picture of noise.
class ScreenSystem : public TestSupport::TestSystem {
public:
	explicit ScreenSystem(const Graphics::PixelFormat &format) : _previous(g_system) {
		_screen.create(kW, kH, format);
		std::mt19937 rng(5);
		for (int y = 0; y < kH; y++)
			for (int x = 0; x < kW; x++)
				_screen.setPixel(x, y, rng());
		g_system = this;
	}
	~ScreenSystem() override {
		g_system = _previous;
		_screen.free();
	}
	Graphics::Surface *lockScreen() override { return &_screen; }
	void unlockScreen() override {}
	Graphics::PixelFormat getScreenFormat() const override { return _screen.format; }
	Graphics::Surface &screen() { return _screen; }

private:
	OSystem *_previous;
	Graphics::Surface _screen;
};

void thumbnailOurs(benchmark::State &state, Graphics::PixelFormat format) {
	ScreenSystem sys(format);
	for (auto _ : state) {
		Graphics::Surface thumb;
		if (!createThumbnailFromScreen(&thumb))
			state.SkipWithError("no thumbnail");
		benchmark::DoNotOptimize(thumb.getPixels());
		thumb.free();
	}
}
BENCHMARK_CAPTURE(thumbnailOurs, rgb565, Graphics::PixelFormat::createFormatRGB565())
    ->Name("thumbnail_1080p_rgb565/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(thumbnailOurs, xrgb8888, Graphics::PixelFormat::createFormatXRGB8888())
    ->Name("thumbnail_1080p_xrgb8888/ours")
    ->Unit(benchmark::kMillisecond);

#ifdef HAVE_PEER_PIXMAN_1
void thumbnailPeer(benchmark::State &state) {
	ScreenSystem sys(Graphics::PixelFormat::createFormatRGB565());
	std::vector<uint16> out(160 * 120);
	pixman_image_t *src =
	    pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH, (uint32_t *)sys.screen().getPixels(), sys.screen().pitch);
	pixman_image_t *dst = pixman_image_create_bits(PIXMAN_r5g6b5, 160, 120, (uint32_t *)out.data(), 160 * 2);
	const double factor = kW / 160.0;
	pixman_transform_t scale;
	pixman_transform_init_scale(&scale, pixman_double_to_fixed(factor), pixman_double_to_fixed(factor));
	pixman_image_set_transform(src, &scale);
	int paramCount = 0;
	pixman_fixed_t *params = pixman_filter_create_separable_convolution(
	    &paramCount, pixman_double_to_fixed(factor), pixman_double_to_fixed(factor), PIXMAN_KERNEL_IMPULSE,
	    PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 1, 1);
	pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, paramCount);
	free(params);
	for (auto _ : state) {
		// Like ours, the grab copies the screen first.
		std::vector<uint16> copy((const uint16 *)sys.screen().getPixels(),
		                         (const uint16 *)sys.screen().getPixels() + kW * kH);
		benchmark::DoNotOptimize(copy.data());
		pixman_image_composite(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 15, 160, 90);
		benchmark::DoNotOptimize(out.data());
	}
	pixman_image_unref(src);
	pixman_image_unref(dst);
}
BENCHMARK(thumbnailPeer)->Name("thumbnail_1080p_rgb565/peer")->Unit(benchmark::kMillisecond);
#endif

} // namespace
