#include "engines/quarn/sound/sound.h"

#include "engines/quarn/quarn.h"

namespace Quarn {

Sound::Sound(QuarnEngine *vm, Audio::Mixer *mixer, bool useCDPlayer)
    : _vm(vm), _mixer(mixer), _useCDPlayer(useCDPlayer) {
	_vm->_callLog.record("sound.create");
}

void Sound::processSound() {
	_vm->_callLog.record("sound.processSound");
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

void Sound::stopAllSounds() {
	_vm->_callLog.record("sound.stopAllSounds");
}

void Sound::addSoundToQueue(int sound, int /*heOffset*/, int /*heChannel*/, int /*heFlags*/) {
	_vm->_callLog.record("sound.addSoundToQueue");
	_queuedSounds.push_back(sound);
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
