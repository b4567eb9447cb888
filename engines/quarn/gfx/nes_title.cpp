// The NES cartridge's title screens: the first for up to 5 seconds, the second for up to 5.5
// seconds with eight sparkles appearing one after another; Escape or a mouse button skips the
// current wait. Each sparkle chirps on the NES sound player, when that is the music engine.
//
// The screens come from the ROM: a tile whose pattern lies past the data read stays colour 0,
// and name-table or attribute bytes past their data read as 0.

#include "common/events.h"
#include "common/system.h"
#include "engines/quarn/players/player_nes.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/file.h"

#include <cstring>
#include <vector>

namespace Quarn {

namespace {

const int kWidth = kNESTitleWidth, kHeight = kNESTitleHeight;
const int kSparkles = 8;
const int kSparkleX[kSparkles] = {37, 62, 93, 107, 146, 164, 204, 229};
const int kSparkleY[kSparkles] = {104, 72, 96, 62, 109, 94, 80, 61};

// Each sparkle's chirp: four register groups of the two pulses, each with its wait in frames.
const byte kTitleChirps[kSparkles][Player_NES::kChirpRecords * Player_NES::kChirpRecordSize] = {
    {0x03, 0x05, 0x00, 0x0A, 0x40, 0x04, 0x07, 0x05, 0x00, 0x0E, 0x40, 0x04,
     0x03, 0x05, 0x00, 0x0B, 0x40, 0x04, 0x07, 0x05, 0x00, 0x10, 0x40, 0x04},
    {0x03, 0x05, 0x00, 0x0B, 0x40, 0x04, 0x07, 0x05, 0x00, 0x10, 0x40, 0x04,
     0x03, 0x05, 0x00, 0x09, 0x40, 0x04, 0x07, 0x05, 0x00, 0x12, 0x40, 0x04},
    {0x03, 0x05, 0x00, 0x09, 0x40, 0x04, 0x07, 0x05, 0x00, 0x12, 0x40, 0x04,
     0x03, 0x05, 0x00, 0x0A, 0x40, 0x04, 0x07, 0x05, 0x00, 0x0F, 0x40, 0x04},
    {0x03, 0x05, 0x00, 0x08, 0x40, 0x04, 0x07, 0x05, 0x00, 0x11, 0x40, 0x04,
     0x03, 0x05, 0x00, 0x09, 0x40, 0x04, 0x07, 0x05, 0x00, 0x0E, 0x40, 0x04},
    {0x07, 0x05, 0x00, 0x0E, 0x40, 0x04, 0x03, 0x05, 0x00, 0x0C, 0x40, 0x04,
     0x07, 0x05, 0x00, 0x0D, 0x40, 0x04, 0x03, 0x05, 0x00, 0x08, 0x40, 0x04},
    {0x07, 0x05, 0x00, 0x0F, 0x40, 0x04, 0x03, 0x05, 0x00, 0x08, 0x40, 0x04,
     0x07, 0x05, 0x00, 0x11, 0x40, 0x04, 0x03, 0x05, 0x00, 0x09, 0x40, 0x04},
    {0x07, 0x05, 0x00, 0x0B, 0x40, 0x04, 0x03, 0x05, 0x00, 0x09, 0x40, 0x04,
     0x07, 0x05, 0x00, 0x0D, 0x40, 0x04, 0x03, 0x05, 0x00, 0x0A, 0x40, 0x04},
    {0x07, 0x05, 0x00, 0x11, 0x40, 0x04, 0x03, 0x05, 0x00, 0x09, 0x40, 0x04,
     0x07, 0x05, 0x00, 0x0E, 0x40, 0x04, 0x03, 0x05, 0x00, 0x0C, 0x40, 0x04},
};

// The 2-bit pixel k (0 leftmost) of row r of a 16-byte tile.
int tilePixel(const byte *tile, int r, int k) {
	return ((tile[r] >> (7 - k)) & 1) | (((tile[r + 8] >> (7 - k)) & 1) << 1);
}

bool skipPressed(const Common::Event &ev) {
	return (ev.type == Common::EVENT_KEYDOWN && ev.kbd.keycode == 27) || ev.type == Common::EVENT_LBUTTONDOWN ||
	       ev.type == Common::EVENT_RBUTTONDOWN;
}

struct Sparkle {
	int x, y, frame;
};

struct PendingChirp {
	int sparkle, delay;
};

} // namespace

void drawNESTitleScreen(const QuarnNESFile::NESTitleScreen &t, byte *frame) {
	memset(frame, 0, kWidth * kHeight);
	const byte background = t.palette.empty() ? 0 : t.palette[0] & 0x3F;
	for (int ty = 0; ty < 30; ++ty) {
		for (int tx = 0; tx < 32; ++tx) {
			const uint idx = ty * 32 + tx;
			const uint number = idx < t.nameTable.size() ? t.nameTable[idx] : 0;
			if ((number + 1) * 16 > t.tiles.size())
				continue;
			const uint ai = (ty / 4) * 8 + tx / 4;
			const int attribute = ai < t.attributes.size() ? t.attributes[ai] : 0;
			const int sub = (attribute >> (2 * ((ty & 2) + ((tx & 2) ? 1 : 0)))) & 3;
			const byte *tile = &t.tiles[number * 16];
			for (int r = 0; r < 8; ++r) {
				byte *row = frame + (ty * 8 + r) * kWidth + tx * 8;
				for (int k = 0; k < 8; ++k) {
					const int v = tilePixel(tile, r, k);
					row[k] = (v == 0 || t.palette.size() < 16) ? background : t.palette[(sub * 4 + v) & 31] & 0x3F;
				}
			}
		}
	}
}

void QuarnEngine::showNESTitleScreens() {
	QuarnNESFile *file = dynamic_cast<QuarnNESFile *>(_fileHandle);
	if (!file)
		return;
	resetPalette();
	std::vector<byte> frame(kWidth * kHeight), shown(kWidth * kHeight);
	auto show = [&](const byte *pixels) {
		_system->copyRectToScreen(pixels, kWidth, 0, 0, kWidth, kHeight);
		_system->updateScreen();
	};
	auto waitOrSkip = [&](uint32 ms) {
		const uint32 start = _system->getMillis();
		for (;;) {
			Common::Event ev;
			const bool pending = _eventMan && _eventMan->pollEvent(ev);
			if (pending && skipPressed(ev))
				return;
			if (!pending && _system->getMillis() - start >= ms)
				return;
			if (shouldQuit())
				return;
			if (!pending)
				_system->delayMillis(10);
		}
	};

	for (int screen = 0; screen < 2; ++screen) {
		QuarnNESFile::NESTitleScreen title;
		if (!file->loadTitleScreen(screen, title))
			return;
		drawNESTitleScreen(title, frame.data());
		show(frame.data());
		if (screen == 0)
			waitOrSkip(5000);
	}

	Common::Array<byte> sprites, palette;
	if (!file->loadTitleSprites(sprites) || !file->loadTitlePalette(palette) || palette.size() < 16) {
		waitOrSkip(5500);
		return;
	}

	// The sparkles: one more every 24 ticks of 16 ms, each through six frames of 10 ticks.
	const uint32 start = _system->getMillis();
	uint32 lastTick = start;
	int frameCountdown = 10, spawnCountdown = 24, next = 0, spawned = 0;
	std::vector<Sparkle> active;
	std::vector<PendingChirp> chirps;
	Player_NES *sound = dynamic_cast<Player_NES *>(_musicEngine);
	for (;;) {
		Common::Event ev;
		bool skip = false;
		while (_eventMan && _eventMan->pollEvent(ev))
			skip = skip || skipPressed(ev);
		if (skip || shouldQuit())
			return;
		const uint32 now = _system->getMillis();
		if (now - start > 5499)
			return;
		const uint32 elapsed = now - lastTick;
		if (elapsed <= 15) {
			_system->delayMillis(1);
			continue;
		}
		const int ticks = (int)MIN<uint32>(5, elapsed / 16);
		for (int t = 0; t < ticks; ++t) {
			if (--frameCountdown < 0) {
				frameCountdown = 10;
				for (int i = (int)active.size() - 1; i >= 0; --i)
					if (++active[i].frame > 5)
						active.erase(active.begin() + i);
			}
			if (spawned < kSparkles && --spawnCountdown < 0) {
				spawnCountdown = 24;
				active.push_back(Sparkle{kSparkleX[next], kSparkleY[next], 0});
				chirps.push_back(PendingChirp{next, 1});
				next = (next + 1) & 7;
				++spawned;
			}
			for (int i = (int)chirps.size() - 1; i >= 0; --i) {
				if (chirps[i].delay-- > 1)
					continue;
				if (sound && chirps[i].sparkle < kSparkles)
					sound->startTitleChirp(kTitleChirps[chirps[i].sparkle]);
				chirps.erase(chirps.begin() + i);
			}
		}
		lastTick += ticks * 16;

		shown = frame;
		for (const Sparkle &s : active) {
			// A sparkle frame whose tile lies past the sprite data is left out.
			if ((uint)(s.frame + 1) * 16 > sprites.size())
				continue;
			const byte *tile = &sprites[s.frame * 16];
			for (int r = 0; r < 8; ++r) {
				for (int k = 0; k < 8; ++k) {
					const int v = tilePixel(tile, r, k);
					const int x = s.x + k, y = s.y + r;
					if (v && x < kWidth && y < kHeight)
						shown[y * kWidth + x] = palette[v] & 0x3F;
				}
			}
		}
		show(shown.data());
	}
}

} // namespace Quarn
