// Rectangles of the room picture kept in byte arrays, packed row by row in a run-length code:
// a code byte gives count = (code >> 1) + 1; an odd code repeats the one byte after it, an even
// code is followed by count bytes as they stand.

#include "common/textconsole.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"

#include <cstring>

namespace Quarn {

namespace {

enum { kMaxBlock = 128, kMaxPackedSize = 65534 };

// The rectangle cut to the room screen's buffers; false when nothing of it is left.
bool clipToRoomScreen(const VirtScreen &vs, int &x1, int &y1, int &x2, int &y2) {
	x1 = MAX(x1, -(int)vs.scrollX);
	x2 = MIN(x2, (int)vs.w - 1 - (int)vs.scrollX);
	y1 = MAX(y1, (int)vs.top);
	y2 = MIN(y2, (int)vs.top + (int)vs.h - 1);
	return x1 <= x2 && y1 <= y2 && vs.backBuffer && vs.format.bytesPerPixel == 1;
}

class Packer {
public:
	explicit Packer(byte *dst) : _dst(dst) {}
	int32 size() const { return _size; }

	void literal(const byte *from, int count) {
		_size += 1 + count;
		if (_dst) {
			*_dst++ = (byte)(2 * count - 2);
			memcpy(_dst, from, (size_t)count);
			_dst += count;
		}
	}
	void run(byte value, int count) {
		_size += 2;
		if (_dst) {
			*_dst++ = (byte)(2 * count - 1);
			*_dst++ = value;
		}
	}

private:
	byte *_dst;
	int32 _size = 0;
};

} // namespace

int32 QuarnEngine_v60he::virtScreenSavePack(byte *dst, const byte *src, int len, int /*unused*/) {
	if (len <= 0)
		return 0;
	Packer out(dst);
	byte pending[0x100];
	int pendingLen = 1, stretchStart = 0, runLen = 0;
	bool running = false;
	pending[0] = src[0];
	for (int i = 1; i < len; ++i) {
		const byte c = src[i], prev = src[i - 1];
		if (running) {
			if (c == prev && runLen < kMaxBlock) {
				++runLen;
				continue;
			}
			out.run(prev, runLen);
			running = false;
			pending[0] = c;
			pendingLen = 1;
			stretchStart = 0;
			continue;
		}
		if (pendingLen + 1 > kMaxBlock) {
			out.literal(pending, pendingLen);
			pending[0] = c;
			pendingLen = 1;
			stretchStart = 0;
			continue;
		}
		pending[pendingLen++] = c;
		if (c != prev) {
			stretchStart = pendingLen - 1;
			continue;
		}
		const int stretch = pendingLen - stretchStart;
		// Two equal bytes after literals are cheaper kept as literals.
		if (stretch == 2 && stretchStart != 0)
			continue;
		if (stretchStart > 0)
			out.literal(pending, stretchStart);
		running = true;
		runLen = stretch;
	}
	if (running)
		out.run(src[len - 1], runLen);
	else
		out.literal(pending, pendingLen);
	return out.size();
}

int32 QuarnEngine_v60he::virtScreenSave(byte *dst, int x1, int y1, int x2, int y2) {
	VirtScreen &vs = _virtscr[kRoomScreen];
	if (!clipToRoomScreen(vs, x1, y1, x2, y2))
		return 0;
	int32 total = 0;
	for (int y = y1; y <= y2; ++y) {
		const int32 size = virtScreenSavePack(dst, vs.getBackPixels(x1, y - vs.top), x2 - x1 + 1, 0);
		total += size;
		if (dst)
			dst += size;
	}
	return total;
}

void QuarnEngine_v60he::virtScreenLoad(int resIdx, int x1, int y1, int x2, int y2) {
	const byte *h = getResourceAddress(rtString, (uint16)resIdx);
	if (!h) {
		warning("virtScreenLoad: %d is no array", resIdx);
		return;
	}
	const int32 held = getResourceSize(rtString, (uint16)resIdx);
	const byte *p = h + 6, *end = h + MAX<int32>(6, held);
	VirtScreen &vs = _virtscr[kRoomScreen];
	if (!clipToRoomScreen(vs, x1, y1, x2, y2))
		return;
	int count = 0;
	bool repeat = false;
	for (int y = y1; y <= y2; ++y) {
		byte *front = vs.getPixels(x1, y - vs.top), *back = vs.getBackPixels(x1, y - vs.top);
		for (int x = x1; x <= x2; ++x) {
			// Data cut short ends the picture where it ends.
			if (p >= end)
				goto done;
			if (count == 0) {
				const byte code = *p++;
				count = (code >> 1) + 1;
				repeat = code & 1;
				if (p >= end)
					goto done;
			}
			const byte pixel = *p;
			if (!repeat || count == 1)
				++p;
			--count;
			*front++ = pixel;
			*back++ = pixel;
		}
	}
done:
	// The rows of the virtual screen that were painted, so that they show.
	markRectAsDirty(kRoomScreen, x1, x2, y1 - vs.top, y2 + 1 - vs.top, 95);
}

void QuarnEngine_v60he::o60_kernelGetFunctions() {
	int32 args[29];
	popArgumentList(args, 29);
	if (args[0] != 1)
		error("o60_kernelGetFunctions: default case %d", args[0]);
	writeVar(0, 0);
	const int32 size = virtScreenSave(nullptr, args[1], args[2], args[3], args[4]);
	// The array's dimensions are 16-bit.
	if (size > kMaxPackedSize) {
		warning("o60_kernelGetFunctions: a packed rectangle of %d bytes is refused", size);
		push(0);
		return;
	}
	byte *data = defineArray(0, kByteArray, 0, size);
	virtScreenSave(data, args[1], args[2], args[3], args[4]);
	push(readVar(0));
}

void QuarnEngine_v60he::o60_kernelSetFunctions() {
	int32 args[29];
	const int count = popArgumentList(args, 29);
	switch (args[0]) {
		case 1:
			virtScreenLoad(args[1], args[2], args[3], args[4], args[5]);
			break;
		case 3:
		case 4:
		case 5:
		case 6:
		case 8:
			break;
		default:
			error("o60_kernelSetFunctions: default case %d (param count %d)", args[0], count);
	}
}

} // namespace Quarn
