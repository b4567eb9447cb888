// The frame loop's save step of each version: the queued save or load, then what a load left
// to do (palettes of another render mode, the verbs, the music), and closing the save screen
// scripts of the old games that a load interrupted.

#include "common/textconsole.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v2.h"
#include "engines/quarn/quarn_v6.h"
#include "engines/quarn/sound/sound.h"

namespace Quarn {

namespace {

// Resets the table so that each of the 256 colours maps to itself, which undoes whatever remapping
// a room or a save left in it. Engines without a shadow palette are left alone.
void identityShadowPalette(QuarnEngine &vm) {
	if (!vm._shadowPalette)
		return;
	for (int i = 0; i < 256; ++i)
		vm._shadowPalette[i] = (byte)i;
}

void clearTextMask(QuarnEngine &vm) {
	vm.clearCharsetMask();
	if (vm._charset)
		vm._charset->_hasMask = false;
}

void runScriptOfVar(QuarnEngine &vm, byte var) {
	if (var == 0xFF)
		return;
	// The parameter is a variable's index, not a script number: 0xFF marks a variable this game
	// does not have, and a variable holding 0 names no script.
	const int script = vm.readVar(var);
	if (script)
		vm.runScript(script, false, false, nullptr);
}

void restoreMusicAfterLoad(QuarnEngine &vm) {
	if (vm._musicEngine)
		vm._musicEngine->restoreAfterLoad();
}

// Ends the running slot and starts a script with that slot's flags in its place.
void replaceRunningScript(QuarnEngine &vm, int script) {
	if (vm._currentScript == 0xFF)
		error("No script is running to give its place to script %d", script);
	ScriptSlot &slot = vm._slots[vm._currentScript];
	// The flags are copied out before the slot is marked dead, since the new script may be given
	// that same slot. Clearing _currentScript lets it start with no script running.
	const bool freezeResistant = slot.freezeResistant, recursive = slot.recursive;
	slot.number = 0;
	slot.status = ssDead;
	vm._currentScript = 0xFF;
	vm.runScript(script, freezeResistant, recursive, nullptr);
}

// Reads a local of the running script, so callers must use it before replaceRunningScript or
// stopObjectCode ends that script; with none running it stops with an error.
int localVar(QuarnEngine &vm, int index) {
	if (vm._currentScript == 0xFF)
		error("No script is running whose local variable %d is needed", index);
	return vm._localVars[vm._currentScript][index];
}

// Both ends are included, so equal bounds empty exactly one string.
void clearStrings(QuarnEngine &vm, int first, int last) {
	static const byte kEmpty[1] = {0};
	for (int i = first; i <= last; ++i)
		vm.storeStringResource(rtString, i, kEmpty);
}

void clearBitVar(QuarnEngine &vm, int bit) {
	// Eight variables share a byte. Bit 3437 lies in byte 429 at position 5, so that byte is
	// masked with 0xDF and its other seven bits survive. An index past the table is ignored.
	if (vm._bitVars && bit < vm._numBitVariables)
		vm._bitVars[bit >> 3] &= (byte) ~(1 << (bit & 7));
}

// A cutscene around the work of the after-load step, where no script runs: the cutscene's
// start and end scripts run as a script's cutscene would run them, without a slot to mark.
template<typename Work>
void asCutscene(QuarnEngine &vm, Work work) {
	// With a script running, the ordinary cutscene calls can be used, with all arguments zero.
	if (vm._currentScript != 0xFF) {
		int args[kNumLocals] = {};
		vm.beginCutscene(args);
		work();
		vm.endCutscene();
		return;
	}
	runScriptOfVar(vm, vm.VAR_CUTSCENE_START_SCRIPT);
	work();
	// The override variable is reset before the end script runs, so that script sees 0 in it.
	if (vm.VAR_OVERRIDE != 0xFF)
		vm.writeVar(vm.VAR_OVERRIDE, 0);
	runScriptOfVar(vm, vm.VAR_CUTSCENE_END_SCRIPT);
}

void queueSoundOf(QuarnEngine &vm, int sound) {
	if (sound && vm._sound)
		vm._sound->addSoundToQueue(sound);
}

} // namespace

void QuarnEngine_v5::loopHandleSaveLoad() {
	bool restartScript145 = false;
	// Decided before handleSaveLoad carries out the queued request and before the pending flag is
	// cleared; script 145 itself starts only at the end, after palettes, music and verbs are
	// restored.
	if (_game.id == GID_ATLANTIS)
		restartScript145 = _saveLoadFlag == 2 || _afterLoadFixupPending;
	_afterLoadFixupPending = false;
	handleSaveLoad();

	if (_renderModeChangedOnLoad) {
		_renderModeChangedOnLoad = false;
		warning("Loading savegame with a different render mode setting. Glitches might occur");
		if (_game.id == GID_MONKEY_EGA) {
			identityShadowPalette(*this);
			const byte entry = VAR_ENTRY_SCRIPT, entry2 = VAR_ENTRY_SCRIPT2;
			// Both indexes are set to the absent value while runEntryScript runs, so that the
			// global entry scripts are left out, and are put back afterwards because later room
			// changes need them.
			VAR_ENTRY_SCRIPT = VAR_ENTRY_SCRIPT2 = 0xFF;
			runEntryScript();
			VAR_ENTRY_SCRIPT = entry;
			VAR_ENTRY_SCRIPT2 = entry2;
		} else if (_supportsEGADithering) {
			// Setting the same palette index again rebuilds the colours for the render mode now in
			// use.
			setCurrentPalette(_curPalIndex);
			if (_game.id == GID_MONKEY || _game.id == GID_MONKEY2)
				runScriptOfVar(*this, VAR_ENTRY_SCRIPT2);
		}
	}

	// Not tied to a load: this runs on every call. Rebuilding the identity first removes the entry
	// 47 exception once the room is no longer 36.
	if (isMonkeyRoom36PaletteFixed() && _shadowPalette) {
		identityShadowPalette(*this);
		if (_currentRoom == 36)
			_shadowPalette[47] = 15;
	}

	if (_completeScreenRedraw) {
		clearTextMask(*this);
		restoreMusicAfterLoad(*this);
		redrawVerbs();
		if (_game.id == GID_LOOM)
			writeVar(66, 1);
	}

	if (restartScript145)
		runScript(145, false, false, nullptr);
}

void QuarnEngine_v6::loopHandleSaveLoad() {
	// Tested ahead of handleSaveLoad, so a flag raised during that call is acted on in the next
	// frame at the earliest. While the room is 0 the flag stays set and the script waits.
	if (_afterLoadFixupPending && VAR_AFTER_SAVELOAD_SCRIPT != 0xFF && _currentRoom != 0) {
		_afterLoadFixupPending = false;
		runScript(VAR(VAR_AFTER_SAVELOAD_SCRIPT), false, false, nullptr);
	}
	handleSaveLoad();

	if (_renderModeChangedOnLoad) {
		_renderModeChangedOnLoad = false;
		warning("Loading savegame with a different render mode setting. Glitches might occur");
		if (_supportsEGADithering) {
			setCurrentPalette(_curPalIndex);
			if (_game.id == GID_SAMNMAX) {
				// Variable 177 holds the object: 890 takes its image from room 93, 891 from room
				// 94 with five extra transparent colours.
				const int object = readVar(177);
				// The held object's image, from room 94 for the objects above 890.
				setCursorFromImg(object, object > 890 ? 94 : 93, 1);
				if (object > 890)
					for (int color : {180, 178, 176, 6, 0})
						setCursorTransparency(color);
			} else {
				setDefaultCursor();
				runScriptOfVar(*this, VAR_ENTRY_SCRIPT2);
			}
		}
	}

	if (_completeScreenRedraw) {
		clearTextMask(*this);
		redrawVerbs();
	}
}

// Brings the running script's base address and pointer up to date before the virtual
// terminateSaveMenuScript works on it. Without a running script it does nothing, since the helpers
// used there would raise an error.
void QuarnEngine_v3::closeSaveMenuScript() {
	if (_currentScript == 0xFF)
		return;
	getScriptBaseAddress();
	refreshScriptPointer();
	terminateSaveMenuScript();
}

void QuarnEngine_v3::loopHandleSaveLoad() {
	const bool updatePoints = _game.id == GID_INDY3 && (_saveLoadFlag == 2 || _afterLoadFixupPending);
	_afterLoadFixupPending = false;
	handleSaveLoad();
	// Ordinary frames end here; the rest is only for a screen that must be redrawn completely.
	if (!_completeScreenRedraw)
		return;

	clearTextMask(*this);
	const Common::Platform platform = _game.platform;
	const bool verbScriptRuns = VAR_VERB_SCRIPT != 0xFF && isScriptRunning(VAR(VAR_VERB_SCRIPT));
	if (_game.id == GID_LOOM) {
		if (_currentRoom == 70) {
			closeSaveMenuScript();
		} else if (_userPut > 0 && !verbScriptRuns) {
			// The interrupted menu is entered again as the game's own save key would.
			const int before = readVar(214);
			asCutscene(*this, [&]() {
				const Actor &ego = *derefActor(VAR(VAR_EGO), "loopHandleSaveLoad");
				// Walkbox and position are stored before startScene leaves the room they belong
				// to.
				writeVar(171, ego._walkbox);
				writeVar(172, ego.getRealPos().x);
				writeVar(173, ego.getRealPos().y);
				startScene(70, nullptr, 0);
				writeVar(100, 0);
				// Clears only those of the two bits 0x6000 that were clear before the cutscene. If
				// variable 214 went from 0x2000 to 0x6000, the mask is 0x4000 and the result is
				// 0x2000 again.
				writeVar(214, readVar(214) & ~(0x6000 & ~before));
			});
			if (platform == Common::kPlatformFMTowns && readVar(163))
				runScript(38, false, false, nullptr);
		} else {
			const int marker = platform == Common::kPlatformMacintosh  ? 105
			                   : platform == Common::kPlatformPCEngine ? 150
			                                                           : 100;
			// The variables two and three after the marker belong to it: 102 and 103 normally, 107
			// and 108 on Macintosh, 152 and 153 on PC Engine.
			if (readVar(marker) == 2) {
				int args[kNumLocals] = {2};
				runScript(platform == Common::kPlatformFMTowns ? 17 : 18, false, false, args);
				writeVar(marker + 2, 0);
				writeVar(marker + 3, 0);
			}
		}
		restoreMusicAfterLoad(*this);
		return;
	}
	if (platform == Common::kPlatformNES) {
		if (_currentRoom == 50) {
			closeSaveMenuScript();
		} else {
			runScript(5, false, false, nullptr);
			queueSoundOf(*this, readVar(224));
		}
	} else if (platform != Common::kPlatformMacintosh && platform != Common::kPlatformC64) {
		const int saveRoom = _game.id == GID_INDY3 ? 14 : 50;
		// The game is tested before the platform, so Indy3 uses 58 even on FM Towns.
		const int marker = _game.id == GID_INDY3 ? 58 : platform == Common::kPlatformFMTowns ? 115 : 21;
		if (_currentRoom == saveRoom) {
			closeSaveMenuScript();
		} else if (readVar(marker) == 1 && _userPut > 0 && !verbScriptRuns) {
			// Goes back into the save room only if the marker is set, the user has control and no
			// verb script runs.
			asCutscene(*this, [&]() { startScene(saveRoom, nullptr, 0); });
			if (updatePoints)
				updateIQPoints();
			redrawVerbs();
			return;
		}
	}
	if (updatePoints)
		updateIQPoints();
	redrawVerbs();
	restoreMusicAfterLoad(*this);
}

void QuarnEngine_v3::terminateSaveMenuScript() {
	const bool towns = _game.platform == Common::kPlatformFMTowns;
	if (_game.id == GID_LOOM) {
		if (towns)
			stopScript(202);
		// The verb script's number comes back from a local of the save screen's script, so this
		// must precede the replacement at the end of the branch.
		VAR(VAR_VERB_SCRIPT) = localVar(*this, 2);
		clearStrings(*this, 9, 20);
		stopScript(202);
		clearBitVar(*this, towns ? 3438 : 3437);
		writeVar(100, 0);
		if (towns) {
			for (int object : {909, 908, 903, 904}) {
				putState(object, 0);
				markObjectRectAsDirty(object);
				// With the whole background due for redrawing, the queued object drawings are
				// dropped.
				if (_bgNeedsRedraw)
					_drawObjectQueNr = 0;
			}
		}
		endCutscene();
		if (towns && readVar(163))
			runScript(38, false, false, nullptr);
		_cursorState = 1;
		verbMouseOver(0);
		_userPut = 1;
		replaceRunningScript(*this, towns ? 5 : 6);
	} else if (_game.id == GID_ZAK && towns) {
		runScript(204, false, false, nullptr);
		stopScript(203);
		restoreVerbs(1, 125, 4);
		VAR(VAR_VERB_SCRIPT) = localVar(*this, 3);
		clearStrings(*this, 10, 23);
		clearStrings(*this, 9, 9);
		clearStrings(*this, 8, 8);
		clearStrings(*this, 33, 33);
		endCutscene();
		queueSoundOf(*this, readVar(305));
		_cursorState = 1;
		verbMouseOver(0);
		_userPut = 1;
		stopObjectCode();
	} else if (_game.id == GID_INDY3) {
		runScript(204, false, false, nullptr);
		runScript(206, false, false, nullptr);
		stopScript(203);
		VAR(VAR_VERB_SCRIPT) = localVar(*this, 4);
		clearStrings(*this, 10, 23);
		clearStrings(*this, 9, 9);
		clearStrings(*this, 8, 8);
		clearStrings(*this, 33, 33);
		if ((_game.features & GF_V3_256COLORS) && !towns)
			drawBox(0, 160, 319, 190, 0);
		restoreVerbs(1, 125, 4);
		stopScript(203);
		// The sound's number is a local too, fetched while the script still runs.
		queueSoundOf(*this, localVar(*this, 7));
		endCutscene();
		// Local 0 at zero leaves the script in place, to be stopped below. Otherwise script 119
		// takes over, unless the override is clear and local 2 is 168.
		if (localVar(*this, 0)) {
			if (VAR(VAR_OVERRIDE) && _currentScript != 0xFF) {
				replaceRunningScript(*this, 119);
			} else if (localVar(*this, 2) != 168) {
				if (localVar(*this, 0) == 3) {
					restart();
					stopObjectCode();
				}
				replaceRunningScript(*this, 119);
			}
		}
		_cursorState = 1;
		verbMouseOver(0);
		_userPut = 1;
		// Replacing the script clears _currentScript, so there may be nothing left to stop.
		if (_currentScript != 0xFF)
			stopObjectCode();
	}
}

// Replaces the v3 handling entirely; games other than these two return with their running script
// untouched.
void QuarnEngine_v2::terminateSaveMenuScript() {
	if (_game.id == GID_MANIAC) {
		if (_game.version == 1 && _game.platform != Common::kPlatformNES) {
			for (int object : {182, 193}) {
				// Drops one state bit and keeps the rest: 0x0A becomes 0x02.
				putState(object, getState(object) & ~0x08);
				markObjectRectAsDirty(object);
				_drawObjectQueNr = 0;
			}
		}
		stopScript(133);
		if ((_game.version == 2 || _game.platform == Common::kPlatformNES) && readVar(164) == 0)
			restart();
		endCutscene();
	} else if (_game.id == GID_ZAK) {
		stopScript(8);
		endCutscene();
		// Variable 1 is refreshed from actor 1's actual costume after the cutscene ends, and
		// costume 30 additionally needs script 108.
		writeVar(1, derefActor(1, "terminateSaveMenuScript")->_costume);
		if (readVar(1) == 30)
			runScript(108, false, false, nullptr);
	} else {
		return;
	}
	if (_currentScript != 0xFF)
		stopObjectCode();
}

} // namespace Quarn
