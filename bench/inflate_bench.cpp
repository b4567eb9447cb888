// Inflate of a whole buffer and through the streaming reader (4 KiB reads), and the CRC-32,
// against zlib on the same data.
#include "common/compression/crc32.h"
#include "common/compression/deflate.h"
#include "common/memstream.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#ifdef HAVE_PEER_ZLIB
#include <zlib.h>
#endif

namespace {

// Builds one 8 MiB plaintext and a zlib level 6 stream of it, then times inflating that stream and
// taking the CRC-32 of the plaintext. Both buffers are made on first use and kept for later cases,
// and each case fetches its buffer before its loop, so making them is not timed. Without zlib only
// our own CRC is registered.
const uint32 kPlainBytes = 8 << 20;

// Text-like data with repeats at every distance, plus some noise.
const std::vector<byte> &plain() {
	static std::vector<byte> data = [] {
		static const char *words[] = {"the ",   "room ",      "actor ", "walks ",  "to ",      "door ",    "and ",
		                              "opens ", "inventory ", "verb ",  "script ", "costume ", "palette\n"};
		// The fixed seed gives the same bytes on every run, so figures from different runs
		// compare.
		std::mt19937 rnd(7);
		std::vector<byte> d;
		d.reserve(kPlainBytes);
		while (d.size() < kPlainBytes) {
			uint32 k = rnd() % 100;
			if (k < 85) {
				const char *w = words[rnd() % 13];
				d.insert(d.end(), w, w + strlen(w));
			} else if (k < 95) {
				d.push_back((byte)rnd());
			} else if (d.size() > 1000) {
				// The distance back from the end is 1 to 30000, within deflate's 32 KiB window,
				// and the second remainder keeps it inside the data: at size 1001 a draw of 29999
				// becomes 970, so from is 1000 - 970 = 30.
				size_t from = d.size() - 1 - rnd() % 30000 % d.size();
				size_t n = 10 + rnd() % 200;
				// The vector grows by one each step, so the remainder never wraps and the index is
				// simply from + i. When from is the last byte, that byte is repeated n times, like
				// an overlapping match.
				for (size_t i = 0; i < n; ++i)
					d.push_back(d[from + i % (d.size() - from)]);
			}
		}
		d.resize(kPlainBytes);
		return d;
	}();
	return data;
}

#ifdef HAVE_PEER_ZLIB
const std::vector<byte> &zlibData() {
	static std::vector<byte> data = [] {
		const std::vector<byte> &p = plain();
		uLongf len = compressBound(p.size());
		std::vector<byte> out(len);
		compress2(out.data(), &len, p.data(), p.size(), 6);
		out.resize(len);
		return out;
	}();
	return data;
}

void inflateBufferOurs(benchmark::State &state) {
	const std::vector<byte> &z = zlibData();
	std::vector<byte> out(kPlainBytes);
	for (auto _ : state) {
		uint64 len = kPlainBytes;
		bool ok = Common::inflateZlibBuffer(out.data(), len, z.data(), (uint32)z.size());
		if (!ok || len != kPlainBytes)
			state.SkipWithError("inflate failed");
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(state.iterations() * kPlainBytes);
}

void inflateBufferPeer(benchmark::State &state) {
	const std::vector<byte> &z = zlibData();
	std::vector<byte> out(kPlainBytes);
	for (auto _ : state) {
		// uncompress takes the room in len and overwrites it with the size produced, so it is set
		// afresh each round.
		uLongf len = kPlainBytes;
		if (uncompress(out.data(), &len, z.data(), z.size()) != Z_OK)
			state.SkipWithError("uncompress failed");
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(state.iterations() * kPlainBytes);
}

void inflateStreamOurs(benchmark::State &state) {
	const std::vector<byte> &z = zlibData();
	byte buf[4096];
	for (auto _ : state) {
		Common::SeekableReadStream *s =
		    Common::makeDecompressingStream(new Common::MemoryReadStream(z.data(), (uint32)z.size()));
		uint64 total = 0;
		uint32 n;
		// A read of 0 ends the loop; the total and err() afterwards tell a complete inflate from a
		// failed one.
		while ((n = s->read(buf, sizeof(buf))) > 0) {
			total += n;
			benchmark::DoNotOptimize(buf);
		}
		if (total != kPlainBytes || s->err())
			state.SkipWithError("inflate failed");
		delete s;
	}
	state.SetBytesProcessed(state.iterations() * kPlainBytes);
}

void inflateStreamPeer(benchmark::State &state) {
	const std::vector<byte> &z = zlibData();
	byte buf[4096];
	for (auto _ : state) {
		z_stream zs;
		// Zeroed allocator fields make zlib use its default allocator.
		memset(&zs, 0, sizeof(zs));
		inflateInit(&zs);
		zs.next_in = const_cast<byte *>(z.data());
		zs.avail_in = (uInt)z.size();
		uint64 total = 0;
		int rc;
		// All input is there from the start, so a call normally stops when the 4 KiB buffer is
		// full. Any code but Z_OK ends the loop, and only Z_STREAM_END with the full total passes.
		do {
			zs.next_out = buf;
			zs.avail_out = sizeof(buf);
			rc = inflate(&zs, Z_NO_FLUSH);
			total += sizeof(buf) - zs.avail_out;
			benchmark::DoNotOptimize(buf);
		} while (rc == Z_OK);
		inflateEnd(&zs);
		if (rc != Z_STREAM_END || total != kPlainBytes)
			state.SkipWithError("inflate failed");
	}
	state.SetBytesProcessed(state.iterations() * kPlainBytes);
}

void crc32Ours(benchmark::State &state) {
	const std::vector<byte> &p = plain();
	for (auto _ : state)
		benchmark::DoNotOptimize(Common::CRC32::crc(p.data(), p.size()));
	state.SetBytesProcessed(state.iterations() * kPlainBytes);
}

void crc32Peer(benchmark::State &state) {
	const std::vector<byte> &p = plain();
	// The inner call with a null buffer returns zlib's starting value.
	for (auto _ : state)
		benchmark::DoNotOptimize(crc32(crc32(0, nullptr, 0), p.data(), (uInt)p.size()));
	state.SetBytesProcessed(state.iterations() * kPlainBytes);
}

BENCHMARK(inflateBufferOurs)->Name("inflate_buffer/ours");
BENCHMARK(inflateBufferPeer)->Name("inflate_buffer/peer");
BENCHMARK(inflateStreamOurs)->Name("inflate_stream_4k/ours");
BENCHMARK(inflateStreamPeer)->Name("inflate_stream_4k/peer");
BENCHMARK(crc32Ours)->Name("crc32/ours");
BENCHMARK(crc32Peer)->Name("crc32/peer");
#else
// Without zlib there is nothing to compare with; the CRC still gets a figure.
void crc32Ours(benchmark::State &state) {
	const std::vector<byte> &p = plain();
	for (auto _ : state)
		benchmark::DoNotOptimize(Common::CRC32::crc(p.data(), p.size()));
	state.SetBytesProcessed(state.iterations() * kPlainBytes);
}
BENCHMARK(crc32Ours)->Name("crc32/ours");
#endif

} // namespace
