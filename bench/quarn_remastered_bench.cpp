// The remastered banks: an FSB5 MP3 entry of five seconds played through the bank's stream
// against libmpg123 decoding the same frames from memory, and a wave bank of 10 000 entries
// indexed (the aim is under 50 ms).
#include "audio/audiostream.h"
#include "audio/decoders/mp3.h"
#include "common/memstream.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/sound/sound_se.h"

#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts int16 values, both channels together, since readBuffer is asked for this many and fills a
// buffer of int16.
const int kChunk = 4096;

std::vector<byte> mp3() {
	std::ifstream in(VANTREL_REMASTERED_FIXTURES "/long.mp3", std::ios::binary);
	return std::vector<byte>(std::istreambuf_iterator<char>(in), {});
}

// Writes little-endian whatever the host's byte order, so 43 becomes 2B 00 00 00. It overwrites in
// place, so the vector must already reach at + 4.
void put32(std::vector<byte> &v, size_t at, uint32 value) {
	for (int i = 0; i < 4; ++i)
		v[at + i] = (byte)(value >> (8 * i));
}

// An FSB5 bank of one sample, the MP3 at the data's start.
std::vector<byte> fsbOf(const std::vector<byte> &data) {
	// Header, sample header and name table: 60 + 8 + 16 = 84 bytes, so the MP3 starts at offset
	// 84. The 8 and 16 written below must stay in step with this sum.
	std::vector<byte> f(60 + 8 + 16, 0);
	memcpy(f.data(), "FSB5", 4);
	put32(f, 8, 1);
	put32(f, 12, 8);
	put32(f, 16, 16);
	put32(f, 20, (uint32)data.size());
	put32(f, 68, 4); // the name table: one offset, then the name
	memcpy(f.data() + 72, "door", 4);
	f.insert(f.end(), data.begin(), data.end());
	return f;
}

// The opener keeps a reference to file and the bare name pointer, so both must outlive the
// returned object. Any other file name gets a null stream.
std::unique_ptr<Quarn::SoundSE> bankOf(byte game, const char *name, const std::vector<byte> &file) {
	return std::unique_ptr<Quarn::SoundSE>(
	    new Quarn::SoundSE(game, nullptr, [&file, name](const Common::String &n) -> Common::SeekableReadStream * {
		    if (n != name)
			    return nullptr;
		    // The stream reads the vector's own memory and must not free it.
		    return new Common::MemoryReadStream(file.data(), (uint32)file.size(), DisposeAfterUse::NO);
	    }));
}

size_t samplesOfPeer(const std::vector<byte> &data) {
	// The same decoder name that the bank's side sets as its default, so that both sides run the
	// same kind of decoder.
	mpg123_handle *h = mpg123_new("generic", nullptr);
	mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.);
	// Clearing the format list first leaves 48000 Hz stereo 16-bit as the one output allowed.
	mpg123_format_none(h);
	mpg123_format(h, 48000, MPG123_STEREO, MPG123_ENC_SIGNED_16);
	mpg123_open_feed(h);
	mpg123_feed(h, data.data(), data.size());
	size_t total = 0;
	for (;;) {
		off_t num;
		unsigned char *audio;
		size_t bytes;
		const int ret = mpg123_decode_frame(h, &num, &audio, &bytes);
		// A new format is announced without audio, so the loop asks again.
		if (ret == MPG123_NEW_FORMAT)
			continue;
		// The whole file was fed at once, so the request for more data marks the end; an error
		// stops the loop as well.
		if (ret != MPG123_OK)
			break;
		// Two bytes a sample, channels counted separately as in the bank's count: 4608 bytes add
		// 2304.
		total += bytes / 2;
		benchmark::DoNotOptimize(audio);
	}
	mpg123_delete(h);
	return total;
}

void BM_FSBMP3Ours(benchmark::State &state) {
	Audio::setDefaultMP3Decoder("generic");
	const std::vector<byte> file = fsbOf(mp3());
	std::unique_ptr<Quarn::SoundSE> se = bankOf(Quarn::GID_TENTACLE, "iMUSEClient_SFX.fsb", file);
	std::vector<int16> buf(kChunk);
	size_t total = 0;
	for (auto _ : state) {
		// Opening the stream is timed along with decoding; building the bank is not.
		std::unique_ptr<Audio::SeekableAudioStream> s(se->getAudioStream(0, Quarn::kSoundSETypeSFX));
		if (!s) {
			state.SkipWithError("no stream");
			break;
		}
		// Restarted each iteration, so the counter reports one pass, comparable with the peer's.
		total = 0;
		for (int n; (n = s->readBuffer(buf.data(), kChunk)) > 0;)
			total += (size_t)n;
		benchmark::DoNotOptimize(buf.data());
	}
	state.counters["samples"] = (double)total;
}
BENCHMARK(BM_FSBMP3Ours)->Name("fsb_mp3_5s_vs_libmpg123/ours")->Unit(benchmark::kMillisecond);

void BM_FSBMP3Peer(benchmark::State &state) {
	mpg123_init();
	const std::vector<byte> data = mp3();
	size_t total = 0;
	for (auto _ : state)
		total = samplesOfPeer(data);
	state.counters["samples"] = (double)total;
}
BENCHMARK(BM_FSBMP3Peer)->Name("fsb_mp3_5s_vs_libmpg123/peer")->Unit(benchmark::kMillisecond);

// A wave bank of 10 000 named PCM entries.
std::vector<byte> xwbOf(uint32 count) {
	// Each segment starts where the one before ends. For 10000 entries: meta 148, names 240148,
	// wave 880148.
	const uint32 bank = 52, meta = bank + 96, names = meta + 24 * count, wave = names + 64 * count;
	std::vector<byte> f(wave + 16 * (size_t)count, 0);
	memcpy(f.data(), "WBND", 4);
	put32(f, 4, 43);
	const uint32 segs[5] = {bank, meta, 0, names, wave};
	for (int i = 0; i < 5; ++i)
		put32(f, 12 + 8 * i, segs[i]);
	put32(f, bank + 4, count);
	put32(f, bank + 72, 24);
	for (uint32 i = 0; i < count; ++i) {
		// Packed format: tag 0 for PCM in the low bits, one channel from bit 2, the rate from bit
		// 5, and bit 31 for 16-bit samples, together 0x800AC444.
		put32(f, meta + 24 * i + 4, 1u << 2 | 22050u << 5 | 1u << 31);
		// Relative to the wave segment: entry 3 takes its bytes 48 to 63.
		put32(f, meta + 24 * i + 8, 16 * i);
		put32(f, meta + 24 * i + 12, 16);
		snprintf((char *)f.data() + names + 64 * i, 64, "line_%05u", i);
	}
	return f;
}

void BM_XWBIndex(benchmark::State &state) {
	const std::vector<byte> file = xwbOf(10000);
	for (auto _ : state) {
		// A new object each time, so no index is carried over from the previous iteration.
		std::unique_ptr<Quarn::SoundSE> se = bankOf(Quarn::GID_MONKEY, "Speech.xwb", file);
		if (se->getAudioEntries(Quarn::kSoundSETypeSpeech).size() != 10000)
			state.SkipWithError("entries missing");
	}
}
BENCHMARK(BM_XWBIndex)->Name("xwb_index_10000_entries")->Unit(benchmark::kMillisecond);

} // namespace
