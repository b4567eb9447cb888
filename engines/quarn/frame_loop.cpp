// The frame loop: the wait that paces the game as its own hardware did, and the game step.

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/timer.h"
#include "common/translation.h"
#include "common/util.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/he/sound_he.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"
#include "engines/quarn/util.h"

#include <cstring>

namespace Quarn {

namespace {

// A game without an id string matches nothing, and strcmp is not reached with a null pointer.
bool gameIdIs(const GameSettings &game, const char *id) {
	return game.gameid && !strcmp(game.gameid, id);
}

} // namespace

// Picks the rates, in units per second, that waitForTimer turns into milliseconds. Both start at
// 240, and a case that matches no branch keeps that: an Amiga GID_MONKEY_VGA, for one, falls
// through to the empty branch.
void QuarnEngine::setTimerFrequency() {
	const Common::Platform platform = _game.platform;
	double shake = 240.0, timer = 240.0;
	if (_game.heversion) {
		const bool oldDosHE = _game.heversion <= 69 && platform == Common::kPlatformDOS;
		if (oldDosHE && (_game.id == GID_FBEAR || _game.id == GID_FUNPACK)) {
			shake = timer = 218.48148317692835;
		} else if (oldDosHE && (_game.id == GID_PUTTDEMO || _game.id == GID_PUTTMOON || gameIdIs(_game, "puttputt") ||
		                        gameIdIs(_game, "activity") || gameIdIs(_game, "fbpack"))) {
			shake = timer = 254.89895321512498;
		}
	} else if (platform == Common::kPlatformAmiga && _game.id != GID_MONKEY_VGA) {
		shake = timer = _useAmigaPALSystem ? 200.0 : 240.0;
	} else if (platform == Common::kPlatformC64) {
		shake = timer = _useC64PALSystem ? 200.0 : 240.0;
	} else if (platform != Common::kPlatformDOS && platform != Common::kPlatformWindows &&
	           platform != Common::kPlatformUnknown) {
		// 240 on every other platform.
	} else if (_game.version == 1 && _game.id == GID_MANIAC) {
		shake = timer = 218.4781494140625;
	} else if (_game.version >= 1 && _game.version <= 4) {
		shake = timer = 236.69549692521326;
	} else if (_game.version == 5) {
		shake = 291.30419921875;
		timer = 239.99215644779667;
	} else if (_game.version == 6) {
		shake = 291.30419921875;
		timer = _game.id == GID_TENTACLE ? 236.02721640735632 : 239.99215644779667;
	}
	_shakeTimerFrequency = shake;
	_timerFrequency = timer;
}

// Sound 93 in this one game overrides the stored rate while it plays. waitForTimer makes the same
// test for itself with 5.0 ms, which is 1000 / 200, so the two must change together.
double QuarnEngine::getTimerFrequency() const {
	if (_game.id == GID_ZAK && _game.platform == Common::kPlatformFMTowns && _sound && _sound->_currentCDSound == 93)
		return 200.0;
	return _timerFrequency;
}

double QuarnEngine::getMusicTimerFrequency() const {
	if (_game.id == GID_LOOM)
		return 240.0;
	return getTimerFrequency();
}

Common::Error QuarnEngine::go() {
	setTotalPlayTime();
	// The first wait measures from here; a stale value would make the first frame count as late.
	_lastWaitTime = _system->getMillis();

	bool loaded = false;
	if (_saveLoadFlag == 2) {
		Common::String fileName;
		if (loadStateWithDescription(_saveLoadSlot, _saveTemporaryState, fileName, true)) {
			_loadedFromSave = true;
			loaded = true;
			// The first game step does what a load in the frame loop's save step does after it,
			// without reading the same save a second time.
			_afterLoadFixupPending = true;
			_saveLoadFlag = 0;
		} else if (!_saveFileMan || !_saveFileMan->exists(fileName)) {
			// A slot asked for at start that holds nothing must not pass unnoticed.
			warning("Save slot %d is empty ('%s' does not exist); the game starts from its beginning", _saveLoadSlot,
			        fileName.c_str());
		} else {
			// A refused save (another game's, a damaged one): the game starts as without one, and
			// the window says why, as a load in the game does.
			showMessageDialog(
			    Common::U32String::format(_("Failed to load saved game from file:\n\n%s"), fileName.c_str()));
		}
	}
	if (!loaded) {
		// A failed load leaves the flag at 2, and quarnLoop would take that as a request still to
		// be served.
		_saveLoadFlag = 0;
		if (_game.platform == Common::kPlatformNES && _game.id == GID_MANIAC && !(_game.features & GF_DEMO))
			showNESTitleScreens();
		runBootScript();
		if (!_game.heversion)
			correctSaveInSlotZero();
	}

	while (!shouldQuit()) {
		// 0xFF as a variable's number means the game has no such variable. The value is read on
		// each pass because scripts can change it between frames.
		int delta = (VAR_TIMER_NEXT != 0xFF) ? VAR(VAR_TIMER_NEXT) : 4;

		if (_scrollRefreshCount) {
			const int extra = _scrollRefreshCount;
			// The part of the delay covered by the count is stretched by a third: delta 6 with a
			// count of 3 gives 3 + 4 = 7. A count above delta adds nothing more: delta 4 with a
			// count of 6 gives 0 + 5.
			delta = MAX(delta - extra, 0) + (MIN(extra, delta) * 4) / 3;
			_scrollRefreshCount = 0;
		}

		if (delta < 1)
			delta = 1;
		delta += extraFrameDelay();

		// Rounds up to a multiple of 3, after the extra delay is in: 4 becomes 6, and 6 stays 6.
		if (_game.version == 1 && _game.id == GID_MANIAC && _game.platform != Common::kPlatformNES)
			delta = ((delta + 2) / 3) * 3;

		// waitForTimer counts in quarters of a tick: a delta of 4 is 16 units, about 67 ms at 240
		// per second.
		int quarterTicks = delta * 4;
		// These rooms run at a fixed step that replaces everything worked out above. Both values
		// are set, since delta drives the script timers and quarterTicks the real wait; 12 units
		// are 50 ms at 240 per second.
		if (enhancementEnabled(0x100) && ((_game.id == GID_INDY3 && _currentRoom == 14) ||
		                                  (_game.id == GID_LOOM && _game.version == 3 && _currentRoom == 70) ||
		                                  (_game.id == GID_ZAK && _game.version == 3 && _currentRoom == 50))) {
			delta = 3;
			quarterTicks = 12;
		}

		// Waiting comes before the step, so the picture drawn by the previous step is on screen
		// meanwhile. Events are parsed in there too, which is why the pause is tested afterwards.
		waitForTimer(quarterTicks, false);

		if (!isPaused()) {
			quarnLoop(delta);
			if (_macGui)
				_macGui->update(delta);
			if (_game.heversion >= 60 && _sound)
				static_cast<SoundHE *>(_sound)->serviceMixer();
		}

		if (shouldQuit())
			runQuitScript();
	}

	return Common::kNoError;
}

void QuarnEngine::waitForTimer(int quarterTicks, bool inMenu) {
	double msPerUnit = 1000.0 / _timerFrequency;
	if (_game.id == GID_ZAK && _game.platform == Common::kPlatformFMTowns && _sound && _sound->_currentCDSound == 93)
		msPerUnit = 5.0;

	// The fraction lost in whole milliseconds is carried to later waits. 16 units at 240 per
	// second are 66.67 ms: the first wait takes 66 and keeps 0.67, the next reaches 1.33, takes 67
	// and keeps 0.33.
	const double exact = quarterTicks * msPerUnit;
	uint32 ms = (uint32)exact;
	_msecFractParts += exact - ms;
	if (_msecFractParts >= 1.0) {
		_msecFractParts -= 1.0;
		++ms;
	}

	uint32 target;
	// Bit 2 makes the target the present moment, so the loop below runs a single pass; bit 1
	// replaces the computed time by 10 ms.
	if (_fastMode & 2) {
		target = _system->getMillis();
	} else {
		const uint32 wait = (_fastMode & 1) ? 10 : ms;
		const uint32 now = _system->getMillis();
		// Time spent in the game step counts towards the wait: with 67 ms to wait and 20 already
		// gone, 47 remain. The unsigned difference stays right when the millisecond counter wraps.
		target = (now - _lastWaitTime < wait) ? _lastWaitTime + wait : now;
	}

	// Even a late frame gets one pass, so events are read and the screen is updated unless the
	// game is quitting.
	while (!shouldQuit()) {
		if (_sound)
			_sound->updateCD();
		parseEvents();
		updateScreenShake();

		const uint32 t0 = _system->getMillis();
		towns_updateGfx();
		if (!inMenu && _macGui)
			_macGui->updateWindowManager();
		_system->updateScreen();
		const uint32 t1 = _system->getMillis();

		_lastUpdateTimes[_lastUpdateTimesIndex] = t1 - t0;
		_lastUpdateTimesIndex = (_lastUpdateTimesIndex + 1) % ARRAYSIZE(_lastUpdateTimes);

		if (Common::millisReached(t1, target))
			break;
		// Short sleeps keep input, CD sound and screen shake going during a long wait. The test
		// above must come first, or target - t1 could wrap to a huge value.
		_system->delayMillis(MIN<uint32>(target - t1, 10));
	}

	// A frame far behind restarts the timing instead of racing to catch up.
	const uint32 now = _system->getMillis();
	// Keeping target rather than now makes up small overshoots: due at 1000 but done at 1008, a 67
	// ms frame is next due at 1067. The difference is signed because quitting can end the loop
	// before target.
	_lastWaitTime = ((int32)(now - target) > 50) ? now : target;
}

void QuarnEngine::quarnLoop(int delta) {
	if (VAR_TIMER != 0xFF)
		VAR(VAR_TIMER) = delta;
	if (VAR_TIMER_TOTAL != 0xFF)
		VAR(VAR_TIMER_TOTAL) += delta;

	if (_game.version >= 3) {
		VAR(VAR_TMR_1) += delta;
		VAR(VAR_TMR_2) += delta;
		VAR(VAR_TMR_3) += delta;
		if ((_game.id == GID_INDY3 && _game.platform != Common::kPlatformMacintosh) || _game.id == GID_ZAK) {
			for (int var = 39; var <= 41; ++var)
				if (_quarnVars && var < _numVariables)
					_quarnVars[var] += delta;
		}
	}

	// The cap holds for script and talk delays; the timer variables above have already received
	// the full delta.
	delta = MIN(delta, 15);
	decreaseScriptDelay(delta);
	// Computed as int and held at 0, as a 16-bit 3 - 4 would otherwise become 65535.
	_talkDelay = (uint16)MAX((int)_talkDelay - delta, 0);

	// Taken before any script runs, so that handleMouseOver below learns whether this step changed
	// the ego.
	const int oldEgo = (VAR_EGO != 0xFF) ? VAR(VAR_EGO) : 0;

	if (_game.version <= 3)
		displayDialog();

	processInput();

	loopUpdateVars();
	if (_sound)
		_sound->updateMusicTimer();

	// A save or load request of 2 or more made by a script is served within the same step, before
	// anything is drawn, and the scripts then run again. A flag of 1 waits for the next step.
	do {
		loopHandleSaveLoad();

		if (_completeScreenRedraw) {
			if (_setupIsComplete)
				syncSoundSettings();
			handleMouseOver(false);
			_completeScreenRedraw = false;
			_fullRedraw = true;
		}

		runAllScripts();
		checkExecVerbs();
		checkAndRunSentenceScript();

		if (shouldQuit())
			return;
	} while (_saveLoadFlag >= 2);

	// The palette-cycling fields reach the 16-bit output only when redrawn.
	if (_game.platform == Common::kPlatformFMTowns)
		towns_markRepaintRects();

	if (_currentRoom) {
		// The room entered since the last frame is drawn in this one (the effect shows it).
		const bool entered = _screenEffectDue;
		walkActors();
		moveCamera();
		updateObjectStates();
		if (_game.version >= 4)
			displayDialog();

		loopHandleDrawing();
		loopHandleActors();
		// Cleared after both background and actors are drawn, and before the effects, which show
		// the finished picture.
		_fullRedraw = false;
		loopHandleEffects();

		handleMouseOver(VAR_EGO != 0xFF && VAR(VAR_EGO) != oldEgo);
		updatePalette();
		drawDirtyScreenParts();
		if (entered)
			debug(1, "Room %d drawn", _currentRoom);
		if (_game.version <= 5)
			playActorSounds();
	} else {
		if (_game.version >= 4)
			displayDialog();
		drawDirtyScreenParts();
	}

	loopHandleSound();

	// loopHandleDrawing compares against these in the next step, so they are stored after all
	// drawing is done.
	_camera.lastX = _camera.curX;
	_camera.lastY = _camera.curY;

	// Handed over before the reset; in version 0 these counts lengthen the next frame's wait.
	noteDrawWork(_drawWorkCounters[0], _drawWorkCounters[1]);
	_drawWorkCounters[0] = _drawWorkCounters[1] = 0;

	_res->increaseExpireCounter();

	if (!(isUsingOriginalGUI() && _game.version <= 2 && isPaused()))
		animateCursor();

	_system->showMouse(_cursorState > 0);
}

void QuarnEngine::loopUpdateVars() {
	if (_game.id == GID_MONKEY2 && (_game.features & GF_DEMO) && _game.platform == Common::kPlatformDOS &&
	    !ConfMan.getBool(Settings::kDisableMi2NiDemo))
		_playback.perFrameStart(*this);
	// Any recording the user started replays too.
	if (_playback._playing)
		_playback.tick(*this);

	// Here the position counts in units of 8 pixels: 164 becomes 20.
	const bool coarse = _game.platform == Common::kPlatformNES || _game.version <= 2;
	VAR(VAR_CAMERA_POS_X) = coarse ? _camera.curX / 8 : _camera.curX;
	VAR(VAR_HAVE_MSG) = _haveMsg;

	if (_game.version == 0)
		return;
	// The mouse is scaled as well, x by 8 and y by 2: (100, 51) becomes (12, 25). The return
	// leaves the unscaled mouse variables untouched.
	if (_game.version <= 2) {
		VAR(VAR_VIRT_MOUSE_X) = _virtualMouse.x / 8;
		VAR(VAR_VIRT_MOUSE_Y) = _virtualMouse.y / 2;
		return;
	}
	VAR(VAR_VIRT_MOUSE_X) = _virtualMouse.x;
	VAR(VAR_VIRT_MOUSE_Y) = _virtualMouse.y;
	VAR(VAR_MOUSE_X) = _mouse.x;
	VAR(VAR_MOUSE_Y) = _mouse.y;
	if (VAR_DEBUGMODE != 0xFF)
		VAR(VAR_DEBUGMODE) = _debugMode;
}

void QuarnEngine::loopHandleDrawing() {
	// noteCameraMoved is called for a forced redraw too, so in version 0 that costs the same extra
	// time as a real movement.
	if (_camera.curX != _camera.lastX || _camera.curY != _camera.lastY || _bgNeedsRedraw || _fullRedraw) {
		noteCameraMoved();
		redrawBgStrips();
	}
	processDrawQue();
}

void QuarnEngine_v5::loopHandleActors() {
	setActorRedrawFlags();
	resetActorBgs();
	const int lights = getCurrentLights();
	// Runs with bit 4 set and bit 2 clear: 4 qualifies, 6 does not. It comes before processActors,
	// so actors are drawn over its result, and the redraw flags are worked out again in between.
	if (!(lights & 2) && (lights & 4)) {
		drawFlashlight();
		setActorRedrawFlags();
	}
	processActors();
}

void QuarnEngine_v6::loopHandleActors() {
	setActorRedrawFlags();
	resetActorBgs();
	processActors();
}

void QuarnEngine::loopHandleEffects() {
	if (_game.version >= 4 && _game.heversion < 63)
		cyclePalette();
	palManipulate();
	// The flag is dropped so that each request fades in once. Input state is cleared after the
	// fade, so what was gathered during it does not act on the next step.
	if (_screenEffectDue) {
		_screenEffectDue = false;
		fadeIn(_newEffect);
		clearInputState();
	}
}

void QuarnEngine::loopHandleSound() {
	if (!_sound)
		return;
	if (_game.version >= 5) {
		_sound->processSound();
		return;
	}
	if (isUsingOriginalGUI()) {
		const int type = _sound->_musicType;
		const bool builtIn = type == 1 || type == 2 || type == 4 || type == 16 || type == 64;
		// _mixerMutedByGUI records that the muting was done here, so it is done once and the other
		// branch undoes no one else's. processSound still runs while muted.
		if (builtIn && _soundEnabled == 0) {
			if (!_mixerMutedByGUI && _mixer) {
				_mixer->muteSoundType(Audio::Mixer::kMusicSoundType, true);
				_mixer->muteSoundType(Audio::Mixer::kPlainSoundType, true);
				_mixerMutedByGUI = true;
			}
		} else if (_mixerMutedByGUI) {
			if (_mixer) {
				_mixer->muteSoundType(Audio::Mixer::kMusicSoundType, false);
				_mixer->muteSoundType(Audio::Mixer::kPlainSoundType, false);
			}
			_mixerMutedByGUI = false;
		}
	}
	_sound->processSound();
}

void QuarnEngine_v0::quarnLoop(int delta) {
	// Set before the shared step, so that its scripts see the present state; a _lastSound of 0
	// gives 0.
	VAR(VAR_IS_SOUND_RUNNING) = (_sound && _sound->_lastSound && _sound->isSoundRunning(_sound->_lastSound)) ? 1 : 0;
	QuarnEngine::quarnLoop(delta);
}

int QuarnEngine_v0::extraFrameDelay() {
	return calcV0FrameDelay();
}

void QuarnEngine_v0::noteCameraMoved() {
	_v0Delay.cameraMoved = true;
}

void QuarnEngine_v0::noteDrawWork(uint32 objects, uint32 strips) {
	_v0Delay.objectCount += (int32)objects;
	_v0Delay.objectStripCount += (int32)strips;
}

int QuarnEngine_v0::calcV0FrameDelay() {
	// The sums stay in single precision after each step, as the original's arithmetic did.
	float time = 0.0f;
	time = time + 7.0f * (float)_v0Delay.objectCount;
	time = time + 0.6f * (float)_v0Delay.objectStripCount;
	time = time + 2.0f * (float)_v0Delay.actorCount;
	time = time + 0.3f * (float)_v0Delay.costumeFrameCount;
	if (_v0Delay.cameraMoved)
		time = time + 3.6f;
	// Makes the cast below round to the nearest tick; with no work the result is 0.
	time = time + 0.5f;
	_v0Delay.objectCount = 0;
	_v0Delay.objectStripCount = 0;
	_v0Delay.actorCount = 0;
	_v0Delay.costumeFrameCount = 0;
	_v0Delay.cameraMoved = false;
	return (int)time;
}

void QuarnEngine_v60he::setHETimer(int timer) {
	checkRange(1, timer, 15, "setHETimer: Timer");
	_heTimers[timer] = _system->getMillis();
}

// Gives the milliseconds since setHETimer stored the clock for this slot: set at 5000 and read at
// 5250, it returns 250. Slots run from 1 to 15, and reading does not restart one.
int QuarnEngine_v60he::getHETimer(int timer) {
	checkRange(1, timer, 15, "getHETimer: Timer");
	return (int)(_system->getMillis() - _heTimers[timer]);
}

} // namespace Quarn
