// What the version-5 room instructions call of the objects and the FM-Towns screen, in the least form until those are
// built: each call is recorded with its arguments.

#include "engines/quarn/quarn.h"

namespace Quarn {

void QuarnEngine::towns_refreshLayers() {
	if (_townsScreen)
		_noteCall("gfx.towns_refreshLayers");
}

void QuarnEngine::towns_toggleLayers(int mask) {
	if (_townsScreen)
		_noteCall("gfx.towns.toggleLayers", {mask});
}

void QuarnEngine::towns_clearLayer(int layer) {
	if (_townsScreen)
		_noteCall("gfx.towns.clearLayer", {layer});
}

} // namespace Quarn
