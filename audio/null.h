#ifndef AUDIO_NULL_H
#define AUDIO_NULL_H

// The silent driver, and the plug-ins whose driver it is: the automatic choice and "no music".
// Its timer runs, so a sequencer on it keeps time without sound.

#include "audio/mpu401.h"
#include "audio/musicplugin.h"

class MidiDriver_NULL : public MidiDriver_MPU401 {
public:
	int open() override { return kMidiDriverNoError; }
	bool isOpen() const override { return true; }
	using MidiDriver_BASE::send;
	void send(uint32) override {}
};

// A plug-in whose driver is the silent one.
class NullDriverMusicPlugin : public SingleDeviceMusicPlugin {
public:
	using SingleDeviceMusicPlugin::SingleDeviceMusicPlugin;
	Common::Error createInstance(MidiDriver **driver, uint32 handle) const override;
};

class AutoMusicPlugin : public NullDriverMusicPlugin {
public:
	AutoMusicPlugin() : NullDriverMusicPlugin("<default>", "auto", MT_AUTO) {}
};

class NullMusicPlugin : public NullDriverMusicPlugin {
public:
	NullMusicPlugin() : NullDriverMusicPlugin("No music", "null", MT_NULL) {}
};

#endif
