// Drives the MT-32 driver over the fake emulation library with any bytes as a script of
// operations: channel messages, system-exclusive messages of any length (each in a buffer of
// exactly its size, so that a read past it is an overflow), pitch-bend ranges, channel masks,
// display texts and rendering with ticks.
#include "audio/softsynth/mt32.h"
#include "common/searchman.h"
#include "fuzz/support/fuzz_script.h"
#include "fuzz/support/fuzz_system.h"
#include "graphics/osd_message_queue.h"
#include "support/audio/fake_mt32emu.h"
#include "support/memory_archive.h"

#include <cstdlib>
#include <cstring>

namespace {

// The display is drawn only on an overlay of more than one byte a pixel.
class Mt32FuzzSystem : public FuzzSystem {
public:
	Graphics::PixelFormat getOverlayFormat() const override { return Graphics::PixelFormat::createFormatRGBA8888(); }
};

uint32 zeroClock() {
	return 0;
}

void countTick(void *ticks) {
	++*static_cast<uint32 *>(ticks);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	static Audio::MixerImpl *mixer = nullptr;
	static TestSupport::MemoryArchive *roms = nullptr;
	if (!mixer) {
		g_system = new Mt32FuzzSystem();
		mixer = new Audio::MixerImpl(32000, true, 512, 2, true, &zeroClock);
		mixer->setReady(true);
		roms = new TestSupport::MemoryArchive();
		roms->add("MT32_CONTROL.ROM", "control");
		roms->add("MT32_PCM.ROM", "pcm");
		SearchMan.add("roms", roms, 0, false);
	}
	FuzzSupport::Script script = {input, size};
	{
		TestSupport::FakeMt32Library library;
		library.answers.rate = 1000 + script.next16() * 4;
		MidiDriver_MT32 driver(mixer, library);
		FUZZ_CHECK(driver.open() == 0);
		uint32 ticks = 0;
		driver.setTimerCallback(&ticks, countTick);
		while (script.size) {
			switch (script.next() % 6) {
				case 0:
					driver.send(script.next() | script.next() << 8 | script.next() << 16);
					break;
				case 1: {
					const uint16 length = (uint16)MIN<size_t>(script.next(), script.size);
					byte *msg = (byte *)malloc(length ? length : 1);
					memcpy(msg, script.data, length);
					script.data += length;
					script.size -= length;
					const size_t writes = library.record.writes.size();
					driver.sysEx(msg, length);
					// What reaches the unit's memory lies inside the message.
					if (library.record.writes.size() > writes)
						FUZZ_CHECK(length >= 6 && library.record.writes.back().second.size() == (size_t)length - 5u);
					free(msg);
					break;
				}
				case 2:
					driver.setPitchBendRange(script.next() & 15, script.next());
					break;
				case 3:
					driver.property(MidiDriver_MPU401::kPropertyChannelMask, script.next16());
					while (MidiChannel *c = driver.allocateChannel())
						c->noteOn(60, 100);
					break;
				case 4: {
					char text[24] = {};
					for (int i = 0; i < 23 && script.size; ++i)
						text[i] = (char)script.next();
					library.live->handler.showLCDMessage(text);
					break;
				}
				case 5: {
					const int frames = script.next16() % 4096;
					int16 *buffer = (int16 *)malloc(sizeof(int16) * 2 * (frames ? frames : 1));
					const uint64 before = library.record.framesRendered;
					FUZZ_CHECK(driver.readBuffer(buffer, 2 * frames) == 2 * frames);
					FUZZ_CHECK(library.record.framesRendered - before == (uint64)frames);
					free(buffer);
					break;
				}
			}
		}
		driver.close();
		FUZZ_CHECK(library.contextsFreed == library.contextsMade);
	}
	Common::OSDMessageQueue::destroy();
	return 0;
}
