// The console releases' tile rooms: an NES room's 32 strips of 16 tiles (8-bit pixels and the
// mask) and a PC-Engine room's 40 strips of 16 tiles (16-bit pixels), both of random tiles,
// sub-palettes and colours, drawn as a full redraw draws them; against SDL's blit of the same
// number of 8-bit and 16-bit pixels.
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/resource/resource.h"
#include "gfx_rig.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>

#ifdef HAVE_PEER_SDL2
#include <SDL.h>
#endif

namespace {

using namespace QuarnTest;

const int kRows = 128, kNESStrips = 32, kPCEStrips = 40, kPCETiles = 256;

// A room entered on the graphics tests' rig and drawn as a full redraw draws it.
class ConsoleRoom {
public:
	ConsoleRoom(int version, uint32 features, Common::Platform platform, byte id, int strips)
	    : _rig(version, features, platform, 0, id), _strips(strips) {}
	const std::string &error() const { return _error; }
	int strips() const { return _strips; }

	// As the redraw's drawing of a run of strips: together where the room's kind can, else
	// one by one.
	void draw() {
		Quarn::QuarnEngine &v = _rig.vm();
		Quarn::VirtScreen &vs = v._virtscr[Quarn::kRoomScreen];
		if (v._gdi->drawStrips(vs.getBackPixels(0, 0), &vs, 0, 0, 8 * _strips, kRows, 0, _strips))
			return;
		for (int s = 0; s < _strips; ++s)
			v._gdi->drawStrip(vs.getBackPixels(8 * s, 0), &vs, s, 0, 8, kRows, s, nullptr, 0);
	}
	const byte *pixels() { return _rig.roomScreen().getBackPixels(0, 0); }

protected:
	GfxRig _rig;
	std::string _error;

private:
	int _strips;
};

// The NES room: tile-data costumes 37 and 38 of one tile each (the patterns are then made
// random), a room 32 tiles wide of tile 0, no mask table.
class NESRoom : public ConsoleRoom {
public:
	NESRoom()
	    : ConsoleRoom(1, Quarn::GF_SMALL_HEADER | Quarn::GF_OLD_BUNDLE, Common::kPlatformNES, Quarn::GID_MANIAC,
	                  kNESStrips) {
		Quarn::QuarnEngine &v = _rig.vm();
		v._res->allocResTypeData(Quarn::rtCostume, 0, 80, Quarn::kResModeDynamic);
		for (int n : {37, 38}) {
			const Bytes tiles = {20, 0, 1, 0x80 | 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
			byte *r = v._res->createResource(Quarn::rtCostume, (Quarn::ResId)n, (uint32)tiles.size());
			memcpy(r, tiles.data(), tiles.size());
		}
		v.NES_loadTiles();
		TVAR(v, VAR_CURRENT_LIGHTS) = 2;
		Bytes gfx = {1};
		for (int i = 0; i < 16; ++i)
			gfx.push_back((byte)(0x10 + i));
		for (int r = 0; r < 16; ++r)
			gfx = cat({gfx, {kNESStrips, 0}});
		Bytes room(28, 0);
		room[4] = kNESStrips;
		room[6] = 16;
		room[10] = 28;
		room[12] = (byte)(28 + gfx.size());
		room[14] = (byte)(28 + gfx.size() + 2);
		room = cat({room, gfx, {0x40, 0}, {0}});
		room[0] = (byte)room.size();
		_error = _rig.enterRoom(room);

		std::mt19937 random(113);
		for (byte &b : v._nesPatternTables[1])
			b = (byte)random();
		Quarn::GdiNES &gdi = static_cast<Quarn::GdiNES &>(*v._gdi);
		for (auto &row : gdi._nesNameTable)
			for (byte &b : row)
				b = (byte)random();
		for (byte &b : gdi._nesAttributes)
			b = (byte)random();
	}
};

// The PC-Engine room: entered with one tile and plain strips, then given random tiles, tile
// numbers, sub-palettes and 16-bit colours.
class PCERoom : public ConsoleRoom {
public:
	PCERoom()
	    : ConsoleRoom(3, Quarn::GF_SMALL_HEADER | Quarn::GF_V3_256COLORS | Quarn::GF_16BIT_COLOR,
	                  Common::kPlatformPCEngine, Quarn::GID_LOOM, kPCEStrips) {
		Bytes strips, table;
		const Bytes plain = {0x00, 0x00, 0x8D, 0x00, 0x87, 0xD0};
		for (int s = 0; s < kPCEStrips; ++s) {
			table = cat({table, le16(2 * (kPCEStrips - s - 1) + s * (int)plain.size())});
			strips = cat({strips, plain});
		}
		const Bytes image = cat({{0, 0, 16, 0, 0}, table, strips});
		const Bytes tiles = {0x00, 0x00, 0x9F, 0x80};
		_error = _rig.enterRoom(sblock("RO", cat({sblock("HD", cat({le16(8 * kPCEStrips), le16(kRows), le16(0)})),
		                                          sblock("TL", tiles), sblock("BM", image)})));

		Quarn::QuarnEngine &v = _rig.vm();
		Quarn::GdiPCEngine &gdi = static_cast<Quarn::GdiPCEngine &>(*v._gdi);
		std::mt19937 random(113);
		for (uint16 &c : v._16BitPalette)
			c = (uint16)(random() & 0x7FFF);
		gdi._pceMainTiles.resize(64 * kPCETiles);
		for (byte &b : gdi._pceMainTiles)
			b = (byte)(random() & 15);
		gdi._pceNumTiles = kPCETiles;
		for (int i = 0; i < kPCEStrips * 16; ++i) {
			gdi._pceRoomTiles[i] = (uint16)(random() % kPCETiles);
			gdi._pceRoomPalettes[i] = (byte)(random() & 15);
		}
	}
};

template<class Room>
void drawOurs(benchmark::State &state) {
	std::unique_ptr<Room> room(new Room());
	if (!room->error().empty()) {
		state.SkipWithError(room->error().c_str());
		return;
	}
	for (auto _ : state) {
		room->draw();
		benchmark::DoNotOptimize(room->pixels());
	}
	state.SetItemsProcessed(state.iterations() * room->strips() * 8 * kRows);
}

#ifdef HAVE_PEER_SDL2
// SDL's blit of a picture of the same size and depth as the room's strips into a screen of
// the room's width.
void blitPeer(benchmark::State &state, int width, Uint32 format) {
	SDL_Surface *src = SDL_CreateRGBSurfaceWithFormat(0, width, kRows, SDL_BITSPERPIXEL(format), format);
	SDL_Surface *dst = SDL_CreateRGBSurfaceWithFormat(0, width, kRows, SDL_BITSPERPIXEL(format), format);
	if (SDL_ISPIXELFORMAT_INDEXED(format))
		SDL_SetSurfacePalette(src, dst->format->palette);
	std::mt19937 random(113);
	for (int i = 0; i < src->pitch * src->h; ++i)
		((byte *)src->pixels)[i] = (byte)random();
	for (auto _ : state) {
		SDL_BlitSurface(src, nullptr, dst, nullptr);
		benchmark::DoNotOptimize(dst->pixels);
	}
	state.SetItemsProcessed(state.iterations() * width * kRows);
	SDL_FreeSurface(src);
	SDL_FreeSurface(dst);
}
void nesPeer(benchmark::State &state) {
	blitPeer(state, 8 * kNESStrips, SDL_PIXELFORMAT_INDEX8);
}
void pcePeer(benchmark::State &state) {
	blitPeer(state, 8 * kPCEStrips, SDL_PIXELFORMAT_RGB555);
}
#endif

} // namespace

BENCHMARK(drawOurs<NESRoom>)->Name("NESRoomStrips32x16/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(drawOurs<PCERoom>)->Name("PCERoomStrips40x16/ours")->Unit(benchmark::kMicrosecond);
#ifdef HAVE_PEER_SDL2
BENCHMARK(nesPeer)->Name("NESRoomStrips32x16/peer")->Unit(benchmark::kMicrosecond);
BENCHMARK(pcePeer)->Name("PCERoomStrips40x16/peer")->Unit(benchmark::kMicrosecond);
#endif
