#ifndef AUDIO_MIDIDRV_MS_H
#define AUDIO_MIDIDRV_MS_H

// A MIDI driver that plays music from several sources at once (source 0 normally the music,
// 1 to 9 sound effects played as MIDI). Each source has its own volume with fades, and a kind
// (music or sound effect), so that the user's music and effects volumes and mutes apply apart.
// The driver also keeps per-controller defaults that a concrete driver puts on its MIDI
// channels when a source starts or stops.
//
// Fades are started and aborted from the engine and stepped by the driver's timer; the fade
// lock guards their fields. Volume and type setters take no lock.

#include "audio/mididrv.h"
#include "common/mutex.h"
#include "common/types.h"

class MidiDriver_Multisource : public MidiDriver {
public:
	static const int MAXIMUM_SOURCES = 10;
	// The driver's own property: whether the user's volumes scale the sources.
	static const int PROPERTY_USER_VOLUME_SCALING = 5;

	enum SourceType : int {
		kSourceTypeUndefined = 0, // counted as music
		kSourceTypeMusic = 1,
		kSourceTypeSfx = 2
	};

	enum FadeAbortType : int {
		kFadeAbortToEndVolume = 0,  // the volume jumps to the fade's target
		kFadeAbortKeepVolume = 1,   // the volume stays where the fade left it
		kFadeAbortToStartVolume = 2 // the volume returns to where the fade began
	};

	// The controllers that have defaults; -1 in the table means no default.
	enum ControllerDefaultType : int {
		kControllerDefaultProgram = 0, // one per MIDI channel
		kControllerDefault1 = 1,
		kControllerDefault2 = 2,
		kControllerDefault3 = 3,
		kControllerDefaultPitchBend = 4,
		kControllerDefaultModulation = 5,
		kControllerDefaultVolume = 6,
		kControllerDefaultPanning = 7,
		kControllerDefaultExpression = 8,
		kControllerDefault9 = 9,
		kControllerDefault10 = 10,
		kControllerDefaultPitchBendRange = 11,
		kControllerDefault12 = 12,
		kControllerDefault13 = 13
	};

	MidiDriver_Multisource();
	~MidiDriver_Multisource() override;

	// From the only source.
	void send(uint32 b) override;
	void send(int8 source, uint32 b) override = 0;
	using MidiDriver_BASE::send;

	// PROPERTY_USER_VOLUME_SCALING: 0xFFFF asks the flag, anything else sets it.
	uint32 property(int prop, uint32 param) override;
	// Only stored: the concrete driver's timer calls onTimer, which calls the procedure.
	void setTimerCallback(void *timerParam, Common::TimerManager::TimerProc timerProc) override;

	// Ends the source's fade at its target and stops its notes.
	virtual void releaseSource(uint8 source);
	// Ends the source's notes on a channel, or on all with 0xFF.
	virtual void stopSourceNotes(uint8 source, uint8 channel) = 0;
	// Makes the driver apply a source's current volume (0xFF: every source).
	virtual void updateSourceVolume(uint8 source) = 0;
	// One fade step, then the client's timer procedure.
	virtual void onTimer();

	void startFade(uint8 source, uint16 duration, uint16 targetVolume); // duration in ms
	void startFade(uint16 duration, uint16 targetVolume);
	void abortFade(uint8 source, FadeAbortType abortType = kFadeAbortToEndVolume);
	void abortFade(FadeAbortType abortType = kFadeAbortToEndVolume);
	// Reads without the fade lock.
	bool isFading(uint8 source);
	bool isFading();

	void setSourceType(uint8 source, SourceType type);
	void setSourceType(SourceType type);
	void setSourceVolume(uint8 source, uint16 volume);
	void setSourceVolume(uint16 volume);
	void resetSourceVolume(uint8 source);
	void resetSourceVolume();
	// The volume at which the source plays unscaled; no update.
	void setSourceNeutralVolume(uint8 source, uint16 volume);
	void setSourceNeutralVolume(uint16 volume);

	void setControllerDefault(ControllerDefaultType type, int value);
	// The table's standard value for the controller.
	void setControllerDefault(ControllerDefaultType type);
	// Only the programs, one per MIDI channel.
	void setControllerDefaults(ControllerDefaultType type, int16 *values);
	void clearControllerDefault(ControllerDefaultType type);

	// Not owned; null for none. 128 programs.
	void setProgramMap(const byte *programMap) { _programMap = programMap; }

	// The music and effects volumes and the mutes from the settings, then every volume anew.
	void syncSoundSettings();

protected:
	struct MidiSource {
		SourceType type;
		uint16 volume;
		uint16 neutralVolume; // the volume at which the source plays unscaled
		uint16 fadeStartVolume;
		uint16 fadeEndVolume;
		int32 fadePassedTime; // microseconds
		int32 fadeDuration;   // microseconds; 0: no fade

		MidiSource();
	};

	struct ControllerDefaults {
		int8 program[16];
		int8 type1, type2, type3;
		int16 pitchBend;
		int8 modulation, volume, panning, expression, type9;
		int16 type10;
		int8 pitchBendRange, type12, type13;

		ControllerDefaults();
	};

	// A channel value scaled by the source's volume and, with user volume scaling, by the
	// user's volume of the source's kind (0 when muted). A source of -1 is source 0.
	uint32 applySourceVolume(int8 source, uint32 value) const;

	MidiSource _sources[MAXIMUM_SOURCES];
	ControllerDefaults _controllerDefaults;
	const byte *_programMap;

	bool _userVolumeScaling;
	uint16 _userMusicVolume;
	uint16 _userSfxVolume;
	bool _userMute;
	bool _userMusicMute;
	bool _userSfxMute;

	Common::Mutex _fadeMutex;
	uint16 _fadeDelay; // microseconds until a fade may change a volume again
	uint32 _timerRate; // microseconds between onTimer calls; set by the concrete driver's open

	void *_timerProcPara;
	Common::TimerManager::TimerProc _timerProc;

private:
	// Under the fade lock.
	void abortFadeLocked(uint8 source, FadeAbortType abortType);
};

// The silent member of the family: fades and the client's timer procedure run on the timer
// manager without any sound.
class MidiDriver_NULL_Multisource : public MidiDriver_Multisource {
public:
	~MidiDriver_NULL_Multisource() override;

	int open() override;
	bool isOpen() const override { return true; }
	void close() override;
	uint32 getBaseTempo() override { return 10000; }
	MidiChannel *allocateChannel() override { return nullptr; }
	MidiChannel *getPercussionChannel() override { return nullptr; }

	using MidiDriver_Multisource::send;
	void send(int8, uint32) override {}
	void stopSourceNotes(uint8, uint8) override {}
	void updateSourceVolume(uint8) override {}

private:
	static void timerCallback(void *data);
};

#endif
