// Plays PCM bytes of any layout and length through the raw stream, the looping and limiting
// wrappers and the rate converter, with rates, sections and call sizes taken from the input,
// and checks that no call writes more than it was asked for.
#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "audio/rate.h"
#include "fuzz/support/fuzz_script.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using FuzzSupport::check;
using FuzzSupport::Script;

const uint32 kOutRates[] = {8000, 11025, 22050, 44100, 48000, 32000};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	Script script = {input, size};
	const byte flags = script.next();
	const int rate = (int)script.next16();
	const uint32 outRate = kOutRates[script.next() % 6];
	const byte shape = script.next();
	const uint32 sectionStart = script.next16(), sectionEnd = script.next16();
	const byte loops = script.next() % 4;
	std::vector<uint32> calls;
	for (int i = 0; i < 8; ++i)
		calls.push_back(script.next16() % 2000);

	byte *pcm = (byte *)malloc(script.size + 1);
	memcpy(pcm, script.data, script.size);
	Audio::SeekableAudioStream *raw = Audio::makeRawStream(pcm, (uint32)script.size, rate, flags, DisposeAfterUse::YES);
	if (!raw)
		return 0;

	Audio::AudioStream *stream = raw;
	if (shape & 1)
		stream = Audio::makeLoopingAudioStream(raw, Audio::Timestamp(sectionStart, (uint)rate),
		                                       Audio::Timestamp(sectionEnd, (uint)rate), loops);
	else if (shape & 2)
		stream = Audio::makeLoopingAudioStream(raw, loops);
	if (!stream)
		return 0;
	if (shape & 4)
		stream = Audio::makeLimitingAudioStream(stream, Audio::Timestamp(sectionEnd * 4, 1000));

	const bool stereo = stream->isStereo();
	Audio::RateConverter *conv =
	    Audio::makeRateConverter((uint32)rate, outRate, stereo, (shape & 8) != 0, (shape & 16) != 0);
	if (conv) {
		const int outCh = (shape & 8) ? 2 : 1;
		std::vector<int16> out;
		// Endless loops are cut off after a bounded amount of output.
		for (int round = 0; round < 16; ++round) {
			const uint32 want = calls[round % 8];
			out.assign((want + 4) * outCh, 0x5A5A);
			const int got = conv->flow(*stream, (byte *)out.data(), 2, want, (Audio::st_volume_t)(shape * 3),
			                           (Audio::st_volume_t)(256 - shape), Audio::MIX_CLAMPED_ADD);
			check(got >= 0 && (uint32)got <= want);
			for (size_t i = (size_t)want * outCh; i < out.size(); ++i)
				check(out[i] == 0x5A5A);
			if ((uint32)got < want && stream->endOfStream() && !conv->needsDraining())
				break;
		}
		delete conv;
	}
	delete stream;
	return 0;
}
