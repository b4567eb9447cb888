// Building an FSDirectory over a tree of 20,000 files against `find` listing the same tree.
#include "backends/fs/posix/posix-fs-factory.h"
#include "common/fs.h"
#include "support/test_system.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 200 folders of 100 files make the 20,000 in the benchmark names, so a change to either constant
// needs new names too.
const int kDirs = 200;
const int kFilesPerDir = 100;

class BenchSystem : public TestSupport::TestSystem {
public:
	BenchSystem() { _fsFactory = new POSIXFilesystemFactory(); }
};

// 200 folders of 100 empty files, made once and removed at exit.
const std::string &tree() {
	static std::string root;
	if (!root.empty())
		return root;
	// mkdtemp overwrites the X's in place, so the template must be a writable array and not a
	// string literal.
	char tmpl[] = "/tmp/vantrel-fsbench-XXXXXX";
	root = mkdtemp(tmpl);
	for (int d = 0; d < kDirs; ++d) {
		std::string dir = root + "/Folder" + std::to_string(d);
		mkdir(dir.c_str(), 0755);
		for (int f = 0; f < kFilesPerDir; ++f) {
			std::string file = dir + "/Data" + std::to_string(f) + ".BIN";
			FILE *fp = fopen(file.c_str(), "wb");
			if (fp)
				fclose(fp);
		}
	}
	// The lambda can use root without capturing it because root is static. It is registered after
	// root is constructed, so it runs before root is destroyed.
	atexit([] {
		std::string cmd = "rm -rf '" + root + "'";
		if (system(cmd.c_str()) != 0)
			fprintf(stderr, "cannot remove %s\n", root.c_str());
	});
	return root;
}

void BuildOurs(benchmark::State &state) {
	const std::string &root = tree();
	BenchSystem system;
	OSystem *previous = g_system;
	g_system = &system;
	for (auto _ : state) {
		// The directory is constructed inside the loop, so no pass can reuse a listing held by an
		// earlier object.
		Common::FSDirectory dir(Common::Path(root.c_str()), 2);
		benchmark::DoNotOptimize(dir.hasFile(Common::Path("folder7/data7.bin")));
	}
	g_system = previous;
}

void BuildPeer(benchmark::State &state) {
	// tree() runs here, before the loop, so creating the files is not timed. The shell that
	// system() starts is.
	const std::string cmd = "find '" + tree() + "' > /dev/null";
	for (auto _ : state)
		benchmark::DoNotOptimize(system(cmd.c_str()));
}

BENCHMARK(BuildOurs)->Name("fsdirectory_20000_files/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BuildPeer)->Name("fsdirectory_20000_files/peer")->Unit(benchmark::kMillisecond);

} // namespace
