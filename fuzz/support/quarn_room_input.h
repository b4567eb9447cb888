#ifndef FUZZ_SUPPORT_QUARN_ROOM_INPUT_H
#define FUZZ_SUPPORT_QUARN_ROOM_INPUT_H

// The room targets' common ground: an input's bytes become room 1 of an engine, with the
// resource tables a room change fills; fatal errors of damaged data jump back to the target.
//
//   Common::installErrorHandler(FuzzSupport::leaveOnFatal);
//   if (setjmp(FuzzSupport::g_fatal) == 0) { FuzzSupport::putRoom(vm, data, size, 550000); ... }
//   Common::installErrorHandler(nullptr);

#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"

#include <csetjmp>
#include <cstring>

namespace FuzzSupport {

inline jmp_buf g_fatal;

inline bool leaveOnFatal(const char *) {
	longjmp(g_fatal, 1);
}

inline void putRoom(Quarn::QuarnEngine &vm, const uint8_t *data, size_t size, int heapMax) {
	Quarn::ResourceManager &res = *vm._res;
	res.allocResTypeData(Quarn::rtRoom, Quarn::makeTag('R', 'O', 'O', 'M'), 2, Quarn::kResModeStatic);
	res.allocResTypeData(Quarn::rtMatrix, 0, 10, Quarn::kResModeDynamic);
	res.allocResTypeData(Quarn::rtScaleTable, 0, 5, Quarn::kResModeDynamic);
	res.setHeapThreshold(400000, heapMax);
	byte *room = res.createResource(Quarn::rtRoom, 1, (uint32)size);
	if (size)
		memcpy(room, data, size);
	vm._numGlobalScripts = 200;
	vm._roomResource = 1;
	vm._currentRoom = 1;
}

// The screens of a game whose room area spans rows 16 to 143, with their text surface.
inline void prepareScreens(Quarn::QuarnEngine &vm) {
	vm._res->allocResTypeData(Quarn::rtBuffer, 0, 10, Quarn::kResModeDynamic);
	vm._textSurface.create((int16)vm._screenWidth, (int16)vm._screenHeight, Graphics::PixelFormat::createFormatCLUT8());
	vm.clearTextSurface();
	vm.initScreens(16, 144);
}

} // namespace FuzzSupport

#endif
