// The renderer held against outside rasterisers: pixman's fills for solid rectangles,
// cairo's linear gradient for the dithered gradient, cairo's anti-aliased coverage for the
// anti-aliased shapes and cairo without anti-aliasing for the plain ones.
#include "../renderer_harness.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <pixman.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

using Graphics::PixelFormat;
using Graphics::VectorRenderer;

namespace {

// A zeroed buffer of 32-bit words viewed as a surface of the format.
struct Buffer {
	Buffer(int w, int h, const PixelFormat &f) : width(w), height(h), strideWords((w * f.bytesPerPixel + 3) / 4) {
		words.assign((size_t)strideWords * h, 0);
		surface.rawSurface().init((int16)w, (int16)h, (int16)(strideWords * 4), words.data(), f);
	}
	int width, height, strideWords;
	std::vector<uint32> words;
	Graphics::ManagedSurface surface;
};

// White shapes on black through cairo: the coverage of each pixel, 0 to 255.
std::vector<int> cairoCoverage(int w, int h, cairo_antialias_t aa, const std::function<void(cairo_t *)> &path,
                               bool stroke = false, double lineWidth = 1) {
	cairo_surface_t *cs = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
	cairo_t *cr = cairo_create(cs);
	cairo_set_source_rgb(cr, 0, 0, 0);
	cairo_paint(cr);
	cairo_set_source_rgb(cr, 1, 1, 1);
	cairo_set_antialias(cr, aa);
	path(cr);
	if (stroke) {
		cairo_set_line_width(cr, lineWidth);
		cairo_stroke(cr);
	} else {
		cairo_fill(cr);
	}
	cairo_surface_flush(cs);
	std::vector<int> out;
	const unsigned char *data = cairo_image_surface_get_data(cs);
	const int stride = cairo_image_surface_get_stride(cs);
	for (int y = 0; y < h; ++y) {
		for (int x = 0; x < w; ++x)
			out.push_back(((const uint32 *)(data + y * stride))[x] & 0xFF);
	}
	cairo_destroy(cr);
	cairo_surface_destroy(cs);
	return out;
}

std::vector<int> ourCoverage(int w, int h, bool aa, const std::function<void(VectorRenderer &)> &draw) {
	const PixelFormat f = PixelFormat::createFormatARGB8888();
	VectorTest::Scene s(f, aa, w, h, 0xFF000000);
	s.r().setForegroundColor(255, 255, 255);
	s.r().setBackgroundColor(255, 255, 255);
	draw(s.r());
	std::vector<int> out;
	for (int y = 0; y < h; ++y) {
		for (int x = 0; x < w; ++x)
			out.push_back((int)(s.at(x, y) & 0xFF));
	}
	return out;
}

struct Agreement {
	double meanEdgeError; // over the pixels either side covers partly
	double totalRatio;    // our total coverage over cairo's
};

Agreement compare(const std::vector<int> &ours, const std::vector<int> &peer) {
	long sumOurs = 0, sumPeer = 0, edgeError = 0, edges = 0;
	for (size_t i = 0; i < ours.size(); ++i) {
		sumOurs += ours[i];
		sumPeer += peer[i];
		const bool edge = (ours[i] > 0 && ours[i] < 255) || (peer[i] > 0 && peer[i] < 255) || ours[i] != peer[i];
		if (edge) {
			edges++;
			edgeError += std::abs(ours[i] - peer[i]);
		}
	}
	return Agreement{edges ? (double)edgeError / edges : 0, sumPeer ? (double)sumOurs / sumPeer : 1};
}

// Pixels that differ must lie on cairo's boundary: some neighbour of them is on the other side.
int differencesOffTheBoundary(const std::vector<int> &ours, const std::vector<int> &peer, int w, int h) {
	int bad = 0;
	for (int y = 0; y < h; ++y) {
		for (int x = 0; x < w; ++x) {
			if ((ours[y * w + x] != 0) == (peer[y * w + x] != 0))
				continue;
			bool boundary = false;
			for (int dy = -1; dy <= 1; ++dy) {
				for (int dx = -1; dx <= 1; ++dx) {
					const int nx = x + dx, ny = y + dy;
					if (nx >= 0 && ny >= 0 && nx < w && ny < h && (peer[ny * w + nx] != 0) != (peer[y * w + x] != 0))
						boundary = true;
				}
			}
			bad += !boundary;
		}
	}
	return bad;
}

} // namespace

TEST(VectorPeers, SolidFillsAndSquaresEqualPixmanFill) {
	std::mt19937 rng(1);
	for (const PixelFormat &f :
	     {PixelFormat::createFormatARGB8888(), PixelFormat::createFormatRGB565(), PixelFormat::createFormatCLUT8()}) {
		for (int round = 0; round < 60; ++round) {
			const int W = 37, H = 29;
			Buffer ours(W, H, f), peer(W, H, f);
			std::unique_ptr<VectorRenderer> r(VectorTest::makeRenderer(f, round % 2 == 1));
			r->setSurface(&ours.surface);
			r->setForegroundColor(200, 100, 50);
			r->setBackgroundColor(10, 20, 30);
			const uint32 fg = VectorTest::pixelOf(f, 200, 100, 50), bg = VectorTest::pixelOf(f, 10, 20, 30);
			const int x = rng() % W, y = rng() % H;
			const int w = 1 + rng() % (W - x), h = 1 + rng() % (H - y);
			const int bpp = f.bytesPerPixel * 8;
			switch (round % 3) {
				case 0: // the "fill" step inside a clip
					r->setClippingRect(Common::Rect(x, y, x + w, y + h));
					r->setFillMode(VectorRenderer::kFillModeForeground);
					r->fillSurface();
					pixman_fill(peer.words.data(), peer.strideWords, bpp, x, y, w, h, fg);
					break;
				case 1: // a foreground square
					r->setFillMode(VectorRenderer::kFillModeForeground);
					r->drawSquare(x, y, w, h);
					pixman_fill(peer.words.data(), peer.strideWords, bpp, x, y, w, h, fg);
					break;
				default: { // a background square with its border
					const int s = 1 + rng() % 3;
					r->setFillMode(VectorRenderer::kFillModeBackground);
					r->setStrokeWidth(s);
					r->drawSquare(x, y, w, h);
					pixman_fill(peer.words.data(), peer.strideWords, bpp, x, y, w, h, bg);
					const int sw = MIN(s, w), sh = MIN(s, h);
					pixman_fill(peer.words.data(), peer.strideWords, bpp, x, y, w, sh, fg);
					pixman_fill(peer.words.data(), peer.strideWords, bpp, x, y + h - sh, w, sh, fg);
					pixman_fill(peer.words.data(), peer.strideWords, bpp, x, y, sw, h, fg);
					pixman_fill(peer.words.data(), peer.strideWords, bpp, x + w - sw, y, sw, h, fg);
					if (s > w || s > h)
						continue; // a border wider than the square reaches past it
					break;
				}
			}
			ASSERT_EQ(ours.words, peer.words) << f.toString().c_str() << " round " << round;
		}
	}
}

TEST(VectorPeers, DitheredGradientFollowsCairosLinearGradientCellByCell) {
	struct Case {
		int height;
		uint8 from[3], to[3];
	};
	const std::vector<Case> cases = {
	    {256, {0, 0, 0}, {255, 255, 255}}, {100, {0, 0, 0}, {0, 0, 2}},         {480, {30, 60, 90}, {200, 150, 10}},
	    {40, {255, 255, 255}, {0, 0, 0}},  {64, {10, 200, 30}, {12, 190, 200}},
	};
	const int W = 16;
	for (const Case &c : cases) {
		const int H = c.height;
		VectorTest::Scene s(PixelFormat::createFormatARGB8888(), false, W, H, 0);
		s.r().setGradientColors(c.from[0], c.from[1], c.from[2], c.to[0], c.to[1], c.to[2]);
		s.r().setFillMode(VectorRenderer::kFillModeGradient);
		s.r().fillSurface();

		cairo_surface_t *cs = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
		cairo_t *cr = cairo_create(cs);
		// Row y of ours is the gradient at y / H: cairo samples pixel centres, so its line
		// starts half a pixel down.
		cairo_pattern_t *p = cairo_pattern_create_linear(0, 0.5, 0, H + 0.5);
		cairo_pattern_add_color_stop_rgb(p, 0, c.from[0] / 255.0, c.from[1] / 255.0, c.from[2] / 255.0);
		cairo_pattern_add_color_stop_rgb(p, 1, c.to[0] / 255.0, c.to[1] / 255.0, c.to[2] / 255.0);
		cairo_set_source(cr, p);
		cairo_paint(cr);
		cairo_surface_flush(cs);
		const unsigned char *data = cairo_image_surface_get_data(cs);
		const int stride = cairo_image_surface_get_stride(cs);
		double worst = 0;
		for (int y = 0; y + 1 < H; y += 2) {
			for (int x = 0; x + 1 < W; x += 2) {
				for (int shift : {16, 8, 0}) {
					double mine = 0, theirs = 0;
					for (int dy = 0; dy < 2; ++dy) {
						for (int dx = 0; dx < 2; ++dx) {
							mine += (s.at(x + dx, y + dy) >> shift) & 0xFF;
							theirs += (((const uint32 *)(data + (y + dy) * stride))[x + dx] >> shift) & 0xFF;
						}
					}
					worst = std::max(worst, std::fabs(mine - theirs) / 4);
				}
			}
		}
		EXPECT_LE(worst, 1.0) << "height " << H;
		cairo_pattern_destroy(p);
		cairo_destroy(cr);
		cairo_surface_destroy(cs);
	}
}

TEST(VectorPeers, AntiAliasedShapesCoverWhatCairoCovers) {
	// Our disk of radius r around pixel (cx, cy) is cairo's circle of radius r + 0.5 around
	// that pixel's centre; a ring of stroke s the band from r - s + 0.5 to r + 0.5; a rounded
	// square (x, y, r, w, h) the rectangle (x, y) to (x + w + 1, y + h + 1) with corners of
	// radius r + 0.5. Wu's method takes the coverage of an edge pixel along one axis only,
	// which costs curves some accuracy: a disk's mean edge error is near 20/255, and a ring
	// (all edge) gives up to a tenth of its coverage near the diagonals. A disk keeps its left
	// edge solid by design, so only its right half, past the centre column, is held to cairo's.
	const int W = 48, H = 48;
	struct Case {
		std::string what;
		std::function<void(VectorRenderer &)> ours;
		std::function<void(cairo_t *)> path;
		bool stroke;
		double lineWidth;
		double maxEdgeError, minRatio, maxRatio;
		int fromColumn; // the columns compared
	};
	std::vector<Case> cases;
	for (int r : {4, 7, 12, 16}) {
		cases.push_back({"disk r " + std::to_string(r),
		                 [r](VectorRenderer &v) {
			                 v.setFillMode(VectorRenderer::kFillModeForeground);
			                 v.drawCircle(24, 24, r);
		                 },
		                 [r](cairo_t *cr) { cairo_arc(cr, 24.5, 24.5, r + 0.5, 0, 2 * M_PI); }, false, 1, 22, 0.98,
		                 1.02, 25});
		for (int s : {1, 3}) {
			cases.push_back({"ring r " + std::to_string(r) + " stroke " + std::to_string(s),
			                 [r, s](VectorRenderer &v) {
				                 v.setFillMode(VectorRenderer::kFillModeNone);
				                 v.setStrokeWidth(s);
				                 v.drawCircle(24, 24, r);
			                 },
			                 [r, s](cairo_t *cr) { cairo_arc(cr, 24.5, 24.5, r - (s - 1) / 2.0, 0, 2 * M_PI); }, true,
			                 (double)s, 30, 0.90, 1.02, 0});
		}
	}
	for (int r : {3, 6, 10}) {
		cases.push_back({"rounded square r " + std::to_string(r),
		                 [r](VectorRenderer &v) {
			                 v.setFillMode(VectorRenderer::kFillModeForeground);
			                 v.setStrokeWidth(1);
			                 v.drawRoundedSquare(6, 8, r, 34, 28);
		                 },
		                 [r](cairo_t *cr) {
			                 const double x0 = 6, y0 = 8, x1 = 41, y1 = 37, rr = r + 0.5;
			                 cairo_new_sub_path(cr);
			                 cairo_arc(cr, x1 - rr, y0 + rr, rr, -M_PI / 2, 0);
			                 cairo_arc(cr, x1 - rr, y1 - rr, rr, 0, M_PI / 2);
			                 cairo_arc(cr, x0 + rr, y1 - rr, rr, M_PI / 2, M_PI);
			                 cairo_arc(cr, x0 + rr, y0 + rr, rr, M_PI, 3 * M_PI / 2);
			                 cairo_close_path(cr);
		                 },
		                 false, 1, r < 6 ? 28 : 16, 0.98, 1.02, 0});
	}
	for (const Case &c : cases) {
		std::vector<int> ours = ourCoverage(W, H, true, c.ours);
		std::vector<int> peer = cairoCoverage(W, H, CAIRO_ANTIALIAS_DEFAULT, c.path, c.stroke, c.lineWidth);
		for (int y = 0; y < H; ++y) {
			for (int x = 0; x < c.fromColumn; ++x)
				ours[y * W + x] = peer[y * W + x] = 0;
		}
		const Agreement a = compare(ours, peer);
		EXPECT_LE(a.meanEdgeError, c.maxEdgeError) << c.what;
		EXPECT_GE(a.totalRatio, c.minRatio) << c.what;
		EXPECT_LE(a.totalRatio, c.maxRatio) << c.what;
	}
}

TEST(VectorPeers, PlainShapesMatchCairoWithoutAntiAliasingOffTheirBoundaries) {
	const int W = 48, H = 48;
	struct Case {
		const char *what;
		std::function<void(VectorRenderer &)> ours;
		std::function<void(cairo_t *)> path;
	};
	std::vector<Case> cases;
	for (int r : {3, 8, 15}) {
		cases.push_back({"disk",
		                 [r](VectorRenderer &v) {
			                 v.setFillMode(VectorRenderer::kFillModeForeground);
			                 v.drawCircle(24, 24, r);
		                 },
		                 [r](cairo_t *cr) { cairo_arc(cr, 24, 24.5, r, 0, 2 * M_PI); }});
		cases.push_back({"rounded square",
		                 [r](VectorRenderer &v) {
			                 v.setFillMode(VectorRenderer::kFillModeForeground);
			                 v.drawRoundedSquare(5, 6, r, 36, 32);
		                 },
		                 [r](cairo_t *cr) {
			                 const double x0 = 5, y0 = 6, x1 = 42, y1 = 39, rr = r + 0.5;
			                 cairo_new_sub_path(cr);
			                 cairo_arc(cr, x1 - rr, y0 + rr, rr, -M_PI / 2, 0);
			                 cairo_arc(cr, x1 - rr, y1 - rr, rr, 0, M_PI / 2);
			                 cairo_arc(cr, x0 + rr, y1 - rr, rr, M_PI / 2, M_PI);
			                 cairo_arc(cr, x0 + rr, y0 + rr, rr, M_PI, 3 * M_PI / 2);
			                 cairo_close_path(cr);
		                 }});
	}
	cases.push_back({"square",
	                 [](VectorRenderer &v) {
		                 v.setFillMode(VectorRenderer::kFillModeForeground);
		                 v.drawSquare(7, 9, 20, 13);
	                 },
	                 [](cairo_t *cr) { cairo_rectangle(cr, 7, 9, 20, 13); }});
	cases.push_back({"triangle",
	                 [](VectorRenderer &v) {
		                 v.setFillMode(VectorRenderer::kFillModeForeground);
		                 v.setStrokeWidth(0);
		                 v.drawTriangle(4, 4, 30, 30, VectorRenderer::kTriangleBottom);
	                 },
	                 [](cairo_t *cr) {
		                 cairo_move_to(cr, 4, 4);
		                 cairo_line_to(cr, 34, 4);
		                 cairo_line_to(cr, 19, 34);
		                 cairo_close_path(cr);
	                 }});
	for (const Case &c : cases) {
		const std::vector<int> ours = ourCoverage(W, H, false, c.ours);
		const std::vector<int> peer = cairoCoverage(W, H, CAIRO_ANTIALIAS_NONE, c.path);
		EXPECT_EQ(differencesOffTheBoundary(ours, peer, W, H), 0) << c.what;
	}
}
