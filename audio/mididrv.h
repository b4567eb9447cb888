#ifndef AUDIO_MIDIDRV_H
#define AUDIO_MIDIDRV_H

// The MIDI output interface. This holds the device look-ups that start-up needs; the
// drivers themselves come with the music subsystem.

#include "audio/musicplugin.h"
#include "common/str.h"
#include "common/types.h"

class MidiDriver {
public:
	typedef uint32 DeviceHandle;

	// The handle of a music plug-in id or a complete device id; 0 when none matches.
	static DeviceHandle getDeviceHandle(const Common::String &identifier);
	// MT_INVALID for handle 0 and for handles of no device.
	static MusicType getMusicType(DeviceHandle handle);
	// The complete device id of a handle; empty when none.
	static Common::String getDeviceString(DeviceHandle handle);
};

#endif
