// The sequencer's whole state in a saved game, and the repair that lets a loaded game's music
// go on where it was saved.

#include "common/str.h"
#include "common/textconsole.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/imuse/imuse_internal.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/saveload/serializer.h"

namespace Quarn {

namespace {

// Saved links count from one, so that 0 can stand for null: the table's first item gives 1, its
// third gives 3.
template<typename T>
uint16 indexOf(const T *item, const T *table) {
	return item ? (uint16)(item - table + 1) : 0;
}

// Saves from version 116 hold the fader's running state as it is; for older ones that state is
// worked out from a start, an end and two times.
void syncFader(Common::Serializer &s, ParameterFader &f) {
	s.syncAsSint16LE(f.param, 17);
	if (s.isSaving() || s.getVersion() >= 116) {
		s.syncAsByte(f.dir, 116);
		s.syncAsSint16LE(f.incr, 116);
		s.syncAsUint16LE(f.ifrac, 116);
		s.syncAsUint16LE(f.irem, 116);
		s.syncAsUint16LE(f.ttime, 116);
		s.syncAsUint16LE(f.cntdwn, 116);
		s.syncAsSint16LE(f.state, 116);
		return;
	}
	// The older form ran from start to end over a total time: the fade goes on from where it
	// was, in steps that end it at its end value.
	int16 start = 0, end = 0;
	uint32 total = 0, current = 0;
	s.syncAsSint16LE(start, 17, 115);
	s.syncAsSint16LE(end, 17, 115);
	s.syncAsUint32LE(total, 17, 115);
	s.syncAsUint32LE(current, 17, 115);
	// A fade with no parameter, distance or time becomes an empty fader, which also keeps a zero
	// total out of the division below.
	if (!f.param || start == end || !total) {
		f = ParameterFader();
		return;
	}
	// Capping the elapsed time keeps the value from passing its end. A fade from 0 to 100 over 40
	// with 10 elapsed stands at 100 * 10 / 40 = 25; the product needs 64 bits.
	const uint32 at = MIN(current, total);
	f.state = (int16)(start + (int64)(end - start) * at / total);
	// This is a divisor below, so it is at least 1. In the same example 30 steps must cover 75:
	// incr is 2 and ifrac is 15, what 2 * 30 leaves over.
	const uint16 left = (uint16)CLIP<uint32>(total - at, 1, 0xFFFF);
	const int d = end - f.state;
	f.ttime = f.cntdwn = left;
	f.dir = d < 0 ? -1 : 1;
	f.incr = (int16)(d / left);
	f.ifrac = (uint16)((d < 0 ? -d : d) % left);
	f.irem = 0;
}

} // namespace

// The order of the calls is the layout of the save, and the version numbers bound the saves that
// hold a field. The pointer _parts is not touched here: parts carries its index, which linkLoaded
// turns back.
void Player::saveLoad(Common::Serializer &s, uint16 &parts) {
	const uint32 version = s.getVersion();
	if (s.isSaving())
		_musicTick = _parser ? (int)_parser->getTick() : 0;
	s.syncAsUint16LE(parts);
	s.syncAsByte(_active, 8);
	s.syncAsUint16LE(_id, 8);
	s.syncAsByte(_priority, 8);
	s.syncAsByte(_volume, 8);
	s.syncAsByte(_pan, 8);
	s.syncAsByte(_transpose, 8);
	// Up to version 115 the detune was one signed byte. It is read through a local and copied only
	// for those saves, or a newer load would get the value cut to eight bits.
	int8 shortDetune = (int8)_detune;
	s.syncAsByte(shortDetune, 8, 115);
	if (s.isLoading() && version <= 115)
		_detune = shortDetune;
	s.syncAsSint16LE(_detune, 116);
	s.syncAsUint16LE(_volChan, 8);
	s.syncAsByte(_volumeEff, 8);
	s.syncAsByte(_speed, 8);
	s.skip(2, 8, 19);
	s.syncAsUint16LE(_trackIndex, 8);
	s.skip(2, 8, 17);
	s.syncAsUint16LE(_loopToBeat, 8);
	s.syncAsUint16LE(_loopFromBeat, 8);
	s.syncAsUint16LE(_loopCounter, 8);
	s.syncAsUint16LE(_loopToTick, 8);
	s.syncAsUint16LE(_loopFromTick, 8);
	s.skip(4, 8, 19);
	s.skip(4 + 4 + 4 + 2 + 2 + 2, 8, 17);
	// Saves before version 19 hold no tick; the 0 set by dropForLoad then stands, and the music
	// starts from its beginning.
	s.syncAsUint32LE(_musicTick, 19);
	s.syncAsByte(_hook.jump[0], 8);
	s.syncAsByte(_hook.transpose, 8);
	s.syncBytes(_hook.partOnOff, 16, 8);
	s.syncBytes(_hook.partVolume, 16, 8);
	s.syncBytes(_hook.partProgram, 16, 8);
	s.syncBytes(_hook.partTranspose, 16, 8);
	for (ParameterFader &f : _faders) {
		if (s.isLoading() && version < 17)
			f.init();
		else
			syncFader(s, f);
	}
	if (s.isLoading()) {
		_hook.jump[1] = 0;
		if (_se->gameId() == GID_SAMNMAX && version < 117 && _speed == 128)
			_speed = 64;
	}
}

// Rebuilds what a save cannot hold, the driver and the running sequence. On false the caller
// clears the player.
bool Player::fixAfterLoad() {
	_midi = _se->chooseDriver(_id);
	if (!_midi)
		return false;
	// The loop values are the saved ones; the sequence starts over and moves to the saved tick.
	if (startSeqSound(_id, false) != 0)
		return false;
	// The jump sends none of the events it passes, so the channel settings come from the saved
	// parts, which Part::fixAfterLoad sends afterwards.
	_parser->jumpToTick((uint32)_musicTick, false, true, false);
	_isMT32 = _se->soundIsMT32(_id);
	_isMIDI = _se->soundIsMidi(_id);
	_hasPercussion = _se->soundHasPercussion(_id);
	return true;
}

// The three links pass through as indexes held by the caller; the part's own pointers stay
// unchanged until linkLoaded has checked them.
void Part::saveLoad(Common::Serializer &s, uint16 &next, uint16 &prev, uint16 &player) {
	s.syncAsUint16LE(next);
	s.syncAsUint16LE(prev);
	s.syncAsUint16LE(player);
	s.syncAsSint16LE(_pitchBend, 8);
	s.syncAsByte(_pitchBendFactor, 8);
	s.syncAsByte(_transpose, 8);
	s.syncAsByte(_vol, 8);
	s.syncAsByte(_detune, 8);
	s.syncAsByte(_pan, 8);
	s.syncAsByte(_on, 8);
	s.syncAsByte(_modWheel, 8);
	s.syncAsByte(_pedal, 8);
	s.skip(1, 8, 16);
	s.syncAsByte(_pri, 8);
	s.syncAsByte(_chan, 8);
	s.syncAsByte(_effectLevel, 8);
	s.syncAsByte(_chorus, 8);
	s.syncAsByte(_percussion, 8);
	s.syncAsByte(_bank, 8);
	s.syncAsByte(_polyphony, 116);
	s.syncAsByte(_volumeSensitivity, 116);
}

// Passes the saved values through the setters again, then sends them all to the device. _priEff is
// not saved, so the priority is set before allocateChannel needs it.
void Part::fixAfterLoad() {
	const int game = _se->gameId();
	const int8 range = (game == GID_TENTACLE || _se->soundType() == kIMuseTypeAmiga || _se->isNativeMT32()) ? 12 : 24;
	setTranspose(_transpose, -range, range);
	updateVolume();
	setDetune(_detune);
	setPri(_pri);
	setPan(_pan);
	MidiDriver *midi = _player->getMidiDriver();
	// With dynamic channels this is left to reassignChannels, which IMuseInternal::fixAfterLoad
	// calls once all parts are restored.
	if (!_se->dynamicChannels() && !_mc && !_percussion && midi) {
		_mc = _se->allocateChannel(midi, _priEff);
		if (!_mc)
			_se->suspendPart(this);
	}
	sendAll();
}

void IMuseInternal::syncHeader(Common::Serializer &s) {
	s.syncAsByte(_queueEnd, 8);
	s.syncAsByte(_queuePos, 8);
	s.syncAsSint16LE(_queueSound, 8);
	s.syncAsByte(_queueAdding, 8);
	s.syncAsByte(_queueMarker, 8);
	s.syncAsByte(_queueCleared, 8);
	s.syncAsByte(_masterVolume, 8);
	s.syncAsUint16LE(_triggerCount, 8);
	s.syncAsUint16LE(_triggerSerial, 54);
	s.syncArrayAsUint16LE(_channelVolume, 8, 8);
	s.syncArrayAsUint16LE(_volchanTable, 8, 8);
	for (CommandQueue &q : _cmdQueue)
		s.syncArrayAsUint16LE(q.array, 8, 23);
	for (ImTrigger &t : _triggers) {
		// Stored as words; a saved -1 reads back as -1.
		s.syncAsSint16LE(t.sound, 54);
		s.syncAsByte(t.id, 54);
		s.syncAsUint16LE(t.expire, 54);
		s.syncArrayAsSint16LE(t.command, 8, 54);
	}
}

// Writes or reads all players, then all parts, then all instruments. The indexes are computed in
// both directions, but a load overwrites them with the saved ones before linkLoaded uses them.
bool IMuseInternal::syncTables(Common::Serializer &s) {
	uint16 playerParts[8] = {};
	uint16 links[32][3] = {};
	for (int i = 0; i < 8; ++i) {
		playerParts[i] = indexOf(_players[i]._parts, _parts);
		_players[i].saveLoad(s, playerParts[i]);
	}
	for (int i = 0; i < 32; ++i) {
		links[i][0] = indexOf(_parts[i]._next, _parts);
		links[i][1] = indexOf(_parts[i]._prev, _parts);
		links[i][2] = indexOf(_parts[i]._player, _players);
		_parts[i].saveLoad(s, links[i][0], links[i][1], links[i][2]);
	}
	for (Part &part : _parts) {
		if (s.isLoading() && s.getVersion() < 11)
			part._instrument.clear();
		else if (!part._instrument.saveLoad(s))
			return false;
	}
	s.skip(104, 8, 16);
	return s.isSaving() || linkLoaded(s, playerParts, links);
}

// Turns the loaded indexes into pointers. Each player's parts must form one chain that runs
// forward and back through parts of that player only, so that no walk over them loops.
bool IMuseInternal::linkLoaded(Common::Serializer &s, const uint16 *playerParts, const uint16 (*links)[3]) {
	if (s.err())
		return false;
	if (_queueEnd >= 64 || _queuePos >= 64) {
		refuseLoad(s, Common::String::format("a music queue position of %d", MAX(_queueEnd, _queuePos)));
		return false;
	}
	// Indexes count from one, so 32 is still valid and names the last part. All ranges are checked
	// before the walk below uses them to index the tables.
	for (int i = 0; i < 8; ++i) {
		if (playerParts[i] > 32) {
			refuseLoad(s, Common::String::format("music player %d starts at part %d", i, playerParts[i]));
			return false;
		}
	}
	for (int i = 0; i < 32; ++i) {
		if (links[i][0] > 32 || links[i][1] > 32 || links[i][2] > 8) {
			refuseLoad(s, Common::String::format("music part %d links to part %d, %d and player %d", i, links[i][0],
			                                     links[i][1], links[i][2]));
			return false;
		}
	}
	// Follows each player's chain and marks the parts it reaches; meeting a marked part means a
	// loop or a part shared by two players. If player 0 starts at 3, part 3 must hold next 5, prev
	// 0, player 1, and part 5 next 0, prev 3, player 1. An inactive player may have no parts.
	bool chained[32] = {};
	for (int i = 0; i < 8; ++i) {
		Player &p = _players[i];
		p._parts = playerParts[i] ? &_parts[playerParts[i] - 1] : nullptr;
		int prev = 0;
		for (int at = playerParts[i]; at; at = links[at - 1][0]) {
			const uint16 *l = links[at - 1];
			if (chained[at - 1] || l[2] != i + 1 || l[1] != prev || !p._active) {
				refuseLoad(s, Common::String::format("music player %d's parts do not form a chain", i));
				return false;
			}
			chained[at - 1] = true;
			prev = at;
		}
	}
	// A part that names a player must have been reached from that player. A refusal here can leave
	// some pointers set; abandonLoad clears them.
	for (int i = 0; i < 32; ++i) {
		const uint16 *l = links[i];
		if (l[2] && !chained[i]) {
			refuseLoad(s, Common::String::format("music part %d is not among its player's parts", i));
			return false;
		}
		Part &part = _parts[i];
		part._next = l[0] ? &_parts[l[0] - 1] : nullptr;
		part._prev = l[1] ? &_parts[l[1] - 1] : nullptr;
		part._player = l[2] ? &_players[l[2] - 1] : nullptr;
		// Links saved in a part without a player were never checked as a chain, so they are
		// dropped.
		if (!part._player)
			part._next = part._prev = nullptr;
	}
	return true;
}

// What plays now lets go of its channels and sequences; the saved state takes its place.
void IMuseInternal::dropForLoad() {
	// The parts go off first, while their players still have a driver and a sequence.
	for (Part &part : _parts)
		part.off(true);
	for (Player &p : _players) {
		// The parser goes before the data, since a parser can keep pointers into the music it was
		// given, as MidiParser_RO does.
		delete p._parser;
		p._parser = nullptr;
		p._parserType = 0;
		p._musicTick = 0;
		p._midi = nullptr;
		p._data = SoundData();
	}
	// Neither of these is in the save, so entries of the old music must not outlive it.
	_waitingParts.clear();
	for (DeferredCommand &d : _deferredCommands)
		d = DeferredCommand();
}

// A load that failed leaves nothing that plays or points anywhere.
void IMuseInternal::abandonLoad() {
	for (Player &p : _players) {
		p._active = false;
		p._parts = nullptr;
		p._id = 0;
	}
	for (Part &part : _parts) {
		part._player = nullptr;
		part._next = part._prev = nullptr;
	}
	_queueEnd = _queuePos = 0;
	_triggerCount = 0;
	for (ImTrigger &t : _triggers)
		t = ImTrigger();
}

// Players come first because a part asks its player for the driver. Volumes and dynamic channels
// follow when every part has its restored settings.
void IMuseInternal::fixAfterLoad() {
	for (Player &p : _players) {
		if (!p._active)
			continue;
		if (!p.fixAfterLoad())
			p.clear();
	}
	for (Part &part : _parts)
		if (part._player)
			part.fixAfterLoad();
	recomputeChannelVolumes();
	if (!_paused)
		updateVolumes();
	if (_dynamicChannels) {
		if (_nativeDriver)
			reassignChannels(_nativeDriver);
		if (_adlibDriver)
			reassignChannels(_adlibDriver);
	}
}

// Saves or loads under the lock, then lets go of it to read the sounds, and takes it again to
// restart the music. The sound numbers are copied to a local array for use between the two locks.
void IMuseInternal::saveLoadIMuse(Common::Serializer &s, QuarnEngine *vm, bool fixAfterLoad) {
	int sounds[8] = {};
	{
		Common::StackLock lock(_mutex);
		if (s.isLoading())
			dropForLoad();
		syncHeader(s);
		if (!syncTables(s) && s.isLoading()) {
			abandonLoad();
			return;
		}
		for (int i = 0; i < 8; ++i) {
			sounds[i] = _players[i]._active ? _players[i]._id : 0;
			// A sound the game has no slot for cannot be read again.
			if (sounds[i] && vm && s.isLoading() && (uint)sounds[i] >= vm->_res->_types[rtSound].size()) {
				refuseLoad(s, Common::String::format("music player %d plays sound %d, which the game does not have", i,
				                                     sounds[i]));
				abandonLoad();
				return;
			}
		}
	}
	// After a load without the repair, active players have their saved state but no driver or
	// sequence.
	if (!s.isLoading() || !fixAfterLoad)
		return;
	// The sounds are read outside the sequencer's lock, which comes after the resources' own.
	if (vm) {
		for (int sound : sounds)
			if (sound)
				vm->ensureResourceLoaded(rtSound, sound);
	}
	Common::StackLock lock(_mutex);
	// The parameter hides the method of the same name, hence the explicit this.
	this->fixAfterLoad();
}

} // namespace Quarn
