#include "image/codecs/frame_bytes.h"

#include <cstdlib>

namespace Image {

FrameBytes::~FrameBytes() {
	::free(_data);
}

void FrameBytes::load(Common::SeekableReadStream &stream) {
	_base = stream.pos();
	if (_base < 0)
		_base = 0;
	int64 remaining = stream.size() - _base;
	if (remaining < 0)
		remaining = 0;
	// One frame never comes near this; a stream that claims more is read up to it.
	if (remaining > 0x7FFFFFFF)
		remaining = 0x7FFFFFFF;
	if ((uint32)remaining > _capacity) {
		byte *grown = (byte *)realloc(_data, (size_t)remaining);
		if (!grown)
			remaining = _capacity;
		else {
			_data = grown;
			_capacity = (uint32)remaining;
		}
	}
	const uint32 size = remaining ? stream.read(_data, (uint32)remaining) : 0;
	_cur = Cursor{_data, _data + size, false};
}

} // namespace Image
