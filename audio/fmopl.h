#ifndef AUDIO_FMOPL_H
#define AUDIO_FMOPL_H

#include "audio/chip.h"
#include "common/str.h"
#include "common/types.h"

namespace OPL {

class OPL;

// The choice of an OPL emulator from the setting "opl_driver".
class Config {
public:
	enum OplType {
		kOpl2 = 0,     // one YM3812, mono
		kDualOpl2 = 1, // two YM3812s, stereo
		kOpl3 = 2      // one YMF262, stereo
	};

	// -1: not in the table or invalid.
	typedef int8 DriverId;

	struct DriverEntry {
		const char *name;        // the value of "opl_driver"
		const char *description; // shown to the user
		DriverId id;
		uint32 flags; // bit 0 OPL2, bit 1 dual OPL2, bit 2 OPL3
	};

	// Every driver, ended by a row whose name is null.
	static const DriverEntry *getAvailable();

	// The id of the first row of that name, ignoring case; -1 if none.
	static DriverId parse(const Common::String &name);
	static const DriverEntry *findDriver(DriverId id);
	// The driver to use for the type: the setting's, else the first emulator that has it.
	static DriverId detect(OplType type);

	// An uninitialised chip, owned by the caller; null (with a warning) when none fits.
	static OPL *create(OplType type);
	static OPL *create(DriverId driver, OplType type);
};

// A Yamaha FM chip. Only one may exist at a time.
class OPL : virtual public Audio::Chip {
public:
	OPL();
	~OPL() override;

	// Builds the emulator for the mixer's output rate; the chip is usable only after it
	// succeeded.
	virtual bool init() = 0;
	// Back to the power-on state.
	virtual void reset() = 0;
	// A byte to an I/O port: an even port latches a register, an odd one writes it. Port
	// bit 1 selects the second register set (the second chip of a dual OPL2), and with a dual
	// OPL2 port bit 3 addresses both chips.
	virtual void write(int port, int value) = 0;
	// One register: 0x000-0x0FF the first set, 0x100-0x1FF the second.
	virtual void writeReg(int reg, int value) = 0;

	// For a back end that drives an OPL3 as two OPL2s: OPL3 mode, the first chip to the
	// right and the second to the left.
	void prepareDualOpl2Mode(Config::OplType type);
	// True when the caller should write the register unchanged; false when it was handled
	// here or must be dropped.
	bool filterDualOpl2Write(int reg, int value, Config::OplType type);

	static bool instanceExists() { return _instanceExists; }

protected:
	static bool _instanceExists;

private:
	bool _dualRhythmMode;
	int _savedConnection[3]; // the connection bits of channels 6-8 of the first chip
};

// The silent chip: registers go nowhere, but the callbacks run on from the timer manager so
// that songs go on.
class NullOPL : public OPL, public Audio::RealChip {
public:
	~NullOPL() override;

	bool init() override { return true; }
	void reset() override {}
	void write(int, int) override {}
	void writeReg(int, int) override {}
};

} // namespace OPL

#endif
