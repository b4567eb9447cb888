// The shadow table, through which shadows and darkened actors remap their pixels, and the
// engine's searches for the palette entry nearest a colour.

#include "common/textconsole.h"
#include "engines/quarn/gfx/palette_tables.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

// Rebuilds the shadow table from the room's own palette, and answers nearest-colour searches over
// several palettes. Each search measures distance in its own way, so one colour can give different
// entries in different methods. Two of the methods also write to the current palette: the remap
// when it claims a free entry, and the swap. The last two load the palette they are given into the
// shared _pl before asking it, so neither relies on what an earlier call left there.
void QuarnEngine::setShadowPalette(int redScale, int greenScale, int blueScale, int startColor, int endColor, int start,
                                   int end) {
	if (isAmigaAtlantis())
		return;
	if (!_shadowPalette) {
		warning("setShadowPalette: the game has no shadow table");
		return;
	}
	start = CLIP(start, 0, 256);
	end = CLIP(end, 0, 256);
	startColor = CLIP(startColor, 0, 255);
	endColor = CLIP(endColor, 0, 255);
	const byte *room = getPalettePtr(_curPalIndex, _roomResource);
	if (!room)
		return;
	// A room palette may hold fewer than 256 colours; level() reads the entries beyond it as black
	// instead of running past the resource.
	const int held = MIN(256, payloadSize(room) / 3);
	auto level = [&](int i, int c) -> int { return i < held ? room[3 * i + c] / 4 : 0; };

	// Entries outside start to end then map to themselves; in other games they keep what an
	// earlier call stored.
	if (_game.id == GID_SAMNMAX)
		for (int i = 0; i < 256; ++i)
			_shadowPalette[i] = (byte)i;

	// On the palette's six-bit scale.
	for (int i = start; i < end; ++i) {
		// A scale of 256 keeps the level: a room byte of 200 is level 50, and a scale of 128 makes
		// it 25.
		const int r = (redScale * level(i, 0)) >> 8;
		const int g = (greenScale * level(i, 1)) >> 8;
		const int b = (blueScale * level(i, 2)) >> 8;
		int best = 0, bestDistance = 32000;
		// endColor is included, unlike end. On a tie the lowest entry wins, and an empty range
		// gives 0.
		for (int j = startColor; j <= endColor; ++j) {
			const int distance = ABS(level(j, 0) - r) + ABS(level(j, 1) - g) + ABS(level(j, 2) - b);
			if (distance < bestDistance) {
				bestDistance = distance;
				best = j;
			}
		}
		_shadowPalette[i] = (byte)best;
	}
}

int QuarnEngine::remapPaletteColor(int r, int g, int b, int threshold) {
	auto round = [](int v) { return v >= 256 ? 252 : (v & ~3); };
	r = round(r);
	g = round(g);
	b = round(b);

	int best = 1, bestDistance = 0x7FFFFFFF;
	for (int i = 1; i < 255; ++i) {
		const byte *c = &_currentPalette[3 * i];
		const int dr = (c[0] & ~3) - r, dg = (c[1] & ~3) - g, db = (c[2] & ~3) - b;
		if (!dr && !dg && !db)
			return i;
		const int distance = 3 * dr * dr + 6 * dg * dg + 2 * db * db;
		if (distance < bestDistance) {
			bestDistance = distance;
			best = i;
		}
	}
	// The weights 3, 6 and 2 add up to 11, so a threshold of 10 accepts distances up to 1100, a
	// miss of 10 in every channel. -1 accepts any distance.
	if (threshold == -1 || 11 * threshold * threshold >= bestDistance)
		return best;
	// A free entry takes the colour.
	for (int i = 254; i >= 49; --i) {
		const byte *c = &_currentPalette[3 * i];
		if (c[0] >= 252 && c[1] >= 252 && c[2] >= 252) {
			setPalColor(i, r, g, b);
			return i;
		}
	}
	// With no free entry, the nearest is returned although it exceeds the threshold.
	return best;
}

void QuarnEngine::swapPalColors(int a, int b) {
	// The cast turns negative indices into large values, so one comparison rejects both ends.
	if ((uint)a > 255 || (uint)b > 255)
		error("swapPalColors: invalid values, %d, %d", a, b);
	byte *ca = &_currentPalette[3 * a], *cb = &_currentPalette[3 * b];
	for (int c = 0; c < 3; ++c) {
		const byte t = ca[c];
		ca[c] = cb[c];
		cb[c] = t;
	}
	if (_game.features & GF_16BIT_COLOR) {
		_16BitPalette[a] = rgbToNativeColor(ca[0], ca[1], ca[2]);
		_16BitPalette[b] = rgbToNativeColor(cb[0], cb[1], cb[2]);
	}
	setDirtyColors(a, a);
	setDirtyColors(b, b);
}

byte QuarnEngine::findEGADitherPair(int r, int g, int b) {
	int best = 0, bestDistance = 0x7FFFFFFF;
	for (int pair = 0; pair < 256; ++pair) {
		const byte *first = kEGADitherColors[pair >> 4], *second = kEGADitherColors[pair & 15];
		int distance = 0;
		const int want[3] = {r, g, b};
		for (int c = 0; c < 3; ++c) {
			const int d = ((first[c] + second[c]) >> 1) - want[c];
			distance += d * d;
		}
		// Averaging ignores order, so 0x12 and 0x21 tie and the strict comparison keeps 0x12.
		if (distance < bestDistance) {
			bestDistance = distance;
			best = pair;
		}
	}
	return (byte)best;
}

int QuarnEngine::findPaletteColorFromRGB(const byte *pal, int r, int g, int b) {
	if (r == 0 && g == 0 && b == 0) {
		int darkest = 0, least = 0x7FFFFFFF;
		for (int i = 0; i < 256; ++i) {
			const int sum = pal[3 * i] + pal[3 * i + 1] + pal[3 * i + 2];
			// Among equally dark entries the last wins, here and for white below, which also
			// passes over entry 0.
			if (sum <= least) {
				least = sum;
				darkest = i;
			}
		}
		return darkest;
	}
	if (r == 255 && g == 255 && b == 255) {
		int brightest = 1, most = -1;
		for (int i = 1; i < 256; ++i) {
			const int sum = pal[3 * i] + pal[3 * i + 1] + pal[3 * i + 2];
			if (sum >= most) {
				most = sum;
				brightest = i;
			}
		}
		return brightest;
	}
	_pl.setPalette(pal, 256);
	return _pl.findBestColor((byte)r, (byte)g, (byte)b, Graphics::kColorDistanceWeighted);
}

int QuarnEngine::findBestPaletteColor(const byte *pal, int count, int r, int g, int b) {
	_pl.setPalette(pal, (uint)CLIP(count, 0, 256));
	return _pl.findBestColor((byte)r, (byte)g, (byte)b, Graphics::kColorDistanceWeighted);
}

} // namespace Quarn
