// A part of QuarnEngine's class body, included by engines/quarn/quarn.h inside the class.
// The sound's operations of the engine object: the sound front end, the CD audio and the
// music set-up.
//
// Its members are QuarnEngine's: it includes nothing and declares no type, so the order in which
// quarn.h includes the parts means nothing; what they name stands before the class.
#ifndef QUARN_ENGINE_CLASS_BODY
#error "a part of QuarnEngine's class body: only engines/quarn/quarn.h includes it"
#endif

// The start-up's CD step: the ripped tracks looked for, the audio-CD manager opened.
void setupCDAudio();
// Builds the sound front end of the game's kind.
void createSoundFrontEnd();
// The user's text speed, 0 to 9, kept in "talkspeed" as 0 to 255.
void setTalkSpeed(int talkspeed);
int getTalkSpeed() const;

// Music and sound set-up (sound/music_setup.cpp, sound/sound_settings.cpp). The device is
// chosen from the game's device flags; the output kind, player and settings follow.
void setupMusic(uint32 midiFlags, const Common::Path &macInstrumentFile);
// The sound front end's output kind for a device's music type.
static int musicTypeOfDevice(int deviceMusicType);
void checkMidiDefects();
// device: the chosen device's handle, of music type deviceType.
void setupIMuse(uint32 midiFlags, uint32 device, int deviceType);
void applyMacPlayerSettings(MusicEngine *player);
void syncSoundSettings() override;
