#ifndef ENGINES_QUARN_PLAYERS_PLAYER_V2CMS_H
#define ENGINES_QUARN_PLAYERS_PLAYER_V2CMS_H

// The Creative Music System (Game Blaster) sound of the early DOS games on the card's two
// SAA1099s: effects through the sequencer's PCjr data on four voices of the first chip, music
// resources as note events on eight voices over both chips with envelopes taken from AdLib
// instrument bytes. The chip's timer clocks it at 236 calls a second.

#include "audio/cms.h"
#include "common/mutex.h"
#include "engines/quarn/players/player_v2base.h"

namespace Quarn {

class Player_V2CMS : public Player_V2Base {
public:
	enum { kMusicEvents = 151 };

	struct CmsVoice {
		byte *amplitude, *frequency, *octaveByte; // in the register shadow
		byte amplitudeMask;
		byte attack, maxLevel, decay, sustain, release;
		byte vibratoOn, vibratoPeriod;
		int8 vibratoStep;
		int vibratoCounter;
		byte tremoloOn, tremoloPeriod;
		int8 tremoloStep;
		int tremoloCounter;
		int state; // 0 attack, 1 decay, 2 sustain, 3 release
		byte level;
		int octave;
		byte octaveAdd;
		int8 note;
		int next;     // the next voice of its channel's list; -1 none
		byte channel; // 0xFF free
	};

	// chip: an uninitialised card to use in place of the emulated one (owned); null for it.
	explicit Player_V2CMS(QuarnEngine *vm, CMS::CMS *chip = nullptr);
	~Player_V2CMS() override;

	const char *name() const override { return "Player_V2CMS"; }
	void setMusicVolume(int) override {}
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getSoundStatus(int sound) const override;
	int getMusicTimer() override;

	const CmsVoice &voice(int i) const { return _voices[i]; }
	const byte *registerShadow() const { return _shadow; }

private:
	struct CmsInstrument {
		byte attack, decay, sustain, release, octaveAdd;
		byte vibratoOn, vibratoPeriod, tremoloStep, tremoloPeriod;
	};

	void onTimer();
	void writeChip(int chip, int reg, int value);
	void silence();
	void startMusic(int sound, const byte *data, uint32 size);
	void stopMusic();
	void processMidiData();
	void playNote(int channel, int8 note);
	void releaseNote(int channel, int8 note);
	int freeVoice();
	void processVoices();
	void processEnvelope(CmsVoice &v, byte octaveMask);
	void updateVoiceRegisters(CmsVoice &v, byte octaveMask);
	void sendMusicRegisters();
	void processChannels();
	bool musicHas(uint32 count) const { return _musicPos <= _musicSize && count <= _musicSize - _musicPos; }

	CmsInstrument _instruments[16];
	CmsVoice _voices[8];
	byte _shadow[20];
	byte _tempo = 0, _tempoSum = 0, _noLoop = 0;
	uint16 _eventDelay = 0;
	int _channelVoices[16];
	bool _hasInstrument[16];
	const byte *_musicData = nullptr;
	uint32 _musicSize = 0, _musicPos = 0, _loopPos = 0;
	int _musicNr = 0;
	byte _sfxFreq[4], _sfxAmp[4], _sfxOctave[2];
	int _updateCount = 0;
	byte _tickCounter = 0;
	int _cmsMusicTimer = 0, _cmsMusicTimerDivider = 0;
	CMS::CMS *_cmsEmu;
	mutable Common::Mutex _mutex;
};

} // namespace Quarn

#endif
