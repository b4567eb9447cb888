// Integer reading from memory against a plain copy-and-swap loop and against a
// bounds-checked pointer loop, and a buffered stream over a file against stdio's own
// buffering.
#include "common/bufferedstream.h"
#include "common/endian.h"
#include "common/memstream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const uint32 kMemoryBytes = 1 << 20;
const uint32 kFileBytes = 8 << 20;
const uint32 kBufferSize = 64 * 1024;

const std::vector<byte> &memoryData() {
	static std::vector<byte> data = [] {
		std::vector<byte> d(kMemoryBytes);
		for (uint32 i = 0; i < kMemoryBytes; ++i)
			d[i] = (byte)(i * 131 + (i >> 9));
		return d;
	}();
	return data;
}

// Consumers hold streams through the interface, so the benchmark does too.
uint32 sumUint32LE(Common::SeekableReadStream &s, uint32 count) {
	uint32 sum = 0;
	for (uint32 i = 0; i < count; ++i)
		sum += s.readUint32LE();
	return sum;
}

uint32 sumUint16BE(Common::SeekableReadStream &s, uint32 count) {
	uint32 sum = 0;
	for (uint32 i = 0; i < count; ++i)
		sum += s.readUint16BE();
	return sum;
}

// Code that holds the memory stream as itself lets the compiler inline the reads.
uint32 sumUint32LEKnown(Common::MemoryReadStream &s, uint32 count) {
	uint32 sum = 0;
	for (uint32 i = 0; i < count; ++i)
		sum += s.readUint32LE();
	return sum;
}

void memoryKnownUint32LEOurs(benchmark::State &state) {
	const std::vector<byte> &data = memoryData();
	for (auto _ : state) {
		Common::MemoryReadStream s(data.data(), kMemoryBytes);
		benchmark::DoNotOptimize(sumUint32LEKnown(s, kMemoryBytes / 4));
	}
	state.SetBytesProcessed(state.iterations() * kMemoryBytes);
}

void memoryUint32LEOurs(benchmark::State &state) {
	const std::vector<byte> &data = memoryData();
	for (auto _ : state) {
		Common::MemoryReadStream s(data.data(), kMemoryBytes);
		benchmark::DoNotOptimize(sumUint32LE(s, kMemoryBytes / 4));
	}
	state.SetBytesProcessed(state.iterations() * kMemoryBytes);
}

// The peer copies each field out and swaps it, as hand-written parsing code would. With no
// call and no end check per field the compiler turns it into a vector loop, which no
// stream reader going through read() can match.
void memoryUint32LEPeer(benchmark::State &state) {
	const std::vector<byte> &data = memoryData();
	for (auto _ : state) {
		const byte *p = data.data();
		benchmark::DoNotOptimize(p);
		uint32 sum = 0;
		for (uint32 i = 0; i < kMemoryBytes / 4; ++i) {
			uint32 v;
			memcpy(&v, p + 4 * i, 4);
			sum += FROM_LE_32(v);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetBytesProcessed(state.iterations() * kMemoryBytes);
}

// The fair peer: what a careful hand-written parser does, a pointer into the data and a
// bounds check before every field. Vectorising is switched off for it, as a stream reader
// (ours included) is read one field at a time.
template<class T, T (*kRead)(const void *)>
__attribute__((noinline, optimize("no-tree-vectorize"))) uint32 sumChecked(const byte *p, const byte *end) {
	uint32 sum = 0;
	for (uint32 i = 0; i < kMemoryBytes / sizeof(T); ++i) {
		T v = 0;
		if (end - p >= (ptrdiff_t)sizeof(T)) {
			v = kRead(p);
			p += sizeof(T);
		}
		sum += v;
	}
	return sum;
}

template<class T, T (*kRead)(const void *)>
void memoryCheckedPeer(benchmark::State &state) {
	const std::vector<byte> &data = memoryData();
	for (auto _ : state) {
		const byte *p = data.data();
		benchmark::DoNotOptimize(p);
		benchmark::DoNotOptimize(sumChecked<T, kRead>(p, p + kMemoryBytes));
	}
	state.SetBytesProcessed(state.iterations() * kMemoryBytes);
}

void memoryUint16BEOurs(benchmark::State &state) {
	const std::vector<byte> &data = memoryData();
	for (auto _ : state) {
		Common::MemoryReadStream s(data.data(), kMemoryBytes);
		benchmark::DoNotOptimize(sumUint16BE(s, kMemoryBytes / 2));
	}
	state.SetBytesProcessed(state.iterations() * kMemoryBytes);
}

void memoryUint16BEPeer(benchmark::State &state) {
	const std::vector<byte> &data = memoryData();
	for (auto _ : state) {
		const byte *p = data.data();
		benchmark::DoNotOptimize(p);
		uint32 sum = 0;
		for (uint32 i = 0; i < kMemoryBytes / 2; ++i) {
			uint16 v;
			memcpy(&v, p + 2 * i, 2);
			sum += FROM_BE_16(v);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetBytesProcessed(state.iterations() * kMemoryBytes);
}

// The benchmark's own unbuffered stream over a FILE*: every read goes to the file.
class StdioReadStream : public Common::SeekableReadStream {
public:
	explicit StdioReadStream(FILE *f) : _f(f) { setvbuf(_f, nullptr, _IONBF, 0); }
	~StdioReadStream() override { fclose(_f); }
	uint32 read(void *dataPtr, uint32 dataSize) override { return (uint32)fread(dataPtr, 1, dataSize, _f); }
	bool eos() const override { return feof(_f) != 0; }
	bool err() const override { return ferror(_f) != 0; }
	void clearErr() override { clearerr(_f); }
	int64 pos() const override { return ftell(_f); }
	int64 size() const override { return kFileBytes; }
	bool seek(int64 offset, int whence) override { return fseek(_f, (long)offset, whence) == 0; }

private:
	FILE *_f;
};

// Set when the file is made; defined before removeFile, so still alive when it runs.
std::string g_madePath;

const std::string &filePath() {
	static std::string path = [] {
		char name[] = "/tmp/vantrel-stream-bench-XXXXXX";
		int fd = mkstemp(name);
		FILE *f = fdopen(fd, "wb");
		std::vector<byte> block(kMemoryBytes);
		for (uint32 done = 0; done < kFileBytes; done += kMemoryBytes)
			fwrite(memoryData().data(), 1, kMemoryBytes, f);
		fclose(f);
		g_madePath = name;
		return std::string(name);
	}();
	return path;
}

void fileUint32LEOurs(benchmark::State &state) {
	for (auto _ : state) {
		Common::SeekableReadStream *s = Common::bufferSeekableReadStream(
		    new StdioReadStream(fopen(filePath().c_str(), "rb")), kBufferSize, DisposeAfterUse::YES);
		benchmark::DoNotOptimize(sumUint32LE(*s, kFileBytes / 4));
		delete s;
	}
	state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void fileUint32LEPeer(benchmark::State &state) {
	std::vector<char> buf(kBufferSize);
	for (auto _ : state) {
		FILE *f = fopen(filePath().c_str(), "rb");
		setvbuf(f, buf.data(), _IOFBF, kBufferSize);
		uint32 sum = 0;
		for (uint32 i = 0; i < kFileBytes / 4; ++i) {
			byte b[4];
			fread(b, 4, 1, f);
			sum += READ_LE_UINT32(b);
		}
		benchmark::DoNotOptimize(sum);
		fclose(f);
	}
	state.SetBytesProcessed(state.iterations() * kFileBytes);
}

// Only a run that made the file removes it: asking for the path at exit would make it
// then, from data already destroyed.
struct RemoveFile {
	~RemoveFile() {
		if (!g_madePath.empty())
			unlink(g_madePath.c_str());
	}
} removeFile;

} // namespace

BENCHMARK(memoryUint32LEOurs)->Name("memory_readUint32LE/ours");
BENCHMARK(memoryUint32LEPeer)->Name("memory_readUint32LE/peer");
BENCHMARK(memoryKnownUint32LEOurs)->Name("memory_readUint32LE_concrete/ours");
BENCHMARK(memoryUint32LEPeer)->Name("memory_readUint32LE_concrete/peer");
BENCHMARK(memoryUint16BEOurs)->Name("memory_readUint16BE/ours");
BENCHMARK(memoryUint16BEPeer)->Name("memory_readUint16BE/peer");
// The same readers against the bounds-checked pointer loop.
BENCHMARK(memoryUint32LEOurs)->Name("memory_readUint32LE_checked_loop/ours");
BENCHMARK_TEMPLATE(memoryCheckedPeer, uint32, READ_LE_UINT32)->Name("memory_readUint32LE_checked_loop/peer");
BENCHMARK(memoryUint16BEOurs)->Name("memory_readUint16BE_checked_loop/ours");
BENCHMARK_TEMPLATE(memoryCheckedPeer, uint16, READ_BE_UINT16)->Name("memory_readUint16BE_checked_loop/peer");
BENCHMARK(fileUint32LEOurs)->Name("file_buffered_readUint32LE/ours");
BENCHMARK(fileUint32LEPeer)->Name("file_buffered_readUint32LE/peer");
