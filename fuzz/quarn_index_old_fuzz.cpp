// Reads the input as the index file of a game of version 1 to 4 and loads the first resources
// it names, and the charset files of versions 3 and 4. Fatal errors of damaged data are
// expected; any other way out, or a read outside the data, is not.
//
// Input: byte 0 picks the game (0 the classic zak, 1 the C64 zak, 2 the enhanced version 2, 3 the
// old version 3, 4 version 3 in blocks, 5 version 4, 6 the PC-Engine loom, 7 the FM-Towns indy3),
// the rest is the index file (XOR removed); it also serves as the first room file and charset.
#include "engines/quarn/resource/file.h"
#include "engines/quarn/resource/resource.h"
#include "harness.h"

#include "common/searchman.h"
#include "common/textconsole.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

jmp_buf g_fatal;

bool leaveOnError(const char *) {
	longjmp(g_fatal, 1);
}

std::string g_dir;

void writeFile(const std::string &name, const uint8_t *data, size_t size, byte x) {
	FILE *f = fopen((g_dir + "/" + name).c_str(), "wb");
	if (!f)
		abort();
	for (size_t i = 0; i < size; ++i)
		fputc(data[i] ^ x, f);
	fclose(f);
}

struct Game {
	int version;
	byte id;
	Common::Platform platform;
	uint32 features;
};

const Game kGames[8] = {
    {1, Quarn::GID_ZAK, Common::kPlatformDOS, 0},
    {1, Quarn::GID_ZAK, Common::kPlatformC64, 0},
    {2, Quarn::GID_MANIAC, Common::kPlatformDOS, 0},
    {3, Quarn::GID_LOOM, Common::kPlatformDOS, Quarn::GF_OLD_BUNDLE},
    {3, Quarn::GID_INDY3, Common::kPlatformDOS, Quarn::GF_SMALL_HEADER},
    {4, Quarn::GID_MONKEY_EGA, Common::kPlatformDOS, Quarn::GF_SMALL_HEADER},
    {3, Quarn::GID_LOOM, Common::kPlatformPCEngine, Quarn::GF_SMALL_HEADER},
    {3, Quarn::GID_INDY3, Common::kPlatformFMTowns, Quarn::GF_SMALL_HEADER},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 1)
		return 0;
	static QuarnTest::Harness *h = nullptr;
	if (!h) {
		char dirTemplate[] = "/tmp/quarn-index-old-fuzz-XXXXXX";
		if (!mkdtemp(dirTemplate))
			abort();
		g_dir = dirTemplate;
		h = new QuarnTest::Harness();
		SearchMan.addDirectory("fuzz", Common::Path(g_dir.c_str()), 10);
	}
	const Game &g = kGames[input[0] & 7];
	const bool v4 = g.version == 4;
	const byte x = v4 ? 0 : 0xFF;
	writeFile(v4 ? "000.LFL" : "00.LFL", input + 1, size - 1, x);
	writeFile(v4 ? "001.LFL" : "01.LFL", input + 1, size - 1, v4 ? 0x69 : 0xFF);
	writeFile(v4 ? "900.LFL" : "99.LFL", input + 1, size - 1, 0);

	Quarn::DetectorResult dr = QuarnTest::Harness::record(g.version, 0, g.platform, g.features, g.id);
	dr.fp.pattern = v4 ? "%03d.LFL" : "%02d.LFL";
	dr.fp.genMethod = Quarn::kGenRoomNumber;
	static Quarn::QuarnEngine *vm = nullptr;
	vm = &h->createEngine(dr);
	Common::installErrorHandler(leaveOnError);
	if (setjmp(g_fatal) == 0) {
		vm->readIndexFile();
		const Quarn::ResType types[] = {Quarn::rtRoom, Quarn::rtScript, Quarn::rtSound, Quarn::rtCostume};
		for (Quarn::ResType type : types) {
			const int count = (int)vm->_res->_types[type].size();
			for (int i = 1; i < count && i < 4; ++i)
				vm->getResourceAddress(type, i);
		}
		if (g.version >= 3)
			vm->loadCharset(0);
	}
	return 0;
}
