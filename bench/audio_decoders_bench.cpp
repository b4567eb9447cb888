// The ADPCM, PCM and G.711 decoders against libavcodec's and libsndfile's decoders of the same
// data: 2 seconds of 44.1 kHz stereo, decoded whole per iteration.
#include "audio/audiostream.h"
#include "audio/decoders/adpcm.h"
#include "audio/decoders/wave.h"
#include "common/memstream.h"

#include <benchmark/benchmark.h>

#ifdef HAVE_PEER_SNDFILE
#include "support/sndfile_memory.h"
#include <sndfile.h>
#endif
#if defined(HAVE_PEER_LIBAVCODEC) && defined(HAVE_PEER_LIBAVUTIL)
#define HAVE_AVCODEC 1
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}
#endif

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const int kRate = 44100;
const int kFrames = 2 * kRate;
const int kChunk = 1024; // samples a call, as the mixer asks

// Peaks at 12000 + 1000 = 13000, well clear of the 16-bit limits, and the noise keeps the codecs
// from seeing a pure tone. The fixed seed repeats it exactly.
std::vector<int16> signal() {
	std::mt19937 rng(7);
	std::vector<int16> s(2 * (size_t)kFrames);
	for (int i = 0; i < kFrames; ++i) {
		const double t = (double)i / kRate;
		s[2 * i] = (int16)(12000 * std::sin(2 * M_PI * 440 * t) + (int)(rng() % 2001) - 1000);
		s[2 * i + 1] = (int16)(9000 * std::sin(2 * M_PI * 1230 * t) + (int)(rng() % 2001) - 1000);
	}
	return s;
}

// Every decoder must have delivered (nearly) all of the signal, or its figure means nothing.
void checkCount(benchmark::State &state, size_t samples) {
	// That is 174,636 of the 176,400 samples; the slack covers a last partial packet that a
	// decoder is not given.
	if (samples < (size_t)kFrames * 2 * 99 / 100)
		state.SkipWithError("decoded too little");
}

// Counts samples of both channels, not frames. A read that returns nothing also stops the loop, so
// a stream that never reports its end cannot hang it.
size_t playAll(Audio::AudioStream &s) {
	static int16 buf[kChunk];
	size_t total = 0;
	while (!s.endOfData()) {
		const int n = s.readBuffer(buf, kChunk);
		if (n <= 0)
			break;
		total += (size_t)n;
	}
	benchmark::DoNotOptimize(buf);
	return total;
}

// The stream reads the vector's own memory and does not free it, so the vector must outlive the
// stream.
Common::SeekableReadStream *memory(const std::vector<byte> &bytes) {
	return new Common::MemoryReadStream(bytes.data(), (uint32)bytes.size(), DisposeAfterUse::NO);
}

// --- WAVE files written by libsndfile, in memory ---

#ifdef HAVE_PEER_SNDFILE
using SndfileMemory::kVirtualIO;
using SndfileMemory::VirtualFile;

// The signal is made once and shared by all formats. An empty result means libsndfile would not
// open the format.
std::vector<byte> encodeWav(int format) {
	static const std::vector<int16> pcm = signal();
	VirtualFile f;
	SF_INFO info = {};
	info.samplerate = kRate;
	info.channels = 2;
	info.format = format;
	SNDFILE *sf = sf_open_virtual(&kVirtualIO, SFM_WRITE, &info, &f);
	if (!sf)
		return {};
	sf_writef_short(sf, pcm.data(), kFrames);
	// Closing writes out what is still pending and the final header, so the bytes are taken after
	// it.
	sf_close(sf);
	return f.bytes;
}

size_t sndfileDecode(const std::vector<byte> &file) {
	VirtualFile f;
	f.bytes = file;
	SF_INFO info = {};
	SNDFILE *sf = sf_open_virtual(&kVirtualIO, SFM_READ, &info, &f);
	static short buf[kChunk];
	size_t total = 0;
	sf_count_t n;
	while ((n = sf_read_short(sf, buf, kChunk)) > 0)
		total += (size_t)n;
	sf_close(sf);
	benchmark::DoNotOptimize(buf);
	return total;
}
#endif

struct WavCase {
	const char *name;
	int sndfileFormat;
	int avCodec; // AVCodecID
};

// The data chunk of a WAVE file and its block size.
struct WavData {
	std::vector<byte> file;
	size_t dataStart = 0, dataSize = 0;
	int blockAlign = 0;
};

WavData locate(const std::vector<byte> &file) {
	WavData d;
	d.file = file;
	Common::MemoryReadStream s(file.data(), (uint32)file.size());
	int size = 0, rate = 0;
	byte flags = 0;
	// On success the stream stands at the first sample byte, so its position is the data's offset;
	// otherwise offset and size stay 0.
	if (Audio::getWavInfo(s, size, rate, flags, nullptr, &d.blockAlign)) {
		d.dataStart = (size_t)s.pos();
		d.dataSize = (size_t)size;
	}
	return d;
}

#ifdef HAVE_AVCODEC
size_t avcodecDecode(AVCodecID id, const byte *data, size_t size, int blockAlign, size_t packet) {
	const AVCodec *codec = avcodec_find_decoder(id);
	AVCodecContext *ctx = avcodec_alloc_context3(codec);
	// The packets are bare sample data with no file header, so rate, channels and block size have
	// to be set before the codec opens.
	ctx->sample_rate = kRate;
	av_channel_layout_default(&ctx->ch_layout, 2);
	ctx->block_align = blockAlign;
	ctx->bits_per_coded_sample = blockAlign ? 4 : 8;
	if (avcodec_open2(ctx, codec, nullptr) < 0) {
		avcodec_free_context(&ctx);
		return 0;
	}
	AVPacket *pkt = av_packet_alloc();
	AVFrame *frame = av_frame_alloc();
	// libavcodec may read past a packet's end, so the copy carries the padding it requires;
	// packets fill just the front, and the padding stays zero.
	std::vector<byte> padded(packet + AV_INPUT_BUFFER_PADDING_SIZE);
	size_t total = 0;
	// Whole packets only. For 16-bit PCM, 352,800 bytes make 86 packets of 4096 and leave 544
	// bytes, or 136 frames, which is within the 1 % that checkCount allows.
	for (size_t off = 0; off + packet <= size; off += packet) {
		memcpy(padded.data(), data + off, packet);
		pkt->data = padded.data();
		pkt->size = (int)packet;
		if (avcodec_send_packet(ctx, pkt) < 0)
			break;
		// A packet can yield several frames, so they are all fetched before the next is sent.
		// nb_samples counts one channel, hence the factor 2.
		while (avcodec_receive_frame(ctx, frame) == 0)
			total += (size_t)frame->nb_samples * 2;
	}
	av_frame_free(&frame);
	av_packet_free(&pkt);
	avcodec_free_context(&ctx);
	return total;
}
#endif

#ifdef HAVE_PEER_SNDFILE
void oursWav(benchmark::State &state, int format) {
	const std::vector<byte> file = encodeWav(format);
	for (auto _ : state) {
		std::unique_ptr<Audio::SeekableAudioStream> s(Audio::makeWAVStream(memory(file), DisposeAfterUse::YES));
		checkCount(state, playAll(*s));
	}
	state.SetItemsProcessed(state.iterations() * kFrames);
}

void sndfileWav(benchmark::State &state, int format) {
	const std::vector<byte> file = encodeWav(format);
	for (auto _ : state)
		checkCount(state, sndfileDecode(file));
	state.SetItemsProcessed(state.iterations() * kFrames);
}

#ifdef HAVE_AVCODEC
void avcodecWav(benchmark::State &state, int format, AVCodecID id, bool adpcm) {
	const WavData d = locate(encodeWav(format));
	// Each ADPCM block starts with its own decoder state, so a packet has to be exactly one block.
	// PCM and G.711 can be cut between any two frames: 4096 bytes are 1024 or 2048 stereo frames.
	const size_t packet = adpcm ? (size_t)d.blockAlign : 4096;
	for (auto _ : state)
		checkCount(state, avcodecDecode(id, d.file.data() + d.dataStart, d.dataSize, adpcm ? d.blockAlign : 4, packet));
	state.SetItemsProcessed(state.iterations() * kFrames);
}
#endif

const struct {
	const char *name;
	int format;
	bool adpcm;
#ifdef HAVE_AVCODEC
	// Without libavcodec this field goes, and the macro drops its fourth argument, so the
	// AV_CODEC_ID names never reach the compiler.
	AVCodecID id;
#endif
} kWavCases[] = {
#ifdef HAVE_AVCODEC
#define C(n, f, a, id)                                                                                                 \
	{ n, f, a, id }
#else
#define C(n, f, a, id)                                                                                                 \
	{ n, f, a }
#endif
    C("ms_ima_adpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, true, AV_CODEC_ID_ADPCM_IMA_WAV),
    C("ms_adpcm", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, true, AV_CODEC_ID_ADPCM_MS),
    C("pcm_s16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, false, AV_CODEC_ID_PCM_S16LE),
    C("alaw", SF_FORMAT_WAV | SF_FORMAT_ALAW, false, AV_CODEC_ID_PCM_ALAW),
    C("mulaw", SF_FORMAT_WAV | SF_FORMAT_ULAW, false, AV_CODEC_ID_PCM_MULAW),
#undef C
};

void registerWav() {
	for (const auto &c : kWavCases) {
		const std::string n = c.name;
		const int format = c.format;
		// Our decoder is registered once per peer, so each pair shares a name stem. The lambdas
		// run after this function has returned, so they hold copies of the values they need.
		benchmark::RegisterBenchmark((n + "_vs_sndfile/ours").c_str(),
		                             [format](benchmark::State &st) { oursWav(st, format); });
		benchmark::RegisterBenchmark((n + "_vs_sndfile/peer").c_str(),
		                             [format](benchmark::State &st) { sndfileWav(st, format); });
#ifdef HAVE_AVCODEC
		const AVCodecID id = c.id;
		const bool adpcm = c.adpcm;
		benchmark::RegisterBenchmark((n + "_vs_avcodec/ours").c_str(),
		                             [format](benchmark::State &st) { oursWav(st, format); });
		benchmark::RegisterBenchmark((n + "_vs_avcodec/peer").c_str(),
		                             [format, id, adpcm](benchmark::State &st) { avcodecWav(st, format, id, adpcm); });
#endif
	}
}
#endif

// --- Apple IMA4: packets of 34 bytes, channels alternating ---

std::vector<byte> ima4Packets() {
	std::mt19937 rng(11);
	// A packet holds 64 samples of one channel in 32 bytes after a 2-byte header: 88200 / 64 =
	// 1378 per channel, 2756 in all, giving 88,192 frames.
	const size_t packets = (size_t)kFrames / 64 * 2;
	std::vector<byte> d(packets * 34);
	for (size_t p = 0; p < packets; ++p) {
		byte *q = d.data() + p * 34;
		for (int i = 0; i < 34; ++i)
			q[i] = (byte)rng();
		// The index is the low 7 bits, which could reach 127 at random while the step table ends
		// at 88; the top bit belongs to the predictor and stays random.
		q[1] = (byte)((q[1] & 0x80) | (rng() % 89)); // a step index the decoders accept
	}
	return d;
}

void BM_Ima4Ours(benchmark::State &state) {
	const std::vector<byte> d = ima4Packets();
	for (auto _ : state) {
		std::unique_ptr<Audio::SeekableAudioStream> s(
		    Audio::makeADPCMStream(memory(d), DisposeAfterUse::YES, 0, Audio::kADPCMApple, kRate, 2, 34));
		checkCount(state, playAll(*s));
	}
	state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_Ima4Ours)->Name("apple_ima4_vs_avcodec/ours");

#ifdef HAVE_AVCODEC
// libavcodec takes one packet of each channel together, 2 * 34 = 68 bytes, as both block size and
// packet size.
void BM_Ima4Avcodec(benchmark::State &state) {
	const std::vector<byte> d = ima4Packets();
	for (auto _ : state)
		checkCount(state, avcodecDecode(AV_CODEC_ID_ADPCM_IMA_QT, d.data(), d.size(), 68, 68));
	state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_Ima4Avcodec)->Name("apple_ima4_vs_avcodec/peer");
#endif

#ifdef HAVE_PEER_SNDFILE
// Initialising this constant registers the WAVE cases before main starts; its value is not used.
const bool kRegistered = (registerWav(), true);
#endif

} // namespace
