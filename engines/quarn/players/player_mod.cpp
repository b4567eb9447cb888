#include "engines/quarn/players/player_mod.h"

#include "audio/decoders/raw.h"
#include "common/textconsole.h"
#include "common/util.h"

#include <cstdlib>
#include <cstring>

namespace Quarn {

Player_MOD::Player_MOD(Audio::Mixer *mixer)
    : _mixer(mixer), _mixamt(0), _mixpos(0), _sampleRate((int)mixer->getOutputRate()), _maxvol(255), _playproc(nullptr),
      _playparam(nullptr) {
	memset(_channels, 0, sizeof(_channels));
	_mixer->playStream(Audio::Mixer::kPlainSoundType, &_soundHandle, this, -1, Audio::Mixer::kMaxChannelVolume, 0,
	                   DisposeAfterUse::NO, true);
}

Player_MOD::~Player_MOD() {
	// Not under our lock: the mixer holds its own while it reads us.
	_mixer->stopHandle(_soundHandle);
	for (ModChannel &ch : _channels)
		delete ch.input;
}

Player_MOD::ModChannel *Player_MOD::find(int id) {
	for (ModChannel &ch : _channels)
		if (ch.id == id)
			return &ch;
	return nullptr;
}

void Player_MOD::startChannel(int id, void *data, int size, int rate, uint8 vol, int loopStart, int loopEnd, int8 pan) {
	if (id == 0)
		error("player_mod - attempted to start channel id 0");
	if (rate <= 0 || size <= 0 || !data) {
		warning("player_mod - refused a sample of %d bytes at %d Hz", size, rate);
		free(data);
		return;
	}
	Common::StackLock lock(_mutex);
	ModChannel *ch = find(0);
	if (!ch) {
		warning("player_mod - too many music channels playing (%i max)", (int)MOD_MAXCHANS);
		free(data);
		return;
	}
	// A loop past the sample plays what of it lies inside the sample.
	if (loopEnd > size)
		loopEnd = size;
	if (loopStart < 0)
		loopStart = 0;
	Audio::SeekableAudioStream *raw =
	    Audio::makeRawStream((const byte *)data, (uint32)size, rate, 0, DisposeAfterUse::YES);
	if (!raw)
		return;
	Audio::AudioStream *input = raw;
	if (loopStart < loopEnd) {
		input = new Audio::SubLoopingAudioStream(raw, 0, Audio::Timestamp(0, (uint)loopStart, (uint)rate),
		                                         Audio::Timestamp(0, (uint)loopEnd, (uint)rate), DisposeAfterUse::YES);
	}
	ch->id = id;
	ch->vol = vol;
	ch->pan = pan;
	ch->freq = (uint16)rate;
	ch->ctr = 0;
	ch->input = input;
	ch->aheadCount = ch->aheadPos = 0;
	ch->pos = 0;
	nextSample(*ch);
}

void Player_MOD::stopChannel(int id) {
	if (id == 0)
		error("player_mod - attempted to stop channel id 0");
	Common::StackLock lock(_mutex);
	for (ModChannel &ch : _channels) {
		if (ch.id == id) {
			delete ch.input;
			memset(&ch, 0, sizeof(ch));
		}
	}
}

void Player_MOD::setChannelVolume(int id, uint8 vol) {
	if (id == 0)
		error("player_mod - attempted to set volume for channel id 0");
	Common::StackLock lock(_mutex);
	if (ModChannel *ch = find(id))
		ch->vol = vol;
}

void Player_MOD::setChannelPan(int id, int8 pan) {
	if (id == 0)
		error("player_mod - attempted to set pan for channel id 0");
	Common::StackLock lock(_mutex);
	if (ModChannel *ch = find(id))
		ch->pan = pan;
}

void Player_MOD::setChannelFrequency(int id, int freq) {
	if (id == 0)
		error("player_mod - attempted to set frequency for channel id 0");
	Common::StackLock lock(_mutex);
	if (ModChannel *ch = find(id)) {
		if (freq > kMaxFrequency)
			freq = kMaxFrequency;
		if (freq < 0)
			freq = 0;
		ch->freq = (uint16)freq;
	}
}

void Player_MOD::setUpdateCallback(UpdateCallback proc, void *param, int ticksPerSecond) {
	Common::StackLock lock(_mutex);
	if (ticksPerSecond < 1)
		ticksPerSecond = 1;
	if (ticksPerSecond > _sampleRate)
		ticksPerSecond = _sampleRate;
	_playproc = proc;
	_playparam = param;
	_mixamt = (uint32)(_sampleRate / ticksPerSecond);
}

void Player_MOD::clearUpdateCallback() {
	Common::StackLock lock(_mutex);
	_playproc = nullptr;
	_playparam = nullptr;
	_mixamt = 0;
}

bool Player_MOD::channelPlays(int id) {
	Common::StackLock lock(_mutex);
	return id != 0 && find(id);
}

int Player_MOD::channelFreq(int id) {
	Common::StackLock lock(_mutex);
	const ModChannel *ch = id ? find(id) : nullptr;
	return ch ? ch->freq : -1;
}

int Player_MOD::channelVol(int id) {
	Common::StackLock lock(_mutex);
	const ModChannel *ch = id ? find(id) : nullptr;
	return ch ? ch->vol : -1;
}

int Player_MOD::channelPan(int id) {
	Common::StackLock lock(_mutex);
	const ModChannel *ch = id ? find(id) : nullptr;
	return ch ? ch->pan : 0;
}

int Player_MOD::readBuffer(int16 *buffer, const int numSamples) {
	Common::StackLock lock(_mutex);
	mix(buffer, (uint)numSamples / 2);
	return numSamples;
}

void Player_MOD::mix(int16 *data, uint frames) {
	memset(data, 0, sizeof(int16) * 2 * frames);
	int16 *out = data;
	while (frames > 0) {
		uint run;
		if (_playproc && _mixamt) {
			run = _mixamt - _mixpos;
			if (_mixpos == 0)
				_playproc(_playparam);
			if (frames < run) {
				_mixpos += frames;
				run = frames;
			} else {
				_mixpos = 0;
			}
		} else {
			run = frames;
		}
		for (ModChannel &ch : _channels)
			if (ch.id)
				mixChannel(ch, out, run);
		out += 2 * run;
		frames -= run;
	}
}

bool Player_MOD::nextSample(ModChannel &ch) {
	if (ch.aheadPos == ch.aheadCount) {
		const int n = ch.input->readBuffer(ch.ahead, kReadAhead);
		if (n <= 0)
			return false;
		ch.aheadCount = (uint16)n;
		ch.aheadPos = 0;
	}
	ch.pos = ch.ahead[ch.aheadPos++];
	return true;
}

namespace {

// a * 65536 / d as C++ divides (towards zero); magic is 2^64 / d + 1, by which a quotient of
// 32 bits is exact as a multiplication (Lemire, Kaser and Kurz, 2019).
inline int64 scaledQuotient(int64 a, uint32 d, uint64 magic) {
	const bool negative = a < 0;
	const uint64 n = (uint64)(negative ? -a : a) * 65536;
	uint64 q;
	if (d == 1)
		q = n;
	else if (n <= 0xFFFFFFFFu)
		q = (uint64)(((unsigned __int128)magic * n) >> 64);
	else
		q = n / d;
	return negative ? -(int64)q : (int64)q;
}

} // namespace

// Below the output rate (and above 1/32768 of it) a frame crosses at most one input sample's
// end, and its sum has under 16 bits: each frame's mean follows from the frame's place alone,
// without branches, and the quotient by the step is one multiplication. m is 2^48 / step
// rounded up: the error it adds stays under 2^-17, below the least distance 1/step of a
// quotient that is not whole from the next whole number, so the quotient is exact.
uint Player_MOD::sameRateMeans(ModChannel &ch, uint32 step, uint frames, int32 *means) {
	// The samples the frames reach: the current one, then one for each crossing.
	int32 in[258];
	in[0] = ch.pos;
	const uint need = (ch.ctr + frames * step) >> 16;
	uint have = 0;
	while (have < need) {
		if (ch.aheadPos == ch.aheadCount) {
			const int n = ch.input->readBuffer(ch.ahead, kReadAhead);
			if (n <= 0)
				break;
			ch.aheadCount = (uint16)n;
			ch.aheadPos = 0;
		}
		const uint take = MIN<uint>(need - have, (uint)(ch.aheadCount - ch.aheadPos));
		for (uint i = 0; i < take; ++i)
			in[have + 1 + i] = ch.ahead[ch.aheadPos + i];
		ch.aheadPos = (uint16)(ch.aheadPos + take);
		have += take;
	}
	in[have + 1] = 0;
	// The input ends at the first frame that crosses into a sample it does not hold.
	uint got = frames;
	if (have < need)
		got = (uint)((((uint64)have + 1) << 16) - ch.ctr + step - 1) / step - 1;
	const uint64 m = ((uint64)1 << 48) / step + 1;
	const int32 heldWeight = (int32)step;
	uint32 place = ch.ctr;
	for (uint i = 0; i < got; ++i, place += step) {
		const uint32 next = place + step;
		const uint32 j = place >> 16;
		const int32 cur = in[j], after = in[j + 1];
		const int32 held = cur * heldWeight / 65536;
		const int32 crossed = cur * (int32)(0xFFFF - (place & 0xFFFF)) / 65536 + after * (int32)(next & 0xFFFF) / 65536;
		const int32 acc = (next >> 16) != j ? crossed : held;
		const uint32 q = (uint32)(((uint64)(uint32)(acc < 0 ? -acc : acc) * m) >> 32);
		means[i] = acc < 0 ? -(int32)q : (int32)q;
	}
	if (got == frames) {
		ch.pos = (int16)in[need];
		ch.ctr = place & 0xFFFF;
	}
	return got;
}

void Player_MOD::mixChannel(ModChannel &ch, int16 *data, uint frames) {
	const int leftGain = (127 - ch.pan) * ch.vol / 127;
	const int rightGain = (127 + ch.pan) * ch.vol / 127;
	const uint32 step = ((uint32)ch.freq << 16) / (uint32)_sampleRate;
	if (step == 0)
		return;
	const bool sameRate = step >= 2 && step < 0x10000;
	const uint64 magic = ~(uint64)0 / step + 1;
	// A frame inside one input sample has that sample's mean, the same for each such frame.
	int heldPos = ch.pos;
	int64 heldMean = scaledQuotient((int64)ch.pos * step / 65536, step, magic);
	// The means first, then their sum into the output: the second loop vectorises.
	int32 means[256];
	while (frames > 0) {
		const uint n = frames < 256 ? frames : 256;
		uint got = 0;
		bool ended = false;
		if (sameRate) {
			got = sameRateMeans(ch, step, n, means);
			ended = got < n;
		}
		for (; !sameRate && got < n; ++got) {
			const uint32 old = ch.ctr;
			ch.ctr += step;
			int64 mean;
			if (ch.ctr <= 0xFFFF) {
				if (ch.pos != heldPos) {
					heldPos = ch.pos;
					heldMean = scaledQuotient((int64)ch.pos * step / 65536, step, magic);
				}
				mean = heldMean;
			} else {
				int64 acc = (int64)ch.pos * (0xFFFF - old) / 65536;
				for (;;) {
					if (!nextSample(ch)) {
						ended = true;
						break;
					}
					ch.ctr -= 0x10000;
					// A sample the frame covers whole counts whole, also when it ends exactly
					// at the frame's end, or a frame at twice the rate would lose one of its two.
					if (ch.ctr >= 0x10000) {
						acc += ch.pos;
						continue;
					}
					acc += (int64)ch.pos * ch.ctr / 65536;
					break;
				}
				if (ended)
					break;
				// The mean of the input over the output frame.
				mean = scaledQuotient(acc, step, magic);
			}
			means[got] = (int32)(mean > 32767 ? 32767 : mean < -32768 ? -32768 : mean);
		}
		for (uint i = 0; i < got; ++i) {
			const int left = data[2 * i] + leftGain * means[i] / 256;
			const int right = data[2 * i + 1] + rightGain * means[i] / 256;
			data[2 * i] = (int16)(left > 32767 ? 32767 : left < -32768 ? -32768 : left);
			data[2 * i + 1] = (int16)(right > 32767 ? 32767 : right < -32768 ? -32768 : right);
		}
		if (ended) {
			stopChannel(ch.id);
			return;
		}
		data += 2 * n;
		frames -= n;
	}
}

} // namespace Quarn
