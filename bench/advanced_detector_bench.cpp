// The table-driven detector with a 5,000-row table (4 files a row, names shared between
// rows, half of the rows hashing the tail) over one folder, against md5sum over the same
// distinct files and byte ranges; and the same run with the caches off.
#include "backends/fs/posix/posix-fs-factory.h"
#include "engines/advancedDetector.h"
#include "support/test_system.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kRows = 5000;
const int kFiles = 400;
const int kFileBytes = 64 * 1024;
const int kMd5Bytes = 5000;

class BenchSystem : public TestSupport::TestSystem {
public:
	BenchSystem() { _fsFactory = new POSIXFilesystemFactory(); }
};

class BenchDetection : public AdvancedMetaEngineDetectionBase {
public:
	BenchDetection(const ADGameEntry *table, const PlainGameDescriptor *ids)
	    : AdvancedMetaEngineDetectionBase(table, sizeof(ADGameEntry), ids) {}
	const char *getName() const override { return "bench"; }
	const char *getEngineName() const override { return "Bench"; }
	const char *getOriginalCopyright() const override { return ""; }
};

// Owns the strings that the table's rows point into, so neither names nor md5s may grow or move
// once a row has been built; short strings keep their characters inside the vector itself.
struct Fixture {
	std::string dir;
	std::vector<std::string> names;
	std::vector<std::string> md5s;
	std::vector<ADGameEntry> table;
	std::string peerCommand;
	Common::FSList list;

	Fixture() {
		g_system = new BenchSystem();
		char tmpl[] = "/tmp/vantrel-addetect-bench-XXXXXX";
		dir = mkdtemp(tmpl);
		std::vector<char> bytes(kFileBytes);
		uint32_t x = 7;
		for (int f = 0; f < kFiles; ++f) {
			names.push_back("file" + std::to_string(f) + ".dat");
			for (char &b : bytes) {
				x = x * 1103515245 + 12345;
				// The top byte is taken because the low bits of such a generator repeat after a
				// few steps; the fixed seed gives the same files on every run.
				b = (char)(x >> 24);
			}
			FILE *out = fopen((dir + "/" + names.back()).c_str(), "wb");
			fwrite(bytes.data(), 1, bytes.size(), out);
			fclose(out);
			// The byte ranges we hash, as files of their own for md5sum.
			for (int tail = 0; tail < 2; ++tail) {
				const std::string range = dir + "/range" + std::to_string(f) + (tail ? "t" : "h");
				FILE *r = fopen(range.c_str(), "wb");
				fwrite(bytes.data() + (tail ? kFileBytes - kMd5Bytes : 0), 1, kMd5Bytes, r);
				fclose(r);
			}
		}
		peerCommand = "cd '" + dir + "' && md5sum range* >/dev/null";
		// Sized once up front, so filling later elements leaves the earlier c_str pointers valid.
		md5s.resize(kRows * 4);
		for (int r = 0; r < kRows; ++r) {
			ADGameEntry e = {"bench", "", {}, Common::kLangUnknown, Common::kPlatformUnknown, 0, ""};
			for (int k = 0; k < 4; ++k) {
				md5s[r * 4 + k] = std::string(r % 2 ? "t:" : "") + "00000000000000000000000000000000";
				// Row 1 with k = 2 names file (7 + 26) % 400 = 33. Over the 5,000 rows every file
				// comes up with both a head and a tail hash, which matches the 800 range files.
				e.files[k] = {names[(r * 7 + k * 13) % kFiles].c_str(), 0, md5s[r * 4 + k].c_str(), AD_NO_SIZE};
			}
			table.push_back(e);
		}
		// The detector is given the size of a row but no row count, so a row of nulls has to end
		// the table.
		table.push_back({nullptr, nullptr, {}, Common::kLangUnknown, Common::kPlatformUnknown, 0, nullptr});
		// The range files lie in the same folder, so the list has 1,200 files, 400 of them named
		// by the table.
		Common::FSNode(Common::Path(dir.c_str())).getChildren(list, Common::FSNode::kListFilesOnly, true);
		// The handler runs after the static fixture is destroyed, and atexit takes no captures, so
		// it reads a copy of the path that is never freed.
		static const std::string *removeAtExit = new std::string(dir);
		atexit([] { (void)!system(("rm -rf '" + *removeAtExit + "'").c_str()); });
	}
	static Fixture &fixture() {
		static Fixture f;
		return f;
	}
};

const PlainGameDescriptor kIds[] = {{"bench", "Bench"}, {nullptr, nullptr}};

void detect(benchmark::State &state, bool caches) {
	Fixture &f = Fixture::fixture();
	BenchDetection detection(f.table.data(), kIds);
	ADCacheMan.setEnabled(caches);
	for (auto _ : state) {
		// Emptied inside the loop, so every pass starts cold and the caches can save work only
		// within one pass.
		ADCacheMan.clear();
		benchmark::DoNotOptimize(detection.detectGames(f.list));
	}
	// The manager is shared, so the next benchmark must find the caches on again.
	ADCacheMan.setEnabled(true);
}

void detectOurs(benchmark::State &state) {
	detect(state, true);
}
BENCHMARK(detectOurs)->Name("detect_5000_rows/ours")->Unit(benchmark::kMillisecond);

// The time includes starting a shell and md5sum; the files are built before the loop, when the
// fixture is first fetched.
void detectPeer(benchmark::State &state) {
	Fixture &f = Fixture::fixture();
	for (auto _ : state)
		benchmark::DoNotOptimize(system(f.peerCommand.c_str()));
}
BENCHMARK(detectPeer)->Name("detect_5000_rows/peer")->Unit(benchmark::kMillisecond);

// Our run with the caches off, as the peer of the run with them.
void cachesOn(benchmark::State &state) {
	detect(state, true);
}
BENCHMARK(cachesOn)->Name("detect_caches_off_vs_on/ours")->Unit(benchmark::kMillisecond);

void cachesOff(benchmark::State &state) {
	detect(state, false);
}
BENCHMARK(cachesOff)->Name("detect_caches_off_vs_on/peer")->Unit(benchmark::kMillisecond);

} // namespace
