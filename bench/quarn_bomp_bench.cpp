// BOMP drawing: 10,000 draws of a 64 x 80 run-length image into a 320 x 144 room screen,
// unscaled and at scale 128, against SDL's RLE-accelerated colour-key blit of the same 8-bit
// sprite (which neither scales nor mirrors: at scale 128 it blits the sprite shrunk to 32 x 40
// beforehand).
#include "engines/quarn/gfx/bomp.h"

#include <benchmark/benchmark.h>

#include <vector>

#ifdef HAVE_PEER_SDL2
#include <SDL.h>
#endif

namespace {

const int kW = 64, kH = 80, kScreenW = 320, kScreenH = 144, kDraws = 10000;
const byte kClear = 255; // BOMP's transparent colour
typedef std::vector<byte> Bytes;

// A figure: an oval body of bands of colour with a darker outline, transparent around it.
const Bytes &sprite() {
	static Bytes pixels = [] {
		Bytes p((size_t)kW * kH, kClear);
		for (int y = 0; y < kH; ++y) {
			for (int x = 0; x < kW; ++x) {
				const int dx = 2 * x - kW + 1, dy = 2 * y - kH + 1;
				const int d = dx * dx * kH * kH / (kW * kW) + dy * dy;
				if (d < kH * kH * 81 / 100)
					p[(size_t)y * kW + x] = (byte)(1 + (y / 10 + (x > kW / 2)) % 14);
				else if (d < kH * kH)
					p[(size_t)y * kW + x] = 15;
			}
		}
		return p;
	}();
	return pixels;
}

// The sprite's lines: runs of two or more, literal blocks of the rest, at most 128 a code.
const Bytes &bompLines() {
	static Bytes lines = [] {
		Bytes out;
		for (int y = 0; y < kH; ++y) {
			const byte *row = &sprite()[(size_t)y * kW];
			Bytes codes;
			for (int x = 0; x < kW;) {
				int n = 1;
				while (x + n < kW && row[x + n] == row[x] && n < 128)
					++n;
				if (n >= 2) {
					codes.push_back((byte)(((n - 1) << 1) | 1));
					codes.push_back(row[x]);
				} else {
					int m = 1;
					while (x + m < kW && m < 128 && (x + m + 1 >= kW || row[x + m] != row[x + m + 1]))
						++m;
					codes.push_back((byte)((m - 1) << 1));
					codes.insert(codes.end(), row + x, row + x + m);
					n = m;
				}
				x += n;
			}
			out.push_back((byte)codes.size());
			out.push_back((byte)(codes.size() >> 8));
			out.insert(out.end(), codes.begin(), codes.end());
		}
		return out;
	}();
	return lines;
}

int drawX(int k) {
	return (k * 37) % (kScreenW - kW);
}
int drawY(int k) {
	return (k * 11) % (kScreenH - kH);
}

void bomps(benchmark::State &state, byte scale, bool mirror) {
	Bytes screen((size_t)kScreenW * kScreenH, 0);
	Quarn::BompDrawData bd;
	bd.dst = screen.data();
	bd.dstWidth = kScreenW;
	bd.dstHeight = kScreenH;
	bd.dstPitch = kScreenW;
	bd.src = bompLines().data();
	bd.srcSize = (uint32)bompLines().size();
	bd.srcWidth = kW;
	bd.srcHeight = kH;
	bd.scaleX = bd.scaleY = scale;
	bd.mirror = mirror;
	for (auto _ : state) {
		for (int k = 0; k < kDraws; ++k) {
			bd.x = drawX(k);
			bd.y = drawY(k);
			Quarn::drawBomp(bd);
		}
		benchmark::DoNotOptimize(screen.data());
	}
	state.SetItemsProcessed(state.iterations() * kDraws);
}

void bompsUnscaled(benchmark::State &state) {
	bomps(state, 255, false);
}
void bompsMirrored(benchmark::State &state) {
	bomps(state, 255, true);
}
void bompsScaled(benchmark::State &state) {
	bomps(state, 128, false);
}

#ifdef HAVE_PEER_SDL2
// SDL does not scale an 8-bit colour-keyed surface, so the scaled case's peer blits the sprite
// shrunk beforehand (every step-th pixel of every step-th row): the same area drawn, without
// the scaling.
void colourKey(benchmark::State &state, int step) {
	const int w = kW / step, h = kH / step;
	SDL_Surface *screen = SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 8, SDL_PIXELFORMAT_INDEX8);
	SDL_Surface *cel = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
	// One palette for both, so that the blit copies indexes as they are.
	SDL_SetSurfacePalette(cel, screen->format->palette);
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x)
			((byte *)cel->pixels)[y * cel->pitch + x] = sprite()[(size_t)y * step * kW + x * step];
	SDL_SetColorKey(cel, SDL_TRUE, kClear);
	SDL_SetSurfaceRLE(cel, 1);
	for (auto _ : state) {
		for (int k = 0; k < kDraws; ++k) {
			SDL_Rect at = {drawX(k), drawY(k), w, h};
			SDL_BlitSurface(cel, nullptr, screen, &at);
		}
		benchmark::DoNotOptimize(screen->pixels);
	}
	state.SetItemsProcessed(state.iterations() * kDraws);
	SDL_FreeSurface(cel);
	SDL_FreeSurface(screen);
}
#endif

} // namespace

BENCHMARK(bompsUnscaled)->Name("Bomp64x80/unscaled/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(bompsMirrored)->Name("Bomp64x80/mirrored/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(bompsScaled)->Name("Bomp64x80/scale128_vs_prescaled_blit/ours")->Unit(benchmark::kMillisecond);
#ifdef HAVE_PEER_SDL2
BENCHMARK_CAPTURE(colourKey, unscaled, 1)->Name("Bomp64x80/unscaled/peer")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(colourKey, mirrored, 1)->Name("Bomp64x80/mirrored/peer")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(colourKey, prescaled, 2)
    ->Name("Bomp64x80/scale128_vs_prescaled_blit/peer")
    ->Unit(benchmark::kMillisecond);
#endif
