/*
 * Turns posted sound commands into mixed output samples. Driver calls such as playNote pack their
 * arguments into a SoundCommand, and post, under the mixer's lock, has the channel act on it or
 * queue it. feed lets the channels of one sound type render into a shared 32-bit buffer and adds
 * the clipped sum to the caller's block. While rendering, a channel takes its next command once no
 * untimed sound plays and no duration is left, so queues move only as feed is called. Channel
 * state carries over between calls, and double buffers are refilled by their client during
 * rendering.
 */
#include "engines/quarn/players/mac_sound_driver.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "common/util.h"

#include <algorithm>
#include <cstring>

namespace Quarn {

MacSoundDriver::MacSoundDriver(Common::Mutex &mutex, bool internal16Bit)
    : _mixerLock(mutex), _smpSize(internal16Bit ? 2 : 1), _smpMin(internal16Bit ? -32768 : -128),
      _smpMax(internal16Bit ? 32767 : 127) {}

namespace MacSoundMath {

uint32 fixedMulDiv(uint32 d, uint32 a, uint32 b) {
	if (!d)
		return 0xFFFFFFFF;
	// Half the divisor is added for rounding. The largest product of two 32-bit values plus that
	// half still fits 64 bits, so only the quotient needs limiting.
	const uint64 q = ((uint64)a * b + (d >> 1)) / d;
	return q > 0xFFFFFFFFULL ? 0xFFFFFFFF : (uint32)q;
}

uint32 semitoneRatio(int n) {
	// 2^(k/12) * 2^30 for k = -11..11.
	static const uint32 kRatios[23] = {0x21E71F26, 0x23EB3588, 0x260DFC14, 0x285145F3, 0x2AB70212, 0x2D413CCD,
	                                   0x2FF221AF, 0x32CBFD4A, 0x35D13F33, 0x39047C0F, 0x3C686FCE, 0x40000000,
	                                   0x43CE3E4B, 0x47D66B0F, 0x4C1BF829, 0x50A28BE6, 0x556E0424, 0x5A82799A,
	                                   0x5FE4435E, 0x6597FA95, 0x6BA27E65, 0x7208F81D, 0x78D0DF9C};
	n = CLIP(n, -127, 127);
	// Both quotient and remainder carry the sign of n, so r + 11 stays within 0..22 and the shift
	// within 4..24. For n = -13, q and r are both -1, and 0x3C686FCE >> 15 gives 0x78D0, about
	// 0.472 in 16.16.
	const int q = n / 12, r = n % 12;
	return kRatios[r + 11] >> (14 - q);
}

// The failure value depends on snap: 0 with it, 0xFFFFFFFF without, so only snapping callers can
// test for a zero step. A device rate of 0 makes fixedMulDiv return 0xFFFFFFFF.
uint32 setupRateConv(uint32 deviceRate, uint32 mul, uint32 srcRate, bool snap) {
	if (!mul || !srcRate)
		return snap ? 0 : 0xFFFFFFFF;
	uint32 rmul = fixedMulDiv(deviceRate, mul, srcRate);
	if (snap) {
		// Steps within 3 of one half become exactly one half.
		if (rmul >= 0x7FFD && rmul <= 0x8003) {
			rmul = 0x8000;
		} else {
			const int16 frac = (int16)(rmul & 0xFFFF);
			// Fractions within 7 of a whole step, on either side, become that whole step: 0x1FFFA
			// and 0x20005 both give 0x20000. That leaves no fraction, so the channel needs no
			// interpolation. Steps up to 7 become 0, and a saturated 0xFFFFFFFF wraps round to 0
			// as well, which callers refuse.
			if (frac >= -7 && frac <= 7)
				rmul = (rmul + 7) & ~0xFFFFu;
			else if (rmul > 0xFFFFFFC0)
				rmul = 0xFFFFFFC0;
		}
	}
	return rmul;
}

void makeSquareWave(uint16 timbre, byte w[256]) {
	static const byte kQ[128] = {
	    128, 130, 131, 133, 134, 136, 137, 139, 141, 142, 144, 145, 147, 148, 150, 151, 153, 154, 156, 157, 159, 161,
	    162, 164, 165, 166, 168, 169, 171, 172, 174, 175, 177, 178, 180, 181, 182, 184, 185, 187, 188, 189, 191, 192,
	    193, 195, 196, 197, 199, 200, 201, 202, 204, 205, 206, 207, 209, 210, 211, 212, 213, 214, 216, 217, 218, 219,
	    220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 233, 234, 235, 236, 237, 237, 238, 239,
	    240, 240, 241, 242, 242, 243, 244, 244, 245, 245, 246, 247, 247, 248, 248, 249, 249, 249, 250, 250, 251, 251,
	    251, 252, 252, 252, 252, 253, 253, 253, 253, 253, 254, 254, 254, 254, 254, 254, 255, 255};
	w[0] = 0;
	// Bit 0 of the timbre has no effect, and bits above the low byte are masked off. The result is
	// the stride through the table; the floor of 8 makes the climb reach index 127 by the
	// sixteenth entry at the latest.
	uint s = (byte)~kQ[(byte) ~(timbre >> 1) & 0x7F];
	if (s < 8)
		s = 8;
	uint i = std::min(s, 127u);
	for (int k = 0; k < 64; ++k) {
		// Entries 1 to 64 climb and 127 down to 64 mirror them, both writes meeting at 64. The
		// second half of the wave is the bitwise complement of the first, so as signed bytes v
		// becomes -1 - v.
		const byte v = (byte)((kQ[i] >> 2) ^ 0x20);
		w[1 + k] = v;
		w[127 - k] = v;
		i = std::min(i + s, 127u);
	}
	for (int k = 0; k < 128; ++k)
		w[128 + k] = (byte)~w[k];
}

} // namespace MacSoundMath

using namespace MacSoundMath;

// A refillable buffer kept twice: _client is what the client's procedure writes, _data the signed
// copy that the channel plays. The channel's _playData points into _data, so it has to be reset
// whenever this object is released or update may have moved the storage.
struct DoubleBufferIntern {
	MacLowLevelPCMDriver::DoubleBuffer _buff;
	const MacLowLevelPCMDriver::DoubleBufferProc *_proc = nullptr;
	std::vector<byte> _client;
	std::vector<byte> _data;
	uint8 bitsPerSample = 8, numChannels = 1, numMixVoices = 1;
	uint32 _dataSize = 0, _bufferSize = 0;

	// Runs once to allocate, then after each call of the client's procedure. The client may change
	// numFrames, so the size is worked out anew: 1024 frames of 16-bit stereo make 4096 bytes.
	// Without the ready flag nothing is copied and the earlier contents play again.
	void update() {
		_bufferSize = (uint32)numChannels * _buff.numFrames * bitsPerSample / 8;
		if (_buff.flags & MacLowLevelPCMDriver::DoubleBuffer::kBufferReady) {
			// Limited to what was allocated before the client wrote, since a raised numFrames gets
			// its storage only further down.
			const uint32 n = std::min(_dataSize, _bufferSize);
			if (bitsPerSample == 8) {
				for (uint32 i = 0; i < n; ++i)
					_data[i] = (byte)(_client[i] - 128);
			} else {
				memcpy(_data.data(), _client.data(), n);
			}
			_buff.flags &= ~MacLowLevelPCMDriver::DoubleBuffer::kBufferReady;
		}
		// Storage grows but never shrinks. Bytes added to _data are 0, which is silence in signed
		// samples.
		if (_dataSize < _bufferSize) {
			_client.assign(_bufferSize, 0);
			_data.resize(_bufferSize, 0);
			_dataSize = _bufferSize;
		}
		// Growing may have moved the vector, so the client's pointer is renewed each time.
		_buff.data = _client.data();
	}
};

// ptr is what execute reads. For queued sounds and wave tables it points into the shared copy
// below, which stays put when the command is moved; for callbacks it is the caller's own pointer.
struct MacLowLevelPCMDriver::SoundCommand {
	uint8 cmd = 0;
	uint16 param1 = 0;
	uint32 param2 = 0;
	const void *ptr = nullptr;
	// The owned copies a queued command keeps.
	std::shared_ptr<PCMSound> sound;
	std::shared_ptr<std::vector<byte>> bytes;
};

enum : uint8 {
	kCmdQuiet = 3,
	kCmdFlush = 4,
	kCmdWait = 10,
	kCmdCallback = 13,
	kCmdNote = 40,
	kCmdTimbre = 44,
	kCmdWaveTable = 60,
	kCmdLoadInstrument = 80,
	kCmdPlaySamples = 81
};

// The frames of a 16-bit mono buffer from pos in steps of step bytes and rmL / 65536 frames,
// while the next position stays before end and the frame within len; returns how many. Kept
// apart from the channel's renderer, whose registers its loop would otherwise lose.
template<bool kOut>
__attribute__((noinline)) uint32 addWords(int32 *dst, uint32 count, const int8 *d, uint32 &posRef, uint32 &accRef,
                                          uint32 step, uint32 rmL, uint32 end, uint32 len) {
	// Frames and fraction from the start in one 16.16 count: the carry of the fraction is the
	// carry of the sum, with no chain of steps between frames.
	const uint32 start = posRef;
	// step counts bytes, two to a frame, hence the halving. With step 2 and rmL 0x8000 the
	// increment is 1.5 frames, and from a zero fraction the frames read are 0, 1, 3 and 4.
	const uint64 inc = ((uint64)(step / 2) << 16) + rmL;
	uint64 at = accRef;
	uint32 pos = start, done = 0;
	for (; done < count; ++done) {
		const uint64 nextAt = at + inc;
		const uint32 next = start + 2 * (uint32)(nextAt >> 16);
		// The frame that would reach the end is left undone, because wrapping or refilling is up
		// to the channel's general loop.
		if (next >= end || pos + 2 > len)
			break;
		if (kOut)
			dst[done] += (int16)READ_UINT16(d + pos);
		pos = next;
		at = nextAt;
	}
	posRef = pos;
	accRef = (uint32)(at & 0xFFFF);
	return done;
}

// One channel's queue, sound and playing position. _playData decides whether anything sounds;
// _tmrInc and _duration decide when the queue moves on. _data is the sound or wave last installed,
// while _playRef keeps alive the bytes now playing, so _data can be replaced in the middle of a
// sound.
class MacSndChannel {
public:
	typedef MacLowLevelPCMDriver Drv;

	MacSndChannel(Drv *drv, Audio::Mixer::SoundType type, Drv::SynthType synth, uint8 attributes,
	              const Drv::ChanCallback *callback, Drv::ChanHandle handle)
	    : _drv(drv), _sndType(type), _synth(synth), _callback(callback), _handle(handle) {
		_interpolate = true;
		_outEnable[0] = _outEnable[1] = true;
		if (synth == Drv::kSampledSynth) {
			if (attributes & 4)
				_interpolate = false;
			// A silenced output is still stepped through like the other one; only the addition to
			// the mix is left out.
			if ((attributes & 3) == 2 || (attributes >> 6) == 2)
				_outEnable[1] = false;
			if ((attributes & 3) == 3)
				_outEnable[0] = false;
		} else {
			_interpolate = false;
		}
		const uint32 r = drv->_status[0].deviceRate;
		// This equals r / 2000, the output frames per half millisecond in 16.16; 131072000 is 2000
		// << 16, which splits the division into whole and fraction.
		const uint32 x = ((r / 131072000) << 16) | ((r % 131072000) / 2000);
		if (x >= 0x10000)
			_tmrRate = ((0x40000000 / x) << 16) | ((0x40000000 % x) / (x >> 16));
		else if (x)
			_tmrRate = 0x40000000 / x;
		if (synth != Drv::kSampledSynth) {
			// These synthesizers play a 256-byte cycle at the pitch of note 69 and step at the
			// Macintosh rate; playNote changes only how fast the phase runs. A wave-table channel
			// has no _data yet and stays silent until a table is loaded.
			_baseFreq = 69;
			_len = 256;
			_loopEnd = 256;
			setStep(setupRateConv(r, 0x10000, MacSoundDriver::kMacRate, false));
			if (synth == Drv::kSquareWaveSynth)
				setTimbre(80);
		}
	}

	Drv *_drv;
	Audio::Mixer::SoundType _sndType;
	Drv::SynthType _synth;
	const Drv::ChanCallback *_callback;
	Drv::ChanHandle _handle;
	bool _interpolate;
	bool _outEnable[2];
	uint8 _flags = 0;
	std::vector<Drv::SoundCommand> _queue;

	std::shared_ptr<std::vector<int8>> _data;
	uint32 _len = 0;
	// What plays: _data's bytes or the double buffer's copy; null when silent.
	const int8 *_playData = nullptr;
	std::shared_ptr<std::vector<int8>> _playRef;
	std::unique_ptr<DoubleBufferIntern> _dblBuff;
	int16 _lastSmp[2] = {0, 0};
	// Whole and fractional part of the step, in source frames per output frame.
	uint16 _rmH = 0, _rmL = 0;
	// _loopSt and _loopEnd describe the sound's loop, with _loopEnd 0 for none. _loopSt2 and
	// _loopLen describe the stretch now playing, which on the first pass starts at 0.
	uint32 _loopSt = 0, _loopEnd = 0, _loopSt2 = 0, _loopLen = 0;
	uint8 _baseFreq = 0, _timbre = 0;
	// Bytes per source frame. _pos, _len and the loop points are byte offsets kept on multiples of
	// it.
	uint16 _frameSize = 1;
	// For sampled sounds the 16.16 source rate; for the other synthesizers the 16.16 phase step
	// that playNote derives from the note.
	uint32 _srate = 0;
	uint32 _pos = 0, _smpWtAcc = 0, _phase = 0;
	uint32 _tmrPos = 0, _tmrInc = 0, _tmrRate = 0, _duration = 0;

	void setStep(uint32 step) {
		_rmH = (uint16)(step >> 16);
		_rmL = (uint16)(step & 0xFFFF);
	}

	// Counts half milliseconds, so 10 lasts 5 ms. A nonzero value also starts the timer, which
	// lets the queue advance past a sound that is still playing; zero clears the count but leaves
	// the timer step as it is.
	void setDuration(uint16 duration) {
		_duration = duration;
		if (duration) {
			_tmrPos = 0;
			_tmrInc = _tmrRate;
		}
	}

	void releaseDoubleBuffer() { _dblBuff.reset(); }

	// Silences the channel but keeps its queue, so the next queued command runs on the next
	// rendered frame.
	void stopPlayback() {
		_playData = nullptr;
		_playRef.reset();
		_tmrInc = 0;
		_duration = 0;
		if (_dblBuff) {
			releaseDoubleBuffer();
			_frameSize = 1;
		}
	}

	// Empties the queue without stopping an ordinary sound. A double buffer does end here, and
	// _playData has to go with it because it points into the buffer's storage.
	void flush() {
		_queue.clear();
		_tmrInc = 0;
		_duration = 0;
		if (_dblBuff) {
			releaseDoubleBuffer();
			_playData = nullptr;
			_playRef.reset();
			_frameSize = 1;
		}
	}

	void loadWaveTable(const byte *data, uint16 size) {
		if (!data) {
			warning("MacSndChannel::loadWaveTable(): nullptr wavetable argument");
			return;
		}
		// The size is fixed because render masks the phase to 0..255 when it reads the wave.
		if (size != 256) {
			warning("MacSndChannel::loadWaveTable(): wave table of %d bytes refused (required: 256)", size);
			return;
		}
		auto wave = std::make_shared<std::vector<int8>>(256);
		for (int i = 0; i < 256; ++i)
			(*wave)[i] = (int8)(data[i] - 128);
		// A sounding note keeps the old table through _playRef; the new one is heard from the next
		// note. setTimbre, by contrast, swaps the playing wave too.
		_data = wave;
	}

	// Copies the sound as signed bytes, so the caller's PCMSound is not needed afterwards.
	// Whatever was playing falls silent until startPlayback. A sound without data gets length 0,
	// which startPlayback turns into silence.
	void setupSound(const Drv::PCMSound *snd) {
		_frameSize = snd->stereo ? 2 : 1;
		const uint32 avail = snd->data ? (uint32)snd->data->size() : 0;
		// Whole frames of the bytes present only, so a frame never reads past the data.
		_len = std::min(snd->len, avail);
		_len -= _len % _frameSize;
		auto data = std::make_shared<std::vector<int8>>(_len);
		for (uint32 i = 0; i < _len; ++i)
			(*data)[i] = (int8)((*snd->data)[i] - 128);
		_data = data;
		_playData = nullptr;
		_playRef.reset();
		_loopSt2 = 0;
		const uint32 loopEnd = std::min(snd->loopend, _len);
		// Loops shorter than 2 bytes, or starting beyond the end, are dropped. The others are cut
		// to whole frames: in stereo, 5..11 becomes 4..10.
		if (loopEnd >= snd->loopst && loopEnd - snd->loopst >= 2) {
			_loopSt = snd->loopst - snd->loopst % _frameSize;
			_loopEnd = loopEnd - loopEnd % _frameSize;
			if (_loopEnd - _loopSt < _frameSize)
				_loopSt = _loopEnd = 0;
		} else {
			_loopSt = _loopEnd = 0;
		}
		_baseFreq = snd->baseFreq;
		_srate = snd->rate;
	}

	void loadInstrument(const Drv::PCMSound *snd) {
		if (!snd) {
			warning("MacSndChannel::loadInstrument(): nullptr sound argument");
			return;
		}
		setupSound(snd);
		setStep(snd->rate ? fixedMulDiv(_drv->_status[0].deviceRate, 0x10000, snd->rate) : 0xFFFFFFFF);
	}

	void playSamples(const Drv::PCMSound *snd) {
		if (!snd) {
			warning("%s(): nullptr sound argument", "playSamples");
			return;
		}
		// Plays the sound as note 60: a base note of 60 keeps its own rate, 72 halves it. The step
		// is worked out before anything is changed, so a refused sound leaves the channel as it
		// was.
		const uint32 step =
		    setupRateConv(_drv->_status[0].deviceRate, semitoneRatio(60 - snd->baseFreq), snd->rate, true);
		if (!step) {
			warning("MacSndChannel::playSamples(): sound of rate %u refused", snd->rate);
			return;
		}
		setStep(step);
		setupSound(snd);
		// With the timer off, the queue waits until the samples run out; a looped sound holds it
		// until another command steps in.
		_duration = _tmrPos = _tmrInc = 0;
		startPlayback();
	}

	void playNote(uint8 note, uint16 duration) {
		// Only the low seven bits name the note. Zero is a rest that stops the sound and ignores
		// the duration.
		if (!(note & 0x7F)) {
			stopPlayback();
			return;
		}
		const uint32 ratio = semitoneRatio((note & 0x7F) - _baseFreq);
		if (_synth == Drv::kSampledSynth) {
			const uint32 step = setupRateConv(_drv->_status[0].deviceRate, ratio, _srate, true);
			if (!step) {
				warning("MacSndChannel::playNote(): no instrument rate for note %d", note & 0x7F);
				return;
			}
			setStep(step);
		} else {
			const uint32 hi = ratio >> 16, lo = ratio & 0xFFFF;
			// Multiplies the ratio by 5 + 4026/65536 in 16.16, the wave entries passed per
			// Macintosh frame at 440 Hz. Note 69 has ratio 0x10000 and gives 5 * 65536 + 4026 =
			// 331706, about 5.0614 entries; times 22254.5454 and divided by 256 that is 440 Hz.
			_srate = ((hi * 5) << 16) + hi * 4026 + lo * 5 + ((lo * 4026) >> 16);
		}
		_duration = duration;
		// Without a duration the timer stands still, and render then holds the queue for as long
		// as the note sounds.
		_tmrInc = duration ? _tmrRate : 0;
		_tmrPos = 0;
		startPlayback();
	}

	void startPlayback() {
		if (!_data || _len < _frameSize) {
			_playData = nullptr;
			_playRef.reset();
			return;
		}
		_playRef = _data;
		_playData = _data->data();
		_lastSmp[0] = _playData[0];
		_lastSmp[1] = _len >= 2u * _frameSize ? _playData[1] : _playData[0];
		if (_frameSize == 1)
			_lastSmp[1] = _lastSmp[0];
		_pos = _loopSt2 = _smpWtAcc = _phase = 0;
		// The first pass runs from the very start to the loop's end, or to the end of the data
		// without a loop; render narrows the region to the loop itself at the first wrap.
		_loopLen = _loopEnd ? _loopEnd : _len;
	}

	void setTimbre(uint16 timbre) {
		auto wave = std::make_shared<std::vector<int8>>(256);
		makeSquareWave(timbre, (byte *)wave->data());
		_data = wave;
		// Swaps the wave under a sounding note without touching the phase, so the tone goes on
		// from the same point of its cycle.
		if (_playData && !_dblBuff) {
			_playRef = _data;
			_playData = _data->data();
		}
		_timbre = (uint8)timbre;
	}

	// Starts with 1024 frames of silence: the client's procedure is first called when render
	// reaches the end of that buffer, not from here.
	bool playDoubleBuffer(uint8 numChannels, uint8 bits, uint32 rate, const Drv::DoubleBufferProc *proc, uint8 voices) {
		if (!numChannels || !bits || !rate || !proc || !voices || (bits != 8 && bits != 16)) {
			warning("%s(): Invalid argument", "playDoubleBuffer");
			return false;
		}
		if (_dblBuff) {
			warning("%s(): Double buffer already in use", "playDoubleBuffer");
			return false;
		}
		_dblBuff.reset(new DoubleBufferIntern());
		_dblBuff->_buff.numFrames = 1024;
		_dblBuff->_buff.chan = _handle;
		_dblBuff->_proc = proc;
		_dblBuff->bitsPerSample = bits;
		_dblBuff->numChannels = numChannels;
		_dblBuff->numMixVoices = voices;
		_dblBuff->update();
		setStep(setupRateConv(_drv->_status[0].deviceRate, 0x10000, rate, false));
		_playRef.reset();
		_playData = (const int8 *)_dblBuff->_data.data();
		_pos = _smpWtAcc = _loopSt2 = _loopEnd = _phase = 0;
		_tmrPos = _tmrInc = _duration = 0;
		_frameSize = (uint16)(bits / 8 * numChannels);
		_srate = rate;
		_len = _loopLen = _dblBuff->_bufferSize;
		readFrame(0, _lastSmp);
		_drv->_status[0].flags &= ~MacSoundDriver::kStatusDone;
		// The busy bit matters beyond reporting, since feed passes over a channel that has neither
		// it nor a queued command.
		_flags = (uint8)((_flags | Drv::kChanBusy) & ~Drv::kChanDone);
		return true;
	}

	void runNextCommand() {
		_drv->_status[0].flags &= ~MacSoundDriver::kStatusDone;
		_flags = (uint8)((_flags | Drv::kChanBusy) & ~Drv::kChanDone);
		// Taken off the queue first: a flush or a callback may change the queue.
		Drv::SoundCommand c = std::move(_queue.front());
		_queue.erase(_queue.begin());
		execute(c);
	}

	// Serves queued commands from render as well as the immediate ones that postCommand passes on.
	// A callback therefore may run in the middle of feed.
	void execute(const Drv::SoundCommand &c) {
		switch (c.cmd) {
			case kCmdQuiet:
				stopPlayback();
				break;
			case kCmdFlush:
				flush();
				break;
			case kCmdWait:
				setDuration(c.param1);
				break;
			case kCmdCallback:
				if (_callback && _callback->isValid())
					(*_callback)(c.param1, c.ptr);
				break;
			case kCmdNote:
				playNote((uint8)(c.param1 & 0xFF), (uint16)(c.param2 & 0xFFFF));
				break;
			case kCmdTimbre:
				if (c.param1 != _timbre)
					setTimbre(c.param1);
				break;
			case kCmdWaveTable:
				loadWaveTable((const byte *)c.ptr, c.param1);
				break;
			case kCmdLoadInstrument:
				loadInstrument((const Drv::PCMSound *)c.ptr);
				break;
			case kCmdPlaySamples:
				playSamples((const Drv::PCMSound *)c.ptr);
				break;
			default:
				break;
		}
	}

	const int8 *bytesOf() const { return _dblBuff ? (const int8 *)_dblBuff->_data.data() : _playData; }

	// The frame at byte offset p into what plays, one value per source channel.
	void readFrame(uint32 p, int16 out[2]) const {
		const int8 *d = bytesOf();
		// A frame that does not fit reads as silence.
		if (!d || p + _frameSize > _len) {
			out[0] = out[1] = 0;
			return;
		}
		if (_frameSize == 1) {
			out[0] = out[1] = d[p];
			return;
		}
		const bool words = _dblBuff && _dblBuff->bitsPerSample == 16;
		for (int i = 0; i < 2; ++i) {
			const uint32 at = p + (uint32)i * (words ? 2 : 1);
			// A mono source has no second value in its frame, so the first one serves both
			// outputs.
			if (at + (words ? 2 : 1) > p + _frameSize)
				out[i] = out[0];
			else
				out[i] = words ? (int16)READ_UINT16(d + at) : (int16)d[at];
		}
	}

	// The frame before pos, taken within the region that plays.
	void lastFrameBefore(uint32 pos, uint32 regionStart, uint32 regionLen) {
		// Inside the region, as almost always: no wrapping to work out.
		if (pos >= regionStart + _frameSize && pos <= regionStart + regionLen && pos <= _len) {
			readFrame(pos - _frameSize, _lastSmp);
			return;
		}
		if (!regionLen) {
			readFrame(0, _lastSmp);
			return;
		}
		// Wraps backwards within the region. For a region of 50 bytes from 100 and pos 100, p is
		// -1, becomes 49, and the frame at 149 is read, the one heard just before the loop starts
		// over.
		int64 p = (int64)pos - _frameSize - regionStart;
		p %= regionLen;
		if (p < 0)
			p += regionLen;
		uint32 at = regionStart + (uint32)p;
		at -= at % _frameSize;
		readFrame(at, _lastSmp);
	}

	// The frames of a mono sample that plays without a duration, up to the one that reaches the
	// end of its region: the common case, kept in registers. Returns how many it rendered.
	uint32 renderMonoSample(int32 *dst, uint32 count) {
		const uint32 end = _loopSt2 + _loopLen;
		const bool interp = _interpolate && _rmL;
		const bool out = _outEnable[0];
		const int8 *d = _playData;
		uint32 pos = _pos, acc = _smpWtAcc, phase = _phase;
		int32 last = _lastSmp[0];
		uint32 done = 0;
		for (; done < count; ++done) {
			uint32 next = pos + _rmH, nextAcc = acc + _rmL;
			uint32 nextPhase = phase + (uint32)_rmH * _srate;
			if (nextAcc > 0xFFFF) {
				nextAcc &= 0xFFFF;
				++next;
				nextPhase += _srate;
			}
			// The frame that reaches the end is not rendered here; render's general path takes it
			// and handles the loop or the stop.
			if (next >= end || next > _len)
				break;
			int32 v = d[pos];
			// Blends from the previous sample towards this one by the fraction, halved to 15 bits.
			// With last 10, v 20 and a fraction of 0x8000 the result is 15.
			if (interp)
				v = (int16)(last + (((int64)(v - last) * (int32)(acc >> 1)) >> 15));
			if (out)
				dst[done] += v;
			// The neighbour just before the new position, not the sample last played; the two
			// differ when a step skips samples. lastFrameBefore follows the same rule.
			if (interp && next != pos)
				last = d[next - 1];
			pos = next;
			acc = nextAcc;
			phase = nextPhase;
		}
		_pos = pos;
		_smpWtAcc = acc;
		_phase = phase;
		_lastSmp[0] = _lastSmp[1] = (int16)last;
		return done;
	}

	// The frames of a mono 16-bit double buffer without interpolation, up to the one that
	// reaches the buffer's end: what the sampled synthesizers' voices come through.
	uint32 renderMonoWords(int32 *dst, uint32 count) {
		const uint32 end = _loopSt2 + _loopLen, len = _len, rmL = _rmL, srate = _srate;
		const bool out = _outEnable[0];
		const int8 *d = _playData;
		const uint32 step = 2 * (uint32)_rmH;
		const uint32 start = _pos;
		uint32 pos = start, acc = _smpWtAcc;
		const uint32 done = out ? addWords<true>(dst, count, d, pos, acc, step, rmL, end, len)
		                        : addWords<false>(dst, count, d, pos, acc, step, rmL, end, len);
		// The phase took a step a frame and the rate at each carry, as the position did.
		const uint32 carries = (pos - start - done * step) / 2;
		_phase += done * ((uint32)_rmH * srate) + carries * srate;
		_pos = pos;
		_smpWtAcc = acc;
		return done;
	}

	// count is in samples, not frames, and stereo output is interleaved. The channel's state is
	// updated as it goes, so a sound continues seamlessly across blocks of any length.
	void render(int32 *dst, uint32 count, int numOut) {
		for (uint32 done = 0; done + numOut <= count; done += numOut, dst += numOut) {
			// The fast loops serve only mono output of untimed sampled sounds, where no command
			// can fall due before the sound ends. They stop short of the end, and the code below
			// renders that frame.
			if (numOut == 1 && _synth == Drv::kSampledSynth && _playData && !_tmrInc) {
				uint32 n = 0;
				if (!_dblBuff && _frameSize == 1)
					n = renderMonoSample(dst, count - done);
				else if (_dblBuff && _frameSize == 2 && _dblBuff->bitsPerSample == 16 && !(_interpolate && _rmL) &&
				         _smpWtAcc <= 0xFFFF)
					n = renderMonoWords(dst, count - done);
				done += n;
				dst += n;
				if (done + numOut > count)
					break;
			}
			// An untimed sound holds the queue until it ends, a duration until it has run down. At
			// most one command is taken per output frame. With nothing queued the channel is
			// marked done, and feed then leaves it out from the next block on.
			if (!(_playData && !_tmrInc) && !_duration) {
				if (!_queue.empty()) {
					runNextCommand();
				} else {
					_flags = (uint8)((_flags & ~Drv::kChanBusy) | Drv::kChanDone);
				}
			}
			// Worked out again for each frame, because the command just run may have changed the
			// sound, its format or the step.
			const bool words = _dblBuff && _dblBuff->bitsPerSample == 16;
			const uint32 b = words ? 2 : 1;
			const bool interp = _interpolate && _rmL;
			int32 v = 0;
			for (int i = 0; i < numOut; ++i) {
				// When the source has fewer channels than the output, v keeps the first channel's
				// value and goes to both sides.
				if ((uint32)i * b < _frameSize) {
					if (!_playData) {
						v = 0;
					} else if (_synth == Drv::kSampledSynth) {
						const uint32 at = _pos + (uint32)i * b;
						v = words ? (int16)READ_UINT16(_playData + at) : _playData[at];
						if (interp)
							v = (int16)(_lastSmp[i] + (((int64)(v - _lastSmp[i]) * (int32)(_smpWtAcc >> 1)) >> 15));
					} else {
						v = _playData[(_phase >> 16) & 0xFF];
					}
				}
				if (_outEnable[i])
					dst[i] += v;
			}
			const uint32 oldPos = _pos;
			_smpWtAcc += _rmL;
			_pos += (uint32)_rmH * _frameSize;
			_phase += (uint32)_rmH * _srate;
			if (_smpWtAcc > 0xFFFF) {
				_smpWtAcc &= 0xFFFF;
				_pos += _frameSize;
				_phase += _srate;
			}
			_tmrPos += _tmrInc;
			// One half millisecond has passed for each 0x40000000; it is a loop because a low
			// device rate can fit several into one frame.
			while (_tmrPos > 0x3FFFFFFF) {
				_tmrPos -= 0x40000000;
				if (_duration)
					--_duration;
			}
			// Waves are read through the masked phase and never reach an end, so only a sampled
			// sound that moved needs the checks below.
			if (_synth != Drv::kSampledSynth || !_playData || _pos == oldPos)
				continue;
			if (interp)
				lastFrameBefore(_pos, _loopSt2, _loopLen);
			if (_pos < _loopSt2 + _loopLen)
				continue;
			if (_loopEnd) {
				// From here on only the loop repeats, and the overshoot is kept: with a loop of
				// 100..150, position 153 continues at 103.
				_loopSt2 = _loopSt;
				_loopLen = _loopEnd - _loopSt;
				_pos = _loopSt + (_pos - _loopSt) % _loopLen;
				if (interp)
					lastFrameBefore(_pos, _loopSt2, _loopLen);
			} else if (_dblBuff && (_dblBuff->_buff.flags & Drv::DoubleBuffer::kLastBufferLast)) {
				releaseDoubleBuffer();
				_playData = nullptr;
				_frameSize = 1;
			} else if (_dblBuff) {
				const uint32 oldSize = _dblBuff->_bufferSize;
				if (_dblBuff->_proc && _dblBuff->_proc->isValid())
					(*_dblBuff->_proc)(&_dblBuff->_buff);
				// The client's procedure may have quieted or flushed this channel, which frees the
				// buffer.
				if (!_dblBuff)
					continue;
				_dblBuff->update();
				_playData = (const int8 *)_dblBuff->_data.data();
				_len = _loopLen = _dblBuff->_bufferSize;
				// With an unchanged size the overshoot carries into the new buffer, which keeps
				// the timing even; otherwise playing starts at its first frame.
				if (_len == oldSize && _len) {
					const uint32 old = _pos;
					_pos = old % _len;
					if (interp)
						lastFrameBefore(old % _len, 0, _len);
				} else {
					_pos = 0;
					if (interp)
						readFrame(0, _lastSmp);
				}
				// Covers a client that set numFrames to 0: nothing is left to read, so the channel
				// falls silent.
				if (_pos + _frameSize > _len)
					_playData = nullptr;
			} else {
				_playData = nullptr;
				_playRef.reset();
			}
		}
	}
};

MacLowLevelPCMDriver::MacLowLevelPCMDriver(Common::Mutex &mutex, uint32 deviceRate, bool internal16Bit)
    : MacSoundDriver(mutex, internal16Bit) {
	for (Status &s : _status) {
		s.deviceRate = deviceRate;
		s.streamDivisor = 0;
		s.interpolationAllowed = true;
		s.flags = 0;
	}
}

MacLowLevelPCMDriver::~MacLowLevelPCMDriver() {
	for (auto &c : _channels)
		c->flush();
	_channels.clear();
}

MacLowLevelPCMDriver::ChanHandle MacLowLevelPCMDriver::createChannel(Audio::Mixer::SoundType type, SynthType synth,
                                                                     uint8 attributes, const ChanCallback *callback) {
	Common::StackLock lock(_mixerLock);
	ChanHandle h = _nextHandle;
	// Unique among the live channels, never 0.
	while (!h || std::any_of(_channels.begin(), _channels.end(), [h](const auto &c) { return c->_handle == h; }))
		++h;
	_nextHandle = h + 1;
	_channels.emplace_back(new MacSndChannel(this, type, synth, attributes, callback, h));
	updateStatus(type);
	return h;
}

// Returns a pointer that stays valid only while the channel exists, so callers hold the mixer's
// lock for as long as they use it.
MacSndChannel *MacLowLevelPCMDriver::findAndCheck(ChanHandle handle, const char *caller, SynthType required) const {
	for (const auto &c : _channels) {
		if (c->_handle != handle)
			continue;
		if (required != kAnySynth && c->_synth != required) {
			warning("%s(): Wrong channel synth type '%d' (required: '%d')", caller, c->_synth, required);
			return nullptr;
		}
		return c.get();
	}
	warning("%s(): Channel not found", caller);
	return nullptr;
}

void MacLowLevelPCMDriver::disposeChannel(ChanHandle handle) {
	Common::StackLock lock(_mixerLock);
	MacSndChannel *ch = findAndCheck(handle, "disposeChannel", kAnySynth);
	if (!ch)
		return;
	// Read before the channel is erased, because the recount must come after it.
	const Audio::Mixer::SoundType type = ch->_sndType;
	ch->flush();
	for (auto it = _channels.begin(); it != _channels.end(); ++it) {
		if (it->get() == ch) {
			_channels.erase(it);
			break;
		}
	}
	updateStatus(type);
}

// Must follow each change in the channels or their double buffers made through the driver.
// Interpolation is judged over the channels of all types, while voices count only for the given
// one.
void MacLowLevelPCMDriver::updateStatus(Audio::Mixer::SoundType type) {
	Status &st = _status[type & 3];
	st.interpolationAllowed = true;
	int dblBuffers = 0;
	int voices = 0;
	for (const auto &c : _channels) {
		if (!c->_interpolate)
			st.interpolationAllowed = false;
		if (c->_sndType != type)
			continue;
		if (c->_dblBuff) {
			++dblBuffers;
			voices += c->_dblBuff->numMixVoices;
		} else {
			++voices;
		}
	}
	if (_smpSize == 2) {
		// 16-bit output leaves the scaling to the stream: a plain channel beside a double buffer
		// of four voices gives 5, and no channels give 0. 8-bit output is scaled in feed by a
		// divisor of at least 1.
		st.streamDivisor = voices;
		_internalDivisor[type & 3] = 1;
	} else {
		st.streamDivisor = 1;
		_internalDivisor[type & 3] = MAX<int32>((int32)_channels.size() - dblBuffers, 1);
	}
}

void MacLowLevelPCMDriver::postCommand(MacSndChannel *chan, bool enqueue, SoundCommand &cmd) {
	if (enqueue) {
		chan->_queue.push_back(std::move(cmd));
		return;
	}
	switch (cmd.cmd) {
		case kCmdWait:
			chan->setDuration(cmd.param1);
			break;
		case kCmdQuiet:
			chan->stopPlayback();
			break;
		case kCmdFlush:
			chan->flush();
			break;
		case kCmdTimbre:
			if (cmd.param1 != chan->_timbre)
				chan->setTimbre(cmd.param1);
			break;
		case kCmdCallback:
		case kCmdWaveTable:
		case kCmdLoadInstrument:
			chan->execute(cmd);
			break;
		default:
			// Notes and samples are started by render, not here. Ahead of the queue they still
			// wait for an untimed sound or a running duration, and two posted in a row run in
			// reverse order.
			chan->_queue.insert(chan->_queue.begin(), std::move(cmd));
			break;
	}
}

namespace {

MacLowLevelPCMDriver::SoundCommand soundCommand(uint8 code, uint16 p1 = 0, uint32 p2 = 0) {
	MacLowLevelPCMDriver::SoundCommand c;
	c.cmd = code;
	c.param1 = p1;
	c.param2 = p2;
	return c;
}

} // namespace

void MacLowLevelPCMDriver::post(ChanHandle handle, const char *caller, SynthType required, bool enqueue,
                                SoundCommand &cmd) {
	Common::StackLock lock(_mixerLock);
	if (MacSndChannel *ch = findAndCheck(handle, caller, required))
		postCommand(ch, enqueue, cmd);
}

void MacLowLevelPCMDriver::playSamples(ChanHandle handle, bool enqueue, const PCMSound *sound) {
	if (!sound || !sound->data)
		return;
	// Always a copy: an immediate one waits at the head of the queue.
	SoundCommand c = soundCommand(kCmdPlaySamples, 0, 1);
	c.sound = std::make_shared<PCMSound>(*sound);
	c.ptr = c.sound.get();
	post(handle, "playSamples", kSampledSynth, enqueue, c);
}

void MacLowLevelPCMDriver::loadInstrument(ChanHandle handle, bool enqueue, const PCMSound *sound) {
	if (!sound || !sound->data)
		return;
	SoundCommand c = soundCommand(kCmdLoadInstrument, 0, enqueue ? 1 : 0);
	if (enqueue)
		c.sound = std::make_shared<PCMSound>(*sound);
	// An immediate load is carried out before post returns, so the caller's own sound can be used
	// without a copy. A queued one points to the copy, which shares the sample bytes.
	c.ptr = enqueue ? (const void *)c.sound.get() : sound;
	post(handle, "loadInstrument", kSampledSynth, enqueue, c);
}

void MacLowLevelPCMDriver::loadWaveTable(ChanHandle handle, bool enqueue, const byte *data, uint16 size) {
	if (!data || !size)
		return;
	SoundCommand c = soundCommand(kCmdWaveTable, size, enqueue ? 2 : 0);
	// Sizes other than 256 are refused only when the command runs, so a queued table of the wrong
	// size brings its warning later.
	if (enqueue)
		c.bytes = std::make_shared<std::vector<byte>>(data, data + size);
	c.ptr = enqueue ? (const void *)c.bytes->data() : data;
	post(handle, "loadWaveTable", kWaveTableSynth, enqueue, c);
}

void MacLowLevelPCMDriver::playNote(ChanHandle handle, bool enqueue, uint8 note, uint16 duration) {
	SoundCommand c = soundCommand(kCmdNote, note, duration);
	post(handle, "playNote", kAnySynth, enqueue, c);
}

void MacLowLevelPCMDriver::quiet(ChanHandle handle, bool enqueue) {
	SoundCommand c = soundCommand(kCmdQuiet);
	post(handle, "quiet", kAnySynth, enqueue, c);
}

void MacLowLevelPCMDriver::flush(ChanHandle handle, bool enqueue) {
	SoundCommand c = soundCommand(kCmdFlush);
	post(handle, "flush", kAnySynth, enqueue, c);
}

void MacLowLevelPCMDriver::wait(ChanHandle handle, bool enqueue, uint16 duration) {
	SoundCommand c = soundCommand(kCmdWait, duration);
	post(handle, "wait", kAnySynth, enqueue, c);
}

void MacLowLevelPCMDriver::setTimbre(ChanHandle handle, bool enqueue, uint16 timbre) {
	SoundCommand c = soundCommand(kCmdTimbre, timbre);
	post(handle, "setTimbre", kSquareWaveSynth, enqueue, c);
}

void MacLowLevelPCMDriver::callback(ChanHandle handle, bool enqueue, uint16 value, const void *ptr) {
	SoundCommand c = soundCommand(kCmdCallback, value, 0);
	c.ptr = ptr;
	post(handle, "callback", kAnySynth, enqueue, c);
}

bool MacLowLevelPCMDriver::playDoubleBuffer(ChanHandle handle, uint8 numChannels, uint8 bitsPerSample, uint32 rate,
                                            const DoubleBufferProc *proc, uint8 numMixVoices) {
	if (!proc) {
		warning("%s(): callback argument required", "playDoubleBuffer");
		return false;
	}
	Common::StackLock lock(_mixerLock);
	MacSndChannel *ch = findAndCheck(handle, "playDoubleBuffer", kSampledSynth);
	if (!ch)
		return false;
	if (!ch->playDoubleBuffer(numChannels, bitsPerSample, rate, proc, numMixVoices))
		return false;
	// The buffer counts with its mix voices instead of as one channel, so the divisors change once
	// it has started.
	updateStatus(ch->_sndType);
	return true;
}

uint8 MacLowLevelPCMDriver::getChannelStatus(ChanHandle handle) const {
	for (const auto &c : _channels)
		if (c->_handle == handle)
			return c->_flags;
	return 0;
}

void MacLowLevelPCMDriver::clearChannelFlags(ChanHandle handle, uint8 mask) {
	for (const auto &c : _channels)
		if (c->_handle == handle)
			c->_flags &= (uint8)~mask;
}

// Adds to dst rather than overwriting it, so several drivers can share a block. byteSize covers
// both sides when expandStereo is set, and the mix buffer only ever grows.
void MacLowLevelPCMDriver::feed(int8 *dst, uint32 byteSize, Audio::Mixer::SoundType type, bool expandStereo) {
	if (!dst)
		return;
	assert(byteSize % _smpSize == 0);
	const uint32 n = byteSize / _smpSize;
	if (_mixBuffer.size() < n)
		_mixBuffer.resize(n);
	std::fill(_mixBuffer.begin(), _mixBuffer.begin() + n, 0);
	bool rendered = false;
	for (const auto &c : _channels) {
		if (c->_sndType != type || (c->_queue.empty() && !(c->_flags & kChanBusy)))
			continue;
		c->render(_mixBuffer.data(), n, expandStereo ? 2 : 1);
		rendered = true;
	}
	if (!rendered)
		return;
	if (_smpSize == 2) {
		int16 *d = (int16 *)dst;
		// The clip applies to this driver's sum: two channels at 20000 give 32767. The addition to
		// dst then wraps modulo 65536.
		for (uint32 i = 0; i < n; ++i)
			d[i] = (int16)(uint16)((uint16)d[i] + (uint16)(int16)CLIP<int32>(_mixBuffer[i], -32768, 32767));
	} else {
		const int32 div = _internalDivisor[type & 3];
		// Divided before clipping, so two channels at 100 each with a divisor of 2 give 100
		// instead of being cut at 127.
		for (uint32 i = 0; i < n; ++i)
			dst[i] = (int8)(uint8)((uint8)dst[i] + (uint8)(int8)CLIP<int32>(_mixBuffer[i] / div, -128, 127));
	}
}

// Expects 22 readable bytes and the number of sample bytes that follow. Counts beyond that number
// are lowered to it: a length of 5000 with 1000 bytes present becomes 1000. Sounds read this way
// are mono.
bool MacSndResource::readHeader(const byte *h, uint32 available) {
	_snd.len = READ_BE_UINT32(h + 4);
	_snd.rate = READ_BE_UINT32(h + 8);
	_snd.loopst = READ_BE_UINT32(h + 12);
	_snd.loopend = READ_BE_UINT32(h + 16);
	_snd.enc = h[20];
	_snd.baseFreq = h[21];
	_snd.stereo = 0;
	if (available < _snd.len) {
		debug(6,
		      "%s(): Invalid data in resource '%d' - Fixing out of range samples count (samples buffer size '%d', "
		      "samples count '%d')",
		      "MacSndResource", _id, available, _snd.len);
		_snd.len = available;
	}
	if ((int32)_snd.loopend > (int32)available) {
		debug(6,
		      "%s(): Invalid data in resource '%d' - Fixing out of range loop end (samples buffer size '%d', loop "
		      "end '%d')",
		      "MacSndResource", _id, available, _snd.loopend);
		_snd.loopend = available;
	}
	// A loop end read as negative, or past the length, is cut to the length.
	if (_snd.loopend > _snd.len)
		_snd.loopend = _snd.len;
	return true;
}

MacSndResource::MacSndResource(uint32 id, Common::SeekableReadStream &in, const Common::String &name)
    : _id(id), _name(name) {
	const int64 size = in.size();
	byte header[22];
	uint32 n = 0, m = 0;
	int64 at = 0;
	if (size >= 4 && in.seek(2)) {
		n = in.readUint16BE();
		// Skips n entries of 6 bytes, then a count m and m entries of 8 bytes. With one of each, m
		// is read at 10, the header at 20 and the samples from 42.
		at = 4 + 6 * (int64)n;
	}
	if (size < 4 || at + 2 > size || !in.seek(at)) {
		warning("MacSndResource(): resource '%d' is too short for its synth entries", id);
		return;
	}
	m = in.readUint16BE();
	at += 2 + 8 * (int64)m;
	if (at + 22 > size || !in.seek(at) || in.read(header, 22) != 22) {
		warning("MacSndResource(): resource '%d' is too short for its sound header", id);
		return;
	}
	const uint32 s = (uint32)(size - at - 22);
	readHeader(header, s);
	auto data = std::make_shared<std::vector<byte>>(s);
	if (s && in.read(data->data(), s) != s)
		error("%s(): Data error", "MacSndResource");
	// Set last, so after any early return above data() gives null and the half-read sound is not
	// offered.
	_snd.data = data;
}

MacSndResource::MacSndResource(uint32 id, const byte *in, uint32 size) : _id(id) {
	if (!in || size < 22) {
		warning("MacSndResource(): sound '%d' is too short for its sound header", id);
		return;
	}
	const uint32 s = size - 22;
	readHeader(in, s);
	// Copies the samples, so the caller's block may be freed afterwards.
	_snd.data = std::make_shared<std::vector<byte>>(in + 22, in + size);
}

} // namespace Quarn
