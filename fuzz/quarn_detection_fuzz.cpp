// Runs the adventure engine's detection over a folder holding the input as a detection file
// (its first byte picks the name and the marker files beside it), with the input's own
// checksum in the table so that the exact path runs too.
#include "backends/fs/posix/posix-fs-factory.h"
#include "common/md5.h"
#include "common/memstream.h"
#include "engines/quarn/detection/detection_internal.h"
#include "engines/quarn/detection/detection_tables.h"
#include "support/test_system.h"

#include "fuzz/support/fuzz_script.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class FuzzSystem : public TestSupport::TestSystem {
public:
	FuzzSystem() { _fsFactory = new POSIXFilesystemFactory(); }
};

const std::string &folder() {
	static std::string dir = [] {
		g_system = new FuzzSystem();
		char name[] = "/tmp/vantrel-quarn-fuzz-XXXXXX";
		return std::string(mkdtemp(name));
	}();
	return dir;
}

// The folder holds only the files an input wrote; removed here rather than by a shell, which
// would cost a process per input.
void clear(const std::string &dir) {
	if (DIR *d = opendir(dir.c_str())) {
		while (const dirent *e = readdir(d)) {
			if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
				unlink((dir + "/" + e->d_name).c_str());
		}
		closedir(d);
	}
}

void write(const std::string &path, const std::string &bytes) {
	std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 2 || size > 64 * 1024)
		return 0;
	static const char *const kNames[] = {
	    "00.LFL",       "000.LFL", "monkey2.000", "Fate of Atlantis Data.bin", "Rebel Assault.rsrc",
	    "puttputt.he0", "00.MAN",  "Loom.exe"};
	static const char *const kMarkers[] = {"58.LFL",  "84.LFL",     "86.LFL",      "98.LFL",
	                                       "903.LFL", "DISK02.LEC", "monster.sou", "korean.trs"};
	const std::string &dir = folder();
	clear(dir);
	const byte pick = data[0], markers = data[1];
	const std::string bytes((const char *)data + 2, size - 2);
	write(dir + "/" + kNames[pick % 8], bytes);
	for (int i = 0; i < 8; ++i) {
		if (markers & (1 << i))
			write(dir + "/" + kMarkers[i], "m");
	}

	Common::MemoryReadStream s((const byte *)bytes.data(), bytes.size());
	const Common::String md5 = Common::computeStreamMD5AsString(s, 1024 * 1024);
	const char *const ids[] = {"maniac", "indy3", "monkey2", "atlantis", "rebel1", "puttputt", "loom", "puttzoo"};
	const char *const variants[] = {"V2", "EGA", "", "Mac", "", "HE 60", "Steam", "HE 99"};
	const Quarn::MD5Entry rows[] = {{md5.c_str(), ids[pick >> 5], variants[pick >> 5], "", -1,
	                                 (Common::Language)(markers % 40), (Common::Platform)(pick % 39)}};

	Common::FSList files;
	FuzzSupport::check(Common::FSNode(Common::Path(dir.c_str())).getChildren(files, Common::FSNode::kListAll, true));
	for (const Quarn::MD5Table &table : {Quarn::MD5Table{rows, 1}, Quarn::md5Table}) {
		Quarn::DetectorResultList results;
		Quarn::detectGames(files, results, nullptr, table);
		FuzzSupport::check(results.size() <= (size_t)182);
		DetectedGames games = Quarn::toDetectedGames(results, "quarn");
		for (const DetectedGame &g : games)
			FuzzSupport::check(!g.gameId.empty() && !g.suggestedTarget.empty());
	}
	// The test system keeps every line logged: kept across inputs they would grow without end,
	// and the leak check would walk them after every input.
	static_cast<TestSupport::TestSystem *>(g_system)->clearLog();
	return 0;
}
