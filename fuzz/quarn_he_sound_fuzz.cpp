// The HE games' sound readers. Byte 0 picks what the rest is (bits 0-1) and the HE version
// (bit 2: 70, else 60):
//   0: a sound resource, started with the channel, flags and offset of bytes 1-3 and serviced
//      for 60 frames while its channels are read as the audio thread would;
//   1: the music file's song table, then the songs it names started and spooled for 60 frames;
//   2: the "drv" container of the AdLib bank (through a silent driver);
//   3: the HE 70 index blocks: a room-offset block and a global-object block, split at byte 1.
// Fatal errors of damaged data are expected; any other way out, or a read outside the data, is
// not.
#include "audio/audiostream.h"
#include "audio/mididrv.h"
#include "common/memstream.h"
#include "common/searchman.h"
#include "common/textconsole.h"
#include "engines/quarn/he/player_he.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/he/sound_he.h"
#include "engines/quarn/resource/resource.h"
#include "harness.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <sanitizer/lsan_interface.h>
#include <string>
#include <unistd.h>

namespace {

jmp_buf g_fatal;
// Leak checking is off while the HE music player is made.
bool g_leaksIgnored = false;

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

class SilentMidi : public MidiDriver {
public:
	int open() override { return 0; }
	bool isOpen() const override { return true; }
	void close() override {}
	void setTimerCallback(void *, Common::TimerManager::TimerProc) override {}
	uint32 getBaseTempo() override { return 8333; }
	MidiChannel *allocateChannel() override { return nullptr; }
	MidiChannel *getPercussionChannel() override { return nullptr; }
	void send(uint32) override {}
};

void drain(Quarn::SoundHE &sound) {
	int16 buffer[1024];
	for (int c = 0; c < 8; ++c)
		if (Audio::QueuingAudioStream *s = sound._heMixer->channel(c).stream)
			s->readBuffer(buffer, 1024);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 4)
		return 0;
	static QuarnTest::Harness *h = nullptr;
	if (!h) {
		h = new QuarnTest::Harness();
		char dirTemplate[] = "/tmp/quarn-he-sound-fuzz-XXXXXX";
		if (!mkdtemp(dirTemplate))
			abort();
		g_dir = dirTemplate;
		SearchMan.addDirectory("hefuzz", Common::Path(g_dir.c_str()), 10);
	}
	const int mode = input[0] & 3;
	const int he = (input[0] & 4) ? 70 : 60;
	Quarn::DetectorResult dr = QuarnTest::Harness::record(6, he, Common::kPlatformDOS, 0);
	dr.fp.pattern = "hefz";
	dr.fp.genMethod = Quarn::kGenHEPc;
	static Quarn::QuarnEngine *vm = nullptr;
	if (mode == 1)
		writeFile("hefz.he4", input + 1, size - 1);
	vm = &h->createEngine(dr);
	Common::installErrorHandler(leaveOnError);
	vm->_numSounds = 8;
	vm->_res->allocResTypeData(Quarn::rtSound, Quarn::makeTag('S', 'O', 'U', 'N'), 8, Quarn::kResModeDynamic);
	if (vm->_res->_types[Quarn::rtSpoolBuffer].empty())
		vm->_res->allocResTypeData(Quarn::rtSpoolBuffer, 0, 9, Quarn::kResModeStatic);
	Quarn::SoundHE *sound = dynamic_cast<Quarn::SoundHE *>(vm->_sound);
	if (!sound)
		abort();
	if (setjmp(g_fatal) == 0) {
		if (mode == 0) {
			memcpy(vm->_res->createResource(Quarn::rtSound, 2, (uint32)(size - 4)), input + 4, size - 4);
			sound->addSoundToQueue(2, (int8)input[3] * 64, input[1] % 9 - 1, input[2] & 0x0B);
			sound->processSound();
			for (int frame = 0; frame < 60; ++frame) {
				drain(*sound);
				sound->serviceMixer();
			}
		} else if (mode == 1) {
			sound->setupHEMusicFile();
			for (int i = 0; i < sound->_spoolTableCount && i < 4; ++i) {
				if (sound->_spoolTable[i].song < vm->_numSounds)
					continue;
				sound->triggerSpoolingSound(sound->_spoolTable[i].song, 0, i, 0, Quarn::HESoundModifiers());
			}
			for (int frame = 0; frame < 60; ++frame) {
				drain(*sound);
				sound->serviceMixer();
			}
		} else if (mode == 2) {
			writeFile("hefz.drv", input + 1, size - 1);
			// A damaged container ends the player's construction through the fatal handler, and
			// what the construction had made is never freed: it is not counted as a leak.
			g_leaksIgnored = true;
			__lsan_disable();
			delete new Quarn::Player_HE(vm, new SilentMidi);
			__lsan_enable();
			g_leaksIgnored = false;
		} else if (he == 70) {
			Quarn::QuarnEngine_v70he &v7 = static_cast<Quarn::QuarnEngine_v70he &>(*vm);
			const size_t split = 2 + input[1] % (size - 2);
			Common::MemoryReadStream rooms(input + 2, (uint32)(split - 2));
			vm->readIndexBlock(Quarn::makeTag('D', 'L', 'F', 'L'), (uint32)(split - 2 + 8), rooms);
			vm->_numRooms = 8;
			vm->_res->allocResTypeData(Quarn::rtRoom, Quarn::makeTag('R', 'O', 'O', 'M'), 8, Quarn::kResModeStatic);
			v7.readRoomOffsets();
			vm->_numGlobalObjects = 16;
			vm->allocateArrays();
			free(vm->_objectRoomTable);
			vm->_objectRoomTable = (byte *)calloc(16, 1);
			Common::MemoryReadStream objects(input + split, (uint32)(size - split));
			v7.readGlobalObjects(objects);
		}
	} else if (g_leaksIgnored) {
		__lsan_enable();
		g_leaksIgnored = false;
	}
	return 0;
}
