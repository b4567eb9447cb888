// The room graphics' operations that the engine core calls and that are not built yet, in
// their least form: each is recorded and changes nothing on screen.

#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

void QuarnEngine::drawSentence() {
	_noteCall("text.drawSentence");
}

void QuarnEngine::towns_processPalCycleField() {
	_noteCall("gfx.towns_processPalCycleField");
}

} // namespace Quarn
