// The Macintosh iMUSE driver: its part channels, the note slots they take or steal, and the
// choice of sound system by game.

#include "engines/quarn/imuse/drivers/macintosh.h"

#include "common/debug.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

namespace IMSMacintosh {

// Turns note and controller calls on 32 parts into calls on one sound system, through a smaller
// pool of note slots that the parts share. A note-on finds a free slot or steals one, links it at
// the head of the part's _out list, fills it in and hands it to the device; later pitch, volume
// and note-off calls walk that list. Version 1 percussion instead has one fixed slot outside these
// lists. _version, chosen from the game, selects the steal rules, the bend arithmetic and the role
// of part 9. Slots and parts exist only while the driver is open.
uint8 IMuseChannel_Macintosh::_allocCurPos = 0;

IMuseChannel_Macintosh::IMuseChannel_Macintosh(IMuseDriver_Macintosh *drv, int number)
    : _number(number), _drv(drv), _version(drv->_version) {
	_allocCurPos = 0;
	// Every version 1 part keeps this pointer, not just part 9, because allocateNode() uses it to
	// leave the last slot out of its search. The slots must therefore be created before the parts.
	if (_version == 1 && !drv->_channels.empty())
		_rhythmNode = drv->_channels.back().get();
}

MidiDriver *IMuseChannel_Macintosh::device() {
	return _drv;
}

void IMuseChannel_Macintosh::send(uint32) {
	error("%s():: Not implemented", "send");
}

bool IMuseChannel_Macintosh::allocate() {
	if (_allocated)
		return false;
	_allocated = true;
	_numNotes = 0;
	_overLimit = false;
	return true;
}

uint8 IMuseChannel_Macintosh::partVolume() const {
	// A volume of 127 becomes 127 * 6 / 7 = 108 on the percussion part.
	return isRhythmPart() ? (uint8)(_volume * 6 / 7) : _volume;
}

void IMuseChannel_Macintosh::programChange(byte program) {
	// The bank is folded in here, so it must be selected before the program: program 5 becomes
	// 1005 with bank 0 and 2005 with any other bank.
	if (_version == 0)
		_program = (uint16)(program + (_bank ? 2000 : 1000));
	else
		_program = program;
}

void IMuseChannel_Macintosh::transpose(int8 value) {
	_transpose = value;
	pitchBend(_pitchBend);
}

void IMuseChannel_Macintosh::detune(int16 value) {
	_detune = value;
	pitchBend(_pitchBend);
}

void IMuseChannel_Macintosh::pitchBendFactor(byte value) {
	// This also clears the stored bend. With a bend of 0 the range has no effect on the result, so
	// nothing needs recalculating once the new range is set.
	pitchBend(0);
	_pbRange = value;
}

void IMuseChannel_Macintosh::sustain(bool value) {
	_sustain = value;
	if (!value)
		releaseSustained();
}

// Combines bend, transpose and detune into _pbEff. With the range of 2048 that open() sets, one
// transpose step comes to 128 in all versions: version 0 computes 1 * 128, while versions 1 and 2
// both reach x = 512 and scale it to 512 * 2048 >> 13 = 128.
void IMuseChannel_Macintosh::pitchBend(int16 bend) {
	_pitchBend = bend;
	const int d = _detune, t = _transpose, r = _pbRange;
	if (_version == 0) {
		_pbEff = (int16)(t * 128 + d + ((bend * r) >> 6));
	} else {
		int x;
		if (_version == 1) {
			const int e = t * 128 + d + ((bend * r) >> 6);
			x = e < -2048 ? -8192 : MIN(e, 2047) * 4;
		} else {
			x = (int16)((d + ((bend * r) >> 5) + t * 256) * 2);
		}
		// Values near either end snap to the full 8192 so that the whole range can be reached:
		// version 1's cap of 2047 * 4 = 8188 would give 2047 with a range of 2048, but 8192 gives
		// 2048.
		if (x > 7936)
			x = 8192;
		else if (x < -7936)
			x = -8192;
		_pbEff = (int16)((x * (int)_pbEffRange) >> 13);
	}
	if (bend)
		debug(6, "PITCH BEND: ims part %d, pb para %d, pb snstvty %d, pb range %d, _detune %d, transpose %d, pb eff %d",
		      _number, bend, r, _pbEffRange, d, t, _pbEff);
	for (ChanControlNode *n = _out; n; n = n->next) {
		n->pitchBend = _pbEff;
		_drv->_device->updatePitch(n);
	}
}

void IMuseChannel_Macintosh::updateVolumes() {
	// Version 1's percussion slot is never linked into _out, so a new volume or pan reaches it
	// only with its next note-on.
	for (ChanControlNode *n = _out; n; n = n->next) {
		n->pan = _pan;
		n->volume = partVolume();
		_drv->_device->updateVolume(n);
	}
}

void IMuseChannel_Macintosh::dataEntry(byte value) {
	// Bit 7 of _rpn records that controller 101 came last, and selects the upper bits of the
	// range: a value of 16 then gives 16 << 7 = 2048. Otherwise the value replaces the low seven
	// bits. A nonzero parameter number is ignored.
	if ((_rpn & 0x7F) == 0) {
		if (_rpn & 0x80)
			_pbEffRange = (uint16)((_pbEffRange & 0x7F) | (value << 7));
		else
			_pbEffRange = (uint16)((_pbEffRange & ~0x7F) | (value & 0x7F));
		pitchBend(_pitchBend);
	}
	_rpn = 0;
}

void IMuseChannel_Macintosh::controlChange(byte control, byte value) {
	switch (control) {
		case 0:
			_bank = value;
			break;
		case 6:
			dataEntry(value);
			break;
		case 7:
			_volume = value;
			updateVolumes();
			break;
		case 10:
			_pan = value;
			updateVolumes();
			break;
		case 17:
			if (_version == 2) {
				// _overLimit is not recomputed here; a new limit counts from the next time a note
				// of this part starts, ends or is stolen.
				_polyLimit = value;
			} else {
				_detune = value;
				pitchBend(_pitchBend);
			}
			break;
		case 18:
			_prio = value;
			break;
		case 64:
			sustain(value != 0);
			break;
		case 100:
			_rpn = value;
			break;
		case 101:
			_rpn = (uint8)(value | 0x80);
			break;
		case 123:
			allNotesOff();
			break;
		default:
			break;
	}
}

void IMuseChannel_Macintosh::unlink(ChanControlNode *node) {
	// Version 1's percussion slot belongs to no list and never gets an owner, so there is nothing
	// to undo.
	if (node == _rhythmNode)
		return;
	if (node->prev)
		node->prev->next = node->next;
	else if (_out == node)
		_out = node->next;
	if (node->next)
		node->next->prev = node->prev;
	node->prev = node->next = nullptr;
	// A null owner is what marks the slot as free for allocateNode().
	node->owner = nullptr;
}

void IMuseChannel_Macintosh::releaseNode(ChanControlNode *node, bool stop) {
	if (stop)
		_drv->_device->stopNode(node);
	else
		_drv->_device->noteOff(node);
	unlink(node);
	if (_version == 2) {
		// allocate() zeroes the count without releasing notes, so slots may still be linked when
		// it is 0; the test keeps it from wrapping to 255.
		if (_numNotes)
			--_numNotes;
		_overLimit = _polyLimit < _numNotes;
	}
}

void IMuseChannel_Macintosh::noteOff(byte note) {
	ChanControlNode *n = (_version == 1 && _number == 9) ? _rhythmNode : _out;
	while (n) {
		// Saved first because releaseNode() clears the slot's links.
		ChanControlNode *next = n->next;
		if (n->note == note) {
			// With the pedal down the note keeps its slot until releaseSustained(). Version 1
			// percussion ignores the pedal.
			if (_sustain && n != _rhythmNode)
				n->sustained = true;
			else
				releaseNode(n, false);
		}
		n = next;
	}
}

void IMuseChannel_Macintosh::releaseSustained() {
	ChanControlNode *n = _out;
	while (n) {
		ChanControlNode *next = n->next;
		if (n->sustained)
			releaseNode(n, false);
		n = next;
	}
}

void IMuseChannel_Macintosh::allNotesOff() {
	ChanControlNode *n = (_version == 1 && _number == 9) ? _rhythmNode : _out;
	while (n) {
		ChanControlNode *next = n->next;
		releaseNode(n, true);
		n = next;
	}
}

ChanControlNode *IMuseChannel_Macintosh::allocateNode(uint8 prio) {
	if (_version == 0 && _program == 0)
		return nullptr;
	if (_version > 0) {
		// Versions 1 and 2 restart each search, trying slot 1 first and slot 0 last. Version 0
		// carries on after the slot last given out, by whichever part, since the position is
		// shared.
		_allocCurPos = 0;
		if (_version == 1 && _number == 9)
			return _rhythmNode;
	}
	// In version 1 the last slot is reserved for percussion.
	const int n = (int)_drv->_channels.size() - (_rhythmNode ? 1 : 0);
	if (n <= 0)
		return nullptr;

	ChanControlNode *victim = nullptr;
	IMuseChannel_Macintosh *best = this;
	uint8 bestPrio = prio;
	int idx = _allocCurPos;
	for (int i = 0; i < n; ++i) {
		idx = (idx + 1) % n;
		ChanControlNode *node = _drv->_channels[idx].get();
		IMuseChannel_Macintosh *owner = node->owner;
		if (!owner) {
			_allocCurPos = (uint8)idx;
			assert(!(_out && _out == node));
			node->prev = nullptr;
			node->next = _out;
			if (_out)
				_out->prev = node;
			_out = node;
			return node;
		}
		if (_version < 2) {
			// New notes go to the head of a list, so a slot without a next is its part's oldest
			// note, the only one that may be stolen here. The lowest part priority loses, and the
			// later slot wins ties: a caller at 100 facing parts at 80 and 60 takes from the one
			// at 60. Parts above the caller's priority keep their notes.
			if (!node->next && owner->_prio <= bestPrio) {
				victim = node;
				bestPrio = owner->_prio;
			}
		} else if (owner->_overLimit == best->_overLimit) {
			// Between parts of equal limit state, the priority stored in the slot at note-on is
			// compared with the current priority of the best part so far, which starts as the
			// caller.
			if (node->prio <= best->_prio) {
				victim = node;
				best = owner;
			}
		} else if (owner->_overLimit && !best->_overLimit) {
			// A part over its limit loses a note to one within it, whatever the priorities. In the
			// reverse case neither branch applies, so a caller over its limit can only take from
			// parts that are over theirs.
			victim = node;
			best = owner;
		}
	}
	_allocCurPos = (uint8)idx;
	if (!victim)
		return nullptr;

	IMuseChannel_Macintosh *owner = victim->owner;
	if (_version == 2) {
		if (owner->_numNotes)
			--owner->_numNotes;
		owner->_overLimit = owner->_polyLimit < owner->_numNotes;
	}
	_drv->_device->stopNode(victim);
	// Must come before _out is read below: the victim may be the head of this same part's list.
	owner->unlink(victim);
	victim->prev = nullptr;
	victim->next = _out;
	if (_out)
		_out->prev = victim;
	_out = victim;
	return victim;
}

void IMuseChannel_Macintosh::noteOn(byte note, byte velocity) {
	ChanControlNode *node = allocateNode(_prio);
	if (!node)
		return;
	if (isRhythmPart()) {
		if (_version == 2) {
			node->owner = this;
			node->prio = _prio;
		}
		node->instrument = 0;
		node->volume = partVolume();
		node->rhythm = true;
	} else {
		node->owner = this;
		node->prio = _prio;
		node->instrument = _program;
		node->pitchBend = _pbEff;
		node->volume = _volume;
		node->rhythm = false;
	}
	node->sustained = false;
	node->note = note;
	node->pan = _pan;
	node->velocity = velocity;
	if (_version == 2) {
		++_numNotes;
		// The limit does not refuse notes. With a limit of 1 the second note still sounds, but it
		// marks the part as a preferred victim.
		_overLimit = _polyLimit < _numNotes;
	}
	_drv->_device->noteOn(node);
}

} // namespace IMSMacintosh

using namespace IMSMacintosh;

namespace {

// The files each sound system looks for; the second list's names are the applications.
const char *const kFileNames[3][4] = {
    {"iMUSE Setups", nullptr, nullptr, nullptr},
    {"Instruments", "Day of the Tentacle Demo", "Day of the Tentacle", "Fate of Atlantis PowerPC"},
    {"Instruments", "Sam & Max Demo", "Sam & Max", nullptr}};

} // namespace

IMuseDriver_Macintosh::IMuseDriver_Macintosh(QuarnEngine *vm, Audio::Mixer *mixer, byte gameID) : _mixer(mixer) {
	// Without an engine this is false, so that game then gets version 0.
	const bool newAtlantis = gameID == GID_ATLANTIS && vm && vm->_hasMacMenuBar;
	const Common::Platform platform = vm ? vm->_game.platform : Common::kPlatformMacintosh;
	const Common::Path container = vm ? vm->_containerFile : Common::Path();
	if (gameID == GID_MONKEY2 || (gameID == GID_ATLANTIS && !newAtlantis)) {
		_version = 0;
		_numChannels = 8;
		_baseTempo = 16666;
		_device.reset(new DJMSoundSystem(mixer));
	} else if (gameID == GID_TENTACLE || gameID == GID_ATLANTIS) {
		_version = 1;
		_numChannels = 16;
		_baseTempo = 46439;
		_device.reset(new NewMacSoundSystem(mixer, platform, container));
	} else if (gameID == GID_SAMNMAX) {
		_version = 2;
		_numChannels = 12;
		_baseTempo = 46439;
		_device.reset(new NewMacSoundSystem(mixer, platform, container));
	} else {
		error("%s(): Unsupported game ID %d", "IMuseDriver_Macintosh", gameID);
	}
}

IMuseDriver_Macintosh::~IMuseDriver_Macintosh() {
	close();
	_device.reset();
}

void IMuseDriver_Macintosh::send(uint32) {
	error("%s():: Not implemented", "send");
}

void IMuseDriver_Macintosh::createChannels() {
	releaseChannels();
	// Slots come first because the part constructor takes the last one. With 16 slots the numbers
	// run 0 to 8, 10 to 15, then 9; with 8 they are simply 0 to 7.
	for (int i = 0; i < _numChannels; ++i) {
		// Slot number 9 is the last one: it is version 1's percussion slot.
		const int num = i < 9 ? i : (i == _numChannels - 1 ? 9 : i + 1);
		_channels.emplace_back(new ChanControlNode((uint8)num));
	}
	for (int i = 0; i < kNumParts; ++i)
		_imsParts.emplace_back(new IMuseChannel_Macintosh(this, i));
}

void IMuseDriver_Macintosh::releaseChannels() {
	_imsParts.clear();
	_channels.clear();
}

int IMuseDriver_Macintosh::open() {
	if (_isOpen)
		return kMidiDriverAlreadyOpen;
	if (_version < 0 || _version > 2 || !_device)
		return kMidiDriverDeviceNotAvailable;
	createChannels();
	if (!_device->init(kFileNames[_version], 4, false, true) || !_device->start()) {
		_device->deinit();
		releaseChannels();
		return kMidiDriverDeviceNotAvailable;
	}
	_isOpen = true;
	// The order matters: 101 must directly precede the data entry 6 so that 16 sets the upper
	// bits, giving a range of 2048. With 100 last it would go into the low bits and give 256 + 16
	// = 272.
	static const byte kSetup[][2] = {{100, 0}, {101, 0}, {6, 16}, {7, 127}, {10, 64}, {1, 0},
	                                 {64, 0},  {91, 64}, {93, 0}, {0, 0},   {123, 0}};
	for (auto &c : _imsParts) {
		for (const auto &s : kSetup)
			c->controlChange(s[0], s[1]);
		// Version 0 plays program 0 of the music bank.
		c->_program = _version ? 0 : 1000;
		c->pitchBend(0);
	}
	return 0;
}

void IMuseDriver_Macintosh::close() {
	if (!_isOpen)
		return;
	_isOpen = false;
	// The sound system's voices hold pointers to the slots, so it is shut down before they are
	// freed.
	_device->deinit();
	releaseChannels();
}

// Returns the value held before the call; 0xFFFFFFFF as the parameter only queries. The volumes
// start at -1, so the first one set returns 0xFFFFFFFF. A volume set while there is no stream is
// stored but not applied.
uint32 IMuseDriver_Macintosh::property(int prop, uint32 param) {
	int *stored;
	switch (prop) {
		case 3:
			stored = &_quality;
			break;
		case 4:
			stored = &_musicVolume;
			break;
		case 5:
			stored = &_sfxVolume;
			break;
		default:
			return 0;
	}
	const uint32 res = (uint32)*stored;
	if (param == 0xFFFFFFFF || (int)param == *stored)
		return res;
	*stored = (int)param;
	if (prop == 3) {
		_device->setQuality((param == 0 || param == 9) ? 2 : 0);
	} else if (_device->stream()) {
		// The audio thread reads the volumes.
		Common::StackLock lock(_mixer->mutex());
		const Audio::Mixer::SoundType type = prop == 4 ? Audio::Mixer::kMusicSoundType : Audio::Mixer::kSFXSoundType;
		_device->stream()->setMasterVolume(type, (uint16)(param & 0xFFFF));
	}
	return res;
}

void IMuseDriver_Macintosh::setTimerCallback(void *param, Common::TimerManager::TimerProc proc) {
	_device->setTimerCallback(param, proc);
}

MidiChannel *IMuseDriver_Macintosh::allocateChannel() {
	if (!_isOpen)
		return nullptr;
	for (int i = 0; i < (int)_imsParts.size(); ++i) {
		// In versions 1 and 2 part 9 is percussion and is handed out only by
		// getPercussionChannel(), which leaves 31 parts here. Version 0 offers all 32.
		if (i == 9 && _version > 0)
			continue;
		if (_imsParts[i]->allocate())
			return _imsParts[i].get();
	}
	return nullptr;
}

MidiChannel *IMuseDriver_Macintosh::getPercussionChannel() {
	// Nothing is reserved, so every caller gets the same part.
	return (_isOpen && _version > 0) ? _imsParts[9].get() : nullptr;
}

} // namespace Quarn
