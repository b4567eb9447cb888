#ifndef AUDIO_DECODERS_READAHEAD_H
#define AUDIO_DECODERS_READAHEAD_H

#include "common/stream.h"
#include "common/types.h"

namespace Audio {

// Byte reads of a seekable source through a private buffer, so that decoders that take a
// byte at a time on the audio thread make one virtual read per few kilobytes. Positions and
// the end flag are those the source would show had every byte been read on its own: eos()
// turns true only once a read asked for a byte past the end, and a seek clears it.
class ReadAhead {
public:
	explicit ReadAhead(Common::SeekableReadStream *source)
	    : _source(source), _bufPos(source->pos()), _len(0), _idx(0), _eos(source->eos()) {}

	int64 pos() const { return _bufPos + _idx; }
	bool eos() const { return _eos; }
	bool err() const { return _source->err(); }
	int64 size() const { return _source->size(); }

	byte readByte() {
		if (_idx < _len)
			return _buf[_idx++];
		return refillAndRead();
	}
	uint16 readUint16LE() {
		const byte lo = readByte();
		return (uint16)(lo | (readByte() << 8));
	}
	uint16 readUint16BE() {
		const byte hi = readByte();
		return (uint16)((hi << 8) | readByte());
	}
	int16 readSint16LE() { return (int16)readUint16LE(); }
	uint32 readUint32LE() {
		const uint32 lo = readUint16LE();
		return lo | ((uint32)readUint16LE() << 16);
	}

	// An absolute position in the source; within the buffered bytes no call is made.
	bool seek(int64 target) {
		if (target >= _bufPos && target <= _bufPos + _len) {
			_idx = (uint32)(target - _bufPos);
			_eos = false;
			return true;
		}
		const bool ok = _source->seek(target, SEEK_SET);
		_bufPos = _source->pos();
		_len = _idx = 0;
		_eos = _source->eos();
		return ok;
	}
	bool skip(int64 n) { return seek(pos() + n); }

private:
	static const uint32 kSize = 4096;

	byte refillAndRead() {
		_bufPos += _len;
		_idx = 0;
		_len = _source->err() ? 0 : _source->read(_buf, kSize);
		if (_len == 0) {
			_eos = true;
			return 0;
		}
		return _buf[_idx++];
	}

	Common::SeekableReadStream *_source;
	int64 _bufPos; // source position of _buf[0]
	uint32 _len;   // bytes held in _buf
	uint32 _idx;   // next byte of _buf to hand out
	bool _eos;
	byte _buf[kSize];
};

} // namespace Audio

#endif
