// The screen surface and back buffer, the dirty-rectangle list and the shading behind dialogs.
#include "common/system.h"
#include "gui/theme-engine.h"

#include <cstring>

namespace GUI {

// The target chosen here also steers the restoring methods: restoreBackground does nothing while
// the back buffer is the target, and restoreDesk then adds no dirty rectangle.
void ThemeEngine::drawToBackbuffer() {
	if (_vectorRenderer)
		_vectorRenderer->setSurface(&_backBuffer);
}

void ThemeEngine::drawToScreen() {
	if (_vectorRenderer)
		_vectorRenderer->setSurface(&_screen);
}

namespace {

// The pixels of r copied from one surface to another of the same size and format.
void copyArea(Graphics::ManagedSurface &to, const Graphics::ManagedSurface &from, const Common::Rect &r) {
	// Copies row by row, using only the width of r, so pixels beside it stay untouched.
	const size_t bytes = (size_t)r.width() * to.format.bytesPerPixel;
	for (int y = r.top; y < r.bottom; ++y)
		memcpy(to.getBasePtr(r.left, y), from.getBasePtr(r.left, y), bytes);
}

// The pixels of a tile of the back-buffer tiling.
Common::Rect tileRect(int tx, int ty, int w, int h) {
	// Tiles on the right and bottom edges may reach past the surface, so callers clip the result.
	return Common::Rect((int16)(tx * w), (int16)(ty * h), (int16)((tx + 1) * w), (int16)((ty + 1) * h));
}

} // namespace

// Sizes the tile table, rounding up so that a partial tile gets an entry: with tiles 64 wide, a
// width of 650 gives 713 / 64 = 11. An entry of 1 means that the back buffer's pixels for that
// tile lie in _screen; _backTilesInScreen counts those entries.
void ThemeEngine::resetBackBufferTiles() {
	_backTilesX = (_screen.w + kBackTileW - 1) / kBackTileW;
	const int tilesY = (_screen.h + kBackTileH - 1) / kBackTileH;
	_backInScreen.resize((uint)(_backTilesX * tilesY));
	if (!_backInScreen.empty())
		memset(_backInScreen.data(), 0, _backInScreen.size());
	_backTilesInScreen = 0;
}

// Must run before anything changes these screen pixels: where they are the sole copy of the back
// buffer, they are moved back first.
void ThemeEngine::takeBackBufferTiles(const Common::Rect &r) {
	if (!_backTilesInScreen || !r.isValidRect())
		return;
	const Common::Rect area = clipToScreen(r);
	if (area.isEmpty())
		return;
	for (int ty = area.top / kBackTileH; ty <= (area.bottom - 1) / kBackTileH; ++ty)
		for (int tx = area.left / kBackTileW; tx <= (area.right - 1) / kBackTileW; ++tx) {
			byte &inScreen = _backInScreen[ty * _backTilesX + tx];
			if (!inScreen)
				continue;
			// The whole tile is copied, even if r touches one pixel of it, because its flag speaks
			// for all of it.
			copyArea(_backBuffer, _screen, clipToScreen(tileRect(tx, ty, kBackTileW, kBackTileH)));
			inScreen = 0;
			--_backTilesInScreen;
		}
}

const Graphics::ManagedSurface &ThemeEngine::getBackBuffer() {
	takeBackBufferTiles(Common::Rect(_screen.w, _screen.h));
	return _backBuffer;
}

void ThemeEngine::copyBackBufferToScreen() {
	if (!_screen.getPixels() || !_backBuffer.getPixels() || _backInScreen.empty())
		return;
	// With no tile in the screen, the two surfaces swap pixels instead of copying them. Every tile
	// is then flagged, since _backBuffer is left with the old screen contents.
	if (!_backTilesInScreen) {
		// The screen takes the back buffer's pixels, and the back buffer keeps them there.
		Graphics::Surface pixels = _screen.rawSurface();
		_screen.rawSurface() = _backBuffer.rawSurface();
		_backBuffer.rawSurface() = pixels;
		memset(_backInScreen.data(), 1, _backInScreen.size());
		_backTilesInScreen = _backInScreen.size();
		return;
	}
	// Where the back buffer's pixels are in the screen, the screen holds them already.
	for (int i = 0; i < (int)_backInScreen.size(); ++i)
		if (!_backInScreen[i]) {
			// Tiles are numbered row by row: with 5 to a row, entry 7 is column 2, row 1.
			const int tx = i % _backTilesX, ty = i / _backTilesX;
			copyArea(_screen, _backBuffer, clipToScreen(tileRect(tx, ty, kBackTileW, kBackTileH)));
		}
}

void ThemeEngine::restoreBackground(Common::Rect r) {
	if (!_vectorRenderer || _vectorRenderer->getActiveSurface() == &_backBuffer || !r.isValidRect())
		return;
	r = clipToScreen(r);
	if (!_backTilesInScreen) {
		_vectorRenderer->blitSurface(&_backBuffer, r);
	} else if (!r.isEmpty()) {
		// A tile whose back-buffer pixels the screen holds is restored already.
		for (int ty = r.top / kBackTileH; ty <= (r.bottom - 1) / kBackTileH; ++ty)
			for (int tx = r.left / kBackTileW; tx <= (r.right - 1) / kBackTileW; ++tx) {
				if (_backInScreen[ty * _backTilesX + tx])
					continue;
				// Clipped to r, so that drawing elsewhere in the tile survives.
				Common::Rect part = tileRect(tx, ty, kBackTileW, kBackTileH);
				part.clip(r);
				_vectorRenderer->blitSurface(&_backBuffer, part);
			}
	}
	addDirtyRect(r);
}

void ThemeEngine::restoreDesk(Common::Rect r) {
	if (!_vectorRenderer || !_desk.getPixels() || !r.isValidRect())
		return;
	r = clipToClip(clipToScreen(r));
	if (r.isEmpty())
		return;
	// Needed for either target: a tile still flagged would later have its back-buffer pixels taken
	// from the screen, over what is written here.
	takeBackBufferTiles(r);
	copyArea(*_vectorRenderer->getActiveSurface(), _desk, r);
	if (_vectorRenderer->getActiveSurface() == &_screen)
		addDirtyRect(r);
}

// Keeps the list free of rectangles that lie inside one another. Partly overlapping ones both
// stay.
void ThemeEngine::addDirtyRect(Common::Rect r) {
	if (!r.isValidRect())
		return;
	r = clipToScreen(r);
	if (r.isEmpty())
		return;
	for (Common::List<Common::Rect>::iterator i = _dirtyScreen.begin(); i != _dirtyScreen.end();) {
		if (i->contains(r))
			return;
		if (r.contains(*i))
			i = _dirtyScreen.erase(i);
		else
			++i;
	}
	_dirtyScreen.push_back(r);
}

void ThemeEngine::updateScreen() {
	if (_vectorRenderer)
		for (Common::List<Common::Rect>::const_iterator i = _dirtyScreen.begin(); i != _dirtyScreen.end(); ++i)
			_vectorRenderer->copyFrame(_system, *i);
	_dirtyScreen.clear();
}

void ThemeEngine::applyScreenShading(ShadingStyle shading) {
	if (shading == kShadingNone || !_vectorRenderer)
		return;
	// Shading changes the whole screen, so every tile the back buffer still keeps there is taken
	// out first.
	takeBackBufferTiles(Common::Rect(_screen.w, _screen.h));
	// The cast needs both enums to use the same numbers for the same styles.
	_vectorRenderer->applyScreenShading((Graphics::VectorRenderer::ShadingStyle)shading);
	addDirtyRect(Common::Rect(_screen.w, _screen.h));
}

} // namespace GUI
