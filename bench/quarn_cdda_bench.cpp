// 60 seconds of Loom's "CDDA.SOU" through our track stream against libsndfile reading the same
// samples from an 8-bit stereo WAVE file, both from memory into 16-bit samples.
#include "common/memstream.h"
#include "engines/quarn/sound/cdda.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#ifdef HAVE_PEER_SNDFILE
#include "support/sndfile_memory.h"
#endif

namespace {

// Times the decoding of one synthetic 8-bit stereo signal by two readers. The pairs are wrapped
// once as CDDA blocks and once as a WAVE file, before the timed loops. Each iteration opens its
// reader afresh, drains it in chunks and checks the sample count, so opening is part of the time.
const int kSeconds = 60;
const uint32 kBlocks = kSeconds * 75;
const uint32 kPairs = kBlocks * Quarn::kCDDAPairsPerBlock;
const int kChunk = 4096;

// A tone's worth of 8-bit pairs: any bytes do, both sides read the same ones.
std::vector<int8> pairs() {
	std::vector<int8> p(2 * (size_t)kPairs);
	// The shifted term adds one every 512 bytes, so the 256-byte cycle changes: p[0] is 0 but
	// p[512] is 1.
	for (size_t i = 0; i < p.size(); ++i)
		p[i] = (int8)((i * 37 + (i >> 9)) & 0xFF);
	return p;
}

std::vector<byte> cddaFile() {
	const std::vector<int8> p = pairs();
	std::vector<byte> f(Quarn::kCDDAHeaderSize, 0);
	// Each block is one lead byte followed by its interleaved pairs.
	for (uint32 b = 0; b < kBlocks; ++b) {
		f.push_back(0x88);
		const byte *from = (const byte *)p.data() + (size_t)b * 2 * Quarn::kCDDAPairsPerBlock;
		f.insert(f.end(), from, from + 2 * Quarn::kCDDAPairsPerBlock);
	}
	return f;
}

void BM_CDDAOurs(benchmark::State &state) {
	const std::vector<byte> file = cddaFile();
	std::vector<int16> buf(kChunk);
	for (auto _ : state) {
		// The stream owns the memory reader, which only borrows the bytes of file.
		std::unique_ptr<Quarn::CDDAStream> s(Quarn::makeCDDAStream(
		    new Common::MemoryReadStream(file.data(), (uint32)file.size(), DisposeAfterUse::NO), DisposeAfterUse::YES));
		size_t total = 0;
		int n;
		while ((n = s->readBuffer(buf.data(), kChunk)) > 0)
			total += (size_t)n;
		// Reads count single samples, two to a pair.
		if (total != 2 * (size_t)kPairs)
			state.SkipWithError("short read");
		benchmark::DoNotOptimize(buf.data());
	}
	state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_CDDAOurs)->Name("cdda_60s_vs_sndfile_u8_wav/ours")->Unit(benchmark::kMillisecond);

#ifdef HAVE_PEER_SNDFILE
using SndfileMemory::kVirtualIO;
using SndfileMemory::VirtualFile;

// The same pairs as an 8-bit WAVE file (unsigned, as WAVE keeps 8-bit samples).
std::vector<byte> wavFile() {
	const std::vector<int8> p = pairs();
	std::vector<byte> w;
	// Low byte first: 44100 (0xAC44) goes out as 44 AC 00 00.
	auto put32 = [&](uint32 v) {
		for (int i = 0; i < 4; ++i)
			w.push_back((byte)(v >> (8 * i)));
	};
	auto put16 = [&](uint32 v) {
		w.push_back((byte)v);
		w.push_back((byte)(v >> 8));
	};
	auto tag = [&](const char *t) { w.insert(w.end(), t, t + 4); };
	tag("RIFF");
	// 36 is "WAVE" (4), the fmt chunk (8 + 16) and the data chunk's header (8).
	put32(36 + (uint32)p.size());
	tag("WAVE");
	tag("fmt ");
	put32(16);
	put16(1);
	put16(2);
	put32(44100);
	put32(88200);
	put16(2);
	put16(8);
	tag("data");
	put32((uint32)p.size());
	// Signed to unsigned: -128 becomes 0, 0 becomes 128.
	for (int8 v : p)
		w.push_back((byte)(v + 128));
	return w;
}

void BM_CDDAPeer(benchmark::State &state) {
	VirtualFile f;
	f.bytes = wavFile();
	std::vector<short> buf(kChunk);
	for (auto _ : state) {
		// The file object is shared by all iterations, so it is rewound before each open.
		f.pos = 0;
		SF_INFO info = {};
		SNDFILE *sf = sf_open_virtual(&kVirtualIO, SFM_READ, &info, &f);
		if (!sf) {
			state.SkipWithError("libsndfile refused the file");
			break;
		}
		size_t total = 0;
		sf_count_t n;
		// sf_read_short counts samples, not frames, and needs a multiple of the channel count,
		// which kChunk is.
		while ((n = sf_read_short(sf, buf.data(), kChunk)) > 0)
			total += (size_t)n;
		sf_close(sf);
		if (total != 2 * (size_t)kPairs)
			state.SkipWithError("short read");
		benchmark::DoNotOptimize(buf.data());
	}
	state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_CDDAPeer)->Name("cdda_60s_vs_sndfile_u8_wav/peer")->Unit(benchmark::kMillisecond);
#endif

} // namespace
