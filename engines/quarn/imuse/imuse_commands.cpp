// The script commands, the marker queue, the triggers and the timed commands.

#include "common/debug.h"
#include "common/str.h"
#include "common/textconsole.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/imuse/imuse_internal.h"

namespace Quarn {

namespace {

const uint32 kDebugIMuse = 6;

} // namespace

// Takes the lock for callers outside the sequencer. Markers and triggers run their commands
// through doCommand_internal, which does not lock.
int32 IMuseInternal::doCommand(int numargs, int args[]) {
	Common::StackLock lock(_mutex);
	return doCommand_internal(numargs, args);
}

int32 IMuseInternal::doCommand(int a, int b, int c, int d, int e, int f, int g, int h) {
	int args[16] = {a, b, c, d, e, f, g, h};
	return doCommand_internal(8, args);
}

int32 IMuseInternal::doCommand_internal(int a, int b, int c, int d, int e, int f, int g, int h) {
	int args[16] = {a, b, c, d, e, f, g, h};
	return doCommand_internal(8, args);
}

int32 IMuseInternal::doCommand_internal(int numargs, int a[]) {
	if (numargs < 1)
		return -1;
	// Code 17 reads up to the twelfth argument; a caller's shorter array reads as zeros.
	int args[16] = {};
	// Arguments past the sixteenth are dropped; they still appear in the debug text.
	for (int i = 0; i < MIN(numargs, 16); ++i)
		args[i] = a[i];

	// The low byte is the command, the next one its group: 262 is 0x0106, command 6 of the sound
	// group.
	const byte cmd = args[0] & 0xFF;
	const byte param = (args[0] >> 8) & 0xFF;
	if (!_initialized && (cmd || param))
		return -1;

	{
		Common::String text = Common::String::format("doCommand - %d (%d/%d)", args[0], param, cmd);
		for (int i = 1; i < numargs; ++i)
			text += Common::String::format(", %d", i < 16 ? args[i] : a[i]);
		debugChannel(kDebugIMuse, "%s", text.c_str());
	}

	if (param == 0)
		return doSystemCommand(cmd, args);
	if (param != 1)
		return -1;
	return doSoundCommand(cmd, args);
}

// error does not return, so the values returned after such calls are never reached.
void IMuseInternal::unsupportedCommand(const int *args) const {
	error("doCommand(%d [%d/%d], %d, %d, %d, %d, %d, %d, %d) unsupported", args[0], (args[0] >> 8) & 0xFF,
	      args[0] & 0xFF, args[1], args[2], args[3], args[4], args[5], args[6], args[7]);
}

int32 IMuseInternal::doSystemCommand(byte cmd, const int *args) {
	Player *player;
	switch (cmd) {
		case 2:
		case 3:
			return 0;
		case 6:
			if (args[1] > 127 || args[1] < 0)
				return -1;
			debug(0, "IMuse doCommand(6) - setImuseMasterVolume (%d)", args[1]);
			// 0 to 127 is doubled, so 100 is passed as 200 and command 7 halves it again. Zero is
			// passed as 1, which halves back to 0.
			return setMasterVolume(args[1] ? args[1] * 2 : 1);
		case 7:
			debug(0, "IMuse doCommand(7) - getMasterVolume (%d)", args[1]);
			return _masterVolume / 2;
		case 8:
			return startSoundInternal(args[1], 0) ? 0 : -1;
		case 9:
			return stopSoundInternal(args[1]);
		case 10:
		case 11:
			return stopAllSoundsInternal();
		case 12:
			player = findActivePlayer(args[1]);
			if (!player)
				return -1;
			if (args[3] == 6)
				return player->setVolume((byte)args[4]);
			error("IMuseInternal::doCommand(12) unsupported sub-command %d", args[3]);
			return -1;
		case 13:
			return soundStatus(args[1], true);
		case 14:
			player = findActivePlayer(args[1]);
			return player ? player->addParameterFader(args[3], args[4], args[5]) : -1;
		case 15:
			player = findActivePlayer(args[1]);
			if (!player)
				return -1;
			player->setHook(0, (byte)args[3], 0);
			return 0;
		case 16:
			debug(0, "IMuse doCommand(16) - set_volchan (%d, %d)", args[1], args[2]);
			return setVolumeChannel(args[1], args[2]);
		case 17:
			// The number has two meanings. Under these rules args[4] is the first word of the
			// command to store, and zero there clears the trigger instead.
			if (_samnmaxRules) {
				if (args[4])
					return setTrigger(args[1], args[3], args[4], args[5], args[6], args[7], args[8], args[9], args[10],
					                  args[11]);
				return clearTrigger(args[1], args[3]);
			}
			debug(0, "IMuse doCommand(17) - set_channel_volume (%d, %d)", args[1], args[2]);
			return setChannelVolume((uint)args[1], (uint)args[2]);
		case 18:
			if (_samnmaxRules) {
				int count = 0;
				for (const ImTrigger &t : _triggers)
					if (t.sound == args[1] && t.id && (args[3] == -1 || t.id == args[3]))
						++count;
				return count;
			}
			if ((uint)args[1] > 7)
				return -1;
			// The number of players setVolumeChannel admits to this channel; above 7 it sets no
			// limit.
			_volchanTable[args[1]] = (uint16)args[2];
			return 0;
		case 19:
			return clearTrigger(args[1], args[3]);
		case 20:
			for (DeferredCommand &d : _deferredCommands) {
				// timeLeft 0 marks a free slot. If none is free the command is dropped, and the
				// result is still 0.
				if (d.timeLeft)
					continue;
				d.timeLeft = (uint32)args[1] * 10000;
				d.a = args[2];
				d.b = args[3];
				d.c = args[4];
				d.d = args[5];
				d.e = args[6];
				d.f = args[7];
				break;
			}
			return 0;
		default:
			unsupportedCommand(args);
			return -1;
	}
}

int32 IMuseInternal::doSoundCommand(byte cmd, const int *args) {
	// These codes act on a sound that is playing, so they share the player look-up and fail with
	// -1 without one. Codes 11 and 22, and 5 under the samnmax rules, also need a part numbered 0
	// to 15.
	if (cmd <= 13 || (cmd >= 19 && cmd <= 22)) {
		Player *player = findActivePlayer(args[1]);
		if (!player)
			return -1;
		Part *part = nullptr;
		if (cmd == 11 || cmd == 22) {
			if ((uint)args[2] > 15)
				return -1;
			part = player->getPart((byte)args[2]);
			if (!part)
				return -1;
		} else if (cmd == 5 && _samnmaxRules) {
			if ((uint)args[3] > 15)
				return -1;
			part = player->getPart((byte)args[3]);
			if (!part)
				return -1;
		}
		switch (cmd) {
			case 0:
				if (_gameId == GID_SAMNMAX) {
					// Measures have four beats and count from 1: beat 6 gives 5 / 4 + 1 = 2.
					if (args[3] == 1)
						return (player->getBeat() - 1) / 4 + 1;
					if (args[3] == 2)
						return player->getBeat();
					return -1;
				}
				return player->getParam(args[2], (byte)args[3]);
			case 1:
				if (_gameId == GID_SAMNMAX) {
					debug(0, "doCommand(%d [%d/%d], %d, %d, %d, %d, %d, %d, %d)", args[0], 1, cmd, args[1], args[2],
					      args[3], args[4], args[5], args[6], args[7]);
					// The script counts from 1. Measure 3, beat 2 becomes (3 - 1) * 4 + 2 = 10,
					// the count getBeat uses above.
					player->jump(args[3] - 1, (args[4] - 1) * 4 + args[5], args[6] + args[7] * 120);
				} else {
					player->setPriority(args[2]);
				}
				return 0;
			case 2:
				return player->setVolume((byte)args[2]);
			case 3:
				if (_gameId == GID_SAMNMAX)
					player->setSpeed((byte)args[3]);
				else
					player->setPan(args[2]);
				return 0;
			case 4:
				return player->setTranspose((byte)args[2], args[3]);
			case 5:
				if (_samnmaxRules)
					part->setVolumeSensitivity((byte)args[4]);
				else
					player->setDetune(args[2]);
				return 0;
			case 6:
				// This one sound must keep its speed when the script asks for 0.
				if (!(_gameId == GID_MONKEY2 && args[1] == 183 && args[2] == 0))
					player->setSpeed((byte)args[2]);
				return 0;
			case 7:
				return player->jump(args[2], args[3], args[4]) ? 0 : -1;
			case 8:
				return player->scan(args[2], args[3], args[4]);
			case 9:
				return player->setLoop(args[2], args[3], args[4], args[5], args[6]) ? 0 : -1;
			case 10:
				player->clearLoop();
				return 0;
			case 11:
				part->setOnOff(args[3] != 0);
				return 0;
			case 12:
			case 20:
				return player->setHook((byte)args[2], (byte)args[3], (byte)args[4]);
			case 13:
				return player->addParameterFader(ParameterFader::pfVolume, args[2], args[3]);
			case 19:
				return player->getParam(args[2], (byte)args[3]);
			case 21:
				return -1;
			case 22:
				part->setVolume((byte)args[3]);
				return 0;
			default:
				break;
		}
	}
	// The queue commands need no playing sound, so they come after the player look-up.
	switch (cmd) {
		case 14:
			return enqueueTrigger(args[1], args[2]);
		case 15:
			return enqueueCommand(args[1], args[2], args[3], args[4], args[5], args[6], args[7]);
		case 16:
			clearQueue();
			return 0;
		case 23:
			return queryQueue(args[1]);
		case 24:
			return 0;
		default:
			unsupportedCommand(args);
			return -1;
	}
}

// The queue is a ring of 64 entries, written at _queuePos and read at _queueEnd. Equal positions
// mean empty, so it holds at most 63. Word 0 is 0 for a trigger and 1 for a command that belongs
// to the trigger before it.
int IMuseInternal::enqueueTrigger(int sound, int marker) {
	uint16 *p = _cmdQueue[_queuePos].array;
	p[0] = 0;
	p[1] = (uint16)sound;
	p[2] = (uint16)marker;
	const int next = (_queuePos + 1) & 63;
	// When full, the entry just written stays outside the queue because _queuePos does not move.
	if (next == _queueEnd)
		return -1;
	_queuePos = next;
	// Until enqueueCommand gets -1, handleMarker ignores this marker, so a half-built list is not
	// run.
	_queueAdding = true;
	_queueSound = sound;
	_queueMarker = (byte)marker;
	return 0;
}

int IMuseInternal::enqueueCommand(int a, int b, int c, int d, int e, int f, int g) {
	// An empty queue has no trigger for a command to follow.
	if (_queuePos == _queueEnd)
		return -1;
	// The closing call stores nothing; it releases the list to handleMarker and counts it as
	// waiting.
	if (a == -1) {
		_queueAdding = false;
		++_triggerCount;
		return 0;
	}
	uint16 *p = _cmdQueue[_queuePos].array;
	p[0] = 1;
	p[1] = (uint16)a;
	p[2] = (uint16)b;
	p[3] = (uint16)c;
	p[4] = (uint16)d;
	p[5] = (uint16)e;
	p[6] = (uint16)f;
	p[7] = (uint16)g;
	const int next = (_queuePos + 1) & 63;
	if (next == _queueEnd) {
		_queuePos = (_queueEnd - 1) & 63;
		return -1;
	}
	_queuePos = next;
	return 0;
}

// 0 asks for the number of closed lists, 1 for the sound at the head and 2 for its marker; empty
// gives -1 and 255.
int IMuseInternal::queryQueue(int param) {
	const bool empty = _queueEnd == _queuePos;
	switch (param) {
		case 0:
			return _triggerCount;
		case 1:
			return empty ? -1 : _cmdQueue[_queueEnd].array[1];
		case 2:
			return empty ? 255 : _cmdQueue[_queueEnd].array[2];
		default:
			return -1;
	}
}

// Runs the commands queued behind the head trigger if sound and marker match it. Triggers fire
// strictly in order: a marker meant for a later one is ignored.
void IMuseInternal::handleMarker(uint id, byte data) {
	if (_queueEnd == _queuePos)
		return;
	if (_queueAdding && (uint)_queueSound == id && _queueMarker == data)
		return;
	const uint16 *p = _cmdQueue[_queueEnd].array;
	if (p[0] != 0 || p[1] != (uint16)id || p[2] != data)
		return;
	--_triggerCount;
	_queueCleared = false;
	_queueEnd = (_queueEnd + 1) & 63;
	while (_queueEnd != _queuePos && _cmdQueue[_queueEnd].array[0] == 1 && !_queueCleared) {
		const uint16 *c = _cmdQueue[_queueEnd].array;
		// The words are sixteen-bit: -1 stays -1.
		int args[16] = {(int16)c[1], (int16)c[2], (int16)c[3], (int16)c[4], (int16)c[5], (int16)c[6], (int16)c[7], 0};
		// The entry is copied and passed before its command runs, because the command may itself
		// change the queue. If it clears the queue, _queueCleared ends the loop.
		_queueEnd = (_queueEnd + 1) & 63;
		doCommand_internal(8, args);
	}
}

// Moves a playing sound to a volume channel. A sound already there gives -1. With a limit of 2 and
// two players present, the one of lowest priority is stopped to make room; on a tie, the later in
// the array.
int IMuseInternal::setVolumeChannel(int sound, int channel) {
	if ((uint)channel > 7)
		return -1;
	const uint16 limit = _volchanTable[channel];
	Player *chosen = nullptr;
	if (limit > 7) {
		chosen = findActivePlayer(sound);
		if (!chosen || chosen->_volChan == (uint)channel)
			return -1;
	} else {
		int count = 0;
		Player *lowest = nullptr;
		for (Player &p : _players) {
			if (!p.isActive())
				continue;
			if (p._volChan == (uint)channel) {
				++count;
				if (!lowest || p.getPriority() <= lowest->getPriority())
					lowest = &p;
			} else if (p.hasId(sound)) {
				chosen = &p;
			}
		}
		if (!chosen)
			return -1;
		if (count >= limit && lowest)
			lowest->clear();
	}
	chosen->_volChan = channel;
	// Setting the same volume again lets the player work it out for its new channel.
	chosen->setVolume(chosen->_volume);
	return 0;
}

// Uses the first slot that is free or holds the same sound, id and first command word; with
// neither, the oldest trigger is overwritten. The id must not be 0, which marks a free slot.
int IMuseInternal::setTrigger(int sound, int id, int a, int b, int c, int d, int e, int f, int g, int h) {
	ImTrigger *slot = nullptr;
	ImTrigger *oldest = nullptr;
	uint16 oldestAge = 0;
	for (ImTrigger &t : _triggers) {
		if (!t.id || (t.id == id && t.sound == sound && t.command[0] == a)) {
			slot = &t;
			break;
		}
		// Unsigned 16-bit subtraction survives the serial's wrap: serial 2 and stamp 65534 give
		// age 4.
		const uint16 age = (uint16)(_triggerSerial - t.expire);
		if (!oldest || age > oldestAge) {
			oldest = &t;
			oldestAge = age;
		}
	}
	if (!slot)
		slot = oldest;
	slot->id = (byte)id;
	slot->sound = sound;
	slot->expire = ++_triggerSerial;
	const int cmd[8] = {a, b, c, d, e, f, g, h};
	memcpy(slot->command, cmd, sizeof(cmd));
	// Command 8 starts sound b. If b plays already it is stopped now, so that the trigger starts
	// it afresh.
	if ((a & 0xFF) == 8 && soundStatus(b, true) && soundStatus(sound, true))
		stopSoundInternal(b);
	return 0;
}

// -1 matches any sound or any id. The result is 0 if at least one trigger was cleared.
int IMuseInternal::clearTrigger(int sound, int id) {
	int result = -1;
	for (ImTrigger &t : _triggers) {
		if (t.id && (sound == -1 || t.sound == sound) && (id == -1 || t.id == id)) {
			t.sound = t.id = 0;
			result = 0;
		}
	}
	return result;
}

int IMuseInternal::processTriggers(int sound) {
	// Free slots hold sound 0, so 0 cannot name a sound here.
	if (!sound)
		return -1;
	int result = -1;
	for (ImTrigger &t : _triggers) {
		if (!t.id || t.sound != sound)
			continue;
		// The slot is freed before the command runs, so a trigger fires once. One that the command
		// sets lands in this slot or an earlier one and waits for the next call.
		t.id = 0;
		t.sound = 0;
		int args[16] = {};
		memcpy(args, t.command, sizeof(t.command));
		doCommand_internal(8, args);
		result = 0;
	}
	return result;
}

} // namespace Quarn
