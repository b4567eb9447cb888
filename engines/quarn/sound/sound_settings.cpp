// The user's sound settings applied to the mixer, the music engine and the script variables:
// volumes, muting (with the Macintosh menu's switches), speech and subtitles, and the text
// speed. They are applied once start-up is complete, and again after the options dialog and
// after a complete redraw of the screen.

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/sound/sound.h"

namespace Quarn {

namespace {

bool isTrue(const Common::ConfigKey &key) {
	return ConfMan.getBoolOr(key, false);
}

} // namespace

void QuarnEngine::syncSoundSettings() {
	if (!_setupIsComplete)
		return;

	// The remake's own mix, once for a target that has not had it.
	if (_game.id == GID_DEMAKE && !_targetName.empty() &&
	    (!ConfMan.hasKey(Settings::kMarlockAudio, _targetName) ||
	     ConfMan.getInt(Settings::kMarlockAudio, _targetName) <= 1)) {
		ConfMan.setInt(Settings::kMusicVolume, 192, _targetName);
		ConfMan.setInt(Settings::kSpeechVolume, 240, _targetName);
		ConfMan.setInt(Settings::kSfxVolume, 208, _targetName);
		ConfMan.setInt(Settings::kMarlockAudio, 2, _targetName);
		ConfMan.flushToDisk();
	}

	Engine::syncSoundSettings();

	int music = Settings::clampToRange(Settings::kMusicVolume, ConfMan.getInt(Settings::kMusicVolume));
	int sfx = Settings::clampToRange(Settings::kSfxVolume, ConfMan.getInt(Settings::kSfxVolume));
	const bool soundOn = !isTrue(Settings::kMute);

	if (!_hasMacMenuBar) {
		if (!soundOn)
			music = sfx = 0;
	} else {
		if (soundOn) {
			// Sound switched back on from the menu brings the music with it.
			int bits = (!isTrue(Settings::kMusicMute) || _soundToggles == 8) ? 2 : 0;
			if (!isTrue(Settings::kSfxMute) || _soundToggles == 8)
				bits |= 1;
			_soundToggles = bits;
			if (!(_soundToggles & 2))
				music = 0;
		} else {
			_soundToggles = 8;
			music = 0;
		}
		if (_mixer)
			_mixer->muteSoundType(Audio::Mixer::kSFXSoundType, !(_soundToggles & 1));
	}

	if (_musicEngine) {
		_musicEngine->setMusicVolume(music);
		_musicEngine->setSfxVolume(sfx);
	}

	_voiceMode = ConfMan.getBool(Settings::kSpeechMute) ? 2 : ConfMan.getBool(Settings::kSubtitles) ? 1 : 0;
	if (VAR_VOICE_MODE != 0xFF)
		VAR(VAR_VOICE_MODE) = _voiceMode;

	if (!_targetName.empty() && ConfMan.hasKey(Settings::kTalkspeed, _targetName)) {
		_defaultTextSpeed = (int16)getTalkSpeed();
		if (VAR_CHARINC != 0xFF)
			VAR(VAR_CHARINC) = 9 - _defaultTextSpeed;
	}
}

} // namespace Quarn
