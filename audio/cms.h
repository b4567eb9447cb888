#ifndef AUDIO_CMS_H
#define AUDIO_CMS_H

// The Creative Music System card: two SAA1099 sound generators behind four I/O ports. Only
// one card exists at a time.

#include "audio/chip.h"
#include "audio/null.h"

namespace CMS {

class CMS : virtual public Audio::Chip {
public:
	CMS();
	~CMS() override;

	virtual bool init() = 0;
	virtual void reset() = 0;
	// A byte to a port relative to 0x220: +0/+2 data to the first/second chip's selected
	// register, +1/+3 select the first/second chip's register.
	virtual void write(int port, int value) = 0;
	// 0x000-0x0FF the first chip, 0x100-0x1FF the second: the register is selected, then written.
	virtual void writeReg(int reg, int value) = 0;

private:
	static bool _instanceExists;
	Audio::ChipSlot _slot;
};

class Config {
public:
	// The emulated card, owned by the caller.
	static CMS *create();
};

} // namespace CMS

class CMSMusicPlugin : public NullDriverMusicPlugin {
public:
	CMSMusicPlugin() : NullDriverMusicPlugin("Creative Music System emulator", "cms", MT_CMS) {}
};

#endif
