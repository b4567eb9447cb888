// Packed screen rectangles from damaged arrays: the input's rectangle is painted from the rest of
// the input as packed data, which must end cleanly however short or long it is; the rectangle
// painted is then packed and painted again, which must give the same pixels.
//
// Input: four 16-bit little-endian coordinates (left, top, right, bottom, both edges inclusive),
// then the packed bytes.
#include "script_rig.h"

#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/resource/resource.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const size_t kMostData = 65535;

// Both buffers, a row at a time: a pixel at a time was most of an input's work.
std::vector<byte> pixels(Quarn::VirtScreen &vs) {
	const size_t row = (size_t)vs.w * vs.format.bytesPerPixel;
	std::vector<byte> out(2 * row * (size_t)vs.h);
	for (int y = 0; y < vs.h; ++y) {
		memcpy(&out[2 * row * (size_t)y], vs.getPixels(0, y), row);
		memcpy(&out[2 * row * (size_t)y + row], vs.getBackPixels(0, y), row);
	}
	return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 8 || size - 8 > kMostData)
		return 0;
	int16 rect[4];
	for (int i = 0; i < 4; ++i)
		rect[i] = (int16)(input[2 * i] | input[2 * i + 1] << 8);
	QuarnTest::ScriptRig rig(6, 0, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformWindows, 0, 61);
	Quarn::QuarnEngine_v60he &vm = static_cast<Quarn::QuarnEngine_v60he &>(rig.vm());
	vm._numArray = 4;
	vm._res->allocResTypeData(Quarn::rtString, 0, 4, Quarn::kResModeDynamic);
	vm._arraySlot = (byte *)calloc(4, 1); // the engine frees it
	Quarn::VirtScreen &vs = vm._virtscr[Quarn::kRoomScreen];
	const int length = (int)(size - 8);
	const std::string fatal = rig.expectFatal([&] {
		byte *data = vm.defineArray(100, Quarn::QuarnEngine_v6::kByteArray, 0, length > 0 ? length - 1 : 0);
		memcpy(data, input + 8, (size_t)length);
		vm.virtScreenLoad(vm.readVar(100), rect[0], rect[1], rect[2], rect[3]);
	});
	if (!fatal.empty())
		return 0;
	const std::vector<byte> painted = pixels(vs);
	std::string again = rig.expectFatal([&] {
		const int32 packed = vm.virtScreenSave(nullptr, rect[0], rect[1], rect[2], rect[3]);
		if (packed <= 0 || packed > 65534)
			return;
		byte *data = vm.defineArray(101, Quarn::QuarnEngine_v6::kByteArray, 0, packed);
		vm.virtScreenSave(data, rect[0], rect[1], rect[2], rect[3]);
		vm.virtScreenLoad(vm.readVar(101), rect[0], rect[1], rect[2], rect[3]);
	});
	if (!again.empty() || pixels(vs) != painted) {
		fprintf(stderr, "The painted rectangle packed and painted again differs: \"%s\"\n", again.c_str());
		abort();
	}
	return 0;
}
