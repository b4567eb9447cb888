// The version-6 kernel instructions: numbered operations and queries of the engine, each with
// its operands in one argument list whose first element is the function's number.

#include "common/textconsole.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/imuse/imuse.h"
#include "engines/quarn/input/verbs.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v6.h"

namespace Quarn {

namespace {

enum { kKernelListSize = 30 };

// The keys that stand for one key code of the PC keyboard: its keypad digit, the key itself
// and, for the arrows, the digit key of the same number.
struct KeyGroup {
	int code;
	int keys[3]; // 0 ends the group early
};

const KeyGroup kKeyGroups[] = {
    {327, {263, 278, 0}},  {328, {264, 273, 56}}, {329, {265, 280, 0}},  {331, {260, 276, 52}},
    {333, {262, 275, 54}}, {335, {257, 279, 0}},  {336, {258, 274, 50}}, {337, {259, 281, 0}},
};

} // namespace

int QuarnEngine_v6::isKeyDown(int code) {
	auto held = [this](int key) { return key >= 0 && key < kKeyMapSize && _keyDownMap[key]; };
	for (const KeyGroup &g : kKeyGroups) {
		if (g.code != code)
			continue;
		for (int key : g.keys)
			if (key && held(key))
				return 1;
		return 0;
	}
	return held(code) ? 1 : 0;
}

void QuarnEngine_v6::o6_kernelSetFunctions() {
	int32 args[kKernelListSize];
	const int count = popArgumentList(args, kKernelListSize);
	switch (args[0]) {
		case 3:
			break;
		case 4:
			grabCursorFromScreen(args[1], args[2], args[3], args[4]);
			break;
		case 5:
			fadeOut(args[1]);
			break;
		case 6:
			_fullRedraw = true;
			redrawBgStrips();
			setActorRedrawFlags();
			processActors();
			fadeIn(args[1]);
			break;
		case 8:
			if (startEmbeddedGame())
				yieldTurn();
			break;
		case 9:
			killAllScriptsExceptCurrent();
			break;
		case 104:
			nukeFlObjects(args[2], args[3]);
			break;
		case 107: {
			Actor *a = derefActor(args[1], "o6_kernelSetFunctions: 107");
			a->_scalex = (byte)args[2];
			a->_needRedraw = true;
			if (_game.heversion == 70)
				a->_needBgReset = true;
			break;
		}
		case 108:
		case 109:
			if (count != 6)
				error("o6_kernelSetFunctions sub op %d: expected 6 params but got %d", args[0], count);
			setShadowPalette(args[3], args[4], args[5], args[1], args[2], 0, 256);
			break;
		case 110:
			clearCharsetMask();
			break;
		case 111: {
			Actor *a = derefActor(args[1], "o6_kernelSetFunctions: 111");
			a->_shadowMode = (byte)(args[2] + args[3]);
			break;
		}
		case 112:
			setShadowPalette(args[3], args[4], args[5], args[1], args[2], args[6], args[7]);
			break;
		case 114:
			if (_game.id != GID_SAMNMAX)
				error("stub o6_kernelSetFunctions_114()");
			if (enhancementEnabled(0x2))
				setDirtyColors(0, 255);
			else
				applyGrayscaleToPaletteRange(0, 254);
			break;
		case 117:
			freezeScripts(128);
			break;
		case 119:
			enqueueObject(args[1], args[2], args[3], args[4], args[5], args[6], args[7], args[8], 0);
			break;
		case 120:
			swapPalColors(args[1], args[2]);
			break;
		case 122: {
			// A game without the music system gets no result rather than a call into nothing.
			int32 r = 0;
			if (_imuse) {
				int list[kKernelListSize];
				for (int i = 0; i < kKernelListSize - 1; ++i)
					list[i] = args[i + 1];
				r = _imuse->doCommand(count - 1, list);
			}
			VAR(VAR_SOUNDRESULT) = (int16)r;
			break;
		}
		case 123:
			copyPalColor(args[2], args[1]);
			break;
		case 124:
			_saveSoundState = args[1];
			break;
		default:
			error("o6_kernelSetFunctions: default case %d (param count %d)", args[0], count);
	}
}

void QuarnEngine_v6::o6_kernelGetFunctions() {
	int32 args[kKernelListSize];
	popArgumentList(args, kKernelListSize);
	// The room object of a query; one not in the room is a fault of the script.
	auto roomObject = [&]() -> const RoomObject & {
		const int i = getObjectIndex(args[1]);
		if (i <= 0)
			error("Assertion failed: i (object %d is not in the room)", args[1]);
		return _roomObjects[i - 1];
	};
	switch (args[0]) {
		case 113: {
			VirtScreen &vs = _virtscr[kRoomScreen];
			const int column = args[1] + vs.scrollX, row = args[2];
			if (!vs.getPixels() || column < 0 || column >= vs.w || row < 0 || row >= vs.h)
				push(0);
			else
				push(*((const byte *)vs.getPixels() + row * vs.pitch + column));
			break;
		}
		case 115:
			push(findBoxAtPoint(args[1], args[2]));
			break;
		case 116:
			push(checkXYInBoxBounds(args[3], args[1], args[2]) ? 1 : 0);
			break;
		case 206:
			push(remapPaletteColor(args[1], args[2], args[3], -1));
			break;
		case 207:
			push(roomObject().xPos);
			break;
		case 208:
			push(roomObject().yPos);
			break;
		case 209:
			push(roomObject().width);
			break;
		case 210:
			push(roomObject().height);
			break;
		case 211:
			push(isKeyDown(args[1]));
			break;
		case 212:
			push(derefActor(args[1], "o6_kernelGetFunctions:212")->_frame);
			break;
		case 213:
		case 214: {
			const int slot = getVerbSlot(args[1], 0);
			if (slot < 0 || slot >= (int)_verbs.size())
				error("o6_kernelGetFunctions: verb %d has no slot", args[1]);
			const VerbSlot &vs = _verbs[slot];
			push(args[0] == 213 ? vs.curRect.left : vs.curRect.top);
			break;
		}
		case 215: {
			const int box = args[1];
			// Beyond the table, the box's own flags answer.
			if (box >= 0 && box < (int)ARRAYSIZE(_extraBoxFlags) && (_extraBoxFlags[box] & 0xFF) == 0xC0)
				push(_extraBoxFlags[box]);
			else
				push(getBoxFlags(box));
			break;
		}
		default:
			error("o6_kernelGetFunctions: default case %d", args[0]);
	}
}

} // namespace Quarn
