// Feeds the General MIDI and MT-32 iMUSE drivers what a music sound can give them: custom
// instruments (Roland timbres among them), channel operations and notes on channels the input
// chooses. Byte 0 picks the driver (bit 0: MT-32), the system (bit 1: new) and GS (bit 2); each
// later step's first byte picks the kind (bits 0-2) and a channel (bits 3-7).
#include "engines/quarn/imuse/drivers/midi.h"
#include "engines/quarn/imuse/drivers/mt32.h"
#include "harness.h"
#include "support/audio/recording_midi_device.h"

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 1)
		return 0;
	QuarnTest::Harness h;
	TestSupport::RecordingMidiDevices devices;
	const bool mt32 = input[0] & 1, newSystem = (input[0] & 2) != 0;
	std::unique_ptr<Quarn::IMuseDriver_GMidi> drv;
	if (mt32)
		drv.reset(new Quarn::IMuseDriver_MT32(MidiDriver::getDeviceHandle("recmt32"), newSystem));
	else
		drv.reset(new Quarn::IMuseDriver_GMidi(MidiDriver::getDeviceHandle("recgm"), input[0] & 4, newSystem));
	if (drv->open())
		return 0;
	std::vector<MidiChannel *> channels;
	while (MidiChannel *c = drv->allocateChannel())
		channels.push_back(c);
	channels.push_back(drv->getPercussionChannel());
	size_t pos = 1;
	while (pos < size) {
		const byte op = input[pos++];
		MidiChannel *c = channels[(op >> 3) % channels.size()];
		if ((op & 7) == 0) { // an instrument of the length the next byte gives (times 2)
			if (size - pos < 1)
				break;
			const size_t wanted = (size_t)input[pos++] * 2, length = wanted < size - pos ? wanted : size - pos;
			static const uint32 kTypes[4] = {0x524F4C20, 0x41444C20, 0x53504B20, 0};
			c->sysEx_customInstrument(kTypes[length & 3], input + pos, (uint32)length);
			pos += length;
			continue;
		}
		if (size - pos < 2)
			break;
		const byte a = input[pos], b = input[pos + 1];
		pos += 2;
		switch (op & 7) {
			case 1:
				c->noteOn(a, b & 0x7F);
				break;
			case 2:
				c->noteOff(a);
				break;
			case 3:
				c->controlChange(a & 0x7F, b & 0x7F);
				break;
			case 4:
				c->pitchBend((int16)(((a << 8) | b) & 0x3FFF) - 0x2000);
				break;
			case 5:
				c->programChange(a);
				break;
			case 6:
				c->pitchBendFactor(a);
				c->transpose((int8)b);
				break;
			default:
				c->sustain(a & 1);
				c->priority(b);
				c->detune((int8)a);
				break;
		}
		devices.log.clear();
	}
	drv.reset();
	return 0;
}
