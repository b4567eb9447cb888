#ifndef TEST_AUDIO_DECODERS_DECODER_HELPERS_H
#define TEST_AUDIO_DECODERS_DECODER_HELPERS_H

// Sources and sample readers shared by the decoder tests.

#include "audio/audiostream.h"
#include "common/memstream.h"
#include "support/fixture_bytes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace DecoderTest {

// A memory stream over its own copy of the bytes.
inline Common::SeekableReadStream *source(const std::string &bytes) {
	byte *copy = (byte *)malloc(bytes.size() + 1);
	if (!bytes.empty())
		memcpy(copy, bytes.data(), bytes.size());
	return new Common::MemoryReadStream(copy, (uint32)bytes.size(), DisposeAfterUse::YES);
}

inline Common::SeekableReadStream *source(const std::vector<uint8_t> &bytes) {
	return source(std::string(bytes.begin(), bytes.end()));
}

inline std::vector<int16_t> fixtureSamples(const std::string &name) {
	const std::string bytes = TestSupport::fixtureBytes("audio/decoders/" + name);
	std::vector<int16_t> out(bytes.size() / 2);
	for (size_t i = 0; i < out.size(); ++i)
		out[i] = (int16_t)(uint16_t)((uint8_t)bytes[2 * i] | ((uint8_t)bytes[2 * i + 1] << 8));
	return out;
}

// Every sample, in calls of `request` samples, until the stream reports its end.
inline std::vector<int16_t> readAll(Audio::AudioStream &stream, int request = 512, size_t limit = 1 << 22) {
	std::vector<int16_t> out, buf((size_t)request);
	while (out.size() < limit && !stream.endOfData()) {
		const int n = stream.readBuffer(buf.data(), request);
		if (n <= 0)
			break;
		out.insert(out.end(), buf.begin(), buf.begin() + n);
	}
	return out;
}

// Signal-to-noise ratio in dB of `ours` against `ref`, over one channel of interleaved frames.
inline double snr(const std::vector<int16_t> &ref, const std::vector<int16_t> &ours, int channels, int channel,
                  int oursChannel = -1) {
	if (oursChannel < 0)
		oursChannel = channel;
	double signal = 0, noise = 0;
	const size_t frames = std::min(ref.size(), ours.size()) / channels;
	for (size_t f = 0; f < frames; ++f) {
		const double r = ref[f * channels + channel], o = ours[f * channels + oursChannel];
		signal += r * r;
		noise += (r - o) * (r - o);
	}
	return noise == 0 ? 200 : 10 * std::log10(signal / noise);
}

} // namespace DecoderTest

#endif
