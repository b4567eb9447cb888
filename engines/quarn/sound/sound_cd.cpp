/*
 * Plays the CD music of the games and keeps the music timers that follow it. A sound number
 * becomes a track through its resource, a fixed table or the replacement files, and the track goes
 * to the audio-CD manager or to a looping mixer stream. _hasOwnTrackStream, settled in the
 * constructor, picks between those two, and starting, stopping, polling and status must agree on
 * it. _currentCDSound ties the track to its sound and is read again after a load. A timer callback
 * drives the music timer, except for replacement tracks, whose position is computed from the
 * engine's clock.
 */
#include "engines/quarn/sound/sound_cd.h"

#include "audio/audiocd.h"
#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/system.h"
#include "common/timer.h"
#include "engines/engine.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/cdda.h"
#include "engines/quarn/sound/sound.h"
#include "engines/quarn/sound/sound_se.h"

// A script variable of the engine's, which must be defined.
#define VM_VAR(x) (*_vm->roleVar(_vm->x, #x, __FILE__, __LINE__))

namespace Quarn {

namespace {

const char kCDDAFileName[] = "CDDA.SOU";
// The track fields of a CD-track sound resource.
const uint32 kTrackFieldsEnd = 32;
const int kFramesPerSecond = 75;
// The sound whose track is the Roland Loom's overture.
const int kOvertureSound = 56;
// Loom's CD timer runs at the rate of the CD release's own music clock.
const int32 kLoomCDTimerMicros = 4166;

int configInt(const Common::ConfigKey &key) {
	return ConfMan.hasKey(key) ? ConfMan.getInt(key) : 0;
}

// Turns minutes, seconds and frames into one frame count: 2, 10, 5 gives (2 * 60 + 10) * 75 + 5 =
// 9755.
int msfToFrames(const byte *p) {
	return (p[0] * 60 + p[1]) * kFramesPerSecond + p[2];
}

} // namespace

SoundCD::SoundCD(QuarnEngine *vm, Audio::Mixer *mixer, SoundSE *soundSE, bool useReplacementAudioTracks)
    : _vm(vm), _mixer(mixer), _soundSE(soundSE), _useReplacementAudioTracks(useReplacementAudioTracks) {
	_cdAudioHandle = new Audio::SoundHandle();
	if (_vm->_game.id == GID_LOOM)
		_hasOwnTrackStream = Common::File::exists(kCDDAFileName);
	else if (_vm->_game.features & GF_PAK_CONTAINER)
		_hasOwnTrackStream = _vm->_game.id == GID_MONKEY;
	// Tenths of a second that span 204 steps of the music timer, 116 seconds when the setting is
	// 0. updateReplacementMusicTimer and restoreCDTrack convert in opposite directions and must
	// share this value.
	_loomOvertureTicks = configInt(Settings::kLoomOvertureTicks) + 1160;
}

SoundCD::~SoundCD() {
	// removeTimerProc is given the handler alone, not this object, so _timerInstalled keeps an
	// object without a timer from removing another's.
	if (!_useReplacementAudioTracks && _timerInstalled && g_system && g_system->getTimerManager())
		g_system->getTimerManager()->removeTimerProc(&cdTimerHandler);
	// stopCD may still use the sound handle, so the handle is deleted after it.
	stopCD();
	delete _cdAudioHandle;
}

AudioCDManager *SoundCD::manager() const {
	return g_system ? g_system->getAudioCDManager() : nullptr;
}

// Runs on the timer thread and changes just the two atomics. The divider is tested before it is
// raised, so calls 1, 5 and 9 after a reset are the ones that count.
void SoundCD::cdTimerHandler(void *refCon) {
	SoundCD *cd = (SoundCD *)refCon;
	if (cd->_cdTimerDivider++ % 4 == 0)
		++cd->_cdMusicTimer;
}

void SoundCD::startCDTimer() {
	Common::TimerManager *timer = g_system ? g_system->getTimerManager() : nullptr;
	if (!timer)
		return;
	int32 interval = (int32)(1000000 / _vm->getTimerFrequency());
	// At 4166 microseconds a call and one count per four calls, the music timer gains about 60 a
	// second.
	if (_vm->_game.id == GID_LOOM && (_hasOwnTrackStream || _vm->enhancementEnabled(2)))
		interval = kLoomCDTimerMicros;
	// A restart replaces the running timer instead of adding a second one.
	timer->removeTimerProc(&cdTimerHandler);
	_timerInstalled = timer->installTimerProc(&cdTimerHandler, interval, this, "quarnCDtimer");
}

void SoundCD::stopCDTimer() {
	if (_useReplacementAudioTracks)
		return;
	Common::TimerManager *timer = g_system ? g_system->getTimerManager() : nullptr;
	if (timer)
		timer->removeTimerProc(&cdTimerHandler);
	_timerInstalled = false;
}

void SoundCD::pauseCDTimer(bool pause) {
	// The variable's number is tested before its value is read, as a game may have no music timer.
	// A value of 0 or less means no track is being timed, and the CD timer is left as it is.
	if (!(_vm->_game.features & GF_CD_AUDIO) || _useReplacementAudioTracks || _vm->VAR_MUSIC_TIMER == 0xFF ||
	    _vm->VAR_MUSIC_TIMER >= _vm->_numVariables || VM_VAR(VAR_MUSIC_TIMER) <= 0)
		return;
	if (pause)
		stopCDTimer();
	else
		startCDTimer();
}

void SoundCD::playCDTrack(int track, int numLoops, int startFrame, int duration) {
	VM_VAR(VAR_MUSIC_TIMER) = 0;
	_cdTimerDivider = 0;
	_cdMusicTimer = 0;
	if (!_soundsPaused)
		startTrack(track, numLoops, startFrame, duration);
	if (!_useReplacementAudioTracks)
		startCDTimer();
}

void SoundCD::startTrack(int track, int numLoops, int startFrame, int duration) {
	// Recorded before anything can fail, since getStatus answers from these fields for our own
	// stream.
	_cdTrack = track;
	_cdStart = startFrame;
	_cdDuration = duration;
	_cdNumLoops = numLoops;
	debugChannel(7, "CD track %d from frame %d for %d frames, %d loops", track, startFrame, duration, numLoops);
	if (!_hasOwnTrackStream) {
		if (AudioCDManager *cd = manager())
			cd->play(track, numLoops, startFrame, duration, false, Audio::Mixer::kMusicSoundType);
		return;
	}
	if (!_mixer)
		return;
	_mixer->stopHandle(*_cdAudioHandle);
	Audio::SeekableAudioStream *source = nullptr;
	if (_vm->_game.id == GID_LOOM)
		source = makeCDDAStream(kCDDAFileName);
	else if (_soundSE)
		source = _soundSE->getAudioStream(track, kSoundSETypeCDAudio);
	if (!source)
		return;
	// Times are given in frames of 1/75 second: start 150 with duration 75 plays from second 2 to
	// second 3. A negative start counts as 0, and a window reaching past the source plays to its
	// end.
	const uint first = (uint)(startFrame > 0 ? startFrame : 0);
	const Audio::Timestamp start(0, first, kFramesPerSecond);
	// An end of 0 plays to the end of the file.
	Audio::Timestamp end(0, kFramesPerSecond);
	if (duration > 0 && Audio::Timestamp(0, first + (uint)duration, kFramesPerSecond) < source->getLength())
		end = Audio::Timestamp(0, first + (uint)duration, kFramesPerSecond);
	// makeLoopingAudioStream takes 0 as endless. So -1 becomes 0 and repeats for good, 0 becomes 1
	// and plays once, and positive counts pass unchanged.
	const int loops = numLoops <= 0 ? numLoops + 1 : numLoops;
	// Null, the source deleted, when the start lies at or past the end.
	Audio::AudioStream *looping = Audio::makeLoopingAudioStream(source, start, end, (uint)(loops < 0 ? 0 : loops));
	if (!looping)
		return;
	_mixer->playStream(Audio::Mixer::kMusicSoundType, _cdAudioHandle, looping, -1, (byte)_cdVolume, (int8)_cdBalance);
}

void SoundCD::stopCD() {
	if (_hasOwnTrackStream) {
		if (_mixer)
			_mixer->stopHandle(*_cdAudioHandle);
	} else if (AudioCDManager *cd = manager()) {
		cd->stop();
	}
}

int SoundCD::pollCD() const {
	if (_hasOwnTrackStream)
		return _mixer && _mixer->isSoundHandleActive(*_cdAudioHandle) ? 1 : 0;
	AudioCDManager *cd = manager();
	return cd && cd->isPlaying() ? 1 : 0;
}

void SoundCD::updateCD() {
	if (_hasOwnTrackStream)
		return;
	if (AudioCDManager *cd = manager())
		cd->update();
}

void SoundCD::clearCurrent() {
	_replacementMusicTimer = 0;
	_currentCDSound = 0;
	_replacementStartTime = 0;
	stopCD();
	stopCDTimer();
}

// 0 in _currentCDSound stands for no CD sound, so a request to stop sound 0 must not match it.
void SoundCD::stopCDSound(int sound) {
	if (sound != 0 && sound == _currentCDSound)
		clearCurrent();
}

void SoundCD::stopAllCDSounds() {
	if (_currentCDSound != 0)
		clearCurrent();
}

int SoundCD::getCDTrackInfo(int sound, int &numLoops, int &start, int &end) const {
	if (_vm->_game.id == GID_LOOM && _vm->_game.version == 4) {
		numLoops = 0;
		start = -1;
		end = 0;
		return 1;
	}
	const ResourceManager::TypeTable &sounds = _vm->_res->_types[rtSound];
	// On this path start and end are left untouched, so callers set them beforehand.
	if (sound < 0 || sound >= (int)sounds.size() || !_vm->_res->isResourceLoaded(rtSound, (ResId)sound) ||
	    sounds[sound]._size < kTrackFieldsEnd) {
		numLoops = 1;
		return -1;
	}
	const byte *ptr = sounds[sound]._address;
	// Byte 24 is the track, 25 the loop count, 26 to 28 the start and 29 to 31 the end, both as
	// minutes, seconds and frames.
	numLoops = ptr[25];
	start = msfToFrames(ptr + 26);
	end = msfToFrames(ptr + 29);
	const int track = ptr[24];
	if (_vm->_game.id == GID_MONKEY && track == 17) {
		// The settings are in hundredths of a second.
		const int adjust = configInt(start == 0 ? Settings::kMi1IntroAdjustment : Settings::kMi1OutlookAdjustment);
		start += adjust * kFramesPerSecond / 100;
	}
	return track;
}

int SoundCD::playCDTrackSound(int sound) {
	int numLoops = 1, start = 0, end = 0;
	const int track = getCDTrackInfo(sound, numLoops, start, end);
	_currentCDSound = (int16)sound;
	const int duration = end > start ? end - start : 0;
	// The resource's 255 means endless, which startTrack expects as -1.
	if (numLoops == 255)
		numLoops = -1;
	playCDTrack(track, numLoops, start, duration);
	return track;
}

bool SoundCD::playCDSound(int sound) {
	if (_useReplacementAudioTracks) {
		const int track = getReplacementTrack(sound);
		if (track != -1) {
			_currentCDSound = (int16)sound;
			// updateReplacementMusicTimer measures the track's position from this moment.
			_replacementStartTime = VM_VAR(VAR_TIMER_TOTAL);
			_replacementMusicTimer = 0;
			if (AudioCDManager *cd = manager())
				cd->play(track, 1, 0, 0, true, Audio::Mixer::kMusicSoundType);
			return true;
		}
	}
	// Sounds 13 to 32 index the table from 0: sound 17 gives track 6, which is cut to 260 frames,
	// about 3.5 seconds. Other sounds go to the music engine, and the answer is true for both.
	if (_vm->_game.id == GID_LOOM && _vm->_game.platform == Common::kPlatformPCEngine) {
		if (sound >= 13 && sound <= 32) {
			static const int kTracks[20] = {3, 4, 5, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 21, 19, 20, 21};
			const int track = kTracks[sound - 13];
			_currentCDSound = (int16)sound;
			playCDTrack(track, 1, 0, track == 6 ? 260 : 0);
		} else if (_vm->_musicEngine) {
			_vm->_musicEngine->startSound(sound);
		}
		return true;
	}
	return false;
}

bool SoundCD::isRolandLoom() const {
	return _vm->_game.id == GID_LOOM && _vm->_game.version == 3 && _vm->_game.platform == Common::kPlatformDOS &&
	       VM_VAR(VAR_SOUNDCARD) == 4;
}

// Roland sounds are first shifted down to the common numbers: in the full game 56 becomes 24,
// hence track 1. The result is -1 without an extracted file, so that playCDSound does not claim
// the sound.
int SoundCD::getReplacementTrack(int sound) const {
	if (_vm->_game.id != GID_LOOM)
		return -1;
	int track = -1;
	if (!(_vm->_game.features & GF_DEMO)) {
		if (isRolandLoom())
			sound -= 32;
		if (sound >= 24 && sound <= 32)
			track = sound - 23;
		else if (sound == 19)
			track = 10;
		else if (sound == 21)
			track = 11;
	} else {
		if (isRolandLoom())
			sound -= 10;
		switch (sound) {
			case 19:
				track = 2;
				break;
			case 20:
				track = 4;
				break;
			case 21:
				track = 7;
				break;
			case 23:
				track = 8;
				break;
			case 26:
				track = 3;
				break;
			default:
				break;
		}
	}
	if (track != -1 && !Engine::hasExtractedCDAudioTrack(track))
		return -1;
	return track;
}

// Works in tenths of a second, of which k make 204 timer steps. With k = 1160, e = 580 gives 580 *
// 204 / 1160 + 1 = 103.
void SoundCD::updateReplacementMusicTimer() {
	const int32 now = VM_VAR(VAR_TIMER_TOTAL);
	const double f = _vm->getTimerFrequency();
	const int32 k = _loomOvertureTicks;
	const int32 e = (int32)((now - _replacementStartTime) * 40 / f);
	const bool overture = isRolandLoom() && !(_vm->_game.features & GF_DEMO) && _currentCDSound == kOvertureSound;
	const bool playing = pollCD() != 0;
	if (!overture) {
		if (!playing) {
			_replacementMusicTimer = 0;
			_currentCDSound = 0;
			_replacementStartTime = 0;
		} else {
			_replacementMusicTimer = e * 204 / k + 1;
		}
		return;
	}
	if (playing) {
		_replacementMusicTimer = MIN<int32>(e * 204 / k + 1, 277);
		return;
	}
	// With k = 1160 this is 1120, which puts the timer at 197. Moving the start time back makes
	// later calls count on from there, and _currentCDSound stays set although the track has ended.
	const int32 l = k * 197 / 204;
	if (e < l) {
		// The track ended before the overture's script: the clock waits at its last note.
		_replacementStartTime = (int32)(now - (f / 40) * l);
		_replacementMusicTimer = l * 204 / k + 1;
	} else {
		_replacementMusicTimer = e * 204 / k + 1;
	}
}

int SoundCD::getCurrentCDTrack() const {
	if (_currentCDSound == 0 || (_vm->_game.platform == Common::kPlatformFMTowns && !_useReplacementAudioTracks))
		return -1;
	if (_useReplacementAudioTracks)
		return getReplacementTrack(_currentCDSound);
	int numLoops = 1, start = 0, end = 0;
	return getCDTrackInfo(_currentCDSound, numLoops, start, end);
}

int SoundCD::restoreCDTrack(const Status &status) {
	if (_vm->_game.platform == Common::kPlatformFMTowns)
		return -1;
	int track = (int)status.track, numLoops = (int)status.numLoops, start = (int)status.start;
	int duration = (int)status.duration;
	if (_currentCDSound != 0) {
		if (_useReplacementAudioTracks) {
			// Floppy Loom's music resources hold no track fields: the sound names its track.
			track = getReplacementTrack(_currentCDSound);
			numLoops = 1;
			start = 0;
			duration = 0;
		} else {
			int end = 0;
			numLoops = 1;
			start = 0;
			track = getCDTrackInfo(_currentCDSound, numLoops, start, end);
			duration = end > start ? end - start : 0;
			if (numLoops == 255)
				numLoops = -1;
		}
	}
	if (track < 0)
		return track;
	// A track played once resumes at the place the music timer shows; one with another loop count
	// starts again from its start frame.
	if (numLoops == 1) {
		const int t = VM_VAR(VAR_MUSIC_TIMER);
		if (_useReplacementAudioTracks) {
			// The inverse of updateReplacementMusicTimer: with 1160 ticks, t = 103 gives 580
			// tenths, then 4350 frames or 58 seconds. A timer of 0 gives -37, which is raised to 0
			// below.
			start = ((t - 1) * _loomOvertureTicks / 204) * 75 / 10;
		} else {
			// The timer's 60 counts a second become 75 frames, hence 1.25.
			start += (int)(t * 1.25);
			if (duration != 0)
				duration -= t;
		}
	}
	if (start < 0)
		start = 0;
	if (_useReplacementAudioTracks) {
		// The true asks for playback from the track files, never from a real disc. startTrack
		// passes false, so its bookkeeping is repeated here.
		if (AudioCDManager *cd = manager())
			cd->play(track, numLoops, start, duration, true, Audio::Mixer::kMusicSoundType);
		_cdTrack = track;
		_cdStart = start;
		_cdDuration = duration;
		_cdNumLoops = numLoops;
	} else {
		startTrack(track, numLoops, start, duration);
	}
	return track;
}

bool SoundCD::hasStatus() const {
	return _hasOwnTrackStream || manager() != nullptr;
}

// Negative values such as -1 loops survive the unsigned fields, because restoreCDTrack casts them
// back to int.
SoundCD::Status SoundCD::getStatus() const {
	Status s;
	if (_hasOwnTrackStream) {
		s.playing = (uint32)pollCD();
		s.track = (uint32)_cdTrack;
		s.start = (uint32)_cdStart;
		s.duration = (uint32)_cdDuration;
		s.numLoops = (uint32)_cdNumLoops;
	} else if (AudioCDManager *cd = manager()) {
		const AudioCDManager::TrackStatus t = cd->getStatus();
		s.playing = t.playing ? 1 : 0;
		s.track = (uint32)t.track;
		s.start = (uint32)t.start;
		s.duration = (uint32)t.duration;
		s.numLoops = (uint32)t.numLoops;
	}
	return s;
}

} // namespace Quarn
