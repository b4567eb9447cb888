#ifndef AUDIO_SOFTSYNTH_MT32_H
#define AUDIO_SOFTSYNTH_MT32_H

// The "mt32" device: MIDI played on an emulated Roland MT-32 or CM-32L from the user's ROM
// images, by the MT-32 emulation library, rendered on the audio thread.

#include "audio/mpu401.h"
#include "audio/musicplugin.h"
#include "audio/softsynth/emumidi.h"
#include "audio/softsynth/mt32/lcd.h"
#include "audio/softsynth/mt32/mt32emu.h"
#include "common/array.h"
#include "common/mutex.h"

class MidiChannel_MT32 : public MidiChannel_MPU401 {
public:
	void effectLevel(byte) override {}
	void chorusLevel(byte) override {}
};

class MidiDriver_MT32 : public MidiDriver_Emulated {
public:
	// The library must outlive the driver.
	MidiDriver_MT32(Audio::Mixer *mixer, MT32Emu::Library &library);
	~MidiDriver_MT32() override;

	int open() override;
	void close() override;

	void send(uint32 b) override;
	void sysEx(const byte *msg, uint16 length) override;
	void setPitchBendRange(byte channel, uint range) override;
	uint32 property(int prop, uint32 param) override;

	MidiChannel *allocateChannel() override;
	MidiChannel *getPercussionChannel() override { return &_midiChannels[9]; }

	bool isStereo() const override { return true; }
	int getRate() const override { return _outputRate; }

	// The display's picture.
	const MT32Emu::MT32LCDScreen &lcd() const { return *_lcd; }

protected:
	void generateSamples(int16 *buf, int len) override;

private:
	// The unit and the ROM images, while open.
	void freeSynth();

	MidiChannel_MT32 _midiChannels[16];
	uint16 _channelMask;
	Common::Mutex _mutex; // around every call into the emulation
	MT32Emu::MT32LCDScreen *_lcd;
	MT32Emu::Library &_library;
	MT32Emu::Synth *_synth;
	Common::Array<byte> _controlROM;
	Common::Array<byte> _pcmROM;
	int _outputRate;
};

// Offered while the library is there; usable with one of the two sets of ROM files.
class MT32EmuMusicPlugin : public SingleDeviceMusicPlugin {
public:
	MT32EmuMusicPlugin() : SingleDeviceMusicPlugin("MT-32 emulator", "mt32", MT_MT32) {}
	bool checkDevice(uint32 handle, int flags, bool quiet) const override;
	Common::Error createInstance(MidiDriver **driver, uint32 handle) const override;
};

#endif
