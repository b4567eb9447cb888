// The Commodore 64 costume renderer: 10,000 kids of 8 limbs (cels of 16 x 10 double-wide
// pixels, stacked) drawn into a 320 x 144 room screen, against SDL's colour-key blit of the
// same 8 limb pictures, already expanded to screen pixels, at the same places.
#include "costume.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/actors/costume_v0.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/resource/resource.h"
#include "script_rig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#ifdef HAVE_PEER_SDL2
#include <SDL.h>
#endif

namespace {

typedef std::vector<byte> Bytes;

// The eight limbs stack to 80 lines, which must stay below kScreenH for kidY to have a range.
const int kLimbs = 8, kCelW = 16, kCelH = 10, kScreenW = 320, kScreenH = 144, kKids = 10000;

// Limb n's pixel values: bands of the three colours around a transparent notch.
int pixelValue(int limb, int x, int y) {
	// 0 is transparent, the rest run from 1 to 3. For limb 0, (0, 0) gives 0, (2, 0) gives 1 and
	// (4, 3) gives 3. Adding the limb number shifts the pattern, so the limbs differ.
	if ((x / 2 + y + limb) % 7 == 0)
		return 0;
	return 1 + (x / 4 + y / 3 + limb) % 3;
}

// Builds one picture, one cel and one single-cel sequence per limb, has command 0 choose sequence
// 0 for every limb, and encodes the lot. A failed encoding aborts before anything is timed.
Bytes costumeBytes() {
	testgame::CostumeSpec spec;
	spec.present = true;
	std::map<std::string, testgame::Picture> pictures;
	std::vector<int> command;
	for (int limb = 0; limb < kLimbs; ++limb) {
		testgame::Picture p;
		p.width = kCelW;
		p.height = kCelH;
		// Rounding x down to even gives both columns of a double-wide pixel one value: column 5
		// takes that of column 4.
		for (int y = 0; y < kCelH; ++y)
			for (int x = 0; x < kCelW; ++x)
				p.pixels.push_back((uint8_t)pixelValue(limb, x / 2 * 2, y));
		const std::string name = "limb" + std::to_string(limb);
		pictures[name] = p;
		testgame::V0CelSpec cel;
		cel.cel = limb;
		cel.picture = name;
		cel.y = kCelH - 1;
		// Moves on by a full cel height, so the limbs stack without overlapping.
		cel.moveY = kCelH;
		spec.v0Cels.push_back(cel);
		spec.v0Sequences[limb][0] = {limb};
		command.push_back(0);
	}
	spec.v0Commands[0] = command;
	testgame::Bytes payload;
	testgame::Diag diag;
	if (!testgame::encodeCostumeV0(spec, pictures, payload, diag))
		abort();
	// Four bytes go ahead of the payload, which therefore starts at offset 4 of the resource.
	Bytes out = {0, 0, 'C', 'O'};
	out.insert(out.end(), payload.begin(), payload.end());
	return out;
}

// Spreads the kids over x 24 to 295, which keeps whole limbs inside the screen's width: kid 8
// gives 296 % 272 = 24, so x is 48.
int kidX(int k) {
	return 24 + (k * 37) % (kScreenW - 48);
}
// The kid's lower end, from 80 to 143, leaving room for all eight limbs above it; kid 1 stands at
// 133.
int kidY(int k) {
	return kLimbs * kCelH + (k * 53) % (kScreenH - kLimbs * kCelH);
}

void v0Costume(benchmark::State &state) {
	QuarnTest::ScriptRig rig{0, 0, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformC64};
	Quarn::QuarnEngine &vm = rig.vm();
	rig.prepareActorsAndObjects();
	const Bytes bytes = costumeBytes();
	// The type's table must exist before createResource can fill slot 1.
	vm._res->allocResTypeData(Quarn::rtCostume, 0, 4, Quarn::kResModeDynamic);
	memcpy(vm._res->createResource(Quarn::rtCostume, 1, (uint32)bytes.size()), bytes.data(), bytes.size());
	// The kid's limbs find their frames through the engine's loader.
	delete vm._costumeLoader;
	// The local pointer keeps the derived type, which the decoding calls below use.
	Quarn::V0CostumeLoader *loader = new Quarn::V0CostumeLoader(&vm);
	vm._costumeLoader = loader;
	Quarn::V0CostumeRenderer renderer(&vm);
	// The cast holds because the rig was made for version 0.
	Quarn::Actor_v0 &kid = *static_cast<Quarn::Actor_v0 *>(vm._actors[1]);
	kid._costume = 1;
	kid._room = vm._currentRoom = 1;
	kid.resetCostumeState();
	// Set after the reset, so that the reset cannot undo them.
	kid._frameRepeat = 255;
	kid._pendingCommand = 0;
	// Decoded and advanced once, ahead of the timing, so the loop measures drawing alone.
	loader->costumeDecodeData(&kid, 0, 0);
	loader->increaseAnims(&kid);
	static_cast<Quarn::QuarnEngine_v0 &>(vm)._currentLights = 12;
	Quarn::VirtScreen &vs = vm._virtscr[Quarn::kRoomScreen];
	renderer._actorId = 1;
	renderer._zPlane = 0;
	renderer.setCostume(1, 0);
	// The fill differs from 7, the colour counted below, so every 7 found was drawn by the kid.
	memset(vs.pixels, 99, (size_t)vs.pitch * vs.h);
	renderer._posX = kidX(0);
	renderer._posY = kidY(0);
	renderer.drawCostume(vs, vm._gdi->_numStrips, &kid, false);
	// Pixel value 2 draws the kid's own colour.
	long own = 0;
	// The expected count assumes limbs that neither overlap nor leave the screen, which holds for
	// kid 0 at (24, 80).
	for (int limb = 0; limb < kLimbs; ++limb)
		for (int y = 0; y < kCelH; ++y)
			for (int x = 0; x < kCelW; ++x)
				own += pixelValue(limb, x / 2 * 2, y) == 2;
	if (std::count((byte *)vs.pixels, (byte *)vs.pixels + (size_t)vs.pitch * vs.h, (byte)7) != own)
		state.SkipWithError("the kid is not drawn");
	// The screen is not cleared between kids; later ones draw over earlier ones, as in the peer.
	for (auto _ : state) {
		for (int k = 0; k < kKids; ++k) {
			renderer._posX = kidX(k);
			renderer._posY = kidY(k);
			renderer.drawCostume(vs, vm._gdi->_numStrips, &kid, false);
		}
		benchmark::DoNotOptimize(vs.pixels);
	}
	state.SetItemsProcessed(state.iterations() * kKids);
}
BENCHMARK(v0Costume)->Unit(benchmark::kMillisecond);

#ifdef HAVE_PEER_SDL2
void colourKeyBlit(benchmark::State &state) {
	SDL_Surface *screen = SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 8, SDL_PIXELFORMAT_INDEX8);
	std::vector<SDL_Surface *> limbs;
	// Indexed by pixel value. Entry 0 goes unused, as value 0 becomes the key.
	const byte palette[4] = {0, 10, 7, 0};
	for (int limb = 0; limb < kLimbs; ++limb) {
		SDL_Surface *s = SDL_CreateRGBSurfaceWithFormat(0, kCelW, kCelH, 8, SDL_PIXELFORMAT_INDEX8);
		// Sharing the screen's palette lets the blit copy indices without mapping colours.
		SDL_SetSurfacePalette(s, screen->format->palette);
		for (int y = 0; y < kCelH; ++y)
			for (int x = 0; x < kCelW; ++x) {
				const int v = pixelValue(limb, x / 2 * 2, y);
				// The key is a colour no limb pixel takes, as pixel value 3 draws colour 0.
				((byte *)s->pixels)[y * s->pitch + x] = v ? palette[v] : 255;
			}
		SDL_SetColorKey(s, SDL_TRUE, 255);
		limbs.push_back(s);
	}
	for (auto _ : state) {
		for (int k = 0; k < kKids; ++k)
			for (int limb = 0; limb < kLimbs; ++limb) {
				// Kid 0 at (24, 80) puts limb 0 at (12, 72) and limb 7 at (12, 2). The rectangle
				// is made anew for each blit because SDL writes the clipped result back into it.
				SDL_Rect at = {kidX(k) - 12, kidY(k) - (limb + 1) * kCelH + 2, kCelW, kCelH};
				SDL_BlitSurface(limbs[limb], nullptr, screen, &at);
			}
		benchmark::DoNotOptimize(screen->pixels);
	}
	// An item is a whole kid of eight blits, as on the renderer's side.
	state.SetItemsProcessed(state.iterations() * kKids);
	for (SDL_Surface *s : limbs)
		SDL_FreeSurface(s);
	SDL_FreeSurface(screen);
}
BENCHMARK(colourKeyBlit)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
