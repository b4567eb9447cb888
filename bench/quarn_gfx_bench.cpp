// The room picture's hot paths: decoding 4096 strips of 8 x 144 pixels in each codec family
// against zlib inflating the same pixels deflated, and composing a 320 x 200 frame with the
// text surface against memcpy of the same bytes and SDL's colour-key blit of the text.
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/resource/resource.h"
#include "harness.h"
#include "strips.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#ifdef HAVE_PEER_ZLIB
#include <zlib.h>
#endif
#ifdef HAVE_PEER_SDL2
#include <SDL.h>
#endif

namespace {

const int kStrips = 4096, kRows = 144, kStripPixels = 8 * kRows;
typedef std::vector<byte> Bytes;

// A room-like picture: bands of slowly changing colour, flat areas, and some dithering.
const Bytes &picture() {
	static Bytes pixels = [] {
		Bytes p((size_t)kStrips * kStripPixels);
		std::mt19937 rnd(47);
		for (int s = 0; s < kStrips; ++s) {
			const int base = (int)(rnd() % 200);
			for (int y = 0; y < kRows; ++y) {
				for (int x = 0; x < 8; ++x) {
					int c = base + y / 12 + (x + s * 8) / 40;
					if (y % 36 > 26)
						c = 7; // a flat area
					else if ((rnd() & 15) == 0)
						c += (int)(rnd() % 5) - 2;
					p[(size_t)s * kStripPixels + y * 8 + x] = (byte)c;
				}
			}
		}
		return p;
	}();
	return pixels;
}

// Pixel k of strip s, row by row.
byte rowPixel(int s, int k) {
	return picture()[(size_t)s * kStripPixels + k];
}

// The benchmark picture in one codec of each family, written by the test-game writer.
struct Family {
	const char *name;
	int codec;
};

const Family kFamilies[] = {
    {"raw", 1},         {"run_pairs", 2},    {"3do_runs", 9},   {"delta", 7}, {"basic_columns", 18},
    {"basic_rows", 28}, {"major_minor", 68}, {"he_delta", 138},
};

struct Encoded {
	Bytes data;
	std::vector<uint32> offsets, sizes;
};

const Encoded &encoded(int family) {
	static std::vector<Encoded> all(sizeof(kFamilies) / sizeof(kFamilies[0]));
	Encoded &e = all[(size_t)family];
	if (e.data.empty()) {
		for (int s = 0; s < kStrips; ++s) {
			testgame::Bytes strip;
			std::string error;
			if (!testgame::encodeStrip(kFamilies[family].codec, picture().data() + (size_t)s * kStripPixels, kRows,
			                           strip, error)) {
				fprintf(stderr, "%s: %s\n", kFamilies[family].name, error.c_str());
				abort();
			}
			e.offsets.push_back((uint32)e.data.size());
			e.sizes.push_back((uint32)strip.size());
			e.data.insert(e.data.end(), strip.begin(), strip.end());
		}
	}
	return e;
}

// An engine of version 5 with an identity colour map; the harness outlives every run.
Quarn::QuarnEngine &engine() {
	static QuarnTest::Harness *h = nullptr;
	if (!h) {
		h = new QuarnTest::Harness();
		h->hashFrames = false;
		Quarn::QuarnEngine &vm = h->createEngine(QuarnTest::Harness::record(5));
		for (int i = 0; i < 256; ++i)
			vm._roomPalette[i] = (byte)i;
	}
	return *h->engine();
}

void decodeOurs(benchmark::State &state, int family) {
	const Encoded &e = encoded(family);
	Quarn::Gdi &gdi = *engine()._gdi;
	// Strips land side by side in a room area of 40 strips, as a full redraw draws them.
	Bytes room(320 * kRows);
	for (int s = 0; s < 8; ++s) {
		// Every strip decodes to the picture: a wrong encoder would measure nothing real.
		gdi.decompressBitmap(room.data(), 320, e.data.data() + e.offsets[s], e.sizes[s], kRows);
		for (int k = 0; k < kStripPixels; ++k)
			if (room[(k / 8) * 320 + k % 8] != rowPixel(s, k)) {
				state.SkipWithError((std::string(kFamilies[family].name) + " encodes wrongly").c_str());
				return;
			}
	}
	for (auto _ : state) {
		for (int s = 0; s < kStrips; ++s)
			gdi.decompressBitmap(room.data() + (s % 40) * 8, 320, e.data.data() + e.offsets[s], e.sizes[s], kRows);
		benchmark::DoNotOptimize(room.data());
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)kStrips * kStripPixels);
	state.counters["ratio"] = (double)e.data.size() / ((double)kStrips * kStripPixels);
}

#ifdef HAVE_PEER_ZLIB
void decodePeer(benchmark::State &state) {
	const Bytes &p = picture();
	uLongf len = compressBound(p.size());
	Bytes z(len);
	compress2(z.data(), &len, p.data(), p.size(), 6);
	z.resize(len);
	Bytes out(p.size());
	for (auto _ : state) {
		uLongf n = out.size();
		if (uncompress(out.data(), &n, z.data(), z.size()) != Z_OK)
			state.SkipWithError("inflate failed");
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)p.size());
	state.counters["ratio"] = (double)z.size() / (double)p.size();
}
#endif

void registerDecoders() {
	for (int f = 0; f < (int)(sizeof(kFamilies) / sizeof(kFamilies[0])); ++f) {
		const std::string name = std::string("StripDecode4096x8x144/") + kFamilies[f].name;
		benchmark::RegisterBenchmark((name + "/ours").c_str(), [f](benchmark::State &state) {
			decodeOurs(state, f);
		})->Unit(benchmark::kMicrosecond);
#ifdef HAVE_PEER_ZLIB
		benchmark::RegisterBenchmark((name + "/peer").c_str(), decodePeer)->Unit(benchmark::kMicrosecond);
#endif
	}
}

// The frame: three bands of a picture, a text surface with a line of text, every strip dirty.
void composeOurs(benchmark::State &state) {
	static QuarnTest::Harness *h = nullptr;
	if (!h) {
		h = new QuarnTest::Harness();
		h->hashFrames = false;
		h->system().copyToScreen = false;
		Quarn::QuarnEngine &vm = h->createEngine(QuarnTest::Harness::record(5));
		vm._res->allocResTypeData(Quarn::rtBuffer, 0, 10, Quarn::kResModeDynamic);
		vm._textSurface.create(320, 200, Graphics::PixelFormat::createFormatCLUT8());
		vm.clearTextSurface();
		memset(vm._textSurface.getBasePtr(0, 20), 15, 320 * 8);
		vm.initScreens(16, 144);
		for (int slot = 0; slot < 3; ++slot) {
			Quarn::VirtScreen &vs = vm._virtscr[slot];
			for (int i = 0; i < vs.pitch * vs.h; ++i)
				((byte *)vs.pixels)[i] = (byte)(i * 7);
		}
	}
	Quarn::QuarnEngine &vm = *h->engine();
	for (auto _ : state) {
		for (int slot = 0; slot < 3; ++slot)
			vm._virtscr[slot].setDirtyRange(0, vm._virtscr[slot].h);
		vm.drawDirtyScreenParts();
		benchmark::DoNotOptimize(vm._compositeBuf);
	}
	state.SetBytesProcessed(state.iterations() * 320 * 200);
}

void composeMemcpy(benchmark::State &state) {
	Bytes src(320 * 200, 3), dst(320 * 200);
	for (auto _ : state) {
		memcpy(dst.data(), src.data(), src.size());
		benchmark::DoNotOptimize(dst.data());
	}
	state.SetBytesProcessed(state.iterations() * 320 * 200);
}

#ifdef HAVE_PEER_SDL2
// The text over the picture, 253 transparent, onto a copy of the picture.
void composeColourKey(benchmark::State &state) {
	SDL_Surface *picture = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 8, SDL_PIXELFORMAT_INDEX8);
	SDL_Surface *text = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 8, SDL_PIXELFORMAT_INDEX8);
	SDL_Surface *frame = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 8, SDL_PIXELFORMAT_INDEX8);
	for (int i = 0; i < 320 * 200; ++i)
		((byte *)picture->pixels)[i] = (byte)(i * 7);
	memset(text->pixels, Quarn::kTextTransparent, 320 * 200);
	memset((byte *)text->pixels + 20 * text->pitch, 15, 320 * 8);
	SDL_SetColorKey(text, SDL_TRUE, Quarn::kTextTransparent);
	for (auto _ : state) {
		SDL_BlitSurface(picture, nullptr, frame, nullptr);
		SDL_BlitSurface(text, nullptr, frame, nullptr);
		benchmark::DoNotOptimize(frame->pixels);
	}
	state.SetBytesProcessed(state.iterations() * 320 * 200);
	SDL_FreeSurface(picture);
	SDL_FreeSurface(text);
	SDL_FreeSurface(frame);
}
#endif

void registerCompose() {
	benchmark::RegisterBenchmark("Compose320x200/memcpy/ours", composeOurs);
	benchmark::RegisterBenchmark("Compose320x200/memcpy/peer", composeMemcpy);
#ifdef HAVE_PEER_SDL2
	benchmark::RegisterBenchmark("Compose320x200/colour_key_blit/ours", composeOurs);
	benchmark::RegisterBenchmark("Compose320x200/colour_key_blit/peer", composeColourKey);
#endif
}

const bool kRegistered = (registerDecoders(), registerCompose(), true);

} // namespace
