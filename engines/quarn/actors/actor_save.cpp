// The actors' records in a save, and the repairs that older saves need after loading.

#include "common/serializer.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/saveload/serializer.h"
#include "engines/quarn/util.h"

namespace Quarn {

namespace {

// A point is two 16-bit fields, x before y, behind one version gate, so a file holds both halves
// or neither.
void syncPoint(Common::Serializer &s, Common::Point &p, Common::Serializer::Version minVersion = 0) {
	s.syncAsSint16LE(p.x, minVersion);
	s.syncAsSint16LE(p.y, minVersion);
}

// Pixel coordinates of old saves into the columns of 8 and rows of 2 of versions 0 to 2.
void shrinkPoint(Common::Point &p) {
	// The right shift rounds down, so pixel (163, 101) becomes column 20, row 50.
	p.x = (int16)(p.x >> 3);
	p.y = (int16)(p.y >> 1);
}

// A palette pair of the DOS 16-colour releases, as the render mode wants it.
void correctEgaPalette(Actor &a, int gameId, bool cga) {
	// The palette travels with the save while the render mode belongs to the session that loads
	// it, so the swap has to work both ways: 6 and 7 become 5 and 15 under CGA, and 5 and 15
	// become 6 and 7 otherwise. Other pairs pass through, except Monkey Island's 255 and 255,
	// which also becomes 5 and 15 under CGA.
	uint16 &p6 = a._palette[6], &p7 = a._palette[7];
	if (cga) {
		if ((p6 == 6 && p7 == 7) || (gameId == GID_MONKEY_EGA && p6 == 255 && p7 == 255)) {
			p6 = 5;
			p7 = 15;
		}
	} else if (p6 == 5 && p7 == 15) {
		p6 = 6;
		p7 = 7;
	}
	if (gameId == GID_LOOM && a._number == 1) {
		if (cga && a._palette[8] == 8)
			a._palette[8] = 0;
		else if (!cga && a._palette[8] == 0)
			a._palette[8] = 8;
	}
}

} // namespace

void Actor::saveLoadWithSerializer(Common::Serializer &s) {
	// The reset comes before the first read because a field newer than the file is not read at all
	// and keeps the value it has here.
	if (s.isLoading())
		initActor(-1);

	// The order of these calls is the record's layout. The first number after a field is the
	// earliest format that holds it, a second one the last. A field added without its own starting
	// format would shift all that follows it in older files.
	syncPoint(s, _pos, 8);
	s.syncAsSint16LE(_heOffsX, 32);
	s.syncAsSint16LE(_heOffsY, 32);
	s.syncAsSint16LE(_top, 8);
	s.syncAsSint16LE(_bottom, 8);
	s.syncAsSint16LE(_elevation, 8);
	s.syncAsUint16LE(_width, 8);
	s.syncAsSint16LE(_facing, 8);
	s.syncAsSint16LE(_costume, 8);
	s.syncAsByte(_room, 8);
	s.syncAsByte(_talkColor, 8);
	s.syncAsSint16LE(_talkFrequency, 16);
	s.syncAsSint16LE(_talkPan, 24);
	s.syncAsSint16LE(_talkVolume, 29);
	s.syncAsSint16LE(_boxscale, 34);
	s.syncAsByte(_scalex, 8);
	s.syncAsByte(_scaley, 8);
	s.syncAsByte(_charset, 8);

	// The three ranges don't overlap, so one layout applies to a given file: 8 bytes up to format
	// 36, 32 bytes up to 61, then 32 words. With the first, entries 8 to 31 keep their reset
	// values.
	s.syncArrayAsByte(_sound, 8, 8, 36);
	s.syncArrayAsByte(_sound, 32, 37, 61);
	s.syncArrayAsUint16LE(_sound, 32, 62);

	s.syncArrayAsUint16LE(_animVariable, 8, 8, 40);
	s.syncArrayAsUint16LE(_animVariable, 27, 41);

	s.syncAsSint16LE(_targetFacing, 8);
	s.syncAsByte(_moving, 8);
	s.syncAsByte(_ignoreBoxes, 8);
	s.syncAsByte(_forceClip, 8);
	s.syncAsByte(_initFrame, 8);
	s.syncAsByte(_walkFrame, 8);
	s.syncAsByte(_standFrame, 8);
	s.syncAsByte(_talkStartFrame, 8);
	s.syncAsByte(_talkStopFrame, 8);
	s.syncAsUint16LE(_speedx, 8);
	s.syncAsUint16LE(_speedy, 8);
	s.syncAsUint16LE(_cost.animCounter, 8);
	s.syncAsByte(_cost.soundCounter, 8);
	s.syncAsByte(_drawToBackBuf, 32);
	s.syncAsByte(_flip, 32);
	s.syncAsByte(_heSkipLimbs, 32);

	s.syncArrayAsByte(_palette, 64, 8, 9);
	s.syncArrayAsByte(_palette, 256, 10, 79);
	s.syncArrayAsUint16LE(_palette, 256, 80);
	s.skip(1, 8, 9);

	s.syncAsByte(_shadowMode, 8);
	s.syncAsByte(_visible, 8);
	s.syncAsByte(_frame, 8);
	s.syncAsByte(_animSpeed, 8);
	s.syncAsByte(_animProgress, 8);
	s.syncAsByte(_walkbox, 8);
	s.syncAsByte(_needRedraw, 8);
	s.syncAsByte(_needBgReset, 8);
	s.syncAsByte(_costumeNeedsInit, 8);
	s.syncAsUint32LE(_heCondMask, 38);
	s.syncAsUint32LE(_hePaletteNum, 59);
	s.syncAsUint32LE(_heXmapNum, 59);
	s.syncAsSint16LE(_talkPosY, 8);
	s.syncAsSint16LE(_talkPosX, 8);
	s.syncAsByte(_ignoreTurns, 8);
	s.syncAsByte(_layer, 8, 57);
	s.syncAsSint32LE(_layer, 58);
	s.syncAsSint16LE(_talkScript, 8);
	s.syncAsSint16LE(_walkScript, 8);

	ActorWalkData &w = _walkdata;
	syncPoint(s, w.dest, 8);
	s.syncAsByte(w.destbox, 8);
	s.syncAsSint16LE(w.destdir, 8);
	s.syncAsByte(w.curbox, 8);
	syncPoint(s, w.cur, 8);
	syncPoint(s, w.next, 8);
	s.syncAsSint32LE(w.deltaXFactor, 8);
	s.syncAsSint32LE(w.deltaYFactor, 8);
	s.syncAsSint16LE(w.xfrac, 8);
	s.syncAsSint16LE(w.yfrac, 8);
	s.syncAsSint16LE(w.facing, 111);
	syncPoint(s, w.point3, 42);

	s.syncBytes(_cost.limbKind, 16, 8);
	s.syncAsUint16LE(_cost.stoppedLimbs, 8);
	s.syncArrayAsUint16LE(_cost.animPos, 16, 8);
	s.syncArrayAsUint16LE(_cost.animStart, 16, 8);
	s.syncArrayAsUint16LE(_cost.animEnd, 16, 8);
	s.syncArrayAsUint16LE(_cost.animFrame, 16, 8);
	s.syncArrayAsUint16LE(_cost.jumpOffset, 16, 65);
	s.syncArrayAsUint16LE(_cost.jumpCount, 16, 65);
	s.syncArrayAsUint32LE(_cost.condOffset, 16, 65);

	// Files before format 8 hold no actor: the reset stands as it is.
	if (!s.isLoading() || s.getVersion() < 8)
		return;

	const GameSettings &game = _vm->_game;
	const uint32 version = s.getVersion();
	if (game.version <= 2 && version <= 69) {
		_pos.x = (int16)(_pos.x >> 3);
		_pos.y = (int16)(_pos.y >> 1);
		_speedx >>= 3;
		_speedy >>= 1;
		_elevation >>= 1;
		// The x values -1 and 32000 are markers, not coordinates. Shrinking point3 regardless
		// would turn 32000 into 4000, which Actor_v3::walkActor would take for a real point and
		// walk to.
		if (w.dest.x != -1)
			shrinkPoint(w.dest);
		shrinkPoint(w.cur);
		shrinkPoint(w.next);
		if (w.point3.x != 32000)
			shrinkPoint(w.point3);
		setDirection(_facing);
	}
	if (game.version == 0)
		return;

	// Classic frames carry their direction from this format on.
	if (!(game.features & GF_NEW_COSTUMES) && version <= 104) {
		// The direction code goes into the low two bits: frame 5 facing front (code 2) becomes 5 *
		// 4 + 2 = 22. The entry 0xFFFF is skipped because shifting would turn the marker into an
		// ordinary number.
		for (uint16 &frame : _cost.animFrame)
			if (frame != 0xFFFF)
				frame = (uint16)((frame << 2) | newDirToOldDir(_facing));
	}

	if (game.platform == Common::kPlatformDOS && (game.version == 3 || game.id == GID_MONKEY_EGA))
		correctEgaPalette(*this, game.id, _vm->_renderMode == Common::kRenderCGA);
}

void Actor_v3::saveLoadWithSerializer(Common::Serializer &s) {
	// The base record has to be read first: the step values below are worked out from the
	// position, leg end and speeds it loads.
	Actor::saveLoadWithSerializer(s);

	const uint32 since = _vm->_game.version == 3 ? 101 : 102;
	if (s.isLoading() && s.getVersion() < since && s.getVersion() >= 8) {
		// Older saves kept no step values: they follow from the leg in progress.
		const int dx = _walkdata.next.x - _pos.x, dy = _walkdata.next.y - _pos.y;
		const int adx = ABS(dx), ady = ABS(dy);
		// These are the sums of Actor_v3::calcMovementFactor, which can't be called here because
		// it may also turn the actor or start its animation. With speeds 8 and 2 and 40 by 30
		// still to go, xSteps is 5 and ySteps 15; 5 is below 15 >> 1 = 7, so _stepX becomes 3, the
		// threshold 15, xAdd 13 and yAdd 15.
		if (_vm->_game.version == 3) {
			const int sx = (int)_speedx, sy = (int)_speedy;
			const int xSteps = sx ? adx / sx : 0, ySteps = sy ? ady / sy : 0;
			_stepX = xSteps < (ySteps >> 1) ? sy + 1 : sx;
			_walkdata.deltaXFactor = dx < 0 ? -_stepX : _stepX;
			_walkdata.deltaYFactor = dy < 0 ? -sy : sy;
			_stepThreshold = (uint32)MAX(_stepX ? adx / _stepX : 0, ySteps);
			const int32 fx = _walkdata.deltaXFactor, fy = _walkdata.deltaYFactor;
			_walkdata.xAdd = _walkdata.xfrac = (uint16)(fx ? dx / fx : 0);
			_walkdata.yAdd = _walkdata.yfrac = (uint16)(fy ? dy / fy : 0);
		} else {
			// Here a step is one unit and the longer distance is the threshold. With 10 by 4 to
			// go, x gains 10 of 10 and moves on each step, while y gains 4 and moves only when its
			// sum reaches 10.
			_stepThreshold = (uint32)MAX(adx, ady);
			_walkdata.deltaXFactor = dx < 0 ? -1 : 1;
			_walkdata.deltaYFactor = dy < 0 ? -1 : 1;
			_walkdata.xAdd = _walkdata.xfrac = (uint16)adx;
			_walkdata.yAdd = _walkdata.yfrac = (uint16)ady;
		}
	}

	// In files older than this format these four reads do nothing, so the values derived above
	// stand.
	s.syncAsUint16LE(_walkdata.xAdd, since);
	s.syncAsUint16LE(_walkdata.yAdd, since);
	s.syncAsUint16LE(_stepX, since);
	s.syncAsUint16LE(_stepThreshold, since);
}

void Actor_v0::saveLoadWithSerializer(Common::Serializer &s) {
	Actor_v3::saveLoadWithSerializer(s);

	s.syncAsByte(_currentCommand, 84);
	// Formats 84 to 88 carry two bytes that are dropped and format 89 three. They must still be
	// consumed, or the fields behind them would be read from the wrong place.
	s.skip(1, 84, 89);
	s.syncAsByte(_stateFlags, 84);
	s.syncAsByte(_talkFlags, 84);
	s.skip(1, 84, 89);
	s.skip(1, 89, 89);
	s.syncAsByte(_frameRepeat, 89);
	s.syncBytes(_limbRepeatInit, 8, 89);
	s.syncBytes(_limbRepeat, 8, 90);
	syncPoint(s, _walkTarget, 97);
	syncPoint(s, _walkTargetNew, 97);
	s.syncAsByte(_stepModulo, 97);
	s.syncAsByte(_enteredNewBox, 97);
	s.syncAsByte(_stepDirX, 97);
	s.syncAsByte(_stepDirY, 97);
	s.syncAsByte(_yDominant, 97);
	s.syncAsByte(_stepXCount, 97);
	s.syncAsByte(_stepXInc, 97);
	s.syncAsByte(_stepYCount, 97);
	s.syncAsByte(_stepYInc, 97);
	s.syncAsByte(_stepMaxInc, 97);
	s.syncBytes(_boxQueue, 16, 98);
	s.syncAsByte(_boxQueueIndex, 98);
	if (!s.isLoading())
		return;
	// A count equal to kBoxQueueSize is a full queue and valid. A larger one would make
	// nextRouteTarget read beyond the array, so the load is refused and the route emptied.
	if (_boxQueueIndex > kBoxQueueSize) {
		refuseLoad(s, Common::String::format("actor %d's route holds %d boxes, at most %d", _number,
		                                     (int)_boxQueueIndex, (int)kBoxQueueSize));
		clearBoxQueue();
		return;
	}

	// Between frames the step position is the position; the record does not hold it, and a kid
	// loaded mid-walk would otherwise step on from wherever the reset left it.
	_stepPos = _pos;

	// The costume command in progress is issued again: a walk turns and walks on, a stand
	// stands, and a talking head talks on.
	if (_currentCommand == 255)
		return;
	// turnTowardsTarget sends a command only when the direction changes, so _facing is set to 0
	// first to make it differ from any target but 0. The walk command that follows is the bare
	// direction code, 0 to 3.
	if (_boxQueueIndex) {
		_facing = 0;
		turnTowardsTarget();
		issueCostumeCommand(newDirToOldDir(_facing));
		return;
	}
	_currentCommand = 255;
	setDirection(_facing);
	// The talk commands start at 12 or 16, above the range in which issueCostumeCommand changes
	// _facing, so the direction set just before is kept.
	if (!(_sound[0] & 0x80)) {
		_frameRepeat = 255;
		issueCostumeCommand(newDirToOldDir(_facing) + ((_talkFlags & 0x80) ? 12 : 16));
	}
}

} // namespace Quarn
