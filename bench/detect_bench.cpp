// The checksum command over a 2 GiB file against md5sum, and the recursive game scan over a
// generated tree against a short Python script doing the same matching and hashing.
#include "backends/fs/posix/posix-fs-factory.h"
#include "base/engine_manager.h"
#include "base/game_commands.h"
#include "base/plugins.h"
#include "common/config-manager.h"
#include "engines/quarn/detection/detection_internal.h"
#include "engines/quarn/detection/detection_tables.h"
#include "support/temp_folders.h"
#include "support/test_system.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using BenchSupport::removeAtExit;

// The cast comes before the shift because 2 << 30 is 2147483648, one more than a 32-bit int holds.
const int64_t kFileBytes = int64_t(2) << 30;
const int kGameFolders = 2000;
const int kOtherFiles = 100000;

class BenchSystem : public TestSupport::TestSystem {
public:
	BenchSystem() { _fsFactory = new POSIXFilesystemFactory(); }
};

// Both of our own benchmarks call this, whichever of them a filter leaves in, and the flag lets
// only the first call do the work. The system is in place before the plugins load.
void setUp() {
	static bool done = false;
	if (done)
		return;
	done = true;
	g_system = new BenchSystem();
	PluginMan.loadAllPlugins();
}

std::string tempDir() {
	// mkdtemp writes over the six X's, so this must be a writable array and not a pointer to a
	// literal.
	char name[] = "/tmp/vantrel-detect-bench-XXXXXX";
	return mkdtemp(name);
}

// Generated in pieces, never held in memory whole.
const std::string &bigFile() {
	// Made on the first call only, so a run filtered to other benchmarks never writes the 2 GiB,
	// and both md5 benchmarks hash the same file.
	static std::string path = [] {
		const std::string dir = tempDir();
		removeAtExit(dir);
		const std::string file = dir + "/big.bin";
		FILE *f = fopen(file.c_str(), "wb");
		// The chunk of 1 MiB divides kFileBytes exactly: 2048 rounds end on the full size.
		std::vector<unsigned char> chunk(1 << 20);
		uint32_t x = 1;
		for (int64_t done = 0; done < kFileBytes; done += chunk.size()) {
			for (unsigned char &b : chunk) {
				// x runs on from chunk to chunk and starts from a fixed seed, so every run gets
				// the same bytes. The top byte is used because the low bits of such a generator
				// repeat after short periods.
				x = x * 1103515245 + 12345;
				b = (unsigned char)(x >> 24);
			}
			fwrite(chunk.data(), 1, chunk.size(), f);
		}
		fclose(f);
		return file;
	}();
	return path;
}

// Runs code with the standard output sent to /dev/null.
template<typename F>
void quietly(F code) {
	// Text already waiting in the buffer belongs to the real output and must leave before
	// descriptor 1 is switched.
	fflush(stdout);
	const int saved = dup(1);
	const int null = open("/dev/null", O_WRONLY);
	dup2(null, 1);
	close(null);
	code();
	// What the code left in the buffer must go out while descriptor 1 is still /dev/null, or it
	// would show up after the switch back.
	fflush(stdout);
	dup2(saved, 1);
	close(saved);
}

long peakRssKiB() {
	struct rusage ru;
	getrusage(RUSAGE_SELF, &ru);
	// Linux gives this in KiB, as the highest value the process has reached so far; it never
	// falls.
	return ru.ru_maxrss;
}

void md5Ours(benchmark::State &state) {
	setUp();
	const std::string &path = bigFile();
	// Read after bigFile(), so that the memory used to write the file is already in the peak. The
	// counter then shows only what hashing adds: keeping the whole file in memory would show about
	// 2048 MiB.
	const long before = peakRssKiB();
	for (auto _ : state)
		quietly([&] { Base::printFileMD5(Common::FSNode(Common::Path(path.c_str())), 0); });
	state.counters["peak_rss_growth_MiB"] = double(peakRssKiB() - before) / 1024.0;
	state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}
BENCHMARK(md5Ours)->Name("md5_2GiB_file/ours")->Unit(benchmark::kMillisecond)->Iterations(3);

void md5Peer(benchmark::State &state) {
	const std::string cmd = "md5sum " + bigFile() + " >/dev/null";
	// The time includes starting a shell and md5sum. Compare wall times, as the CPU time the
	// library reports leaves out child processes.
	for (auto _ : state)
		benchmark::DoNotOptimize(system(cmd.c_str()));
	state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}
BENCHMARK(md5Peer)->Name("md5_2GiB_file/peer")->Unit(benchmark::kMillisecond)->Iterations(3);

void writeFile(const std::string &path, size_t size, uint32_t seed) {
	std::string bytes(size, '\0');
	for (size_t i = 0; i < size; ++i) {
		seed = seed * 1103515245 + 12345;
		bytes[i] = (char)(seed >> 24);
	}
	FILE *f = fopen(path.c_str(), "wb");
	fwrite(bytes.data(), 1, bytes.size(), f);
	fclose(f);
}

// Game-like folders (an HE game, a version-5 disk, a version-3 index with rooms) each with
// its share of other files, two levels deep.
const std::string &gameTree() {
	static std::string root = [] {
		const std::string dir = tempDir();
		removeAtExit(dir);
		const char *const detectionNames[] = {"puttputt.he0", "monkey2.000", "atlantis.000", "tentacle.000"};
		// 100000 / 2000 gives each game folder 50 other files.
		const int perFolder = kOtherFiles / kGameFolders;
		for (int g = 0; g < kGameFolders; ++g) {
			// Each group takes 100 games: game 250 lands in group2/game250.
			const std::string group = dir + "/group" + std::to_string(g / 100);
			// Called again for every game of a group; after the first the directory exists and the
			// call changes nothing.
			mkdir(group.c_str(), 0755);
			const std::string folder = group + "/game" + std::to_string(g);
			mkdir(folder.c_str(), 0755);
			// The four names take turns and the sizes run from 4096 to 6095, no two alike: folder
			// 5 gets monkey2.000 with 4101 bytes.
			writeFile(folder + "/" + detectionNames[g % 4], 4096 + g % 2048, g);
			// With i below 50, the seed g * 100 + i is different for each of these files.
			for (int i = 0; i < perFolder; ++i)
				writeFile(folder + "/file" + std::to_string(i) + ".dat", 16, g * 100 + i);
		}
		return dir;
	}();
	return root;
}

// The detection file names of the pattern table, one a line, for the peer script.
std::string detectionNamesFile() {
	static std::string path = [] {
		const std::string dir = tempDir();
		removeAtExit(dir);
		const std::string file = dir + "/names.txt";
		FILE *f = fopen(file.c_str(), "w");
		// An entry with a null gameid ends the table.
		for (const Quarn::PatternEntry *p = Quarn::gameFilenamesTable; p->gameid; ++p) {
			if (p->genMethod == Quarn::kGenDiskNumberSteam || p->genMethod == Quarn::kGenRoomNumberSteam)
				continue;
			// The peer script splits each line at the tab into game id and file name.
			fprintf(f, "%s\t%s\n", p->gameid,
			        Quarn::generateFilenameForDetection(p->pattern, p->genMethod, p->platform).c_str());
		}
		fclose(f);
		return file;
	}();
	return path;
}

// Names are matched without regard to case, through a map of lower-cased names for each folder. A
// file that several rows name is hashed once but counted once per row. The hash covers the first 1
// MiB, which is the whole of any generated file.
const char *const kPeerScript = R"PY(
import hashlib, os, sys
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[2], encoding="utf-8", errors="surrogateescape")]
known = {}  # the checksums of the table: none of the generated files is in it
found = 0
seen = set()
for folder, dirs, files in os.walk(sys.argv[1]):
    st = os.stat(folder)
    if (st.st_dev, st.st_ino) in seen:
        dirs[:] = []
        continue
    seen.add((st.st_dev, st.st_ino))
    dirs[:] = [d for d in dirs if not os.path.islink(os.path.join(folder, d))]
    names = {f.lower(): f for f in files}
    hashed = {}
    for gameid, name in rows:
        real = names.get(name.lower())
        if real is None:
            continue
        if real not in hashed:
            with open(os.path.join(folder, real), "rb") as f:
                hashed[real] = hashlib.md5(f.read(1 << 20)).hexdigest()
        if hashed[real] in known:
            continue
        found += 1
print(found)
)PY";

void detectOurs(benchmark::State &state) {
	setUp();
	// Built before the loop, so writing the 102000 files is not timed.
	const std::string &root = gameTree();
	size_t games = 0;
	for (auto _ : state)
		games = Base::listGamesInFolderTree(Common::FSNode(Common::Path(root.c_str())), "", "", true).size();
	state.counters["games"] = games;
}
BENCHMARK(detectOurs)->Name("detect_recursive_2000_folders/ours")->Unit(benchmark::kMillisecond)->Iterations(3);

void detectPeer(benchmark::State &state) {
	const std::string &root = gameTree();
	// Becomes names.txt.py beside the list, in the folder already marked for removal at exit.
	const std::string script = detectionNamesFile() + ".py";
	FILE *f = fopen(script.c_str(), "w");
	fputs(kPeerScript, f);
	fclose(f);
	// The system's interpreter: a version manager's shim first on PATH adds its own start-up.
	const std::string cmd = "/usr/bin/python3 " + script + " " + root + " " + detectionNamesFile() + " >/dev/null";
	// Each iteration also pays for the start of the shell and of the interpreter.
	for (auto _ : state)
		benchmark::DoNotOptimize(system(cmd.c_str()));
}
BENCHMARK(detectPeer)->Name("detect_recursive_2000_folders/peer")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
