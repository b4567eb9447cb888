// MD5 of a large buffer against OpenSSL, and of a file through a stream against md5sum.
#include "backends/fs/posix/posix-iostream.h"
#include "common/md5.h"
#include "common/memstream.h"

#include <benchmark/benchmark.h>

#ifdef HAVE_PEER_OPENSSL
#include <openssl/evp.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The memory cases hash a 1 GiB buffer in a single update, and the file cases read the first 256
// MiB of the same bytes back from a temporary file. Buffer and file are each made on first use and
// then shared, and every benchmark fetches them before its loop so that making them is not timed.
// All cases run a fixed three iterations.
const size_t kMemoryBytes = size_t(1) << 30;
// Must not exceed kMemoryBytes, since TempFile writes this many bytes straight out of that buffer.
const size_t kFileBytes = size_t(256) << 20;

const std::vector<byte> &memoryData() {
	static std::vector<byte> data = [] {
		std::vector<byte> d(kMemoryBytes);
		uint32 x = 12345;
		for (size_t i = 0; i < kMemoryBytes; ++i) {
			x = x * 1103515245 + 12345;
			// The low bits of such a generator repeat after short periods, so the byte comes from
			// bits 23 to 30. The first step gives x = 3554416254, which shifted is 423 and cut to
			// a byte is 167.
			d[i] = (byte)(x >> 23);
		}
		return d;
	}();
	return data;
}

void memoryOurs(benchmark::State &state) {
	const std::vector<byte> &data = memoryData();
	for (auto _ : state) {
		Common::MD5Context ctx;
		ctx.update(data.data(), data.size());
		byte digest[16];
		ctx.finish(digest);
		benchmark::DoNotOptimize(digest);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMemoryBytes));
}
BENCHMARK(memoryOurs)->Name("md5_1GiB_memory/ours")->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef HAVE_PEER_OPENSSL
void memoryPeer(benchmark::State &state) {
	const std::vector<byte> &data = memoryData();
	for (auto _ : state) {
		// Allocated and freed inside the loop, as our context is also built anew for each digest.
		EVP_MD_CTX *ctx = EVP_MD_CTX_new();
		EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
		EVP_DigestUpdate(ctx, data.data(), data.size());
		unsigned char digest[16];
		unsigned int len = 0;
		EVP_DigestFinal_ex(ctx, digest, &len);
		EVP_MD_CTX_free(ctx);
		benchmark::DoNotOptimize(digest);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMemoryBytes));
}
BENCHMARK(memoryPeer)->Name("md5_1GiB_memory/peer")->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

// The first kFileBytes of the data in a temporary file, which goes with the object.
class TempFile {
public:
	TempFile() {
		// A writable array, because mkstemp puts the real name over the X characters; _path is
		// therefore copied only after the call.
		char name[] = "/tmp/vantrel-md5-bench-XXXXXX";
		const int fd = mkstemp(name);
		_path = name;
		FILE *f = fdopen(fd, "wb");
		fwrite(memoryData().data(), 1, kFileBytes, f);
		// Closes the descriptor that fdopen took over and flushes what is still buffered, so later
		// readers find the whole file.
		fclose(f);
	}
	~TempFile() { unlink(_path.c_str()); }
	// A copy would unlink the same path when it was destroyed, while the other object still needed
	// it.
	TempFile(const TempFile &) = delete;
	TempFile &operator=(const TempFile &) = delete;
	const std::string &path() const { return _path; }

private:
	std::string _path;
};

const std::string &filePath() {
	// Lives until normal program exit, when its destructor removes the file; until then the
	// returned reference stays valid.
	static const TempFile file;
	return file.path();
}

void fileOurs(benchmark::State &state) {
	const std::string &path = filePath();
	for (auto _ : state) {
		// The file stream that the program's file-system nodes open.
		StdioStream *stream =
		    StdioStream::openFromPath(path.c_str(), StdioStream::kOpenRead, PosixIoStream::makeFromHandle);
		benchmark::DoNotOptimize(Common::computeStreamMD5AsString(*stream));
		delete stream;
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
}
BENCHMARK(fileOurs)->Name("md5_256MiB_file/ours")->Unit(benchmark::kMillisecond)->Iterations(3);

void filePeer(benchmark::State &state) {
	const std::string cmd = "md5sum " + filePath();
	for (auto _ : state) {
		FILE *p = popen(cmd.c_str(), "r");
		char out[128];
		benchmark::DoNotOptimize(fread(out, 1, sizeof(out), p));
		// Waits for md5sum to exit, so the wall time covers the shell, the process start and the
		// hashing, none of which is in this process's own CPU time.
		pclose(p);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
}
BENCHMARK(filePeer)->Name("md5_256MiB_file/peer")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
