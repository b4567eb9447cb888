// The camera's view of the room: which room strips are visible and where the room area's
// window into its buffer begins.

#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

void QuarnEngine::cameraMoved() {
	if (_camera.curX < _screenWidth / 2)
		_camera.curX = (int16)(_screenWidth / 2);
	else if (_camera.curX > _roomWidth - _screenWidth / 2)
		_camera.curX = (int16)(_roomWidth - _screenWidth / 2);
	// A room narrower than the screen shows from its left edge, never from left of it.
	if (_camera.curX < _screenWidth / 2)
		_camera.curX = (int16)(_screenWidth / 2);

	const int strips = _gdi->_numStrips;
	_firstVisibleStrip = _camera.curX / 8 - strips / 2;
	_lastVisibleStrip = _firstVisibleStrip + strips - 1;
	_viewTop = _camera.curY - _screenHeight / 2;
	_virtscr[kRoomScreen].scrollX = (uint16)(_firstVisibleStrip * 8);
}

} // namespace Quarn
