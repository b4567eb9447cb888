// The Macintosh Loom and Monkey Island sound. Byte 0: bit 0 picks Monkey Island over Loom, bit 1
// says the rest is the application's fork (read by the game's loader, whose notes are then
// taken), else the rest is a sound resource that the engine parses, queues and plays for half
// a second over a fork of two instruments; bits 4 to 7 give the quality (0 to 9).
#include "common/endian.h"
#include "common/searchman.h"
#include "engines/quarn/players/mac_loom_monkey.h"
#include "fuzz/support/quarn_player_input.h"
#include "test/support/memory_archive.h"

#include <string>
#include <vector>

namespace {

void be(std::string &s, uint32 v, int n) {
	for (int i = n - 1; i >= 0; --i)
		s.push_back((char)(v >> (8 * i)));
}

// A format-1 'snd ' resource of a 50-sample square wave at 22050 Hz, base note 69.
std::string instrument() {
	std::string s;
	be(s, 1, 2), be(s, 1, 2), be(s, 5, 2), be(s, 0x80, 4), be(s, 1, 2), be(s, 0x8051, 2), be(s, 0, 2), be(s, 20, 4);
	be(s, 0, 4), be(s, 500, 4), be(s, 22050u << 16, 4), be(s, 0, 4), be(s, 500, 4), s.push_back(0), s.push_back(69);
	for (int i = 0; i < 500; ++i)
		s.push_back((char)((i % 50) < 25 ? 64 : 192));
	return s;
}

// A bare fork of 'snd ' resources 1000 "pian" and 11548 "silence".
std::string fork() {
	const std::string body = instrument();
	std::string data;
	for (int i = 0; i < 2; ++i) {
		be(data, (uint32)body.size(), 4);
		data += body;
	}
	const std::string names = std::string("\x04pian\x07silence", 13);
	std::string map(22, '\0');
	be(map, 0, 2), be(map, 28, 2);
	const uint32 namesAt = 28 + 2 + 8 + 2 * 12;
	be(map, namesAt, 2);
	be(map, 0, 2);
	map += "snd ";
	be(map, 1, 2), be(map, 2 + 8, 2);
	be(map, 1000, 2), be(map, 0, 2), be(map, 0, 4), be(map, 0, 4);
	be(map, 11548, 2), be(map, 5, 2), be(map, 4 + (uint32)body.size(), 4), be(map, 0, 4);
	map += names;
	std::string out;
	be(out, 256, 4), be(out, 256 + (uint32)data.size(), 4), be(out, (uint32)data.size(), 4),
	    be(out, (uint32)map.size(), 4);
	out.resize(256, '\0');
	return out + data + map;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 1)
		return 0;
	const bool monkey = input[0] & 1;
	const std::string rest((const char *)input + 1, size - 1);
	FuzzSupport::PlayerInput run;
	TestSupport::MemoryArchive archive;
	const bool forkInput = input[0] & 2;
	archive.add(monkey ? "Monkey Island.rsrc" : "Loom.rsrc", forkInput ? rest : fork());
	SearchMan.add("fuzzforks", &archive, 50, false);
	Quarn::QuarnEngine &vm = run.game(monkey ? 5 : 3, monkey ? Quarn::GID_MONKEY : Quarn::GID_LOOM, 0, nullptr, 0);
	if (forkInput) {
		std::unique_ptr<Quarn::MacSndLoader> loader;
		if (monkey)
			loader.reset(new Quarn::MonkeyMacSndLoader());
		else
			loader.reset(new Quarn::LoomMacSndLoader());
		loader->init();
		for (uint8 slot = 0; slot < 5; ++slot) {
			const Quarn::MacLowLevelPCMDriver::PCMSound *s = loader->getInstrumentData(slot);
			(void)s;
		}
	} else {
		vm._res->allocResTypeData(Quarn::rtSound, Quarn::makeTag('S', 'O', 'U', 'N'), 8, Quarn::kResModeDynamic);
		if (!rest.empty())
			memcpy(vm._res->createResource(Quarn::rtSound, 1, (uint32)rest.size()), rest.data(), rest.size());
		std::shared_ptr<Quarn::LoomMonkeyMacSnd> snd = Quarn::LoomMonkeyMacSnd::open(&vm, run.mixer());
		snd->setQuality(MIN(input[0] >> 4, 9));
		snd->setMusicVolume(255);
		snd->setSfxVolume(255);
		snd->startSound(1);
		// Half a second of the song's 60 Hz ticks run straight from here, and a stretch of
		// samples mixed every sixth: a tenth of the samples the ticks stand for.
		std::vector<int16> buffer(441);
		for (int tick = 0; tick < 30; ++tick) {
			Common::StackLock lock(run.mixer()->mutex());
			snd->onVblTick();
			if (tick % 6 == 0)
				snd->stream()->readBuffer(buffer.data(), (int)buffer.size());
		}
		snd->stopAllSounds();
	}
	SearchMan.remove("fuzzforks");
	return 0;
}
