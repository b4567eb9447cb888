// Detection over a tree of 200 folders of Commodore 64 and Apple II disk-image pairs, written by
// the test-game writer, and of NES-ROM-sized files, against md5sum run over the bytes detection
// hashes: each ROM whole and the index built from each pair. A counted pass tells how often
// detection opened and read each image file. The launcher's mass add runs over the same tree.
// md5sum walks no folders: a second pair lets find list the tree before it.
#include "backends/fs/posix/posix-fs-factory.h"
#include "base/game_commands.h"
#include "base/plugins.h"
#include "common/ptr.h"
#include "common/searchman.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/resource/file.h"
#include "gui/massadd.h"
#include "gui/support/gui_test_kit.h"
#include "support/counting_fs.h"
#include "support/temp_folders.h"
#include "support/test_system.h"

#include "game.h"
#include "writer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using BenchSupport::removeAtExit;

const int kImageFolders = 200;
const int kRomFolders = 20;
const size_t kRomBytes = 256 * 1024;

// Our detection reads through the plain POSIX file system, or through the counting one over it.
class BenchSystem : public TestSupport::TestSystem {
public:
	BenchSystem() : _counting(_counts, new POSIXFilesystemFactory()) { _fsFactory = new POSIXFilesystemFactory(); }

	FilesystemFactory *getFilesystemFactory() override {
		return _countReads ? static_cast<FilesystemFactory *>(&_counting) : _fsFactory;
	}
	// As the real backend does: the text goes out, nothing is kept.
	void logMessage(LogMessageType::Type, const char *message) override { fputs(message, stdout); }

	void countReads(bool on) { _countReads = on; }
	TestSupport::CountingFs &counts() { return _counts; }

private:
	TestSupport::CountingFs _counts;
	TestSupport::CountingFsFactory _counting;
	bool _countReads = false;
};

BenchSystem *benchSystem() {
	static BenchSystem *system = [] {
		BenchSystem *s = new BenchSystem();
		g_system = s;
		PluginMan.loadAllPlugins();
		return s;
	}();
	return system;
}

// The writer's four layouts of version 0; each folder's sound differs so that no two pairs
// are the same bytes.
const char *const kLayoutHeads[] = {"maniac gid=8 platform=c64", "maniac gid=8 platform=apple2",
                                    "maniac gid=8 platform=c64 features=demo|xor", "zak gid=16 platform=c64"};

std::string description(int folder) {
	const std::string head = kLayoutHeads[folder % 4];
	char sound[64];
	snprintf(sound, sizeof(sound), "sound 3 hex{ %02X %02X 03 }\n", folder & 0xFF, folder >> 8);
	return "game id=" + head + " version=0" + (head.find("features") == std::string::npos ? " features=xor" : "") +
	       "\nroom 1 width=320 height=136\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\nend\n"
	       "room 3 width=320 height=136 disk=2\nend\n"
	       "script 1 asm{ stopObjectCode }\n" +
	       sound;
}

bool writeFile(const std::string &path, const void *data, size_t size) {
	FILE *f = fopen(path.c_str(), "wb");
	if (!f)
		return false;
	const bool ok = fwrite(data, 1, size, f) == size;
	return fclose(f) == 0 && ok;
}

struct Tree {
	std::string root;
	std::vector<std::string> folders; // the pairs' folders, in the order of their layouts
	std::vector<std::string> images;  // every .d64 and .dsk
	std::vector<std::string> roms;
};

const Tree &tree() {
	static Tree t = [] {
		Tree t;
		char name[] = "/tmp/vantrel-detection-bench-XXXXXX";
		if (!mkdtemp(name))
			abort();
		t.root = name;
		removeAtExit(t.root);
		for (int i = 0; i < kImageFolders; ++i) {
			testgame::Game game;
			testgame::Diag diag;
			testgame::Output out;
			if (!testgame::parseDescription(description(i), game, diag) || !testgame::writeGame(game, out, diag)) {
				fprintf(stderr, "the writer refused folder %d: %s\n", i, diag.text().c_str());
				abort();
			}
			const std::string folder = t.root + "/pair" + std::to_string(i);
			mkdir(folder.c_str(), 0755);
			t.folders.push_back(folder);
			for (const testgame::OutFile &f : out.files) {
				const std::string path = folder + "/" + f.name;
				if (!writeFile(path, f.data.data(), f.data.size()))
					abort();
				t.images.push_back(path);
			}
		}
		// The seven names of the NES release, at the size of its ROM.
		const char *const romNames[] = {"Maniac Mansion (E).prg", "Maniac Mansion (F).prg", "Maniac Mansion (SW).prg",
		                                "Maniac Mansion (U).prg", "Maniac Mansion (G).prg", "Maniac Mansion (I).prg",
		                                "Maniac Mansion (Sp).prg"};
		std::vector<unsigned char> rom(kRomBytes);
		uint32_t x = 1;
		for (int i = 0; i < kRomFolders; ++i) {
			for (unsigned char &b : rom) {
				x = x * 1103515245 + 12345;
				b = (unsigned char)(x >> 24);
			}
			const std::string folder = t.root + "/rom" + std::to_string(i);
			mkdir(folder.c_str(), 0755);
			const std::string path = folder + "/" + romNames[i % 7];
			if (!writeFile(path, rom.data(), rom.size()))
				abort();
			t.roms.push_back(path);
		}
		return t;
	}();
	return t;
}

// Runs code with the standard output and error sent to /dev/null.
template<typename F>
void quietly(F code) {
	fflush(stdout);
	fflush(stderr);
	const int savedOut = dup(1), savedErr = dup(2);
	const int null = open("/dev/null", O_WRONLY);
	dup2(null, 1);
	dup2(null, 2);
	close(null);
	code();
	fflush(stdout);
	fflush(stderr);
	dup2(savedOut, 1);
	dup2(savedErr, 2);
	close(savedOut);
	close(savedErr);
}

double cpuSeconds() {
	timespec ts;
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
	return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

size_t detectTree() {
	return Base::listGamesInFolderTree(Common::FSNode(Common::Path(tree().root.c_str())), "", "", true).size();
}

// One pass of detection through the counting file system: what it opened and read of each file.
const TestSupport::CountingFs &countedPass() {
	static TestSupport::CountingFs counts = [] {
		BenchSystem *system = benchSystem();
		system->counts().clear();
		system->countReads(true);
		quietly([&] { detectTree(); });
		system->countReads(false);
		return system->counts();
	}();
	return counts;
}

uint64_t bytesRead() {
	uint64_t total = 0;
	for (const auto &file : countedPass().files)
		total += file.second.bytes;
	return total;
}

// What detection hashes of a pair: the index the engine's disk reader builds from it.
std::vector<unsigned char> builtIndex(const std::string &folder, int layout) {
	struct Layout {
		const char *gameid, *disk1, *disk2;
		byte id;
		Common::Platform platform;
		uint32 features;
	};
	// The writer's names for kLayoutHeads, in its order.
	const Layout kLayouts[] = {
	    {"maniac", "maniac1.d64", "maniac2.d64", Quarn::GID_MANIAC, Common::kPlatformC64, 0},
	    {"maniac", "maniac1.dsk", "maniac2.dsk", Quarn::GID_MANIAC, Common::kPlatformApple2GS, 0},
	    {"maniac", "maniacdemo.d64", "maniacdemo.d64", Quarn::GID_MANIAC, Common::kPlatformC64, Quarn::GF_DEMO},
	    {"zak", "zak1.d64", "zak2.d64", Quarn::GID_ZAK, Common::kPlatformC64, 0},
	};
	const Layout &l = kLayouts[layout];
	Quarn::GameSettings game;
	memset(&game, 0, sizeof(game));
	game.gameid = l.gameid;
	game.id = l.id;
	game.platform = l.platform;
	game.features = l.features;
	SearchMan.addDirectory("peerDiskImages", Common::FSNode(Common::Path(folder.c_str())), 0, 1, false);
	Quarn::QuarnDiskImage image(l.disk1, l.disk2, game);
	std::vector<unsigned char> index;
	if (image.open(Common::Path(l.disk1)) && image.openSubFile(Common::Path("00.LFL"))) {
		index.resize((size_t)image.size());
		index.resize(image.read(index.data(), (uint32)index.size()));
	}
	SearchMan.remove("peerDiskImages");
	return index;
}

// The peer's files: each ROM, and each pair's built index written out; made once.
struct HashedFiles {
	std::vector<std::string> files;
	uint64_t bytes = 0;
};

HashedFiles writeHashedFiles() {
	benchSystem();
	const Tree &t = tree();
	char name[] = "/tmp/vantrel-detection-bench-peer-XXXXXX";
	if (!mkdtemp(name))
		abort();
	removeAtExit(name);
	HashedFiles h;
	for (size_t i = 0; i < t.folders.size(); ++i) {
		std::vector<unsigned char> index;
		quietly([&] { index = builtIndex(t.folders[i], int(i % 4)); });
		if (index.empty())
			abort();
		const std::string copy = std::string(name) + "/index" + std::to_string(i);
		if (!writeFile(copy, index.data(), index.size()))
			abort();
		h.files.push_back(copy);
		h.bytes += index.size();
	}
	h.files.insert(h.files.end(), t.roms.begin(), t.roms.end());
	h.bytes += t.roms.size() * kRomBytes;
	return h;
}

const HashedFiles &hashedFiles() {
	static const HashedFiles h = writeHashedFiles();
	return h;
}

void detectionOurs(benchmark::State &state) {
	benchSystem();
	const Tree &t = tree();
	size_t games = 0;
	double cpu = 0;
	for (auto _ : state) {
		const auto start = std::chrono::steady_clock::now();
		const double cpuStart = cpuSeconds();
		quietly([&] { games = detectTree(); });
		cpu += cpuSeconds() - cpuStart;
		state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
	}

	const TestSupport::CountingFs &counts = countedPass();
	int maxOpens = 0, maxReads = 0, romReads = 0;
	for (const std::string &image : t.images) {
		const TestSupport::FileCounts c = counts.of(image);
		maxOpens = std::max(maxOpens, c.opens);
		maxReads = std::max(maxReads, c.reads);
	}
	for (const std::string &rom : t.roms)
		romReads = std::max(romReads, counts.of(rom).reads);

	state.counters["games"] = double(games);
	state.counters["cpu_ms"] = cpu * 1000.0 / double(state.iterations());
	state.counters["image_max_opens"] = maxOpens;
	state.counters["image_max_reads"] = maxReads;
	state.counters["rom_max_reads"] = romReads;
	state.counters["read_bytes"] = double(bytesRead());
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(hashedFiles().bytes));
}
BENCHMARK(detectionOurs)
    ->Name("detect_200_image_pairs_and_roms/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

// The launcher's mass add over the same tree, its slices run back to back until the scan is
// complete, against the detection of `vantrel --detect --recursive` (listGamesInFolderTree)
// timed in the same iterations; "ratio" is detection's time over mass add's (aim 0.8 or more).
void massAddOurs(benchmark::State &state) {
	benchSystem();
	const Tree &t = tree();
	TestSupport::GuiRig rig(640, 480);
	size_t games = 0, detected = 0;
	double massAddSeconds = 0, detectSeconds = 0;
	for (auto _ : state) {
		const auto start = std::chrono::steady_clock::now();
		quietly([&] {
			GUI::MassAddDialog dialog{Common::FSNode(Common::Path(t.root.c_str()))};
			while (!dialog.scanComplete())
				dialog.handleTickle();
			games = dialog.getFoundGames().size();
		});
		const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		massAddSeconds += seconds;
		state.SetIterationTime(seconds);
		const auto detectStart = std::chrono::steady_clock::now();
		quietly([&] { detected = detectTree(); });
		detectSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - detectStart).count();
	}
	state.counters["games"] = double(games);
	state.counters["detected"] = double(detected);
	state.counters["detect_ms"] = detectSeconds * 1000.0 / double(state.iterations());
	state.counters["ratio"] = massAddSeconds > 0 ? detectSeconds / massAddSeconds : 0;
}
BENCHMARK(massAddOurs)
    ->Name("mass_add_200_image_pairs_and_roms/against_detect_recursive")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

// Starts the program with its output sent to /dev/null and waits for it; adds the CPU time the
// kernel charged it. False when it cannot be started or fails.
bool runQuietly(std::vector<std::string> args, double &cpu) {
	std::vector<char *> argv;
	for (std::string &a : args)
		argv.push_back(&a[0]);
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	pid_t pid;
	const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
	posix_spawn_file_actions_destroy(&actions);
	if (!started)
		return false;
	int status = 0;
	struct rusage ru;
	if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
		return false;
	cpu += double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
	return true;
}

// md5sum over the bytes detection hashes, one process per iteration: its wall time, and the CPU
// time the kernel charged it. md5sum is handed its files: with walk, find first lists the tree
// as detection does (every folder read, each entry's type from the listing), the fair pair of
// detection's walk.
void peerRuns(benchmark::State &state, bool walk) {
	const HashedFiles &hashed = hashedFiles();
	std::vector<std::string> md5sum{"md5sum"};
	md5sum.insert(md5sum.end(), hashed.files.begin(), hashed.files.end());
	const std::vector<std::string> find{"find", tree().root, "-type", "f"};
	double cpu = 0;
	for (auto _ : state) {
		const auto start = std::chrono::steady_clock::now();
		if ((walk && !runQuietly(find, cpu)) || !runQuietly(md5sum, cpu)) {
			state.SkipWithError("md5sum or find failed");
			break;
		}
		state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
	}
	state.counters["cpu_ms"] = state.iterations() ? cpu * 1000.0 / double(state.iterations()) : 0;
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(hashed.bytes));
}
void detectionPeer(benchmark::State &state) {
	peerRuns(state, false);
}
void detectionPeerWalking(benchmark::State &state) {
	peerRuns(state, true);
}
BENCHMARK(detectionPeer)
    ->Name("detect_200_image_pairs_and_roms/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(detectionOurs)
    ->Name("detect_with_the_walk/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(detectionPeerWalking)
    ->Name("detect_with_the_walk/peer")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

} // namespace
