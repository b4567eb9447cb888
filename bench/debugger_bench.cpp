// The debugger's md5 over a pattern of 200 files against md5sum of the same files, and the
// console's cost of printing 10,000 lines (budget: under 50 ms).
#include "backends/fs/posix/posix-fs-factory.h"
#include "common/fs.h"
#include "common/searchman.h"
#include "gui/console.h"
#include "gui/debugger.h"
#include "support/temp_folders.h"
#include "support/test_system.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const int kFiles = 200;
const size_t kFileBytes = 256 * 1024;

// Writes its output as the real backend does (a write and a flush a message), into /dev/null,
// where the peer's goes too; it keeps no log.
class BenchSystem : public TestSupport::TestSystem {
public:
	BenchSystem() : _sink(fopen("/dev/null", "w")) { _fsFactory = new POSIXFilesystemFactory(); }
	~BenchSystem() override {
		if (_sink)
			fclose(_sink);
	}
	void logMessage(LogMessageType::Type, const char *message) override {
		if (_sink) {
			fputs(message, _sink);
			fflush(_sink);
		}
	}

private:
	FILE *_sink;
};

// 200 files of 256 KiB, made once and removed at exit.
const std::string &folder() {
	static std::string root;
	if (!root.empty())
		return root;
	char tmpl[] = "/tmp/vantrel-debuggerbench-XXXXXX";
	root = mkdtemp(tmpl);
	std::string bytes(kFileBytes, '\0');
	uint32 x = 12345;
	for (int f = 0; f < kFiles; ++f) {
		for (size_t i = 0; i < kFileBytes; ++i) {
			x = x * 1103515245 + 12345;
			bytes[i] = (char)(x >> 23);
		}
		FILE *fp = fopen((root + "/data" + std::to_string(f) + ".bin").c_str(), "wb");
		if (fp) {
			fwrite(bytes.data(), 1, bytes.size(), fp);
			fclose(fp);
		}
	}
	BenchSupport::removeAtExit(root);
	return root;
}

void Md5Ours(benchmark::State &state) {
	const std::string &root = folder();
	BenchSystem system;
	OSystem *previous = g_system;
	g_system = &system;
	SearchMan.addDirectory("debugger-bench", Common::FSNode(Common::Path(root.c_str())), 0, 1, false);
	{
		GUI::Debugger debugger;
		for (auto _ : state)
			benchmark::DoNotOptimize(debugger.parseCommand("md5 data*.bin"));
	}
	SearchMan.remove("debugger-bench");
	g_system = previous;
	state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileBytes));
}

void Md5Peer(benchmark::State &state) {
	const std::string cmd = "cd '" + folder() + "' && md5sum data*.bin > /dev/null";
	for (auto _ : state)
		benchmark::DoNotOptimize(system(cmd.c_str()));
	state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileBytes));
}

// Wall time on both sides: the peer's work is done in child processes, which its CPU time
// does not count.
BENCHMARK(Md5Ours)->Name("md5_200_files/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Md5Peer)->Name("md5_200_files/peer")->Unit(benchmark::kMillisecond)->UseRealTime();

// A budget, not a comparison: no peer.
void Print10000Lines(benchmark::State &state) {
	BenchSystem system;
	OSystem *previous = g_system;
	g_system = &system;
	{
		GUI::ConsoleDialog console(1.0f, 0.67f);
		for (auto _ : state)
			for (int i = 0; i < 10000; ++i)
				console.printFormat(0, "line %d of the console's output\n", i);
	}
	g_system = previous;
}
BENCHMARK(Print10000Lines)->Name("console_print_10000_lines")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
