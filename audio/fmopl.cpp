#include "audio/fmopl.h"

#include "audio/softsynth/opl/dosbox.h"
#include "audio/softsynth/opl/mame.h"
#include "audio/softsynth/opl/nuked.h"
#include "common/config-manager.h"
#include "common/textconsole.h"

namespace OPL {

namespace {

enum : Config::DriverId {
	kDriverNone = -1,
	kDriverNull = 0,
	kDriverAuto = 1,
	kDriverMame = 2,
	kDriverDOSBox = 3,
	kDriverNuked = 5
};

// The flag of each chip type in a driver's flags.
const uint32 kTypeFlags[] = {1, 2, 4};

const Config::DriverEntry kDrivers[] = {
    {"auto", "<default>", kDriverAuto, 7},            // the global choice, else the first emulator
    {"null", "None", kDriverNull, 7},                 // silent; the callbacks still run
    {"mame", "MAME OPL emulator", kDriverMame, 1},    // OPL2 only
    {"db", "DOSBox OPL emulator", kDriverDOSBox, 7},  // every type
    {"nuked", "Nuked OPL emulator", kDriverNuked, 7}, // every type, never chosen by itself
    {nullptr, nullptr, kDriverNone, 0}};

// The automatic choice starts after "auto" and "null".
const int kFirstEmulatorRow = 2;

uint32 typeFlag(Config::OplType type) {
	return (type >= Config::kOpl2 && type <= Config::kOpl3) ? kTypeFlags[type] : 0;
}

} // namespace

const Config::DriverEntry *Config::getAvailable() {
	return kDrivers;
}

Config::DriverId Config::parse(const Common::String &name) {
	for (const DriverEntry *d = kDrivers; d->name; ++d) {
		if (name.equalsIgnoreCase(d->name))
			return d->id;
	}
	return kDriverNone;
}

const Config::DriverEntry *Config::findDriver(DriverId id) {
	for (const DriverEntry *d = kDrivers; d->name; ++d) {
		if (d->id == id)
			return d;
	}
	return nullptr;
}

Config::DriverId Config::detect(OplType type) {
	const uint32 flag = typeFlag(type);

	DriverId drv = parse(ConfMan.get(Settings::kOplDriver));
	// A game's "auto" defers to the global choice.
	if (drv == kDriverAuto)
		drv = parse(ConfMan.get(Settings::kOplDriver, Common::ConfigManager::kApplicationDomain));

	if (drv != kDriverNone && drv != kDriverAuto) {
		const DriverEntry *driver = findDriver(drv);
		if (driver) {
			if (driver->flags & flag)
				return drv;
			warning("Your selected OPL driver \"%s\" does not support type %d emulation, which is requested by your "
			        "game",
			        driver->description, (int)type);
			return kDriverNone;
		}
		warning("The selected OPL driver %d could not be found", (int)drv);
	}

	for (const DriverEntry *d = kDrivers + kFirstEmulatorRow; d->name; ++d) {
		if (d->flags & flag)
			return d->id;
	}
	return kDriverNone;
}

OPL *Config::create(OplType type) {
	return create(kDriverAuto, type);
}

OPL *Config::create(DriverId driver, OplType type) {
	if (driver == kDriverNone) {
		warning("Invalid OPL driver selected, trying to detect a fallback emulator");
		driver = kDriverAuto;
	}
	if (driver == kDriverAuto) {
		driver = detect(type);
		if (driver == kDriverNone) {
			warning("No OPL emulator available for type %d", (int)type);
			return nullptr;
		}
	}

	switch (driver) {
		case kDriverNull:
			return new NullOPL();
		case kDriverMame:
			if (type != kOpl2) {
				warning("MAME OPL emulator only supports OPL2 emulation");
				return nullptr;
			}
			return new MAME::OPL();
		case kDriverDOSBox:
			return new DOSBox::OPL(type);
		case kDriverNuked:
			return new NUKED::OPL(type);
		default:
			warning("Unsupported OPL emulator %d", (int)driver);
			return nullptr;
	}
}

bool OPL::_instanceExists = false;

OPL::OPL() : _dualRhythmMode(false), _savedConnection() {
	if (_instanceExists)
		error("There are multiple OPL output instances running");
	_instanceExists = true;
}

OPL::~OPL() {
	_instanceExists = false;
}

void OPL::prepareDualOpl2Mode(Config::OplType type) {
	if (type != Config::kDualOpl2)
		return;
	writeReg(0x105, 1);
	for (int ch = 0; ch < 9; ++ch) {
		writeReg(0xC0 + ch, 0x20);  // the first chip to CHB, the right side
		writeReg(0x1C0 + ch, 0x10); // the second chip to CHA, the left side
	}
}

bool OPL::filterDualOpl2Write(int reg, int value, Config::OplType type) {
	if (type != Config::kDualOpl2)
		return true;

	// OPL3-only registers.
	if (reg == 0x101 || reg == 0x104)
		return false;
	// OPL3 mode can not be switched off.
	if (reg == 0x105)
		return (value & 1) != 0;

	const int low = reg & 0xFF;
	if (low >= 0xE0 && low <= 0xF5) {
		// The OPL3-only waves become their OPL2 counterparts.
		if (value & 4) {
			writeReg(reg, value & ~4);
			return false;
		}
		return true;
	}

	if (low == 0xBD) {
		const bool rhythm = (value & 0x20) != 0;
		if (rhythm != _dualRhythmMode) {
			// The first chip's rhythm channels sound on both sides.
			_dualRhythmMode = rhythm;
			for (int i = 0; i < 3; ++i)
				writeReg(0xC6 + i, _savedConnection[i] | (rhythm ? 0x30 : 0x20));
		}
		if (reg == 0x1BD) {
			// The rhythm register lives on the first chip.
			writeReg(0xBD, value);
			return false;
		}
		return true;
	}

	if (reg >= 0xC6 && reg <= 0xC8) {
		_savedConnection[reg - 0xC6] = value & 0x0F;
		const int routed = (value & 0x0F) | (_dualRhythmMode ? 0x30 : 0x20);
		if (routed == value)
			return true;
		writeReg(reg, routed);
		return false;
	}

	if (low >= 0xC0 && low <= 0xC8) {
		const int routed = (value & 0x0F) | (reg >= 0x100 ? 0x10 : 0x20);
		if (routed == value)
			return true;
		writeReg(reg, routed);
		return false;
	}

	return true;
}

NullOPL::~NullOPL() {
	stop();
}

} // namespace OPL
