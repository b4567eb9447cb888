#ifndef IMAGE_CODECS_FRAME_BYTES_H
#define IMAGE_CODECS_FRAME_BYTES_H

#include "common/endian.h"
#include "common/stream.h"
#include "common/types.h"

#include <cstring>

namespace Image {

// The bytes of one frame, taken out of its stream in one read so that the decoders work on
// memory and test every read against what is there. Reads past the end give 0 and set the
// end-of-stream state, as the stream readers do; positions are those of the stream.
class FrameBytes {
public:
	// A reader over the same bytes held in locals: the hot loops read through it, so that the
	// pixels they write cannot be taken for the reader's own position. Hand it back with commit.
	struct Cursor {
		const byte *at;
		const byte *end;
		bool eos;

		uint32 left() const { return (uint32)(end - at); }
		byte readByte() {
			if (at < end)
				return *at++;
			eos = true;
			return 0;
		}
		byte peekByte() const { return at < end ? *at : 0; }
		uint16 readUint16BE() {
			if (end - at >= 2) {
				const uint16 v = READ_BE_UINT16(at);
				at += 2;
				return v;
			}
			const uint16 hi = readByte();
			return (uint16)((hi << 8) | readByte());
		}
		uint32 readUint32BE() {
			const uint32 hi = readUint16BE();
			return (hi << 16) | readUint16BE();
		}
		// Passes over count bytes, or what is left of them (then the end-of-stream state is set).
		void consume(uint32 count) {
			if (count > left()) {
				count = left();
				eos = true;
			}
			at += count;
		}
		// A relative seek: stops at the end and clears the end-of-stream state.
		void skip(uint32 count) {
			at += count > left() ? left() : count;
			eos = false;
		}
	};

	// A copy of a cursor for one function's loop, handed back when the function returns.
	struct LocalCursor {
		Cursor &home;
		Cursor c;
		explicit LocalCursor(Cursor &h) : home(h), c(h) {}
		~LocalCursor() { home = c; }
		LocalCursor(const LocalCursor &) = delete;
		LocalCursor &operator=(const LocalCursor &) = delete;
	};

	Cursor cursor() const { return Cursor{_data + _pos, _data + _size, _eos}; }
	void commit(const Cursor &c) {
		_pos = (uint32)(c.at - _data);
		_eos = c.eos;
	}
	int64 posOf(const Cursor &c) const { return _base + (c.at - _data); }

	FrameBytes() : _data(nullptr), _capacity(0), _size(0), _pos(0), _base(0), _eos(false) {}
	~FrameBytes();
	FrameBytes(const FrameBytes &) = delete;
	FrameBytes &operator=(const FrameBytes &) = delete;

	// Takes the bytes from the stream's position to its end; the buffer is kept for the next frame.
	void load(Common::SeekableReadStream &stream);
	// Leaves the stream where decoding stopped.
	void finish(Common::SeekableReadStream &stream) const { stream.seek(_base + _pos); }

	int64 pos() const { return _base + _pos; }
	int64 size() const { return _base + _size; }
	uint32 left() const { return _size - _pos; }
	bool eos() const { return _eos; }
	const byte *current() const { return _data + _pos; }

	byte readByte() {
		if (_pos < _size)
			return _data[_pos++];
		_eos = true;
		return 0;
	}
	// The next byte without moving; 0 at the end.
	byte peekByte() const { return _pos < _size ? _data[_pos] : 0; }
	uint16 readUint16BE() {
		if (left() >= 2) {
			const uint16 v = READ_BE_UINT16(_data + _pos);
			_pos += 2;
			return v;
		}
		const uint16 hi = readByte();
		return (uint16)((hi << 8) | readByte());
	}
	uint16 readUint16LE() {
		if (left() >= 2) {
			const uint16 v = READ_LE_UINT16(_data + _pos);
			_pos += 2;
			return v;
		}
		const uint16 lo = readByte();
		return (uint16)(lo | (readByte() << 8));
	}
	uint32 readUint32BE() {
		const uint32 hi = readUint16BE();
		return (hi << 16) | readUint16BE();
	}
	// Copies what is there of count bytes; a short read sets the end-of-stream state.
	uint32 read(void *dst, uint32 count) {
		if (count > left()) {
			count = left();
			_eos = true;
		}
		if (count) {
			memcpy(dst, _data + _pos, count);
			_pos += count;
		}
		return count;
	}
	// A relative seek that stops at either end; like a seek it clears the end-of-stream state.
	void skip(int64 count) {
		int64 target = (int64)_pos + count;
		if (target < 0)
			target = 0;
		if (target > _size)
			target = _size;
		_pos = (uint32)target;
		_eos = false;
	}

private:
	byte *_data;
	uint32 _capacity;
	uint32 _size;
	uint32 _pos;
	int64 _base;
	bool _eos;
};

} // namespace Image

#endif
