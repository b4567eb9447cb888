// Drives the interactive music's PC-speaker driver as a song's parts would: each step's first
// byte picks the kind (bits 0-2) and one of the channels taken (bits 3-7); speaker instruments of
// any length, notes, bends and controllers go in between stretches of output, 2 s of it in all.
#include "engines/quarn/imuse/drivers/pcspk.h"
#include "harness.h"

#include <algorithm>
#include <vector>

namespace {

QuarnTest::Harness &harness() {
	static QuarnTest::Harness *h = new QuarnTest::Harness();
	return *h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	QuarnTest::Harness &h = harness();
	Quarn::IMuseDriver_PCSpk driver(h.system().getMixer());
	if (driver.open())
		return 0;
	std::vector<MidiChannel *> channels;
	while (MidiChannel *c = driver.allocateChannel())
		channels.push_back(c);
	const int rate = driver.getRate();
	std::vector<int16> out((size_t)rate / 10);
	int left = 2 * rate;
	size_t pos = 0;
	const auto next = [&]() -> byte { return pos < size ? input[pos++] : 0; };
	while (pos < size && !channels.empty() && left > 0) {
		const byte step = next();
		MidiChannel *c = channels[(step >> 3) % channels.size()];
		switch (step & 7) {
			case 0: {
				const size_t n = next() % 40;
				std::vector<byte> instrument;
				for (size_t i = 0; i < n; ++i)
					instrument.push_back(next());
				c->sysEx_customInstrument(0x53504B20, instrument.data(), (uint32)instrument.size());
				break;
			}
			case 1: {
				const byte note = next();
				c->noteOn(note, next());
				break;
			}
			case 2:
				c->noteOff(next());
				break;
			case 3:
				c->priority(next());
				break;
			case 4: {
				const byte control = next();
				c->controlChange(control, next());
				break;
			}
			case 5: {
				const int hi = next();
				c->pitchBend((int16)((hi << 8 | next()) - 0x8000));
				break;
			}
			case 6:
				c->pitchBendFactor(next());
				break;
			default: {
				const int n = std::min(left, (int)out.size() * (next() % 8 + 1) / 8 + 1);
				driver.readBuffer(out.data(), std::min(n, (int)out.size()));
				left -= std::min(n, (int)out.size());
				break;
			}
		}
	}
	while (left > 0) {
		const int n = std::min(left, (int)out.size());
		driver.readBuffer(out.data(), n);
		left -= n;
	}
	for (MidiChannel *c : channels)
		c->release();
	driver.close();
	h.system().clearLog();
	return 0;
}
