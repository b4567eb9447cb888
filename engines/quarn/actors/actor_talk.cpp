// Actor talk: a message of an actor (or of the narrator) starts the talk animation or the
// actor's talk script, names the talking actor, and hands the converted text to the message
// printer; ending it stops the speech, plays the talk-stop animation and erases the text.

#include "common/system.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/sound/sound.h"

namespace Quarn {

namespace {

// Maniac Mansion below version 2: the talk colour of each actor number (entry 0 is never used).
const byte kV1TalkColors[2][25] = {
    {1, 7, 2, 14, 8, 15, 3, 7, 7, 15, 1, 13, 1, 4, 5, 5, 4, 3, 1, 5, 1, 1, 1, 1, 7}, // version 0
    {1, 7, 2, 14, 8, 1, 3, 7, 7, 12, 1, 13, 1, 4, 5, 5, 4, 3, 1, 5, 1, 1, 1, 7, 7},  // version 1
};

bool talkingActorInByte(const GameSettings &game) {
	return game.id == GID_MANIAC && game.version <= 1 && game.platform != Common::kPlatformNES;
}

} // namespace

int QuarnEngine::getTalkingActor() {
	if (talkingActorInByte(_game))
		return _V1TalkingActor;
	return VAR(VAR_TALK_ACTOR);
}

void QuarnEngine::setTalkingActor(int n) {
	if (n == 255) {
		_system->clearFocusRectangle();
	} else if (Actor *a = derefActorSafe(n, "setTalkingActor")) {
		// Small screens keep the speaker in view.
		const int sx = a->getRealPos().x + _screenWidth / 2 - _camera.curX;
		const int sy = a->_top + _screenHeight / 2 - _camera.curY;
		_system->setFocusRectangle(
		    Common::Rect((int16)(sx - 96), (int16)(sy - 64), (int16)(sx + 96), (int16)(sy + 64)));
	}
	if (talkingActorInByte(_game))
		_V1TalkingActor = (byte)n;
	else
		VAR(VAR_TALK_ACTOR) = n;
}

void QuarnEngine::actorTalk(const byte *msg) {
	convertMessageToString(msg, _charsetBuffer, sizeof(_charsetBuffer));

	Actor *a = nullptr;
	if (_actorToPrintStrFor == 0xFF) {
		if (!_keepText)
			stopTalk();
		setTalkingActor(0xFF);
	} else {
		a = derefActor(_actorToPrintStrFor, "actorTalk");
		if (!a->isInCurrentRoom())
			return;
		if (!_keepText)
			stopTalk();
		setTalkingActor(a->_number);
		if (_game.heversion)
			static_cast<ActorHE *>(a)->_heIsTalking = true;
		// Loom's empty messages are pauses, not speech (but for the FM-Towns release).
		if (!_string[0].no_talk_anim &&
		    (_game.id != GID_LOOM || _game.platform == Common::kPlatformFMTowns || _charsetBuffer[0] != 0)) {
			a->runActorTalkScript(a->_talkStartFrame);
			_useTalkAnims = true;
		}
		if (getTalkingActor() >= 0x80)
			return;
	}

	const int talking = getTalkingActor();
	if (talking >= 0x80 || talking == 0 || !a) {
		_charsetColor = _game.platform == Common::kPlatformNES ? 0 : _string[0].color;
	} else if (_game.platform == Common::kPlatformNES) {
		if (_NES_lastTalkingActor != talking)
			_NES_talkColor ^= 1;
		_NES_lastTalkingActor = talking;
		_charsetColor = (byte)_NES_talkColor;
	} else if (_game.platform == Common::kPlatformApple2GS && !enhancementEnabled(8)) {
		_charsetColor = 1;
	} else {
		_charsetColor = a->_talkColor;
	}

	_charsetBufPos = 0;
	_talkDelay = 0;
	_haveMsg = 0xFF;
	VAR(VAR_HAVE_MSG) = 0xFF;
	if (VAR_CHARCOUNT != 0xFF)
		VAR(VAR_CHARCOUNT) = 0;
	_haveActorSpeechMsg = true;
	displayDialog();
}

void QuarnEngine::stopTalk() {
	if (_sound) {
		_sound->stopTalkSound();
		_sound->_sfxFlags &= ~2;
	}
	_haveMsg = 0;
	_talkDelay = 0;

	const int act = getTalkingActor();
	if (act && act < 0x80) {
		Actor *a = derefActor(act, "stopTalk");
		if (a->isInCurrentRoom() && _useTalkAnims) {
			a->runActorTalkScript(a->_talkStopFrame);
			_useTalkAnims = false;
		}
		if (_game.heversion)
			static_cast<ActorHE *>(a)->_heIsTalking = false;
		else
			setTalkingActor(0xFF);
	}
	if (_game.heversion)
		setTalkingActor(0);
	_keepText = false;
	// The FM-Towns text stands on its own layer: only the rectangle kept from the message goes.
	if (_game.platform == Common::kPlatformFMTowns)
		towns_restoreSavedTextRect();
	else
		restoreCharsetBg();
}

void QuarnEngine::resetV1ActorTalkColor() {
	const byte *colors = kV1TalkColors[_game.version == 0 ? 0 : 1];
	for (int i = 1; i < _numActors && i < 25 && _actors; ++i)
		_actors[i]->_talkColor = colors[i];
}

void Actor::runActorTalkScript(int frame) {
	QuarnEngine &vm = *_vm;
	if (!vm.getTalkingActor() || !isInCurrentRoom() || _frame == frame)
		return;
	if (_talkScript) {
		int args[26] = {};
		args[0] = _number;
		args[1] = frame;
		vm.runScript(_talkScript, true, false, args);
	} else {
		startAnimActor(frame);
	}
}

} // namespace Quarn
