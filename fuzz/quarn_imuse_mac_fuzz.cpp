// The Macintosh iMUSE instruments. Byte 0, bit 0: the older system, the rest being its fork
// "iMUSE Setups"; else the newer system: bytes 1 and 2 give the length of "Instruments"
// (big-endian), what follows it is the application's fork "Day of the Tentacle". Bit 1: the
// newer system's readers also take the same bytes straight, the fork's bytes cut into 'INST'
// resources of 30 bytes. An opened driver plays a note of each of 8 programs for a second.
#include "common/searchman.h"
#include "engines/quarn/imuse/drivers/macintosh.h"
#include "fuzz/support/quarn_player_input.h"
#include "support/memory_archive.h"

#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 3)
		return 0;
	const bool older = input[0] & 1;
	FuzzSupport::PlayerInput run;
	run.game(5, older ? Quarn::GID_MONKEY2 : Quarn::GID_TENTACLE, 0, nullptr, 0);
	TestSupport::MemoryArchive archive;
	size_t samplesLen = 0;
	if (older) {
		archive.add("iMUSE Setups.rsrc", std::string((const char *)input + 1, size - 1));
	} else {
		samplesLen = (size_t)(input[1] << 8 | input[2]);
		if (samplesLen > size - 3)
			samplesLen = size - 3;
		archive.add("Instruments", std::string((const char *)input + 3, samplesLen));
		archive.add("Day of the Tentacle.rsrc",
		            std::string((const char *)input + 3 + samplesLen, size - 3 - samplesLen));
	}
	SearchMan.add("fuzz-imusemac", &archive, 0, false);
	if (!older && (input[0] & 2)) {
		Quarn::IMSMacintosh::NewMacSoundSystem sys(run.mixer(), Common::kPlatformMacintosh, Common::Path());
		const byte *block = input + 3;
		if (samplesLen >= 8)
			sys.addSamples(block + 8, (uint32)samplesLen - 8, READ_BE_UINT32(block));
		const byte *rest = input + 3 + samplesLen;
		const size_t restLen = size - 3 - samplesLen;
		for (size_t at = 0; at < restLen; at += 30)
			sys.addInstrument((uint16)(at / 30), rest + at, (uint32)MIN<size_t>(30, restLen - at));
		for (uint16 id = 0; id < 4; ++id)
			for (int note = 0; note < 128; ++note)
				sys.getNoteRangeSndResource(id, (uint8)note);
	}
	{
		std::unique_ptr<Quarn::IMuseDriver_Macintosh> driver(
		    new Quarn::IMuseDriver_Macintosh(nullptr, run.mixer(), older ? Quarn::GID_MONKEY2 : Quarn::GID_TENTACLE));
		if (driver->open() == 0) {
			driver->property(4, 255);
			driver->property(5, 255);
			for (int p = 0; p < 8; ++p) {
				MidiChannel *c = driver->allocateChannel();
				c->priority((byte)p);
				c->controlChange(0, (byte)(p & 1));
				c->programChange((byte)p);
				c->transpose((int8)(p * 6 - 24));
				c->noteOn((byte)(20 + 14 * p), (byte)(p * 16 + 10));
				c->pitchBend((int16)(p * 2000 - 8192));
			}
			if (MidiChannel *drums = driver->getPercussionChannel())
				drums->noteOn(35, 100);
			std::vector<int16> buffer(4410);
			for (int i = 0; i < 10; ++i) {
				Common::StackLock lock(run.mixer()->mutex());
				driver->device()->stream()->readBuffer(buffer.data(), (int)buffer.size());
			}
			driver->close();
		}
	}
	SearchMan.remove("fuzz-imusemac");
	return 0;
}
