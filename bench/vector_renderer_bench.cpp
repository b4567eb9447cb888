// The GUI's vector renderer against pixman and cairo: fills, shading, the bevel's tint, the
// dithered gradient, and many anti-aliased circles, rounded rectangles and lines.
#include "graphics/managed_surface.h"
#include "graphics/vector_renderer/renderer_aa.h"
#include "graphics/vector_renderer/renderer_spec.h"
#include "support/test_system.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#ifdef HAVE_PEER_PIXMAN_1
#include <pixman.h>
#endif
#ifdef HAVE_PEER_CAIRO
#include <cairo.h>
#endif

namespace {

using Graphics::PixelFormat;
using Graphics::VectorRenderer;

// The full-frame cases use this size. Circles, rounded rectangles and lines run on 640 x 480
// instead, the area the Shapes ranges are built for.
const int kW = 1920, kH = 1080;

// The renderer reaches the system for the overlay-alpha question only.
TestSupport::TestSystem &system() {
	// Built on first use and kept to the end of the program, so g_system stays valid after the
	// Frame that asked for it is gone.
	static TestSupport::TestSystem sys;
	g_system = &sys;
	return sys;
}

// Anything other than 16 gives the 32-bit format, so callers must pass 16 or 32.
PixelFormat formatOf(int bits) {
	return bits == 16 ? PixelFormat::createFormatRGB565() : PixelFormat::createFormatARGB8888();
}

// A frame of random opaque pixels with its renderer.
struct Frame {
	// The members are built in declaration order: the surface needs the format, and the renderer
	// is created last in the body. The fixed seed gives each run with the same depth and size the
	// same starting picture.
	Frame(int bits, bool aa, int w = kW, int h = kH) : format(formatOf(bits)), surface(w, h, format) {
		system();
		std::mt19937 rng(7);
		for (int y = 0; y < h; ++y) {
			for (int x = 0; x < w; ++x)
				surface.setPixel(x, y, rng() | (bits == 32 ? 0xFF000000 : 0));
		}
		// The renderer's pixel type must match the surface's pixel size, 2 or 4 bytes. The cast
		// gives the two branches of the conditional one common pointer type.
		if (bits == 16)
			r.reset(aa ? (VectorRenderer *)new Graphics::VectorRendererAA<uint16>(format)
			           : new Graphics::VectorRendererSpec<uint16>(format));
		else
			r.reset(aa ? (VectorRenderer *)new Graphics::VectorRendererAA<uint32>(format)
			           : new Graphics::VectorRendererSpec<uint32>(format));
		r->setSurface(&surface);
	}
	PixelFormat format;
	Graphics::ManagedSurface surface;
	// Declared after the surface so that it is destroyed first, while the surface it was given
	// still exists.
	std::unique_ptr<VectorRenderer> r;
};

void fillOurs(benchmark::State &state, int bits) {
	Frame f(bits, false);
	f.r->setForegroundColor(40, 80, 120);
	f.r->setFillMode(VectorRenderer::kFillModeForeground);
	for (auto _ : state) {
		f.r->fillSurface();
		// Makes the compiler treat the pixels as read by someone, so the writes of one pass cannot
		// be dropped or merged with the next.
		benchmark::ClobberMemory();
	}
	// Bytes of one pass: 1920 * 1080 * 16 / 8 = 4147200 at 16 bits, and twice that at 32.
	state.SetBytesProcessed(state.iterations() * (int64_t)kW * kH * bits / 8);
}

// The frame is not refilled between passes, since that would be timed too. Each pass therefore
// shades the result of the one before, and the noise is only the starting point.
void shadeOurs(benchmark::State &state, int bits, VectorRenderer::ShadingStyle style) {
	Frame f(bits, false);
	for (auto _ : state) {
		f.r->applyScreenShading(style);
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)kW * kH * bits / 8);
}

void tintOurs(benchmark::State &state, int bits) {
	Frame f(bits, false);
	f.r->setBackgroundColor(90, 160, 220); // not black: the inside is tinted at 200
	// With no bevel, the square's inside is what remains to be measured.
	f.r->setBevelSize(0);
	for (auto _ : state) {
		// The peer composites the same kW - 1 columns, and both sides report bytes for the full
		// width, so their rates stay comparable.
		f.r->drawBeveledSquare(0, 0, kW - 1, kH);
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)kW * kH * bits / 8);
}

void gradientOurs(benchmark::State &state) {
	Frame f(32, false);
	// The same two colours are the end stops of the cairo gradient, so a change here belongs there
	// too.
	f.r->setGradientColors(20, 40, 200, 250, 230, 30);
	f.r->setFillMode(VectorRenderer::kFillModeGradient);
	for (auto _ : state) {
		f.r->fillSurface();
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)kW * kH * 4);
}

// The shapes of one run: circles, lines and rectangles at fixed random places on 640 x 480.
struct Shapes {
	struct Circle {
		int x, y, r;
	};
	struct Line {
		int x1, y1, x2, y2;
	};
	std::vector<Circle> circles;
	std::vector<Line> lines;
	std::vector<std::pair<int, int>> rects;
	// All coordinates come from one generator, and braced lists evaluate from left to right, so
	// the order of the draws is fixed. Adding or moving a draw changes every shape after it and
	// makes new times incomparable with old ones.
	Shapes() {
		std::mt19937 rng(42);
		for (int i = 0; i < 10000; ++i) {
			// The radius is 4 to 16. The centre is chosen so that the circle stays inside: for r =
			// 16, x runs from 16 to 622, and 622 + 16 = 638 is still left of the last column.
			const int r = 4 + (int)(rng() % 13);
			circles.push_back({r + (int)(rng() % (640 - 2 * r - 1)), r + (int)(rng() % (480 - 2 * r - 1)), r});
			lines.push_back({(int)(rng() % 640), (int)(rng() % 480), (int)(rng() % 640), (int)(rng() % 480)});
		}
		for (int i = 0; i < 1000; ++i)
			rects.push_back({(int)(rng() % (640 - 201)), (int)(rng() % (480 - 41))});
	}
};
// Our side and the cairo side walk this same instance, so both draw identical shapes in identical
// order.
const Shapes &shapes() {
	static const Shapes s;
	return s;
}

void circlesOurs(benchmark::State &state) {
	// The shapes pile up on the same frame over all passes. After the first pass most of the
	// drawing lands on pixels that were already painted.
	Frame f(32, true, 640, 480);
	f.r->setForegroundColor(250, 250, 250);
	f.r->setFillMode(VectorRenderer::kFillModeForeground);
	for (auto _ : state) {
		for (const Shapes::Circle &c : shapes().circles)
			f.r->drawCircle(c.x, c.y, c.r);
		benchmark::ClobberMemory();
	}
}

void roundedOurs(benchmark::State &state) {
	Frame f(32, true, 640, 480);
	f.r->setForegroundColor(250, 250, 250);
	f.r->setBackgroundColor(30, 90, 160);
	f.r->setFillMode(VectorRenderer::kFillModeBackground);
	f.r->setStrokeWidth(1);
	for (auto _ : state) {
		for (const auto &p : shapes().rects)
			f.r->drawRoundedSquare(p.first, p.second, 8, 200, 40);
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * (int64_t)shapes().rects.size());
}

void linesOurs(benchmark::State &state, int stroke) {
	Frame f(32, true, 640, 480);
	f.r->setForegroundColor(250, 250, 250);
	f.r->setStrokeWidth(stroke);
	for (auto _ : state) {
		for (const Shapes::Line &l : shapes().lines)
			f.r->drawLine(l.x1, l.y1, l.x2, l.y2);
		benchmark::ClobberMemory();
	}
}

#ifdef HAVE_PEER_PIXMAN_1
struct PixmanFrame {
	// The pixels are kept as 32-bit words because pixman takes its buffer as uint32_t. At 16 bits
	// each word holds two pixels, so 1920 * 1080 * 16 / 32 = 1036800 words are enough, and one
	// random draw makes two pixels.
	explicit PixmanFrame(int bits) : bits(bits), pixels((size_t)kW * kH * bits / 32) {
		std::mt19937 rng(7);
		for (uint32 &p : pixels)
			p = rng() | (bits == 32 ? 0xFF000000 : 0);
		// The image draws straight into the vector, so the vector must not be resized while the
		// image lives. The stride here is in bytes: 3840 at 16 bits, 7680 at 32.
		image = pixman_image_create_bits(bits == 16 ? PIXMAN_r5g6b5 : PIXMAN_a8r8g8b8, kW, kH, pixels.data(),
		                                 kW * bits / 8);
	}
	// Runs before the members are destroyed, so the image is released while its pixels still
	// exist. A copied frame would release the same image twice.
	~PixmanFrame() { pixman_image_unref(image); }
	int bits;
	std::vector<uint32> pixels;
	pixman_image_t *image;
};

void fillPixman(benchmark::State &state, int bits) {
	PixmanFrame f(bits);
	// At 16 bits the colour has to be packed already: 40, 80, 120 becomes 5, 20, 15 in RGB565,
	// which is 0x2A8F.
	const uint32 color = bits == 16 ? 0x2A8F : 0xFF28507A;
	for (auto _ : state) {
		// Unlike the image constructor, pixman_fill counts its stride in 32-bit words: 960 at 16
		// bits, 1920 at 32.
		pixman_fill(f.pixels.data(), kW * bits / 32, bits, 0, 0, kW, kH, color);
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)kW * kH * bits / 8);
}

// Half-transparent black OVER the frame: what a dialog's dimming asks of a compositor.
void overPixman(benchmark::State &state, int bits) {
	PixmanFrame f(bits);
	const pixman_color_t half = {0, 0, 0, 0x8000};
	pixman_image_t *solid = pixman_image_create_solid_fill(&half);
	for (auto _ : state) {
		// Each pass roughly halves the colours left by the last, so at 32 bits even 255 reaches
		// zero after about eight passes.
		pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, f.image, 0, 0, 0, 0, 0, 0, kW, kH);
		benchmark::ClobberMemory();
	}
	pixman_image_unref(solid);
	state.SetBytesProcessed(state.iterations() * (int64_t)kW * kH * bits / 8);
}

// A colour OVER the frame through an a8 mask of 200 everywhere.
void tintPixman(benchmark::State &state, int bits) {
	PixmanFrame f(bits);
	// Multiplying by 257 spreads 8 bits over pixman's 16-bit channels: 255 * 257 = 65535, and 90
	// becomes 0x5A5A.
	const pixman_color_t color = {90 * 257, 160 * 257, 220 * 257, 0xFFFF};
	pixman_image_t *solid = pixman_image_create_solid_fill(&color);
	// Four mask bytes fit in a word, each 0xC8 = 200. The image reads this vector directly, so it
	// has to outlive the mask, which is released below.
	std::vector<uint32> maskBits((size_t)kW * kH / 4, 0xC8C8C8C8);
	pixman_image_t *mask = pixman_image_create_bits(PIXMAN_a8, kW, kH, maskBits.data(), kW);
	for (auto _ : state) {
		pixman_image_composite32(PIXMAN_OP_OVER, solid, mask, f.image, 0, 0, 0, 0, 0, 0, kW - 1, kH);
		benchmark::ClobberMemory();
	}
	pixman_image_unref(mask);
	pixman_image_unref(solid);
	state.SetBytesProcessed(state.iterations() * (int64_t)kW * kH * bits / 8);
}
#endif

#ifdef HAVE_PEER_CAIRO
struct CairoFrame {
	// The opaque paint gives the anti-aliased edges something solid to blend with.
	CairoFrame(int w, int h) {
		surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
		cr = cairo_create(surface);
		cairo_set_source_rgb(cr, 0.1, 0.2, 0.3);
		cairo_paint(cr);
	}
	~CairoFrame() {
		cairo_destroy(cr);
		cairo_surface_destroy(surface);
	}
	cairo_surface_t *surface;
	cairo_t *cr;
};

void gradientCairo(benchmark::State &state) {
	CairoFrame f(kW, kH);
	cairo_pattern_t *p = cairo_pattern_create_linear(0, 0, 0, kH);
	cairo_pattern_add_color_stop_rgb(p, 0, 20 / 255.0, 40 / 255.0, 200 / 255.0);
	cairo_pattern_add_color_stop_rgb(p, 1, 250 / 255.0, 230 / 255.0, 30 / 255.0);
	// The context takes its own reference to the pattern, so the release after the loop only gives
	// up ours.
	cairo_set_source(f.cr, p);
	for (auto _ : state) {
		cairo_paint(f.cr);
		// Completes any drawing cairo may have put off, so that its cost falls inside the measured
		// pass.
		cairo_surface_flush(f.surface);
		benchmark::ClobberMemory();
	}
	cairo_pattern_destroy(p);
	state.SetBytesProcessed(state.iterations() * (int64_t)kW * kH * 4);
}

void circlesCairo(benchmark::State &state) {
	CairoFrame f(640, 480);
	cairo_set_source_rgb(f.cr, 0.98, 0.98, 0.98);
	for (auto _ : state) {
		for (const Shapes::Circle &c : shapes().circles) {
			// Whole coordinates are pixel corners in cairo, so the half steps move the centre to
			// the middle of a pixel and the edge to a pixel border. For x = 100 and r = 8 the
			// circle spans 92.0 to 109.0, which is 17 pixels or 2 * 8 + 1.
			cairo_arc(f.cr, c.x + 0.5, c.y + 0.5, c.r + 0.5, 0, 2 * M_PI);
			cairo_fill(f.cr);
		}
		cairo_surface_flush(f.surface);
		benchmark::ClobberMemory();
	}
}

void roundedCairo(benchmark::State &state) {
	CairoFrame f(640, 480);
	cairo_set_line_width(f.cr, 1);
	for (auto _ : state) {
		for (const auto &p : shapes().rects) {
			const double x0 = p.first, y0 = p.second, x1 = x0 + 201, y1 = y0 + 41, r = 8.5;
			// Starts without a current point. Each later arc is joined to the one before by a
			// straight line, which makes the sides, and closing the path adds the top edge.
			cairo_new_sub_path(f.cr);
			cairo_arc(f.cr, x1 - r, y0 + r, r, -M_PI / 2, 0);
			cairo_arc(f.cr, x1 - r, y1 - r, r, 0, M_PI / 2);
			cairo_arc(f.cr, x0 + r, y1 - r, r, M_PI / 2, M_PI);
			cairo_arc(f.cr, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
			cairo_close_path(f.cr);
			cairo_set_source_rgb(f.cr, 30 / 255.0, 90 / 255.0, 160 / 255.0);
			// Keeps the path for the outline; a plain cairo_fill would clear it and leave the
			// stroke nothing to draw.
			cairo_fill_preserve(f.cr);
			cairo_set_source_rgb(f.cr, 0.98, 0.98, 0.98);
			cairo_stroke(f.cr);
		}
		cairo_surface_flush(f.surface);
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * (int64_t)shapes().rects.size());
}

void linesCairo(benchmark::State &state, int stroke) {
	CairoFrame f(640, 480);
	cairo_set_source_rgb(f.cr, 0.98, 0.98, 0.98);
	cairo_set_line_width(f.cr, stroke);
	for (auto _ : state) {
		for (const Shapes::Line &l : shapes().lines) {
			cairo_move_to(f.cr, l.x1 + 0.5, l.y1 + 0.5);
			cairo_line_to(f.cr, l.x2 + 0.5, l.y2 + 0.5);
			// Stroked one by one, as our side draws them. One path for all the lines would be a
			// single operation and would not blend crossing lines over each other.
			cairo_stroke(f.cr);
		}
		cairo_surface_flush(f.surface);
		benchmark::ClobberMemory();
	}
}
#endif

// Each case's two sides are registered one after the other, so that both meet the same load.
const bool registered = [] {
	// This lambda runs during static initialisation, before main, so the cases are known when the
	// library starts. Only names, functions and arguments are handed over; the frames are made
	// when a case runs.
	for (int bits : {16, 32}) {
		const std::string b = std::to_string(bits);
		benchmark::RegisterBenchmark(("fill_1920x1080_" + b + "_vs_pixman_fill/ours").c_str(), fillOurs, bits);
#ifdef HAVE_PEER_PIXMAN_1
		benchmark::RegisterBenchmark(("fill_1920x1080_" + b + "_vs_pixman_fill/peer").c_str(), fillPixman, bits);
#endif
		benchmark::RegisterBenchmark(("dim_1920x1080_" + b + "_vs_pixman_over/ours").c_str(), shadeOurs, bits,
		                             VectorRenderer::kShadingDim);
#ifdef HAVE_PEER_PIXMAN_1
		benchmark::RegisterBenchmark(("dim_1920x1080_" + b + "_vs_pixman_over/peer").c_str(), overPixman, bits);
#endif
		// Dimming and luminance are both set against the same half-transparent OVER, so the two
		// peer cases do identical work.
		benchmark::RegisterBenchmark(("luminance_1920x1080_" + b + "_vs_pixman_over/ours").c_str(), shadeOurs, bits,
		                             VectorRenderer::kShadingLuminance);
#ifdef HAVE_PEER_PIXMAN_1
		benchmark::RegisterBenchmark(("luminance_1920x1080_" + b + "_vs_pixman_over/peer").c_str(), overPixman, bits);
#endif
		benchmark::RegisterBenchmark(("bevel_tint_200_1920x1080_" + b + "_vs_pixman_over_a8/ours").c_str(), tintOurs,
		                             bits);
#ifdef HAVE_PEER_PIXMAN_1
		benchmark::RegisterBenchmark(("bevel_tint_200_1920x1080_" + b + "_vs_pixman_over_a8/peer").c_str(), tintPixman,
		                             bits);
#endif
	}
	benchmark::RegisterBenchmark("gradient_dithered_1920x1080_vs_cairo_linear/ours", gradientOurs);
#ifdef HAVE_PEER_CAIRO
	benchmark::RegisterBenchmark("gradient_dithered_1920x1080_vs_cairo_linear/peer", gradientCairo);
#endif
	benchmark::RegisterBenchmark("aa_circles_10000_r4-16_vs_cairo/ours", circlesOurs);
#ifdef HAVE_PEER_CAIRO
	benchmark::RegisterBenchmark("aa_circles_10000_r4-16_vs_cairo/peer", circlesCairo);
#endif
	benchmark::RegisterBenchmark("aa_rounded_1000_200x40_r8_vs_cairo/ours", roundedOurs);
#ifdef HAVE_PEER_CAIRO
	benchmark::RegisterBenchmark("aa_rounded_1000_200x40_r8_vs_cairo/peer", roundedCairo);
#endif
	for (int stroke : {1, 2}) {
		const std::string name = "aa_lines_10000_stroke" + std::to_string(stroke) + "_vs_cairo";
		benchmark::RegisterBenchmark((name + "/ours").c_str(), linesOurs, stroke);
#ifdef HAVE_PEER_CAIRO
		benchmark::RegisterBenchmark((name + "/peer").c_str(), linesCairo, stroke);
#endif
	}
	return true;
}();

} // namespace
