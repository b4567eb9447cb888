#ifndef TEST_SUPPORT_AUDIO_TEST_STREAM_H
#define TEST_SUPPORT_AUDIO_TEST_STREAM_H

// Audio streams over a vector of samples, for driving converters, mixers and wrappers.

#include "audio/audiostream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace TestSupport {

// Seekable; delivers at most maxPerRead samples a call (0: any amount). Counts its reads
// and deletions so that tests can check ownership and what was consumed.
class VectorStream : public Audio::SeekableAudioStream {
public:
	VectorStream(std::vector<int16_t> samples, int rate, bool stereo, int *deleted = nullptr)
	    : _samples(std::move(samples)), _rate(rate), _stereo(stereo), _deleted(deleted) {}
	~VectorStream() override {
		if (_deleted)
			++*_deleted;
	}

	int readBuffer(int16 *buffer, const int numSamples) override {
		++reads;
		if (numSamples <= 0)
			return 0;
		size_t n = std::min<size_t>((size_t)numSamples, _samples.size() - _pos);
		if (maxPerRead > 0)
			n = std::min<size_t>(n, (size_t)maxPerRead);
		if (n)
			memcpy(buffer, _samples.data() + _pos, n * sizeof(int16_t));
		_pos += n;
		return (int)n;
	}
	bool isStereo() const override { return _stereo; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return _pos >= _samples.size(); }
	bool endOfStream() const override { return endOfData() && !open; }
	bool seek(const Audio::Timestamp &where) override {
		if (failSeeks)
			return false;
		const size_t at = (size_t)Audio::convertTimeToStreamPos(where, _rate, _stereo).totalNumberOfFrames();
		if (at > _samples.size())
			return false;
		_pos = at;
		return true;
	}
	Audio::Timestamp getLength() const override {
		return Audio::Timestamp(0, (uint)(_samples.size() / (_stereo ? 2 : 1)), (uint)_rate);
	}

	// Appends data, as a producer that has more later.
	void append(const std::vector<int16_t> &more) { _samples.insert(_samples.end(), more.begin(), more.end()); }
	size_t position() const { return _pos; }

	int maxPerRead = 0;
	int reads = 0;
	bool failSeeks = false;
	// While open, running dry is only the end of data, not of the stream.
	bool open = false;

private:
	std::vector<int16_t> _samples;
	size_t _pos = 0;
	int _rate;
	bool _stereo;
	int *_deleted;
};

// Reads a stream to its end (or to limit samples) in requests of the given size.
inline std::vector<int16_t> drain(Audio::AudioStream &stream, int request = 1000, size_t limit = 1 << 22) {
	std::vector<int16_t> out;
	std::vector<int16_t> buf((size_t)request);
	while (out.size() < limit) {
		const int n = stream.readBuffer(buf.data(), request);
		out.insert(out.end(), buf.begin(), buf.begin() + std::max(n, 0));
		if (n < request && stream.endOfData())
			break;
		if (n <= 0)
			break;
	}
	return out;
}

// A ramp 0, 1, 2, ... wrapping in 16 bits.
inline std::vector<int16_t> ramp(size_t n, int start = 0) {
	std::vector<int16_t> v(n);
	for (size_t i = 0; i < n; ++i)
		v[i] = (int16_t)(uint16_t)(start + i);
	return v;
}

} // namespace TestSupport

#endif
