#ifndef ENGINES_QUARN_IMUSE_IMUSE_H
#define ENGINES_QUARN_IMUSE_IMUSE_H

// The interactive music system's face to the engine. The sequencer itself is IMuseInternal
// (imuse_internal.h), made by create.

#include "audio/mididrv.h"
#include "common/serializer.h"
#include "engines/quarn/sound/sound.h"

namespace Quarn {

class Player;
class QuarnEngine;

// Receives the players' SysEx messages of manufacturer 0x7D: the data after the id byte.
typedef void (*SysexHandler)(Player *player, const byte *msg, uint16 len);
void sysexHandlerGeneric(Player *player, const byte *msg, uint16 len);
void sysexHandlerSamnmax(Player *player, const byte *msg, uint16 len);

// An output driver the music set-up chose: its kind, what it was told, and the MIDI driver
// made for it where that kind exists.
struct IMuseDriverChoice {
	const char *name = nullptr;   // none
	bool enableGS = false;        // General MIDI with the GS extensions
	bool towns = false;           // the game is an FM-Towns release
	bool oldAdLibFormat = false;  // the AdLib driver's property 2
	bool samnmax = false;         // the AdLib driver's property 4
	uint32 device = 0;            // the device handle it plays on; 0 none
	MidiDriver *driver = nullptr; // unopened; whoever the choice is given to owns it
};

class IMuse : public MusicEngine {
public:
	// The sequencer over the two drivers (either may be null), which it opens, closes and
	// deletes; soundType is the device's music-type flag.
	static IMuse *create(QuarnEngine *vm, MidiDriver *nativeDriver, MidiDriver *adlibDriver, int soundType,
	                     bool nativeMT32);

	// One tick of one driver.
	virtual void onTimer(MidiDriver *midi) = 0;
	virtual void pause(bool paused) = 0;
	// The whole state in a saved game; fixAfterLoad lets the parts take their channels again.
	virtual void saveLoadIMuse(Common::Serializer & /*s*/, QuarnEngine * /*vm*/, bool /*fixAfterLoad*/ = true) {}
	virtual bool isSoundActive(int sound) const = 0;
	virtual int32 doCommand(int numargs, int args[]) = 0;
	virtual void clearQueue() = 0;
	// 0 tempo percent, 1 player limit, 2 recycle players, 3 quality, 4 and 5 the volumes.
	virtual void property(int prop, uint32 value) = 0;
	virtual void setSysexHandler(int id, SysexHandler handler) = 0;
	virtual int startSoundWithNoteOffset(int sound, int offset) = 0;
};

} // namespace Quarn

#endif
