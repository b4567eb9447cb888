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
	// The reader over the bytes. The hot loops take a copy held in locals, so that the pixels
	// they write cannot be taken for the reader's own position, and hand it back with commit.
	struct Cursor {
		const byte *at;
		const byte *end;
		bool eos;

		uint32 left() const { return (uint32)(end - at); }
		const byte *current() const { return at; }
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
		uint16 readUint16LE() {
			if (end - at >= 2) {
				const uint16 v = READ_LE_UINT16(at);
				at += 2;
				return v;
			}
			const uint16 lo = readByte();
			return (uint16)(lo | (readByte() << 8));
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
		// Copies what is there of count bytes; a short read sets the end-of-stream state.
		uint32 read(void *dst, uint32 count) {
			const uint32 n = count > left() ? left() : count;
			if (n)
				memcpy(dst, at, n);
			consume(count);
			return n;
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

	FrameBytes() : _data(nullptr), _capacity(0), _base(0), _cur{nullptr, nullptr, false} {}
	~FrameBytes();
	FrameBytes(const FrameBytes &) = delete;
	FrameBytes &operator=(const FrameBytes &) = delete;

	// Takes the bytes from the stream's position to its end; the buffer is kept for the next frame.
	void load(Common::SeekableReadStream &stream);
	// Leaves the stream where decoding stopped.
	void finish(Common::SeekableReadStream &stream) const { stream.seek(pos()); }

	Cursor cursor() const { return _cur; }
	void commit(const Cursor &c) { _cur = c; }
	int64 posOf(const Cursor &c) const { return _base + (c.at - _data); }

	int64 pos() const { return posOf(_cur); }
	int64 size() const { return posOf(Cursor{_cur.end, _cur.end, false}); }
	uint32 left() const { return _cur.left(); }
	bool eos() const { return _cur.eos; }
	const byte *current() const { return _cur.at; }

	byte readByte() { return _cur.readByte(); }
	byte peekByte() const { return _cur.peekByte(); }
	uint16 readUint16BE() { return _cur.readUint16BE(); }
	uint16 readUint16LE() { return _cur.readUint16LE(); }
	uint32 readUint32BE() { return _cur.readUint32BE(); }
	uint32 read(void *dst, uint32 count) { return _cur.read(dst, count); }
	void skip(uint32 count) { _cur.skip(count); }

private:
	byte *_data;
	uint32 _capacity;
	int64 _base;
	Cursor _cur;
};

} // namespace Image

#endif
