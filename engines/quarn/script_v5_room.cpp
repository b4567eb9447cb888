// The version-5 room instructions. Only the screen split of roomOps is built so far, which a
// game needs before its room shows as it should; the rest come with the room instructions.
// The version-3 and version-4 tables keep them.

#include "common/textconsole.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

void QuarnEngine_v5::o5_roomOps() {
	// Version 3 reads both operands before the sub-opcode.
	const bool operandsFirst = _game.version == 3 && _game.platform != Common::kPlatformPCEngine;
	int a = 0, b = 0;
	if (operandsFirst) {
		a = getVarOrDirectWord(0x80);
		b = getVarOrDirectWord(0x40);
	}
	_opcode = fetchScriptByte();
	const int sub = _opcode & 0x1F;
	if (sub < 1 || sub > 16)
		error("o5_roomOps: unknown subopcode %d", sub);
	if (sub != 3)
		error("o5_roomOps: sub-opcode %d is not built", sub);
	if (!operandsFirst) {
		a = getVarOrDirectWord(0x80);
		b = getVarOrDirectWord(0x40);
	}
	// The room area spans rows a to b: a split outside the screen would give a band of no
	// rows or fewer.
	if (a < 0 || a > b || b > _screenHeight)
		error("o5_roomOps: the screen split %d to %d leaves the screen of %d rows", a, b, _screenHeight);
	initScreens(a, b);
}

} // namespace Quarn
