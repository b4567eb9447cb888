#ifndef ENGINES_QUARN_SOUND_SOUND_STATE_H
#define ENGINES_QUARN_SOUND_SOUND_STATE_H

// The sound's state: the sound front end, the music engine and the interactive music system
// the engine owns, the factory that makes the latter, and the switches of the sound's output.
// The engine object derives from it, so its members keep their names there.

#include "common/types.h"

namespace Quarn {

class IMuse;
class MusicEngine;
class Player_Towns;
class QuarnEngine;
class Sound;
struct IMuseDriverChoice;

// What setupMusic makes the music system with (imuse/imuse.h); tests put a recording one in
// before the set-up.
typedef IMuse *(*IMuseFactory)(QuarnEngine *vm, IMuseDriverChoice &native, IMuseDriverChoice &adlib, int soundType,
                               bool nativeMT32);

struct SoundState {
	// The sound's objects (sound_setup.cpp, music_setup.cpp).
	Sound *_sound = nullptr;
	MusicEngine *_musicEngine = nullptr;
	IMuse *_imuse = nullptr;
	// Makes _imuse in setupMusic; null: the sequencer itself.
	IMuseFactory _imuseFactory = nullptr;
	// The Macintosh menu's sound switches: 1 effects on, 2 music on; 8 all sound off.
	int32 _soundToggles = 0;
	Player_Towns *_townsPlayer = nullptr; // the FM-Towns player when there is one; it is _musicEngine
	// The last pause of the engine paused the sounds (pause.cpp).
	bool _soundsPausedByEngine = false;
	// The sound's output switches (sound_settings.cpp).
	int32 _soundEnabled = 1;
	bool _mixerMutedByGUI = false;
};

} // namespace Quarn

#endif
