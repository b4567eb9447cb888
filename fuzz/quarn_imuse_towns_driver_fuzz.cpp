// Feeds the FM-Towns iMUSE driver what a music sound can give it: 30-byte instruments, channel
// messages, channel settings and timer ticks, in the order the input chooses. Each step's first
// byte picks the kind (bits 0-1) and a channel or count (bits 2-7). Any read outside the
// instrument or the driver's tables, or a hang, is a fault.
#include "engines/quarn/imuse/drivers/fmtowns.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	QuarnTest::Harness h;
	Quarn::IMuseDriver_FMTowns drv(h.system().getMixer());
	if (drv.open())
		return 0;
	size_t pos = 0;
	while (pos < size) {
		const byte op = input[pos++];
		Quarn::TownsMidiInputChannel *channel = drv.channel((op >> 2) % 24);
		switch (op & 3) {
			case 0: { // an instrument, whatever its length
				const size_t length = size - pos < 30 ? size - pos : 30;
				channel->sysEx_customInstrument(0x41444C20, input + pos, (uint32)length);
				pos += length;
				break;
			}
			case 1: // a channel message through the driver
				if (size - pos < 3)
					return 0;
				drv.send((uint32)(input[pos] | 0x80) | (uint32)input[pos + 1] << 8 | (uint32)input[pos + 2] << 16);
				pos += 3;
				break;
			case 2: // ticks of timer B
				for (int i = 0; i < (op >> 2) * 4; ++i)
					drv.timerCallback(1);
				break;
			default: // a setting of the channel
				if (size - pos < 2)
					return 0;
				switch (input[pos] & 3) {
					case 0:
						channel->pitchBendFactor(input[pos + 1]);
						break;
					case 1:
						channel->transpose((int8)input[pos + 1]);
						break;
					case 2:
						channel->detune((int8)input[pos + 1]);
						break;
					default:
						channel->priority(input[pos + 1]);
						break;
				}
				pos += 2;
				break;
		}
	}
	drv.close();
	return 0;
}
