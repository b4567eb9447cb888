// Reads the input as a version-5 or version-6 game of two files, its index and one disk, and
// loads every resource the index names, then walks the blocks of each loaded room. Fatal
// errors of damaged data are expected; any other way out, or a read outside the data, is not.
//
// Input: byte 0 picks the version (bit 0: 5 or 6; bit 3: HE 70) and the XOR byte (bit 1 set: none), bytes 1 and 2
// the index length (LE), then the index and the disk file. The loaded sounds are started as the sound pass would.
//
// With bit 2 of byte 0 set the rest is one small-header sound instead: byte 1 picks the device,
// byte 2 the bundle form and the game, and the bytes from 3 on are the resource, read, started
// and also converted as AdLib data.
#include "engines/quarn/resource/file.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/adlib_convert.h"
#include "engines/quarn/sound/sound.h"
#include "harness.h"

#include "common/searchman.h"
#include "common/textconsole.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

jmp_buf g_fatal;

bool leaveOnError(const char *) {
	longjmp(g_fatal, 1);
}

std::string g_dir;

void writeFile(const std::string &name, const uint8_t *data, size_t size) {
	FILE *f = fopen((g_dir + "/" + name).c_str(), "wb");
	if (!f)
		abort();
	if (size)
		fwrite(data, 1, size, f);
	fclose(f);
}

// One small-header sound resource through its reader, the front end and the conversion.
void smallHeaderSound(QuarnTest::Harness &h, const uint8_t *input, size_t size) {
	static const int kDevices[8] = {Quarn::MDT_NONE,  Quarn::MDT_PCSPK, Quarn::MDT_CMS,  Quarn::MDT_PCJR,
	                                Quarn::MDT_ADLIB, Quarn::MDT_TOWNS, Quarn::MDT_MIDI, Quarn::MDT_MACINTOSH};
	static const byte kGames[4] = {Quarn::GID_ZAK, Quarn::GID_INDY3, Quarn::GID_LOOM, Quarn::GID_MONKEY_EGA};
	const uint8_t game = input[2];
	writeFile("sound.bin", input + 3, size - 3);
	Common::Array<byte> converted;
	Quarn::convertADResource(input + 3, (uint32)(size - 3), 1, converted);

	uint32 features = Quarn::GF_SMALL_HEADER;
	if (game & 1)
		features = Quarn::GF_OLD_BUNDLE;
	Quarn::QuarnEngine &vm =
	    h.createEngine(QuarnTest::Harness::record(3, 0, Common::kPlatformDOS, features, kGames[(game >> 1) & 3]));
	Common::installErrorHandler(leaveOnError);
	vm._res->allocResTypeData(Quarn::rtSound, 0, 4, Quarn::kResModeSound);
	vm._sound->_musicType = kDevices[input[1] & 7];
	vm._fileHandle = new Quarn::QuarnFile(&vm);
	if (!vm._fileHandle->open(Common::Path("sound.bin")))
		abort();
	vm._fileHandle->seek(0, SEEK_SET);
	if (setjmp(g_fatal) == 0 && vm.readSoundResourceSmallHeader(3))
		vm._sound->triggerSound(3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 3)
		return 0;
	static QuarnTest::Harness *h = nullptr;
	if (!h) {
		char dirTemplate[] = "/tmp/quarn-resource-fuzz-XXXXXX";
		if (!mkdtemp(dirTemplate))
			abort();
		g_dir = dirTemplate;
		h = new QuarnTest::Harness();
		SearchMan.addDirectory("fuzz", Common::Path(g_dir.c_str()), 10);
	}
	if (input[0] & 4) {
		smallHeaderSound(*h, input, size);
		return 0;
	}
	const int version = (input[0] & 1) ? 6 : 5;
	size_t indexSize = input[1] | (input[2] << 8);
	if (indexSize > size - 3)
		indexSize = size - 3;
	const bool he70 = (input[0] & 8) != 0;
	writeFile(he70 ? "fz.he0" : "fz.000", input + 3, indexSize);
	writeFile(he70 ? "fz.he1" : "fz.001", input + 3 + indexSize, size - 3 - indexSize);

	Quarn::DetectorResult dr =
	    he70 ? QuarnTest::Harness::record(6, 70, Common::kPlatformWindows) : QuarnTest::Harness::record(version);
	dr.fp.pattern = he70 ? "fz" : "fz.%03d";
	dr.fp.genMethod = he70 ? Quarn::kGenHEPc : Quarn::kGenDiskNumber;
	// One engine per input; after a fatal error its state is simply dropped with it.
	static Quarn::QuarnEngine *vm = nullptr;
	vm = &h->createEngine(dr);
	// The engine puts in its own handler; a fatal error here ends only this input.
	Common::installErrorHandler(leaveOnError);
	if (input[0] & 2)
		vm->_game.features &= ~Quarn::GF_XOR_KEY;
	else
		vm->_game.features |= Quarn::GF_XOR_KEY;
	if (setjmp(g_fatal) == 0) {
		vm->readIndexFile();
		const Quarn::ResType types[] = {Quarn::rtRoom,    Quarn::rtScript,  Quarn::rtSound,
		                                Quarn::rtCostume, Quarn::rtCharset, Quarn::rtRoomImage};
		for (Quarn::ResType type : types) {
			const int count = (int)vm->_res->_types[type].size();
			for (int i = 1; i < count && i < 16; ++i) {
				const byte *p = vm->getResourceAddress(type, i);
				if (p && type == Quarn::rtSound)
					vm->_sound->triggerSound(i);
				if (p && type == Quarn::rtRoom) {
					vm->findResource(Quarn::makeTag('R', 'M', 'H', 'D'), p);
					Quarn::ResourceIterator it(p, vm->bytesHeldFrom(p), false);
					while (it.findNext(Quarn::makeTag('O', 'B', 'C', 'D')))
						;
				}
			}
		}
	}
	return 0;
}
