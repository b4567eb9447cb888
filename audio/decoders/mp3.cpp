// MP3 through libmpg123, read from our own stream through the library's reader callbacks so
// that it can seek by its frame index.
#include "audio/decoders/mp3.h"

#include "audio/audiostream.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "common/util.h"

#include <mpg123.h>

#include <cstring>

namespace Audio {

namespace {

ssize_t readCallback(void *handle, void *buf, size_t count) {
	Common::SeekableReadStream *s = (Common::SeekableReadStream *)handle;
	const uint32 want = count > 0x7FFFFFFF ? 0x7FFFFFFF : (uint32)count;
	const uint32 got = s->read(buf, want);
	if (got < want && s->err())
		return -1;
	return (ssize_t)got;
}

off_t seekCallback(void *handle, off_t offset, int whence) {
	Common::SeekableReadStream *s = (Common::SeekableReadStream *)handle;
	if (!s->seek((int64)offset, whence))
		return -1;
	return (off_t)s->pos();
}

const char *g_defaultDecoder = nullptr;

bool libraryReady() {
	static const bool ready = mpg123_init() == MPG123_OK;
	return ready;
}

class MP3Stream : public SeekableAudioStream {
public:
	MP3Stream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag dispose) : _stream(stream), _dispose(dispose) {}

	~MP3Stream() override {
		if (_handle) {
			mpg123_close(_handle);
			mpg123_delete(_handle);
		}
		if (_dispose == DisposeAfterUse::YES)
			delete _stream;
	}

	bool open(const char *decoder) {
		if (!libraryReady()) {
			warning("MP3: the decoder library did not start");
			return false;
		}
		int err = MPG123_OK;
		_handle = mpg123_new(decoder, &err);
		if (!_handle) {
			warning("MP3: no decoder %s: %s", decoder ? decoder : "(default)", mpg123_plain_strerror(err));
			return false;
		}
		// Only the output form we play; the quiet flag keeps the library's own messages off stderr.
		mpg123_param(_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.);
		mpg123_format_none(_handle);
		for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
			mpg123_format(_handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
		if (mpg123_replace_reader_handle(_handle, readCallback, seekCallback, nullptr) != MPG123_OK ||
		    !_stream->seek(0) || mpg123_open_handle(_handle, _stream) != MPG123_OK) {
			warning("MP3: cannot open the stream: %s", mpg123_strerror(_handle));
			return false;
		}
		long rate = 0;
		int channels = 0, encoding = 0;
		if (mpg123_getformat(_handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
		    (channels != 1 && channels != 2)) {
			warning("MP3: no frame decodes");
			return false;
		}
		_rate = (int)rate;
		_channels = channels;
		// A whole pass over the frames gives the exact length and the index seeks use.
		mpg123_scan(_handle);
		const off_t samples = mpg123_length(_handle);
		_length = samples > 0 ? Timestamp(0, (uint)samples, (uint)_rate) : Timestamp(0, (uint)_rate);
		return true;
	}

	int readBuffer(int16 *buffer, const int numSamples) override {
		int done = 0;
		while (done < numSamples && !_end) {
			if (_pending == 0 && !decodeNext())
				break;
			const int take = MIN<int>(numSamples - done, (int)_pending);
			memcpy(buffer + done, _frame + _frameUsed, (size_t)take * 2);
			_frameUsed += (size_t)take;
			_pending -= (size_t)take;
			done += take;
		}
		return done;
	}

	bool isStereo() const override { return _channels == 2; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return _end && _pending == 0; }
	bool rewind() override { return seek(Timestamp(0, (uint)_rate)); }
	Timestamp getLength() const override { return _length; }

	bool seek(const Timestamp &where) override {
		const off_t target = (off_t)where.convertToFramerate((uint)_rate).totalNumberOfFrames();
		_pending = 0;
		_frameUsed = 0;
		// From the start the stream is opened again: the synthesis starts from a clean state and
		// gives the first pass's samples exactly.
		if (target == 0) {
			mpg123_close(_handle);
			_end = !_stream->seek(0) || mpg123_open_handle(_handle, _stream) != MPG123_OK;
			return !_end;
		}
		if (mpg123_seek(_handle, target, SEEK_SET) < 0) {
			_end = true;
			return false;
		}
		_end = false;
		return true;
	}

private:
	// Decodes the next frame into _frame; false at the end or on an error.
	bool decodeNext() {
		for (;;) {
			off_t num = 0;
			unsigned char *audio = nullptr;
			size_t bytes = 0;
			const int ret = mpg123_decode_frame(_handle, &num, &audio, &bytes);
			if (ret == MPG123_NEW_FORMAT) {
				long rate = 0;
				int channels = 0, encoding = 0;
				mpg123_getformat(_handle, &rate, &channels, &encoding);
				// A change of form mid-stream is damage: stop rather than play it wrong.
				if (rate != _rate || channels != _channels) {
					warning("MP3: the stream changes its form mid-way");
					_end = true;
					return false;
				}
				continue;
			}
			if (ret != MPG123_OK) {
				_end = true;
				return false;
			}
			if (bytes < 2)
				continue;
			_frame = (const int16 *)audio;
			_frameUsed = 0;
			_pending = bytes / 2;
			return true;
		}
	}

	Common::SeekableReadStream *_stream;
	DisposeAfterUse::Flag _dispose;
	mpg123_handle *_handle = nullptr;
	int _rate = 0, _channels = 0;
	Timestamp _length;
	const int16 *_frame = nullptr;
	size_t _frameUsed = 0, _pending = 0;
	bool _end = false;
};

} // namespace

void setDefaultMP3Decoder(const char *decoder) {
	g_defaultDecoder = decoder;
}

SeekableAudioStream *makeMP3Stream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse,
                                   const char *decoder) {
	if (!stream)
		return nullptr;
	MP3Stream *s = new MP3Stream(stream, disposeAfterUse);
	if (!s->open(decoder ? decoder : g_defaultDecoder)) {
		delete s;
		return nullptr;
	}
	return s;
}

} // namespace Audio
