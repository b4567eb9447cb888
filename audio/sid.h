#ifndef AUDIO_SID_H
#define AUDIO_SID_H

// The Commodore 64's SID: three voices, a filter and a master volume behind 25 write
// registers. Only one chip exists at a time.

#include "audio/chip.h"
#include "audio/null.h"
#include "common/str.h"

namespace SID {

enum SidType { PAL = 0, NTSC = 1 };

class SID : virtual public Audio::Chip {
public:
	SID();
	~SID() override;

	virtual bool init() = 0;
	virtual void reset() = 0;
	// 0x00-0x18; other numbers are ignored.
	virtual void writeReg(int reg, int value) = 0;

private:
	static bool _instanceExists;
	Audio::ChipSlot _slot;
};

class Config {
public:
	// "pal" or "ntsc", in any case; anything else ends the program.
	static SidType parseSidType(const Common::String &name);
	// The emulated chip, owned by the caller.
	static SID *create(SidType type);
};

} // namespace SID

class C64MusicPlugin : public NullDriverMusicPlugin {
public:
	C64MusicPlugin() : NullDriverMusicPlugin("C64 Audio emulator", "C64", MT_C64) {}
};

#endif
