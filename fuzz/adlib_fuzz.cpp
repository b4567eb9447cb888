// Drives the AdLib General-MIDI driver on a chip that checks its registers with any bytes:
// the first picks OPL2 or OPL3 and legacy mode, the rest are MIDI messages, custom
// instruments (with their modulation slots) and timer ticks.
#include "audio/adlib.h"
#include "fuzz/support/fuzz_script.h"
#include "fuzz/support/fuzz_system.h"

#include <cstdlib>
#include <cstring>

namespace {

class CheckingOpl : public OPL::OPL {
public:
	explicit CheckingOpl(bool opl3) : _opl3(opl3) {}
	bool init() override { return true; }
	void reset() override {}
	void write(int, int) override {}
	void writeReg(int reg, int value) override {
		FUZZ_CHECK(reg >= 0 && reg <= (_opl3 ? 0x1FF : 0xFF));
		FUZZ_CHECK(value >= 0 && value <= 0xFF);
	}
	void setCallbackFrequency(int) override {}
	void tick() { runCallback(); }

protected:
	void startCallbacks(int) override {}
	void stopCallbacks() override {}

private:
	bool _opl3;
};

class FuzzDriver : public MidiDriver_ADLIB {
public:
	CheckingOpl *chip = nullptr;

protected:
	::OPL::OPL *createChip(::OPL::Config::OplType type) override {
		chip = new CheckingOpl(type == ::OPL::Config::kOpl3);
		return chip;
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	FuzzSystem::install();
	if (!size)
		return 0;
	FuzzSupport::Script script = {input, size};
	const byte options = script.next();
	FuzzDriver driver;
	driver.property(MidiDriver_ADLIB::PROP_SCUMM_OPL3, options & 1);
	driver.property(MidiDriver_ADLIB::PROP_OLD_ADLIB, options & 2);
	FUZZ_CHECK(driver.open() == 0);
	MidiChannel *part = driver.allocateChannel();

	while (script.size >= 3) {
		const byte status = script.next();
		const byte a = script.next(), b = script.next();
		if (status == 0xF1 || status == 0xF2) {
			// A custom instrument of the next a bytes, for a part or the percussion channel.
			const uint32 length = a < script.size ? a : (uint32)script.size;
			byte *copy = (byte *)malloc(length ? length : 1);
			memcpy(copy, script.data, length);
			script.data += length;
			script.size -= length;
			if (status == 0xF1)
				part->sysEx_customInstrument(0x41444C20, copy, length);
			else
				driver.getPercussionChannel()->sysEx_customInstrument(0x41444C50, copy, length);
			free(copy);
		} else if (status == 0xF3) {
			for (int i = 0; i < a; ++i)
				driver.chip->tick();
		} else if (status == 0xF4) {
			part->send(a | (uint32)b << 8 | (uint32)script.next() << 16);
		} else {
			driver.send(status | (uint32)a << 8 | (uint32)b << 16);
		}
	}
	for (int i = 0; i < 300; ++i)
		driver.chip->tick();
	driver.close();
	return 0;
}
