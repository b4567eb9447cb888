#include "engines/quarn/sound/sound.h"

#include "common/textconsole.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

Sound::Sound(QuarnEngine *vm, Audio::Mixer *mixer, bool useCDPlayer)
    : _vm(vm), _mixer(mixer), _useCDPlayer(useCDPlayer) {
	_vm->_callLog.record("sound.create");
}

void Sound::processSound() {
	_vm->_callLog.record("sound.processSound");
	// No music system takes the commands yet.
	_soundCommandQuePos = 0;
}

void Sound::updateMusicTimer() {
	_vm->_callLog.record("sound.updateMusicTimer");
}

void Sound::updateCD() {
	_vm->_callLog.record("sound.updateCD");
}

int Sound::isSoundRunning(int sound) const {
	return sound != 0 && sound == _runningSound;
}

void Sound::setupSound() {
	_vm->_callLog.record("sound.setupSound");
}

void Sound::addSoundToQueue(int sound, int /*offset*/, int /*channel*/, int /*flags*/, int /*freq*/, int /*pan*/,
                            int /*vol*/) {
	_vm->_callLog.record("sound.addSoundToQueue", {sound});
	_queuedSounds.push_back(sound);
	_lastSound = sound;
}

void Sound::stopSound(int sound) {
	_vm->_callLog.record("sound.stopSound", {sound});
}

void Sound::addCommandToQueue(const int *args, int count) {
	if (count > 0 && args[0] == -1) {
		processSound();
		return;
	}
	if (count < 0 || count + 1 > kCommandQueueSize - _soundCommandQuePos) {
		warning("Sound command queue full: a record of %d words dropped", count);
		return;
	}
	_soundCommandQue[_soundCommandQuePos++] = (int16)count;
	for (int i = 0; i < count; ++i)
		_soundCommandQue[_soundCommandQuePos++] = (int16)args[i];
}

void Sound::stopAllSounds() {
	_vm->_callLog.record("sound.stopAllSounds");
}

void Sound::addSoundToQueue2(int sound, int /*heOffset*/, int /*heChannel*/, int /*heFlags*/) {
	_vm->_callLog.record("sound.addSoundToQueue2");
	_queuedSounds.push_back(sound);
}

void Sound::pauseSounds(bool pause) {
	_vm->_callLog.record(pause ? "sound.pause" : "sound.resume");
	_paused = pause;
}

SoundHE::SoundHE(QuarnEngine *vm, Audio::Mixer *mixer, Common::Mutex * /*resourceMutex*/) : Sound(vm, mixer, false) {}

void SoundHE::feedMixer() {
	_vm->_callLog.record("soundHE.frame");
}

} // namespace Quarn
