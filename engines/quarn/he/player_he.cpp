/*
 * Plays the XMIDI music held in sound resources through a MIDI driver, using an AdLib bank taken
 * from the game's driver file. The player is itself a MIDI driver: the parser sends its events to
 * it, and send passes them to the real driver with channel volumes scaled by the music volume. The
 * real driver's timer moves the parser along on another thread, so the parser and the pinned sound
 * are changed under _mutex. The song's bytes stay pinned for as long as the parser reads them.
 */
#include "engines/quarn/he/player_he.h"

#include "audio/midiparser.h"
#include "audio/miles.h"
#include "common/endian.h"
#include "common/memstream.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/file.h"
#include "engines/quarn/resource/resource.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace Quarn {

namespace {

// An entry: "FILE", its BE32 size from its first byte, a 13-byte name, then the data.
const uint32 kEntryHeader = 21, kEntryMin = 31;
// The music sound's XMIDI data follows its 40-byte header.
const uint32 kMidiHeader = 40;

// A channel's volume under the music volume, kept a 7-bit value.
uint32 scaled(int channelVolume, int musicVolume) {
	// A music volume of 256 leaves the channel as it is; at 128, a channel volume of 127 becomes
	// 127 * 128 / 256 = 63.
	const int v = channelVolume * musicVolume / 256;
	return (uint32)(v < 0 ? 0 : v > 127 ? 127 : v);
}

} // namespace

Player_HE::Player_HE(QuarnEngine *vm, MidiDriver *midi) : _vm(vm) {
	memset(_channelVolume, 127, sizeof(_channelVolume));
	// The bank is loaded even if the caller supplies a driver, so a missing bank file is an error
	// in both cases.
	loadAdLibBank();
	if (midi) {
		_midi = midi;
	} else {
		Common::MemoryReadStream bankStream(_bank, _bankSize);
		_midi = Audio::MidiDriver_Miles_AdLib_create(Common::Path(), Common::Path(), &bankStream);
		if (!_midi)
			error("Player_HE::Player_HE: could not create midi driver");
	}
	if (_midi->open() != 0)
		error("Player_HE::Player_HE: could not open midi driver");
	// Set once: the driver's thread then finds whatever parser plays, and no start takes the
	// driver's lock while holding the player's.
	_midi->setTimerCallback(this, &Player_HE::onTimer);
}

Player_HE::~Player_HE() {
	{
		Common::StackLock lock(_mutex);
		dropParser();
	}
	if (_midi) {
		// The parser is already gone, so a tick that arrives before this line finds nothing to
		// play. The callback is removed outside the lock, since the timer's thread takes that lock
		// too.
		_midi->setTimerCallback(nullptr, nullptr);
		_midi->close();
		delete _midi;
	}
	free(_bank);
}

void Player_HE::loadAdLibBank() {
	const Common::String pattern = _vm->_filenamePattern.pattern ? _vm->_filenamePattern.pattern : "";
	// What follows the first dot is replaced: both "game.he0" and "game" give "game.drv".
	const size_t dot = pattern.findFirstOf('.');
	const Common::String name =
	    dot == Common::String::npos ? pattern + ".drv" : Common::String(pattern.c_str(), dot + 1) + "drv";
	const char *entry = _vm->_game.id == 21 ? "FAT.AD" : "MIDPAK.AD";

	std::unique_ptr<BaseQuarnFile> file(_vm->instantiateFile());
	if (!file || !_vm->openFile(*file, Common::Path(name)))
		error("Player_HE::loadAdLibBank(): could not open %s", name.c_str());
	const int64 size = file->size();
	if (size <= 0)
		error("Player_HE::loadAdLibBank(): could not find %s entry", entry);
	int64 pos = 0;
	for (;;) {
		if (pos >= size)
			error("Player_HE::loadAdLibBank(): could not find %s entry", entry);
		const int64 left = size - pos;
		byte head[kEntryHeader];
		file->seek(pos);
		if (left < kEntryMin || file->read(head, kEntryHeader) != kEntryHeader)
			error("Player_HE::loadAdLibBank(): unexpected end of file");
		if (READ_BE_UINT32(head) != makeTag('F', 'I', 'L', 'E'))
			error("Player_HE::loadAdLibBank(): unknown entry format");
		const uint32 entrySize = READ_BE_UINT32(head + 4);
		if ((int64)entrySize > left)
			error("Player_HE::loadAdLibBank(): unexpected end of file");
		// A size below the entry's own header can neither be skipped nor hold a bank.
		if (entrySize < kEntryMin)
			error("Player_HE::loadAdLibBank(): entry of %u bytes is shorter than its header", entrySize);
		// The name field may fill all 13 bytes without a terminator; the extra zero byte makes it
		// safe to compare as a string.
		char entryName[14] = {};
		memcpy(entryName, head + 8, 13);
		if (!strcmp(entryName, entry)) {
			_bankSize = entrySize - kEntryMin;
			_bank = (byte *)malloc(_bankSize ? _bankSize : 1);
			if (!_bank || file->read(_bank, _bankSize) != _bankSize)
				error("Player_HE::loadAdLibBank(): unexpected end of file");
			return;
		}
		// The size was checked to be at least kEntryMin, so each step moves forward and the search
		// must come to an end.
		pos += entrySize;
	}
}

// Callers hold _mutex. The parser goes before the pin is released, because it reads straight from
// the pinned bytes.
void Player_HE::dropParser() {
	if (_parser) {
		_parser->stopPlaying();
		delete _parser;
		_parser = nullptr;
	}
	if (_pinned) {
		_vm->_res->unpinSound(_pinned);
		_pinned = nullptr;
	}
}

void Player_HE::startSoundWithTrackID(int sound, int track) {
	Common::StackLock lock(_mutex);
	// Loaded on the main thread, then pinned for the audio thread.
	if (sound <= 0 || sound >= _vm->_numSounds || !_vm->getResourceAddress(rtSound, sound))
		return;
	uint32 size = 0;
	const byte *ptr = _vm->_res->pinSound(sound, size);
	if (!ptr)
		return;
	if (size <= kMidiHeader) {
		_vm->_res->unpinSound(ptr);
		return;
	}
	// The old song is dropped only now, so a sound that is absent or too short leaves the current
	// music playing.
	dropParser();
	_pinned = ptr;
	_parser = MidiParser::createParser_XMIDI(MidiParser::defaultXMidiCallback, nullptr, -1);
	// With the player as its driver, the parser's volume changes pass through send and get scaled.
	_parser->setMidiDriver(this);
	_parser->loadMusic(ptr + kMidiHeader, size - kMidiHeader);
	_parser->setTrack(track);
	// The real driver's timer calls onTimer, so the parser has to count time in that driver's
	// tempo.
	_parser->setTimerRate(_midi->getBaseTempo());
	_currentSound = sound;
}

void Player_HE::onTimer(void *data) {
	Player_HE *player = static_cast<Player_HE *>(data);
	Common::StackLock lock(player->_mutex);
	if (player->_parser)
		player->_parser->onTimer();
}

void Player_HE::stopSound(int sound) {
	Common::StackLock lock(_mutex);
	// dropParser leaves _currentSound set, so the number alone does not show that a song is
	// loaded.
	if (_parser && sound == _currentSound)
		dropParser();
}

void Player_HE::stopAllSounds() {
	Common::StackLock lock(_mutex);
	dropParser();
}

int Player_HE::getSoundStatus(int sound) const {
	// The MIDI driver's timer plays the song, under the lock its callback takes.
	return readAudioState(_mutex, [&] {
		if (!_parser || sound != _currentSound)
			return 0;
		return _parser->isPlaying() ? 1 : 0;
	});
}

int Player_HE::getMusicTimer() {
	return readAudioState(_mutex, [&] { return _parser ? (int)_parser->getTick() : 0; });
}

void Player_HE::setMusicVolume(int vol) {
	_musicVolume = vol;
	for (int c = 0; c < 16; ++c) {
		const uint32 v = scaled(_channelVolume[c], vol);
		// This goes straight to the real driver: through send, the scaled value would be stored as
		// the channel's own volume and scaled once more.
		if (_midi)
			_midi->send(0xB0 | c | 7 << 8 | v << 16);
	}
}

// Controller 7 is channel volume. The song's own value is remembered unscaled so that
// setMusicVolume can work from it later. With music volume 128, 0x6407B3 sets channel 3 to 100,
// which is sent on as 50, or 0x3207B3.
void Player_HE::send(uint32 b) {
	if ((b & 0xF0) == 0xB0 && ((b >> 8) & 0xFF) == 7) {
		const int c = b & 0x0F;
		_channelVolume[c] = (byte)((b >> 16) & 0x7F);
		const uint32 v = scaled(_channelVolume[c], _musicVolume);
		b = (b & 0x00FFFF) | v << 16;
	}
	if (_midi)
		_midi->send(b);
}

int Player_HE::open() {
	return _midi ? _midi->open() : 0;
}
bool Player_HE::isOpen() const {
	return _midi ? _midi->isOpen() : false;
}
void Player_HE::close() {
	if (_midi)
		_midi->close();
}
// The callback goes to the real driver, where the constructor has put onTimer; replacing it there
// stops the song from advancing.
void Player_HE::setTimerCallback(void *param, Common::TimerManager::TimerProc proc) {
	if (_midi)
		_midi->setTimerCallback(param, proc);
}
uint32 Player_HE::getBaseTempo() {
	return _midi ? _midi->getBaseTempo() : 0;
}

} // namespace Quarn
