// Reads any bytes as a Miles timbre bank; a bank that loads drives the driver on a silent chip
// of the kind the first byte picks with the rest of the bytes as MIDI messages, three at a
// time, through controllers, bends, percussion and voice stealing.
#include "audio/miles.h"
#include "fuzz/support/fuzz_script.h"
#include "fuzz/support/fuzz_system.h"

#include <cstdlib>
#include <cstring>

namespace {

// Registers go nowhere; the driver's writes are checked against the register sets.
class SilentOpl : public OPL::OPL {
public:
	bool init() override { return true; }
	void reset() override {}
	void write(int port, int value) override {
		FUZZ_CHECK(port >= 0x220 && port <= 0x223);
		FUZZ_CHECK(value >= 0 && value <= 0xFF);
	}
	void writeReg(int, int) override {}
	void setCallbackFrequency(int) override {}

protected:
	void startCallbacks(int) override {}
	void stopCallbacks() override {}
};

class FuzzDriver : public Audio::MidiDriver_Miles_AdLib {
public:
	FuzzDriver(const Common::Array<Audio::MilesAdLibInstrument> &instruments, ::OPL::Config::OplType type)
	    : MidiDriver_Miles_AdLib(instruments), _type(type) {}

protected:
	::OPL::OPL *createChip(::OPL::Config::OplType type) override { return type == _type ? new SilentOpl() : nullptr; }

private:
	::OPL::Config::OplType _type;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	FuzzSystem::install();
	if (size < 3)
		return 0;
	FuzzSupport::Script script = {input, 3};
	const byte options = script.next();
	const uint32 bankSize = script.next16() % (uint32)(size - 2);
	// A copy of exactly the bank's size: a read past it is an overflow.
	byte *bank = (byte *)malloc(bankSize ? bankSize : 1);
	memcpy(bank, input + 3, bankSize);

	Common::Array<Audio::MilesAdLibInstrument> instruments;
	const char *fault = Audio::readMilesAdLibTimbres(bankSize ? bank : nullptr, bankSize, instruments);
	free(bank);
	FUZZ_CHECK(fault || !instruments.empty());
	if (fault)
		return 0;

	static const ::OPL::Config::OplType kTypes[] = {::OPL::Config::kOpl2, ::OPL::Config::kDualOpl2,
	                                                ::OPL::Config::kOpl3};
	FuzzDriver driver(instruments, kTypes[options % 3]);
	driver.property(Audio::MidiDriver_Miles_AdLib::PROPERTY_MILES_VERSION, (options & 4) ? 3 : 2);
	driver.property(MidiDriver_Multisource::PROPERTY_USER_VOLUME_SCALING, options & 8);
	if (options & 0x10)
		driver.setControllerDefault(MidiDriver_Multisource::kControllerDefaultPitchBendRange, options);
	FUZZ_CHECK(driver.open() == 0);

	const uint8_t *messages = input + 3 + bankSize;
	size_t left = size - 3 - bankSize;
	for (; left >= 3; messages += 3, left -= 3) {
		const uint32 b = messages[0] | (uint32)messages[1] << 8 | (uint32)messages[2] << 16;
		if ((messages[0] & 0xF0) == 0xF0 && messages[1] == 0x2F)
			driver.metaEvent(0, 0x2F, nullptr, 0);
		else if ((messages[0] & 0xF0) == 0xA0)
			driver.setSourceVolume(0, messages[1] * 2);
		else
			driver.send(b);
	}
	driver.stopSourceNotes(0, 0xFF);
	driver.close();
	return 0;
}
