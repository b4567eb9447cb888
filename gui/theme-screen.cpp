// The screen surface and back buffer, the dirty-rectangle list and the shading behind dialogs.
#include "common/system.h"
#include "gui/theme-engine.h"

#include <cstring>

namespace GUI {

void ThemeEngine::drawToBackbuffer() {
	if (_vectorRenderer)
		_vectorRenderer->setSurface(&_backBuffer);
}

void ThemeEngine::drawToScreen() {
	if (_vectorRenderer)
		_vectorRenderer->setSurface(&_screen);
}

void ThemeEngine::copyBackBufferToScreen() {
	if (!_screen.getPixels() || !_backBuffer.getPixels())
		return;
	memcpy(_screen.getPixels(), _backBuffer.getPixels(), (size_t)_screen.h * _screen.pitch);
}

void ThemeEngine::restoreBackground(Common::Rect r) {
	if (!_vectorRenderer || _vectorRenderer->getActiveSurface() == &_backBuffer || !r.isValidRect())
		return;
	r = clipToScreen(r);
	_vectorRenderer->blitSurface(&_backBuffer, r);
	addDirtyRect(r);
}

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
	_vectorRenderer->applyScreenShading((Graphics::VectorRenderer::ShadingStyle)shading);
	addDirtyRect(Common::Rect(_screen.w, _screen.h));
}

} // namespace GUI
