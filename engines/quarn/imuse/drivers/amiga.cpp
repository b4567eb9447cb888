// The Amiga iMUSE driver: its channels, the voice each note borrows by priority, the instruments
// read from the "amigaN.ims" banks, and the chip interrupt that clocks the sequencer.

#include "engines/quarn/imuse/drivers/amiga.h"

#include "common/endian.h"
#include "common/file.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "gui/message.h"

namespace Quarn {

namespace {

// Where the voice search goes on from; every driver of the program shares it.
int g_lastVoice = -1;

// The bank header: the program table at 16, an instrument's sample offsets at 552, its samples
// from 594; a sample's header is 36 bytes and its span holds 38 bytes besides the data.
const uint32 kProgramTable = 16, kSampleOffsets = 552, kSampleBase = 594, kSampleHeader = 36, kSpanOverhead = 38;
// Sample data must stay below this, so 32767 bytes is the longest accepted and its length in words
// fits the 16-bit counts the voices keep.
const uint32 kMaxSampleBytes = 32768;

} // namespace

// --- Channels ---

MidiDriver *IMusePart_Amiga::device() {
	return _driver;
}

void IMusePart_Amiga::send(uint32 b) {
	_driver->send((b & 0xFFFFFFF0) | _number);
}

// Clearing _assign is what marks the voice free for allocateVoice. Nothing here silences it, so
// callers send noteOff first, and a voice out of the list may still be fading.
void IMusePart_Amiga::unlink(SoundChannel_Amiga *voice) {
	if (voice->_prev)
		voice->_prev->_next = voice->_next;
	else if (_out == voice)
		_out = voice->_next;
	if (voice->_next)
		voice->_next->_prev = voice->_prev;
	voice->_prev = voice->_next = nullptr;
	voice->_assign = nullptr;
}

// Each pass takes the head off the list, so the loop ends when _out is null. Sustain is ignored:
// held notes go too.
void IMusePart_Amiga::releaseVoices() {
	while (SoundChannel_Amiga *v = _out) {
		v->noteOff();
		unlink(v);
	}
}

// Claims the channel for one player and fails if it is taken. Program, volume and bend stay as the
// last player left them.
bool IMusePart_Amiga::allocate() {
	if (_allocated)
		return false;
	_allocated = true;
	releaseVoices();
	return true;
}

void IMusePart_Amiga::release() {
	_allocated = false;
	releaseVoices();
}

// Velocity only tells on from off; loudness comes from the channel volume. When allocateVoice
// finds nothing to take, the note is dropped.
void IMusePart_Amiga::noteOn(byte note, byte velocity) {
	if (!velocity) {
		noteOff(note);
		return;
	}
	SoundChannel_Amiga *v = _driver->allocateVoice(_priority);
	if (!v)
		return;
	// The voice arrives unlinked and goes in at the head. The tail is therefore the channel's
	// oldest note, which allocateVoice relies on when it steals.
	v->_assign = this;
	v->_prev = nullptr;
	v->_next = _out;
	if (_out)
		_out->_prev = v;
	_out = v;
	v->noteOn(note, _volume, _program, _transpose, pitchOffset());
}

void IMusePart_Amiga::noteOff(byte note) {
	for (SoundChannel_Amiga *v = _out; v;) {
		// unlink clears _next, so the successor is fetched beforehand. Every voice on this note is
		// let go, not just the newest.
		SoundChannel_Amiga *next = v->_next;
		if (v->_note == note) {
			if (_sustain) {
				// With the pedal down the note sounds on, still owned by the channel, until
				// controller 64 returns to 0.
				v->_held = true;
			} else {
				v->noteOff();
				unlink(v);
			}
		}
		v = next;
	}
}

void IMusePart_Amiga::controlChange(byte control, byte value) {
	switch (control) {
		case 1:
			_modulation = value;
			break;
		case 7:
			_volume = value;
			for (SoundChannel_Amiga *v = _out; v; v = v->_next)
				v->setVolume(value);
			break;
		case 64:
			_sustain = value != 0;
			if (!_sustain) {
				for (SoundChannel_Amiga *v = _out; v;) {
					SoundChannel_Amiga *next = v->_next;
					if (v->_held) {
						v->noteOff();
						unlink(v);
					}
					v = next;
				}
			}
			break;
		case 123:
			releaseVoices();
			break;
		default:
			break;
	}
}

void IMusePart_Amiga::updatePitch() {
	for (SoundChannel_Amiga *v = _out; v; v = v->_next)
		v->transposePitchBend(_transpose, pitchOffset());
}

// With the default range of 2, a bend of -8192 gives -8192 * 2 >> 6 = -256, two semitones down in
// 1/128 steps. The range thus counts semitones.
void IMusePart_Amiga::pitchBend(int16 bend) {
	_pitchBend = bend;
	updatePitch();
}

void IMusePart_Amiga::pitchBendFactor(byte value) {
	_pitchBendRange = value;
	updatePitch();
}

// The doubled value is added to the note number, so 1 raises the channel by two semitones.
void IMusePart_Amiga::transpose(int8 value) {
	_transpose = (int8)(value * 2);
	updatePitch();
}

void IMusePart_Amiga::detune(int16 value) {
	_detune = (int8)value;
	updatePitch();
}

// --- Driver ---

IMuseDriver_Amiga::IMuseDriver_Amiga(Audio::Mixer *mixer)
    : Paula(true, (int)mixer->getOutputRate(), (uint)((mixer->getOutputRate() * 1000 / 2) / 90909), kFilterModeA1200,
            1),
      _mixer(mixer), _bank(new Instrument_Amiga[129]) {
	setAudioFilter(true);
	{
		Common::StackLock lock(_mixer->mutex());
		// Program 128 is the silent stand-by for programs without samples. loadInstrument and
		// close touch only 0 to 127, so a voice pointing here has a sample as long as the driver
		// lives.
		Instrument_Amiga::Sample &s = _bank[128].samples[0];
		s.basePeriod = 428;
		s.baseNote = 60;
		s.lowKey = 0;
		s.highKey = 127;
		s.sustainLevel = 33;
		s.type = 0;
		s.length = 16;
		s.attackTime = 5;
		s.releaseTime = 300;
		s.releaseFlag = 5;
		s.decayTime = 100;
		s.data.assign(16, 0);
		_bank[128].numSamples = 1;
	}
	for (int i = 0; i < kChannels; ++i)
		_parts[i] = new IMusePart_Amiga(this, i);
	for (int i = 0; i < kVoices; ++i)
		_voices[i] = new SoundChannel_Amiga(this, i, _bank);
}

IMuseDriver_Amiga::~IMuseDriver_Amiga() {
	// The stream must be off the mixer before the voices are deleted, because the interrupt walks
	// over them.
	if (_isOpen)
		close();
	Common::StackLock lock(_mixer->mutex());
	for (SoundChannel_Amiga *&v : _voices) {
		delete v;
		v = nullptr;
	}
	for (IMusePart_Amiga *&p : _parts) {
		delete p;
		p = nullptr;
	}
	delete[] _bank;
	_bank = nullptr;
}

// The bank files of one open, each read once.
struct IMuseDriver_Amiga::BankFiles {
	std::vector<byte> data[kMaxBankFiles + 1];
	bool tried[kMaxBankFiles + 1] = {};
	bool present[kMaxBankFiles + 1] = {};

	// The file's bytes; null when it cannot be opened.
	const std::vector<byte> *get(int n) {
		// All 128 programs may ask for the same file; a failed open is remembered as well, so it
		// is not tried again.
		if (!tried[n]) {
			tried[n] = true;
			Common::File f;
			if (f.open(Common::Path(Common::String::format("amiga%d.ims", n)))) {
				const int64 size = f.size();
				if (size > 0 && size < (int64)0x7FFFFFFF) {
					data[n].resize((size_t)size);
					// A short read counts as a missing file. An empty file counts as present and
					// fails later in read32, with a warning instead of the missing-file dialog.
					present[n] = f.read(data[n].data(), (uint32)size) == (uint32)size;
					if (!present[n])
						data[n].clear();
				} else {
					present[n] = size == 0;
				}
			}
		}
		return present[n] ? &data[n] : nullptr;
	}
};

namespace {

// The 64-bit offset keeps sums of 32-bit values from the file from wrapping round the end check.
// On failure value is untouched.
bool read32(const std::vector<byte> &f, uint64 at, uint32 &value) {
	if (at + 4 > f.size())
		return false;
	value = READ_BE_UINT32(f.data() + at);
	return true;
}

} // namespace

// Follows the program's table entry, starting in file 1, to the instrument and copies its samples.
// Bit 31 sends the search to the same program in another file, bit 30 to another entry of this
// table; otherwise the entry is the instrument's offset. The bank is cleared first, so a return
// before any sample leaves numSamples at 0 and the voices use program 128.
void IMuseDriver_Amiga::loadInstrument(int program, BankFiles &files) {
	Instrument_Amiga &ins = _bank[program];
	ins.clear();

	int n = 1;
	uint16 visited = 0;
	const std::vector<byte> *f = nullptr;
	uint32 entry = 0;
	for (;;) {
		if (n < 1 || n > kMaxBankFiles) {
			warning("IMuseDriver_Amiga: program %d names bank file %d, which cannot be", program, n);
			return;
		}
		// One bit per file, n - 1 for file n. Two files naming each other would otherwise loop
		// forever.
		if (visited & (1 << (n - 1))) {
			warning("IMuseDriver_Amiga: program %d goes round the bank files", program);
			return;
		}
		visited |= (uint16)(1 << (n - 1));
		f = files.get(n);
		if (!f) {
			// Loading goes on with the other programs, so that open can list every missing file it
			// came across.
			_missingFiles |= (uint16)(1 << (n - 1));
			return;
		}
		if (!read32(*f, kProgramTable + 4 * (uint64)program, entry)) {
			warning("IMuseDriver_Amiga: amiga%d.ims holds no entry of program %d", n, program);
			return;
		}
		if (entry & 0x40000000) {
			// The multiplication drops the two flag bits: 0x40000005 becomes 20, and the new entry
			// is read at 16 + 20 = 36. It may in turn name another file.
			if (!read32(*f, kProgramTable + (uint64)((4 * entry) & 0xFFFFFFFF), entry)) {
				warning("IMuseDriver_Amiga: amiga%d.ims refers program %d past its end", n, program);
				return;
			}
		}
		if (!(entry & 0x80000000))
			break;
		n = (int)(entry & 0x7FFFFFFF);
		// File 0 means the program has no instrument, which is no error.
		if (!n)
			return;
		if (n > kMaxBankFiles) {
			// Large numbers stay out of the int.
			warning("IMuseDriver_Amiga: program %d names bank file %u, which cannot be", program, entry & 0x7FFFFFFF);
			return;
		}
	}

	const uint64 o = entry;
	// The first eight are sample starts; the tenth is the end of the last sample.
	uint32 offsets[10];
	for (int i = 0; i < 10; ++i) {
		if (!read32(*f, o + kSampleOffsets + 4 * i, offsets[i])) {
			warning("IMuseDriver_Amiga: amiga%d.ims holds no sample list of program %d", n, program);
			return;
		}
	}
	for (int i = 0; i < Instrument_Amiga::kMaxSamples; ++i) {
		if (offsets[i] == 0xFFFFFFFF)
			break;
		// A sample runs up to the next start. With starts 0 and 1038, then the end mark, and 3076
		// in slot 9, the spans are 1038 and 2038, which leaves 1000 and 2000 bytes of data.
		const uint32 end =
		    (i == Instrument_Amiga::kMaxSamples - 1 || offsets[i + 1] == 0xFFFFFFFF) ? offsets[9] : offsets[i + 1];
		// Signed, so that a list running backwards gives a negative span and not a huge one.
		const int64 span = (int64)(int32)end - (int64)(int32)offsets[i];
		if (span <= 0)
			break;
		// Leaving the loop here keeps the samples already read, since numSamples grows only after
		// a complete one.
		if (span <= (int64)kSpanOverhead || span - kSpanOverhead >= kMaxSampleBytes) {
			warning("IMuseDriver_Amiga: sample %d of program %d spans %d bytes", i, program, (int)span);
			break;
		}
		const uint64 at = o + kSampleBase + offsets[i];
		const uint32 length = (uint32)(span - kSpanOverhead);
		if (at + kSampleHeader + length > f->size()) {
			warning("IMuseDriver_Amiga: sample %d of program %d lies past the end of amiga%d.ims", i, program, n);
			break;
		}
		const byte *p = f->data() + at;
		Instrument_Amiga::Sample &s = ins.samples[i];
		s.basePeriod = READ_BE_UINT16(p);
		s.baseNote = p[3];
		s.lowKey = (int16)READ_BE_UINT16(p + 4);
		s.highKey = (int16)READ_BE_UINT16(p + 6);
		s.sustainLevel = (int16)READ_BE_UINT16(p + 8);
		s.type = (int16)READ_BE_UINT16(p + 10);
		s.loopStart = READ_BE_UINT32(p + 20);
		s.loopEnd = READ_BE_UINT32(p + 24);
		s.attackTime = (int16)READ_BE_UINT16(p + 28);
		s.releaseTime = (int16)READ_BE_UINT16(p + 30);
		s.releaseFlag = (int16)READ_BE_UINT16(p + 32);
		s.decayTime = (int16)READ_BE_UINT16(p + 34);
		s.length = length;
		// The bytes are copied because the bank files go at the end of open. Voices point straight
		// into this vector, so it may be cleared only after they are reset.
		s.data.assign((const int8 *)p + kSampleHeader, (const int8 *)p + kSampleHeader + length);
		// The chip must stay inside the sample.
		if (s.loopEnd > length)
			s.loopEnd = length;
		// A start at or past the loop's end would make the repeat length in noteOn negative.
		if (s.loopStart >= (s.loopEnd ? s.loopEnd : length))
			s.loopStart = 0;
		ins.numSamples = i + 1;
	}
}

int IMuseDriver_Amiga::open() {
	if (_isOpen)
		return kMidiDriverAlreadyOpen;
	{
		// The block ends the lock before the dialog below, which waits for the user.
		Common::StackLock lock(_mixer->mutex());
		_missingFiles = 0;
		BankFiles files;
		for (int p = 0; p < 128; ++p)
			loadInstrument(p, files);
	}
	if (_missingFiles) {
		Common::U32String message = _("This AMIGA version is missing (at least) the following file(s):\n\n");
		for (int n = 1; n <= kMaxBankFiles; ++n) {
			if (_missingFiles & (1 << (n - 1)))
				message += Common::U32String(Common::String::format("AMIGA%d.IMS\n", n));
		}
		message += _("\nPlease copy these file(s) into the game data directory.\n\n");
		GUI::displayErrorDialog(message);
		return kMidiDriverDeviceNotAvailable;
	}
	Common::StackLock lock(_mixer->mutex());
	startPlay();
	// The driver is itself the stream, so the mixer must not delete it, and being permanent it
	// outlives a general stop.
	_mixer->playStream(Audio::Mixer::kPlainSoundType, &_handle, this, -1, Audio::Mixer::kMaxChannelVolume, 0,
	                   DisposeAfterUse::NO, true, false);
	_isOpen = true;
	return 0;
}

void IMuseDriver_Amiga::close() {
	if (!_isOpen)
		return;
	Common::StackLock lock(_mixer->mutex());
	// The audio thread reads these in its interrupt and the mixer asks for the end.
	_isOpen = false;
	stopPlay();
	// A later open needs setTimerCallback again before the sequencer is clocked.
	_timerProc = nullptr;
	_timerParam = nullptr;
	stopThenFree(_mixer, _handle, [&] {
		// The chip and the voices forget the samples before they go.
		for (SoundChannel_Amiga *v : _voices)
			v->reset();
		for (int p = 0; p < 128; ++p)
			_bank[p].clear();
	});
	g_system->delayMillis(20);
}

void IMuseDriver_Amiga::send(uint32 b) {
	if (!_isOpen)
		return;
	IMusePart_Amiga *c = _parts[b & 0x0F];
	const byte a = (b >> 8) & 0x7F, v = (b >> 16) & 0x7F;
	switch (b & 0xF0) {
		case 0x80:
			c->noteOff(a);
			break;
		case 0x90:
			c->noteOn(a, v);
			break;
		case 0xB0:
			c->controlChange(a, v);
			break;
		case 0xC0:
			c->programChange(a);
			break;
		case 0xE0:
			// The first data byte is the low half: 0 and 64 give 64 * 128 - 8192 = 0, no bend.
			c->pitchBend((int16)(((v << 7) | a) - 8192));
			break;
		case 0xF0:
			warning("IMuseDriver_Amiga: Receiving SysEx command on a send() call");
			break;
		default:
			break;
	}
}

MidiChannel *IMuseDriver_Amiga::allocateChannel() {
	if (!_isOpen)
		return nullptr;
	for (IMusePart_Amiga *p : _parts) {
		if (p->allocate())
			return p;
	}
	return nullptr;
}

// Searches in turn from the voice after the last one used and takes the first free one. Failing
// that, it steals a channel's oldest note, from the lowest priority not above the caller's; on a
// tie the later one in the search wins. For priority 5 against oldest notes of 6, 5, 3 and 3, the
// last is taken.
SoundChannel_Amiga *IMuseDriver_Amiga::allocateVoice(byte priority) {
	int r = priority;
	SoundChannel_Amiga *candidate = nullptr;
	for (int k = 0; k < kVoices; ++k) {
		g_lastVoice = (g_lastVoice + 1) % kVoices;
		SoundChannel_Amiga *v = _voices[g_lastVoice];
		if (!v->_assign)
			return v;
		if (!v->_next && v->_assign->_priority <= r) {
			candidate = v;
			r = v->_assign->_priority;
		}
	}
	if (candidate) {
		candidate->noteOff();
		// unlink goes through the owner and clears _assign, so it has to come last.
		candidate->_assign->unlink(candidate);
		g_lastVoice = candidate->number();
	}
	return candidate;
}

void IMuseDriver_Amiga::interrupt() {
	if (!_isOpen)
		return;
	_ticker += kTick;
	while (_ticker >= kTick) {
		// The sequencer runs first, so its new notes begin their countdown in this same tick.
		if (_timerProc)
			_timerProc(_timerParam);
		// Envelopes step before starts are handled, so a ramp begun by updateStart takes its first
		// step on the next tick.
		for (SoundChannel_Amiga *v : _voices)
			v->updateEnvelope();
		for (SoundChannel_Amiga *v : _voices)
			v->updateStart();
		_ticker -= kTick;
	}
}

} // namespace Quarn
