#ifndef ENGINES_QUARN_GFX_SCREEN_H
#define ENGINES_QUARN_GFX_SCREEN_H

// The engine's virtual screens, text renderer and FM-Towns layers, in the least form the
// engine core needs until the room graphics are built.

#include "common/types.h"

namespace Quarn {

class QuarnEngine;

enum VirtScreenNumber { kMainVirtScreen = 0, kTextVirtScreen = 1, kVerbVirtScreen = 2, kBannerVirtScreen = 3 };

struct VirtScreen {
	int16 w = 0, h = 0;
	int16 pitch = 0;
	byte *pixels = nullptr;
	byte bytesPerPixel = 1;
	uint16 topline = 0;
	uint16 xstart = 0; // scroll offset
	VirtScreenNumber number = kMainVirtScreen;
	byte *backBuf = nullptr;
};

class CharsetRenderer {
public:
	explicit CharsetRenderer(QuarnEngine *vm) : _vm(vm) {}
	virtual ~CharsetRenderer() {}

protected:
	QuarnEngine *_vm;
};

// The layered output of the FM-Towns releases.
class TownsScreen {
public:
	virtual ~TownsScreen() {}
};

} // namespace Quarn

#endif
