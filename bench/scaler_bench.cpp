// The pixel-art scalers on a 320 x 200 frame of blocky art. AdvMame's block path is paired with
// its per-pixel path, and the edge scaler on an unchanged frame with its full analysis. With
// libavfilter, AdvMame 2x, SuperSAI and the edge scaler at 2x are paired with FFmpeg's epx,
// super2xsai and xbr filters, each on one thread as ours runs.
#include "graphics/blit/cpu_features.h"
#include "graphics/scaler/advmame.h"
#include "graphics/scaler/hq.h"
#include "graphics/scalerplugin.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if HAVE_PEER_LIBAVFILTER && HAVE_PEER_LIBAVUTIL
extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}
#endif

namespace {

// Times the scalers on generated frames and sets some of them beside FFmpeg filters fed the same
// pixels. Art and HQFrame hold a picture with a border, since scalers read neighbours beyond the
// frame's edge, and frame() points at the first pixel inside it. The run functions build their
// scaler or filter graph before the timed loop, then only scale or push frames. Most cases are
// registered by macro, the HQ ones by registerHQ() during static initialisation. hqNaturalReport()
// also compares the two outputs pixel by pixel and prints the result.
const int kW = 320, kH = 200, kBorder = 4;

// Runs of a few colours, like drawn game art: equal neighbours are common.
struct Art {
	int bpp;
	// Bytes per row with both side borders: (320 + 8) * 4 = 1312 for 32-bit pixels, 656 for 16-bit
	// ones.
	uint32 pitch;
	std::vector<uint8> data;
	explicit Art(int bytes, uint seed = 7)
	    : bpp(bytes), pitch((kW + 2 * kBorder) * bytes), data((size_t)pitch * (kH + 2 * kBorder)) {
		// The seed alone decides the picture, so two Art objects of one depth and seed hold equal
		// pixels. The peer cases rely on this to scale what ours scale.
		std::mt19937 rng(seed);
		const uint32 palette[6] = {0x0000, 0xF800, 0x07E0, 0x001F, 0xFFFF, 0x8410};
		for (int y = 0; y < kH + 2 * kBorder; ++y) {
			uint32 c = palette[0];
			for (int x = 0; x < kW + 2 * kBorder; ++x) {
				// At 4 bytes the 16-bit value is repeated in both halves, so 0xF800 becomes
				// 0xF800F800.
				if (rng() % 5 == 0)
					c = palette[rng() % 6] * (bytes == 4 ? 0x10001 : 1);
				// Two pixels in three copy the one above, which makes vertical runs beside the
				// horizontal ones. Row 0 has nothing above it and always takes the current colour.
				if (y > 0 && rng() % 3)
					memcpy(&data[(size_t)y * pitch + x * bytes], &data[(size_t)(y - 1) * pitch + x * bytes], bytes);
				else
					memcpy(&data[(size_t)y * pitch + x * bytes], &c, bytes);
			}
		}
	}
	// Skips the top border rows and the left border pixels: 4 * 1312 + 16 = 5264 bytes at 4 bytes
	// per pixel.
	const uint8 *frame() const { return data.data() + (size_t)kBorder * pitch + kBorder * bpp; }
};

// Frames of the same kind of art, each one different. The edge scaler keeps the blocks of the
// neighbourhoods it has worked out, so one frame scaled again and again would time that store
// rather than the analysis; its cases, and the peer beside them, go through these in turn.
const int kArtFrames = 16;
const std::vector<Art> &artFrames(int bytes) {
	// Indexed directly by bytes per pixel, so only slots 2 and 4 are used. Each list is filled on
	// first use with seeds 7 to 22 and then kept, so the references handed out stay valid.
	static std::vector<Art> frames[5];
	std::vector<Art> &f = frames[bytes];
	if (f.empty())
		for (int i = 0; i < kArtFrames; ++i)
			f.emplace_back(bytes, 7 + i);
	return f;
}

Graphics::PixelFormat formatOf(int bytes) {
	return bytes == 2 ? Graphics::PixelFormat::createFormatRGB565() : Graphics::PixelFormat::createFormatXRGB8888();
}

std::unique_ptr<Scaler> make(const char *id, int bytes, uint factor) {
	// The index found is used unchecked, so id must name a registered scaler plugin.
	std::unique_ptr<Scaler> s(getScalerPlugins()[findScalerPluginIndex(id)]->createInstance(formatOf(bytes)));
	s->setFactor(factor);
	return s;
}

void runScaler(benchmark::State &state, const char *id, int bytes, uint factor) {
	const Art art(bytes);
	std::unique_ptr<Scaler> s = make(id, bytes, factor);
	// Output rows are packed without a border: at factor 2 and 4 bytes a row is 320 * 2 * 4 = 2560
	// bytes, and the buffer holds 400 of them.
	const uint32 outPitch = kW * factor * bytes;
	std::vector<uint8> out((size_t)outPitch * kH * factor);
	for (auto _ : state) {
		s->scale(art.frame(), art.pitch, out.data(), outPitch, kW, kH, 0, 0);
		benchmark::DoNotOptimize(out.data());
	}
	// Items are source pixels, 64000 per iteration whatever the factor, so rates at different
	// factors measure the same input.
	state.SetItemsProcessed(state.iterations() * kW * kH);
}

void runScalerOnNewFrames(benchmark::State &state, const char *id, int bytes, uint factor) {
	// Fetched before the loop, so generating the art is not timed.
	const std::vector<Art> &frames = artFrames(bytes);
	std::unique_ptr<Scaler> s = make(id, bytes, factor);
	const uint32 outPitch = kW * factor * bytes;
	std::vector<uint8> out((size_t)outPitch * kH * factor);
	size_t next = 0;
	for (auto _ : state) {
		// The index wraps after the last frame, so the art repeats only every 16 iterations.
		const Art &art = frames[next++ % frames.size()];
		s->scale(art.frame(), art.pitch, out.data(), outPitch, kW, kH, 0, 0);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * kW * kH);
}

void advMamePixels(benchmark::State &state, int bytes) {
	const Art art(bytes);
	const uint32 outPitch = kW * 2 * bytes;
	std::vector<uint8> out((size_t)outPitch * kH * 2);
	for (auto _ : state) {
		for (int y = 0; y < kH; ++y) {
			// The rows above and below are read for every y; at y = 0 and y = 199 they come from
			// the border.
			const uint8 *row = art.frame() + (size_t)y * art.pitch;
			// One source row fills two output rows: y = 3 writes rows 6 and 7.
			scale2xRow(out.data() + (size_t)2 * y * outPitch, out.data() + (size_t)(2 * y + 1) * outPitch,
			           row - art.pitch, row, row + art.pitch, bytes, kW, false);
		}
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * kW * kH);
}

// The second and later scales of one unchanged frame reuse every block.
void edgeStatic(benchmark::State &state, int bytes) {
	const Art art(bytes);
	std::unique_ptr<Scaler> s = make("edge", bytes, 2);
	// The scaler is given the source frame with its border, and the source is enabled, before the
	// first scale.
	s->setSource(art.frame(), art.pitch, kW, kH, kBorder);
	s->enableSource(true);
	const uint32 outPitch = kW * 2 * bytes;
	std::vector<uint8> out((size_t)outPitch * kH * 2);
	// Untimed, so that the loop sees only repeats of a frame already worked out.
	s->scale(art.frame(), art.pitch, out.data(), outPitch, kW, kH, 0, 0);
	for (auto _ : state) {
		s->scale(art.frame(), art.pitch, out.data(), outPitch, kW, kH, 0, 0);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * kW * kH);
}

#if HAVE_PEER_LIBAVFILTER && HAVE_PEER_LIBAVUTIL
// One filter between a buffer source and a sink; every iteration pushes the frame through.
class FfmpegFilter {
public:
	FfmpegFilter(const char *filter, const char *pixFmt, const Art &art)
	    : FfmpegFilter(filter, pixFmt, art.frame(), art.pitch, kW, kH) {}
	FfmpegFilter(const char *filter, const char *pixFmt, const uint8 *frame, uint32 pitch, int w, int h) {
		// Each later step runs only while _ok holds, so a missing filter or a refused link ends in
		// ok() returning false. Callers must check that before run(). The frames are allocated
		// either way, and the destructor releases whatever was made.
		_graph = avfilter_graph_alloc();
		_graph->nb_threads = 1;
		char args[160];
		snprintf(args, sizeof(args), "video_size=%dx%d:pix_fmt=%s:time_base=1/25:pixel_aspect=1/1", w, h, pixFmt);
		AVFilterContext *scale = nullptr;
		_ok = avfilter_graph_create_filter(&_src, avfilter_get_by_name("buffer"), "in", args, nullptr, _graph) >= 0 &&
		      avfilter_graph_create_filter(&_sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
		                                   _graph) >= 0;
		// Splits at the first '=': "epx=n=2" gives the filter epx with the arguments "n=2", while
		// "super2xsai" has no '=' and gets null arguments.
		const char *eq = strchr(filter, '=');
		const std::string name(filter, eq ? (size_t)(eq - filter) : strlen(filter));
		_ok = _ok && avfilter_graph_create_filter(&scale, avfilter_get_by_name(name.c_str()), "scale",
		                                          eq ? eq + 1 : nullptr, nullptr, _graph) >= 0;
		_ok = _ok && avfilter_link(_src, 0, scale, 0) >= 0 && avfilter_link(scale, 0, _sink, 0) >= 0 &&
		      avfilter_graph_config(_graph, nullptr) >= 0;
		// The source frame points into the bench's art, border and all, as our scalers read it.
		_in = av_frame_alloc();
		_in->width = w;
		_in->height = h;
		_in->format = av_get_pix_fmt(pixFmt);
		_in->data[0] = const_cast<uint8 *>(frame);
		_in->linesize[0] = (int)pitch;
		_out = av_frame_alloc();
	}
	~FfmpegFilter() {
		// The frame does not own the pixels data[0] points at, so freeing it leaves the art alone.
		// Freeing the graph frees its filter contexts too, which is why _src and _sink are not
		// freed by themselves.
		av_frame_free(&_in);
		av_frame_free(&_out);
		avfilter_graph_free(&_graph);
	}
	bool ok() const { return _ok; }
	// Swaps only the pixel pointer. The new art must therefore have the size, pitch and format
	// given at construction, and must outlive the runs that read it.
	void setSource(const Art &art) { _in->data[0] = const_cast<uint8 *>(art.frame()); }
	// The output rows are copied into kept, when given, as packed rows of rowBytes.
	bool run(std::vector<uint8> *kept = nullptr, size_t rowBytes = 0) {
		// Each push gets a later timestamp than the one before.
		_in->pts = _pts++;
		// With KEEP_REF the input frame stays ours for the next run. It has no reference-counted
		// buffer, so libavfilter copies the pixels on each push, and that copy is part of the
		// measured time.
		if (av_buffersrc_add_frame_flags(_src, _in, AV_BUFFERSRC_FLAG_KEEP_REF) < 0 ||
		    av_buffersink_get_frame(_sink, _out) < 0)
			return false;
		benchmark::DoNotOptimize(_out->data[0]);
		if (kept) {
			// The filter's rows may be padded, so each is copied by its own linesize into a buffer
			// without gaps.
			kept->resize(rowBytes * _out->height);
			for (int y = 0; y < _out->height; ++y)
				memcpy(kept->data() + rowBytes * y, _out->data[0] + (ptrdiff_t)_out->linesize[0] * y, rowBytes);
		}
		// Drops this output's buffer before _out is filled again; without it each run would leak
		// one.
		av_frame_unref(_out);
		return true;
	}

private:
	AVFilterGraph *_graph = nullptr;
	AVFilterContext *_src = nullptr, *_sink = nullptr;
	AVFrame *_in = nullptr, *_out = nullptr;
	int64_t _pts = 0;
	bool _ok = false;
};

void ffmpegPeer(benchmark::State &state, const char *filter, const char *pixFmt) {
	// Same depth and default seed as runScaler's 4-byte art, so both sides of a pair scale equal
	// pixels.
	const Art art(4);
	FfmpegFilter f(filter, pixFmt, art);
	if (!f.ok()) {
		state.SkipWithError("the filter graph cannot be set up");
		return;
	}
	for (auto _ : state)
		if (!f.run()) {
			state.SkipWithError("the filter refused the frame");
			// The loop has to be left after SkipWithError, so the function returns at once.
			return;
		}
	state.SetItemsProcessed(state.iterations() * kW * kH);
}

void ffmpegPeerOnNewFrames(benchmark::State &state, const char *filter, const char *pixFmt) {
	const std::vector<Art> &frames = artFrames(4);
	FfmpegFilter f(filter, pixFmt, frames[0]);
	if (!f.ok()) {
		state.SkipWithError("the filter graph cannot be set up");
		return;
	}
	size_t next = 0;
	for (auto _ : state) {
		// Goes through the frames in the same order as runScalerOnNewFrames.
		f.setSource(frames[next++ % frames.size()]);
		if (!f.run()) {
			state.SkipWithError("the filter refused the frame");
			return;
		}
	}
	state.SetItemsProcessed(state.iterations() * kW * kH);
}

// Our 32-bit pixels in memory are B, G, R and the top byte: bgra, or bgr0 where the filter
// takes no alpha.
BENCHMARK_CAPTURE(runScaler, epx, "advmame", 4, 2)->Name("advmame_2x_vs_epx/ours");
BENCHMARK_CAPTURE(ffmpegPeer, epx, "epx=n=2", "bgra")->Name("advmame_2x_vs_epx/peer");
BENCHMARK_CAPTURE(runScaler, super2xsai, "supersai", 4, 2)->Name("supersai_vs_super2xsai/ours");
BENCHMARK_CAPTURE(ffmpegPeer, super2xsai, "super2xsai", "bgra")->Name("supersai_vs_super2xsai/peer");
BENCHMARK_CAPTURE(runScalerOnNewFrames, xbr, "edge", 4, 2)->Name("edge_2x_vs_xbr/ours");
BENCHMARK_CAPTURE(ffmpegPeerOnNewFrames, xbr, "xbr=n=2", "bgr0")->Name("edge_2x_vs_xbr/peer");
#endif

BENCHMARK_CAPTURE(runScaler, advmame16, "advmame", 2, 2)->Name("advmame_2x_16bpp/ours");
BENCHMARK_CAPTURE(advMamePixels, advmame16, 2)->Name("advmame_2x_16bpp/peer");
BENCHMARK_CAPTURE(runScaler, advmame32, "advmame", 4, 2)->Name("advmame_2x_32bpp/ours");
BENCHMARK_CAPTURE(advMamePixels, advmame32, 4)->Name("advmame_2x_32bpp/peer");
BENCHMARK_CAPTURE(runScaler, advmame3, "advmame", 4, 3)->Name("advmame_3x_32bpp");
BENCHMARK_CAPTURE(runScaler, advmame4, "advmame", 4, 4)->Name("advmame_4x_32bpp");
BENCHMARK_CAPTURE(runScaler, sai, "sai", 4, 2)->Name("sai_2x_32bpp");
BENCHMARK_CAPTURE(runScaler, supersai, "supersai", 4, 2)->Name("supersai_2x_32bpp");
BENCHMARK_CAPTURE(runScaler, supersai16, "supersai", 2, 2)->Name("supersai_2x_16bpp");
BENCHMARK_CAPTURE(runScaler, supereagle, "supereagle", 4, 2)->Name("supereagle_2x_32bpp");
BENCHMARK_CAPTURE(runScaler, pm, "pm", 4, 2)->Name("pm_2x_32bpp");
BENCHMARK_CAPTURE(runScaler, dotmatrix, "dotmatrix", 4, 2)->Name("dotmatrix_2x_32bpp");
BENCHMARK_CAPTURE(runScaler, tv, "tv", 4, 2)->Name("tv_2x_32bpp");
BENCHMARK_CAPTURE(runScalerOnNewFrames, edge3, "edge", 4, 3)->Name("edge_3x_32bpp");
BENCHMARK_CAPTURE(edgeStatic, edge32, 4)->Name("edge_2x_static_32bpp/ours");
BENCHMARK_CAPTURE(runScalerOnNewFrames, edge32, "edge", 4, 2)->Name("edge_2x_static_32bpp/peer");

// The HQ scaler: each of its ten kernels, its table apart, and its 32-bit kernels with alpha
// against FFmpeg's hqx (one thread) on flat art, dithered noise and a smooth photo-like picture.
enum HQArt { kHQFlat, kHQDither, kHQPhoto };
// Indexed by HQArt, so the order must follow the enum.
const char *const kHQArtNames[] = {"flat", "dither", "photo"};

// Like Art, but with a free size and pixel format, a border of one pixel and three kinds of
// content. Equal arguments give equal pixels, which lets hqOurs and hqPeer build their frames
// separately.
struct HQFrame {
	int w, h, bpp;
	uint32 pitch;
	std::vector<uint8> data;
	HQFrame(int width, int height, const Graphics::PixelFormat &fm, HQArt art)
	    : w(width), h(height), bpp(fm.bytesPerPixel), pitch((width + 2) * fm.bytesPerPixel),
	      data((size_t)pitch * (height + 2)) {
		std::mt19937 rng(11);
		const uint8 palette[6][3] = {{0, 0, 0},   {248, 0, 0},     {0, 252, 0},
		                             {0, 0, 248}, {248, 252, 248}, {132, 130, 132}};
		for (int y = 0; y < h + 2; ++y) {
			int run = 0;
			for (int x = 0; x < w + 2; ++x) {
				uint8 r, g, b;
				if (art == kHQFlat) {
					if (rng() % 5 == 0)
						run = rng() % 6;
					// Two pixels in three repeat the one above. The copy skips the colour
					// conversion below but leaves run as it is, so the row's current colour
					// carries on after it.
					if (y > 0 && rng() % 3) {
						memcpy(&data[(size_t)y * pitch + x * bpp], &data[(size_t)(y - 1) * pitch + x * bpp], bpp);
						continue;
					}
					r = palette[run][0], g = palette[run][1], b = palette[run][2];
				} else if (art == kHQDither) {
					// Two shades of a colour that changes every 32 columns, picked at random.
					const int base = (x / 32) % 6, shade = rng() % 2 ? 40 : 0;
					// Halving leaves room for the shade: a channel of 248 becomes 124 or 164.
					r = (uint8)std::min(255, palette[base][0] / 2 + shade);
					g = (uint8)std::min(255, palette[base][1] / 2 + shade);
					b = (uint8)std::min(255, palette[base][2] / 2 + shade);
				} else {
					// Noise runs from -4 to 4. The widest channel, red, stays within 128 - 104 =
					// 24 and 128 + 104 = 232, so the casts to a byte cannot wrap.
					const int noise = (int)(rng() % 9) - 4;
					r = (uint8)(128 + 100 * std::sin(x / 23.0 + y / 41.0) + noise);
					g = (uint8)(128 + 90 * std::sin(x / 37.0 - y / 19.0) + noise);
					b = (uint8)(128 + 80 * std::cos((x + y) / 29.0) + noise);
				}
				const uint32 c = fm.RGBToColor(r, g, b);
				memcpy(&data[(size_t)y * pitch + x * bpp], &c, bpp);
			}
		}
	}
	const uint8 *frame() const { return data.data() + pitch + bpp; }
};

// Indexed by layout, in step with kHQLayoutNames. registerHQ() also passes kHQLayoutAlphaHigh as
// an index here, so the order has to agree with that enum as well.
const Graphics::PixelFormat kHQFormats[] = {
    Graphics::PixelFormat::createFormatRGB565(), Graphics::PixelFormat::createFormatRGB555(),
    Graphics::PixelFormat(4, 8, 8, 8, 8, 8, 16, 24, 0), Graphics::PixelFormat::createFormatARGB8888(),
    Graphics::PixelFormat::createFormatXRGB8888()};
const char *const kHQLayoutNames[] = {"565", "555", "alphalow", "alphahigh", "noalpha"};

void hqOurs(benchmark::State &state, uint factor, int w, int h, HQArt art, int layout, bool vectors) {
	const HQFrame f(w, h, kHQFormats[layout], art);
	HQScaler s(kHQFormats[layout]);
	s.setFactor(factor);
	const uint32 outPitch = w * factor * f.bpp;
	std::vector<uint8> out((size_t)outPitch * h * factor);
	// A process-wide switch, not a setting of this scaler. It is turned back on after the loop so
	// that a run with plain blocks does not slow the cases that follow.
	Graphics::Internal::allowVectorBlits(vectors);
	for (auto _ : state) {
		s.scale(f.frame(), f.pitch, out.data(), outPitch, w, h, 0, 0);
		benchmark::DoNotOptimize(out.data());
	}
	Graphics::Internal::allowVectorBlits(true);
	state.SetItemsProcessed(state.iterations() * w * h);
	// The two flags turn the count into elapsed time divided by (iterations * w * h), the seconds
	// spent per source pixel.
	state.counters["per_px"] =
	    benchmark::Counter((double)w * h, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void hqTable(benchmark::State &state, int layout) {
	for (auto _ : state) {
		// A new scaler in each iteration, so its construction is timed together with the table
		// call.
		HQScaler s(kHQFormats[layout]);
		benchmark::DoNotOptimize(s.yuvTable());
	}
}

#if HAVE_PEER_LIBAVFILTER && HAVE_PEER_LIBAVUTIL
void hqPeer(benchmark::State &state, uint factor, int w, int h, HQArt art) {
	// On a little-endian host ARGB8888 lies in memory as B, G, R, A, which is the "bgra" named to
	// the filter.
	const HQFrame f(w, h, Graphics::PixelFormat::createFormatARGB8888(), art);
	const std::string filter = "hqx=n=" + std::to_string(factor);
	FfmpegFilter peer(filter.c_str(), "bgra", f.frame(), f.pitch, w, h);
	if (!peer.ok()) {
		state.SkipWithError("the filter graph cannot be set up");
		return;
	}
	for (auto _ : state)
		if (!peer.run()) {
			state.SkipWithError("the filter refused the frame");
			return;
		}
	state.SetItemsProcessed(state.iterations() * w * h);
}
#endif

#if HAVE_PEER_LIBAVFILTER && HAVE_PEER_LIBAVUTIL
// Natural pictures against hqx, as a report: the share of equal output pixels, and each
// differing one put under its pattern and explained, where it can be, as rounding (no channel
// off by more than 2) or as a colour test decided the other way (with a pattern bit or the
// rule's pair test flipped the tables give a pixel that close to hqx's).
struct NaturalPicture {
	int w = 0, h = 0;
	std::vector<uint32> px; // 0xFFRRGGBB, the edges repeated into a border of one pixel
	// Valid for x from -1 to w and y from -1 to h; the + 1 steps over the border.
	uint32 at(int x, int y) const { return px[(size_t)(y + 1) * (w + 2) + (x + 1)]; }
};

bool readNaturalPicture(const char *name, NaturalPicture &pic) {
	const std::string path = std::string(VANTREL_SCALER_FIXTURES) + "/" + name;
	FILE *f = fopen(path.c_str(), "rb");
	if (!f)
		return false;
	int maxval = 0;
	// fgetc takes the single whitespace character that ends the header, so the next read starts at
	// the first pixel byte.
	const bool header = fscanf(f, "P6 %d %d %d", &pic.w, &pic.h, &maxval) == 3 && fgetc(f) != EOF;
	// An unusable header, a maximum other than 255 or a side outside 1 to 4096 leaves the vector
	// empty, and the next step takes empty as failure. The side limit also bounds the allocation
	// at 4096 * 4096 * 3 bytes.
	std::vector<uint8> rgb(header && maxval == 255 && pic.w > 0 && pic.h > 0 && pic.w <= 4096 && pic.h <= 4096
	                           ? (size_t)pic.w * pic.h * 3
	                           : 0);
	const bool ok = !rgb.empty() && fread(rgb.data(), 1, rgb.size(), f) == rgb.size();
	fclose(f);
	if (!ok)
		return false;
	pic.px.resize((size_t)(pic.w + 2) * (pic.h + 2));
	for (int y = -1; y <= pic.h; ++y)
		for (int x = -1; x <= pic.w; ++x) {
			// Coordinates are clamped into the picture, so x = -1 reads column 0 and y = h reads
			// row h - 1. That is how the border repeats the edges.
			const uint8 *c =
			    &rgb[((size_t)std::min(std::max(y, 0), pic.h - 1) * pic.w + std::min(std::max(x, 0), pic.w - 1)) * 3];
			pic.px[(size_t)(y + 1) * (pic.w + 2) + (x + 1)] = 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2];
		}
	return true;
}

// What the case tables give for one output position, with the pattern and the pair test given.
uint32 ruleValue(int factor, int pattern, int pos, const uint32 *w, bool pairDiffers) {
	// w is the 3 x 3 window row by row, with the source pixel at w[4]. A rule without a pair test
	// ignores pairDiffers and uses its otherwise value.
	const HQRule r = hqRule(factor, pattern, pos);
	const HQValue &v = r.test != kHQPairNone && pairDiffers ? r.ifDiffers : r.otherwise;
	if (v.blend == kHQCopy)
		return w[4];
	return hqBlend(kHQLayoutAlphaHigh, (HQBlend)v.blend, w[v.arg[0]], w[v.arg[1]], w[v.arg[2]]);
}

void hqNaturalReport(benchmark::State &state, const char *name, uint factor) {
	NaturalPicture pic;
	if (!readNaturalPicture(name, pic)) {
		state.SkipWithError("the picture cannot be read");
		return;
	}
	const uint32 pitch = (pic.w + 2) * 4;
	const uint8 *frame = (const uint8 *)pic.px.data() + pitch + 4;
	const std::string filter = "hqx=n=" + std::to_string(factor);
	FfmpegFilter peer(filter.c_str(), "bgra", frame, pitch, pic.w, pic.h);
	const int ow = pic.w * factor, oh = pic.h * factor;
	std::vector<uint8> theirs;
	// One untimed pass through the filter, kept as packed rows of ow * 4 bytes so that it can be
	// indexed like ours.
	if (!peer.ok() || !peer.run(&theirs, (size_t)ow * 4)) {
		state.SkipWithError("the filter refused the picture");
		return;
	}
	HQScaler s(Graphics::PixelFormat::createFormatARGB8888());
	s.setFactor(factor);
	std::vector<uint32> ours((size_t)ow * oh);
	// Only our scaler is timed; the comparison below reads what the last iteration left in ours.
	for (auto _ : state)
		s.scale(frame, pitch, (uint8 *)ours.data(), ow * 4, pic.w, pic.h, 0, 0);

	struct Count {
		int differ = 0, decision = 0, rounding = 0;
	};
	// One entry for each of the 256 patterns that eight neighbour bits can form.
	std::vector<Count> byPattern(256);
	// Window positions compared by each pair test, indexed by the rule's test: 1 is above, 3 left,
	// 5 right and 7 below. Entry 0 only fills the place of kHQPairNone, for which no comparison is
	// made.
	const int pairs[5][2] = {{0, 0}, {1, 3}, {1, 5}, {3, 7}, {5, 7}};
	const int dx[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1}, dy[9] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
	// The centre has no bit, so positions 5 to 8 move down to bits 4 to 7.
	const int bitOf[9] = {0, 1, 2, 3, -1, 4, 5, 6, 7};
	const uint32 *table = s.yuvTable();
	int differ = 0;
	for (int y = 0; y < pic.h; ++y)
		for (int x = 0; x < pic.w; ++x) {
			uint32 w[9], yuv[9];
			for (int p = 0; p < 9; ++p) {
				w[p] = pic.at(x + dx[p], y + dy[p]);
				yuv[p] = table[hqTableIndex(kHQLayoutAlphaHigh, w[p])];
			}
			// A bit is set where a neighbour's YUV differs from the centre's. If only the right
			// (bit 4) and lower (bit 6) neighbours differ, the pattern is 16 + 64 = 80.
			int pattern = 0;
			for (int p = 0; p < 9; ++p)
				if (p != 4 && yuvDiffers(yuv[4], yuv[p]))
					pattern |= 1 << bitOf[p];
			for (uint pos = 0; pos < factor * factor; ++pos) {
				// pos counts through the block of one source pixel row by row. At factor 2, x = 3,
				// y = 1 and pos = 3 give output row 3, column 7.
				const size_t o = (size_t)(y * factor + pos / factor) * ow + x * factor + pos % factor;
				uint32 their;
				memcpy(&their, &theirs[o * 4], 4);
				if (ours[o] == their)
					continue;
				++differ;
				Count &c = byPattern[pattern];
				++c.differ;
				// Rounding: our own rule's value, no channel off by more than 2. A decision: the
				// value of one colour test decided the other way is that close.
				const auto near = [](uint32 a, uint32 b) {
					// Checks all four bytes, alpha included.
					for (int shift = 0; shift < 32; shift += 8)
						if (std::abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF)) > 2)
							return false;
					return true;
				};
				// Rounding is tested first, so a pixel counted there is never counted as a
				// decision too.
				if (near(ours[o], their)) {
					++c.rounding;
					continue;
				}
				bool decided = false;
				// Tries the measured pattern (flip -1) and each single-bit change of it, first
				// with the pair test as measured and then reversed. The wholly unchanged case is
				// skipped because it is our own rule's result. The first match ends both loops, so
				// a pixel counts once.
				for (int test = 0; test < 2 && !decided; ++test)
					for (int flip = -1; flip < 8 && !decided; ++flip) {
						const int alt = flip < 0 ? pattern : pattern ^ (1 << flip);
						// Looked up again for each altered pattern, because its rule may test
						// another pair.
						const HQRule r = hqRule(factor, alt, pos);
						const bool pair =
						    r.test != kHQPairNone && yuvDiffers(yuv[pairs[r.test][0]], yuv[pairs[r.test][1]]);
						if ((flip >= 0 || test) && near(ruleValue(factor, alt, pos, w, pair != (test == 1)), their))
							decided = true;
					}
				if (decided)
					++c.decision;
			}
		}
	const size_t total = ours.size();
	std::printf("\nHQ%ux on %s (%dx%d): %zu of %zu output pixels equal hqx's (%.2f %%)\n", factor, name, pic.w, pic.h,
	            total - differ, total, 100.0 * (double)(total - differ) / (double)total);
	// "Other" is what remains after both explanations: 10 differing pixels with 6 decisions and 3
	// rounded leave 1.
	if (differ) {
		Count all;
		for (const Count &c : byPattern) {
			all.decision += c.decision;
			all.rounding += c.rounding;
		}
		std::printf("of the %d that differ: %d a YUV decision, %d rounding, %d other\n", differ, all.decision,
		            all.rounding, differ - all.decision - all.rounding);
		std::printf("%8s %8s %14s %9s %6s\n", "pattern", "differ", "YUV decision", "rounding", "other");
		for (int p = 0; p < 256; ++p) {
			const Count &c = byPattern[p];
			if (c.differ)
				std::printf("%8d %8d %14d %9d %6d\n", p, c.differ, c.decision, c.rounding,
				            c.differ - c.decision - c.rounding);
		}
	}
	state.counters["equal_pct"] = 100.0 * (double)(total - differ) / (double)total;
}
#endif

// Registers cases whose names and arguments come from loops. Nothing is scaled here. The int
// result exists only so that a namespace-scope constant can be initialised by the call.
int registerHQ() {
	const struct { int w, h; } sizes[] = {{320, 200}, {640, 480}};
	for (uint factor = 2; factor <= 3; ++factor) {
		for (const auto &sz : sizes)
			for (int art = kHQFlat; art <= kHQPhoto; ++art) {
				// Gives names such as hq_2x_vs_hqx_flat_320x200, with /ours or /peer added, so a
				// pair shares everything before the slash.
				const std::string name = "hq_" + std::to_string(factor) + "x_vs_hqx_" + kHQArtNames[art] + "_" +
				                         std::to_string(sz.w) + "x" + std::to_string(sz.h);
				benchmark::RegisterBenchmark((name + "/ours").c_str(), hqOurs, factor, sz.w, sz.h, (HQArt)art,
				                             (int)kHQLayoutAlphaHigh, true);
#if HAVE_PEER_LIBAVFILTER && HAVE_PEER_LIBAVUTIL
				benchmark::RegisterBenchmark((name + "/peer").c_str(), hqPeer, factor, sz.w, sz.h, (HQArt)art);
#endif
			}
		for (int layout = 0; layout < 5; ++layout)
			benchmark::RegisterBenchmark(
			    ("hq_" + std::to_string(factor) + "x_" + kHQLayoutNames[layout] + "_320x200").c_str(), hqOurs, factor,
			    320, 200, kHQFlat, layout, true);
		// The plain blocks, as on a processor without AVX2.
		benchmark::RegisterBenchmark(("hq_" + std::to_string(factor) + "x_alphahigh_320x200_plain").c_str(), hqOurs,
		                             factor, 320, 200, kHQFlat, (int)kHQLayoutAlphaHigh, false);
	}
#if HAVE_PEER_LIBAVFILTER && HAVE_PEER_LIBAVUTIL
	// Fixed at one iteration, so the library does not call the report again and again to find a
	// count, printing it each time. The picture names are string literals and outlive the
	// registration.
	for (uint factor = 2; factor <= 3; ++factor)
		for (const char *picture : {"natural_rose.ppm", "natural_plasma.ppm"})
			benchmark::RegisterBenchmark(("hq_" + std::to_string(factor) + "x_natural_report_" + picture).c_str(),
			                             hqNaturalReport, picture, factor)
			    ->Iterations(1);
#endif
	// Layout 0 is RGB565 and layout 3 is ARGB8888 in kHQFormats.
	benchmark::RegisterBenchmark("hq_table_16bpp", hqTable, 0);
	benchmark::RegisterBenchmark("hq_table_32bpp", hqTable, 3);
	return 0;
}
// Its initialiser runs registerHQ() before main, so the cases are known when the library starts to
// run them.
const int hqRegistered = registerHQ();

BENCHMARK_CAPTURE(runScaler, normal2, "normal", 4, 2)->Name("normal_2x_32bpp");
BENCHMARK_CAPTURE(runScaler, normal3, "normal", 4, 3)->Name("normal_3x_32bpp");

} // namespace
