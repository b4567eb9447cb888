// The costume cel core's hot path: drawing 10,000 run-length cels of 64 x 80 pixels into a
// 320 x 144 room screen behind a z-plane, unscaled and at scale 128, against SDL's
// RLE-accelerated colour-key blit of the same 8-bit sprite (which does not scale: at scale 128
// it blits the sprite shrunk to 32 x 40 beforehand), masked the
// way a blitter layers a sprite behind the scenery: a second colour-key blit of the room's
// pixels in front of the z-plane over the cel's rectangle. Beside them the same figure as an
// AKOS cel of codecs 1 and 16, drawn by the AKOS renderer of an HE 61 game.
#include "akos_bytes.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/actors/costume.h"
#include "engines/quarn/actors/costume_akos.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/resource/resource.h"
#include "harness.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#ifdef HAVE_PEER_SDL2
#include <SDL.h>
#endif

namespace {

const int kCelW = 64, kCelH = 80, kScreenW = 320, kScreenH = 144, kCels = 10000;
typedef std::vector<byte> Bytes;

// A figure: an oval body of bands of colour with a darker outline, transparent around it.
const Bytes &sprite() {
	static Bytes pixels = [] {
		Bytes p((size_t)kCelW * kCelH, 0);
		for (int y = 0; y < kCelH; ++y) {
			for (int x = 0; x < kCelW; ++x) {
				const int dx = 2 * x - kCelW + 1, dy = 2 * y - kCelH + 1;
				const int d = dx * dx * kCelH * kCelH / (kCelW * kCelW) + dy * dy;
				if (d < kCelH * kCelH * 81 / 100)
					p[(size_t)y * kCelW + x] = (byte)(1 + (y / 10 + (x > kCelW / 2)) % 14);
				else if (d < kCelH * kCelH)
					p[(size_t)y * kCelW + x] = 15;
			}
		}
		return p;
	}();
	return pixels;
}

// The sprite as a 16-colour cel: runs column by column, continuing across the columns.
const Bytes &celRuns() {
	static Bytes runs = [] {
		std::vector<byte> column;
		for (int x = 0; x < kCelW; ++x)
			for (int y = 0; y < kCelH; ++y)
				column.push_back(sprite()[(size_t)y * kCelW + x]);
		Bytes out;
		for (size_t i = 0; i < column.size();) {
			size_t n = 1;
			while (i + n < column.size() && column[i + n] == column[i] && n < 255)
				++n;
			if (n <= 15) {
				out.push_back((byte)(column[i] << 4 | n));
			} else {
				out.push_back((byte)(column[i] << 4));
				out.push_back((byte)n);
			}
			i += n;
		}
		return out;
	}();
	return runs;
}

// A palm trunk and a rock in front: every fifth strip and the lowest 24 rows.
bool inFront(int x, int y) {
	return (x / 8) % 5 == 2 || y >= kScreenH - 24;
}

// Where cel k is drawn: spread over the screen, wholly inside it.
int celX(int k) {
	return (k * 37) % (kScreenW - kCelW);
}
int celY(int k) {
	return (k * 11) % (kScreenH - kCelH);
}

// Draws the cel as limb 0, the way a costume renderer draws a limb, behind a mask plane.
class CelRenderer : public Quarn::BaseCostumeRenderer {
public:
	explicit CelRenderer(Quarn::QuarnEngine *vm) : BaseCostumeRenderer(vm) {
		for (int i = 0; i < 256; ++i)
			_palette[i] = (uint16)i;
		_mirror = true;
		pixels.assign((size_t)kScreenW * kScreenH, 0);
		screen.pixels = pixels.data();
		screen.pitch = kScreenW;
		screen.w = kScreenW;
		screen.h = kScreenH;
		screen.format = Graphics::PixelFormat::createFormatCLUT8();
		mask.assign((size_t)(kScreenW / 8) * kScreenH, 0);
		for (int y = 0; y < kScreenH; ++y)
			for (int s = 0; s < kScreenW / 8; ++s)
				mask[(size_t)y * (kScreenW / 8) + s] = inFront(8 * s, y) ? 0xFF : 0;
	}

	byte drawLimb(const Quarn::Actor *, int limb) override {
		if (limb)
			return 0;
		_celWidth = kCelW;
		_celHeight = kCelH;
		_celSrc = celRuns().data();
		Quarn::CelDrawState st;
		st.scaleTable = Quarn::kSmallCostumeScaleTable;
		st.scaleIndexMask = 255;
		st.x = _posX;
		st.y = _posY;
		st.srcEnd = celRuns().data() + celRuns().size();
		bool decode = true;
		const byte flag = placeCel(0, 0, 16, 128, false, false, st, decode);
		if (decode) {
			st.maskPtr = mask.data();
			st.maskRows = kScreenH;
			byleRLEDecode(st);
		}
		return flag;
	}

	// Draws cel k at scale.
	void draw(int k, byte scale) {
		_posX = celX(k);
		_posY = celY(k);
		_scaleX = _scaleY = scale;
		_drawTop = 0x7FFFFFFF;
		_drawBottom = 0;
		drawCostume(screen, kScreenW / 8, nullptr, false);
	}

	Quarn::VirtScreen screen;
	Bytes pixels, mask;
};

QuarnTest::Harness &harness() {
	static QuarnTest::Harness *h = [] {
		QuarnTest::Harness *made = new QuarnTest::Harness();
		made->createEngine(QuarnTest::Harness::record(5));
		return made;
	}();
	return *h;
}

void cels(benchmark::State &state, byte scale) {
	CelRenderer r(harness().engine());
	for (auto _ : state) {
		for (int k = 0; k < kCels; ++k)
			r.draw(k, scale);
		benchmark::DoNotOptimize(r.pixels.data());
	}
	state.SetItemsProcessed(state.iterations() * kCels);
}

void celsUnscaled(benchmark::State &state) {
	cels(state, 255);
}
void celsScaled(benchmark::State &state) {
	cels(state, 128);
}

#ifdef HAVE_PEER_SDL2
// SDL does not scale an 8-bit colour-keyed surface, so the scaled case's peer blits the sprite
// shrunk beforehand (every step-th pixel of every step-th row): the same area drawn, without
// the scaling.
void celsColourKey(benchmark::State &state, int step) {
	const int w = kCelW / step, h = kCelH / step;
	SDL_Surface *screen = SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 8, SDL_PIXELFORMAT_INDEX8);
	SDL_Surface *cel = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
	// One palette for both, so that the blit copies indexes as they are.
	SDL_SetSurfacePalette(cel, screen->format->palette);
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x)
			((byte *)cel->pixels)[y * cel->pitch + x] = sprite()[(size_t)y * step * kCelW + x * step];
	SDL_SetColorKey(cel, SDL_TRUE, 0);
	SDL_SetSurfaceRLE(cel, 1);
	// The room's pixels (colour 0) where the z-plane is, and the key colour 255 elsewhere.
	SDL_Surface *front = SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 8, SDL_PIXELFORMAT_INDEX8);
	SDL_SetSurfacePalette(front, screen->format->palette);
	for (int y = 0; y < kScreenH; ++y)
		for (int x = 0; x < kScreenW; ++x)
			((byte *)front->pixels)[y * front->pitch + x] = inFront(x, y) ? 0 : 255;
	SDL_SetColorKey(front, SDL_TRUE, 255);
	SDL_SetSurfaceRLE(front, 1);
	for (auto _ : state) {
		for (int k = 0; k < kCels; ++k) {
			SDL_Rect at = {celX(k), celY(k), w, h};
			SDL_BlitSurface(cel, nullptr, screen, &at);
			SDL_Rect behind = at;
			SDL_BlitSurface(front, &at, screen, &behind);
		}
		benchmark::DoNotOptimize(screen->pixels);
	}
	state.SetItemsProcessed(state.iterations() * kCels);
	SDL_FreeSurface(front);
	SDL_FreeSurface(cel);
	SDL_FreeSurface(screen);
}
#endif

// The sprite as a codec-16 stream, 255 transparent (the HE 61 palette's entry 0).
Bytes majMin() {
	Bytes px(sprite());
	for (byte &p : px)
		p = p ? p : 255;
	return QuarnTest::majMinStream(px);
}

// An AKOS costume of one 64 x 80 cel in the codec, shown by limb 0.
Bytes akosCostume(int codec) {
	const Bytes cel = codec == 1 ? celRuns() : majMin();
	QuarnTest::AkosBytes out;
	Bytes akhd(12, 0);
	akhd[4] = 8;
	akhd[8] = (byte)codec;
	Bytes akpl;
	for (int i = 0; i < 16; ++i)
		akpl.push_back((byte)i);
	const Bytes akof = {0, 0, 0, 0, 0, 0};
	const Bytes akci = {kCelW, 0, kCelH, 0, 0, 0, 0, 0, 0, 0, 0, 0};
	out.block("AKHD", akhd);
	out.block("AKPL", akpl);
	out.block("AKSQ", Bytes{0});
	out.block("AKOF", akof);
	out.block("AKCI", akci);
	out.block("AKCD", cel);
	return out.finish();
}

QuarnTest::Harness &akosHarness() {
	static QuarnTest::Harness *h = [] {
		QuarnTest::Harness *made = new QuarnTest::Harness();
		Quarn::QuarnEngine &vm = made->createEngine(QuarnTest::Harness::record(6, 61, Common::kPlatformWindows));
		vm._res->allocResTypeData(Quarn::rtCostume, 0, 4, Quarn::kResModeDynamic);
		vm._numActors = 2;
		vm.resetActors();
		return made;
	}();
	return *h;
}

void akosCels(benchmark::State &state, int codec) {
	Quarn::QuarnEngine &vm = *akosHarness().engine();
	const Bytes costume = akosCostume(codec);
	memcpy(vm._res->createResource(Quarn::rtCostume, 1, (uint32)costume.size()), costume.data(), costume.size());
	Quarn::Actor &a = *vm._actors[1];
	a._costume = 1;
	a._facing = 90;
	a._cost.limbKind[0] = 2;
	a._cost.animPos[0] = 0;
	for (uint16 &p : a._palette)
		p = 0xFF;
	Quarn::AkosRenderer r(&vm);
	CelRenderer target(&vm);
	r.setCostume(1, 0);
	r.setPalette(a._palette);
	r.setFacing(&a);
	for (auto _ : state) {
		for (int k = 0; k < kCels; ++k) {
			r._posX = celX(k);
			r._posY = celY(k);
			r._drawTop = 0x7FFFFFFF;
			r._drawBottom = 0;
			r.drawCostume(target.screen, kScreenW / 8, &a, false);
		}
		benchmark::DoNotOptimize(target.pixels.data());
	}
	state.SetItemsProcessed(state.iterations() * kCels);
}

void akosCodec1(benchmark::State &state) {
	akosCels(state, 1);
}
void akosCodec16(benchmark::State &state) {
	akosCels(state, 16);
}

void registerCels() {
	benchmark::RegisterBenchmark("Cels64x80/akos_codec1/ours", akosCodec1)->Unit(benchmark::kMillisecond);
	benchmark::RegisterBenchmark("Cels64x80/akos_codec16/ours", akosCodec16)->Unit(benchmark::kMillisecond);
	benchmark::RegisterBenchmark("Cels64x80/unscaled_masked/ours", celsUnscaled)->Unit(benchmark::kMillisecond);
	benchmark::RegisterBenchmark("Cels64x80/scale128_masked_vs_prescaled_blit/ours", celsScaled)
	    ->Unit(benchmark::kMillisecond);
#ifdef HAVE_PEER_SDL2
	benchmark::RegisterBenchmark("Cels64x80/unscaled_masked/peer", celsColourKey, 1)->Unit(benchmark::kMillisecond);
	benchmark::RegisterBenchmark("Cels64x80/scale128_masked_vs_prescaled_blit/peer", celsColourKey, 2)
	    ->Unit(benchmark::kMillisecond);
#endif
}

const bool kRegistered = (registerCels(), true);

} // namespace
