// The software synthesizers of the Macintosh iMUSE driver: voices mixed from sampled
// instruments through amplitude and mix tables into the double buffers of the Macintosh
// sound core.

#include "common/debug.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "engines/quarn/imuse/drivers/macintosh.h"

#include <cmath>
#include <cstring>

namespace Quarn {
namespace IMSMacintosh {

using namespace MacSoundMath;

namespace {

// A frequency that marks a voice as unplayable; fillBuffer passes over such voices.
const uint32 kSilent = 0xFFFFFFFF;
const uint32 kNewRate = 0x56220000; // 22050 Hz

// Even the softest velocity keeps 65 of 127, so the curve narrows the dynamic range.
const uint8 kVelocityCurve[128] = {
    65,  67,  69,  70,  71,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  83,  84,  85,  85,  86,  87,
    87,  88,  88,  89,  89,  89,  90,  90,  91,  91,  91,  92,  92,  92,  93,  93,  93,  93,  94,  94,  94,  94,
    94,  94,  95,  95,  95,  95,  95,  95,  95,  96,  96,  96,  96,  96,  96,  96,  96,  96,  96,  96,  96,  96,
    96,  96,  96,  96,  96,  96,  96,  96,  96,  97,  97,  97,  97,  97,  97,  97,  98,  98,  98,  98,  98,  98,
    99,  99,  99,  99,  100, 100, 100, 101, 101, 101, 102, 102, 103, 103, 103, 104, 104, 105, 105, 106, 107, 107,
    108, 109, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 121, 122, 123, 125, 127};

const uint8 kVolumeCurve[128] = {
    1,  1,  1,  1,  1,  1,  1,  2,  2,  2,  2,  2,  2,  3,  3,   3,   3,   3,   4,   4,   4,   4,   5,   5,  5,  5,
    6,  6,  6,  6,  7,  7,  7,  8,  8,  8,  9,  9,  9,  10, 10,  10,  11,  11,  12,  12,  12,  13,  13,  14, 14, 15,
    15, 16, 16, 17, 17, 18, 18, 19, 20, 20, 21, 22, 22, 23, 24,  24,  25,  26,  27,  27,  28,  29,  30,  31, 32, 33,
    34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 45, 46, 47, 49, 50,  51,  53,  54,  56,  57,  59,  60,  62,  64, 66, 67,
    69, 71, 73, 75, 77, 79, 81, 83, 86, 88, 90, 93, 95, 98, 100, 103, 106, 108, 111, 114, 117, 120, 124, 127};

} // namespace

// Version 0 is the older system with 8 voices and default sample 999, any other the newer one with
// 12. The mix buffer has room for 1024 samples, the larger of the two sizes setQuality selects.
IMSMacSoundSystem::IMSMacSoundSystem(Audio::Mixer *mixer, byte version)
    : _mixer(mixer), _defaultInstrId(version ? 0xFFFF : 999), _channels(version ? 12 : 8),
      _vblTskProc(this, &IMSMacSoundSystem::onVblTick), _dbCbProc(this, &IMSMacSoundSystem::doubleBufferCallback),
      _version(version) {
	memset(_pitchTable, 0, sizeof(_pitchTable));
	_mixBuffer16Bit.assign(1024, 0);
}

IMSMacSoundSystem::~IMSMacSoundSystem() {
	deinit();
}

// Loads the instruments first, so a failure there starts no stream. The tables and the driver must
// exist before playStream, because from then on the audio thread can ask for data.
bool IMSMacSoundSystem::init(const char *const *fileNames, int numFileNames, bool stereo, bool internal16Bit) {
	if (!_mixer || !loadInstruments(fileNames, numFileNames))
		return false;
	_stereo = stereo;
	_internal16Bit = internal16Bit;
	initPitchTable();

	// One row of 256 for each of 32 volumes, mapping an unsigned sample around its centre of 128.
	// Sample 228 in row 16 becomes 154 in the older system, whose factor is quadratic (34), and
	// 178 in the newer, whose factor is linear (64). Row 0 is all centre.
	_ampTable.assign(32 * 256, 0);
	for (int r = 0; r < 32; ++r) {
		const int f = _version ? 4 * r : (int)lround(127.0 * r * r / 961.0);
		for (int j = 0; j < 256; ++j)
			_ampTable[r * 256 + j] = (uint8)(128 + ((j - 128) * f) / 127);
	}

	// Turns the sum of all voices into a 16-bit sample, with silence at index n * 128. The older
	// system scales evenly by 32. The newer one flattens towards the top: one voice at full swing
	// (127) gives 11474, all twelve together (1535) give 32550.
	const int n = (int)_channels.size(), c = n * 128;
	_mixTable.assign(n * 256, 0);
	for (int i = 0; i < c; ++i) {
		int h;
		if (!_version)
			h = 32 * i;
		else if (!i)
			h = 0;
		else
			h = 2 * (int)((int64)8128 * n * i / ((int64)i * (n / 2 - 1) + 127 * n));
		_mixTable[c + i] = (int16)h;
		_mixTable[c - 1 - i] = (int16)(-h - 1);
	}

	const uint32 rate = _mixer->getOutputRate();
	_stream.reset(new MacPlayerAudioStream(this, rate, stereo, false, internal16Bit));
	_pcmDrv.reset(new MacLowLevelPCMDriver(_mixer->mutex(), rate << 16, internal16Bit));
	_stream->initBuffers(1024);
	_stream->addVolumeGroup(Audio::Mixer::kMusicSoundType);
	// The older system gets its player ticks from the stream; the newer one makes them in
	// fillBuffer.
	if (!_version) {
		_stream->addVolumeGroup(Audio::Mixer::kSFXSoundType);
		_stream->setVblCallback(&_vblTskProc);
	}
	if (internal16Bit)
		_stream->setShifts(0, 5);
	// The mixer does not own the stream, so deinit must end the playback before freeing it.
	_mixer->playStream(Audio::Mixer::kPlainSoundType, &_soundHandle, _stream.get(), -1, Audio::Mixer::kMaxChannelVolume,
	                   0, DisposeAfterUse::NO, true);
	_soundHandleSet = true;
	return true;
}

// Handle 0 means no channel, so a second call does nothing.
void IMSMacSoundSystem::stop() {
	if (!_mixer || !_pcmDrv)
		return;
	Common::StackLock lock(_mixer->mutex());
	if (_sndChannel)
		_pcmDrv->disposeChannel(_sndChannel);
	if (_sndChannel2)
		_pcmDrv->disposeChannel(_sndChannel2);
	_sndChannel = _sndChannel2 = 0;
}

void IMSMacSoundSystem::deinit() {
	if (!_mixer)
		return;
	Common::StackLock lock(_mixer->mutex());
	// Order matters: first the channels, then the mixer's hold on the stream, and only then the
	// stream and the driver. stop() takes the same lock again, which relies on it being recursive.
	stop();
	if (_soundHandleSet)
		stopThenFree(_mixer, _soundHandle);
	_soundHandleSet = false;
	_timerProc = nullptr;
	_stream.reset();
	_pcmDrv.reset();
	_ampTable.clear();
}

// Steps are 16.16 fractions with 1.0 at entry 60. Only the top octave is computed; the others are
// halved from the one above, so octaves stay in tune.
void IMSMacSoundSystem::initPitchTable() {
	for (int n = 116; n < 128; ++n)
		_pitchTable[n] = (uint32)floor(65536.0 * pow(2.0, (n - 60) / 12.0));
	for (int n = 115; n >= 0; --n)
		_pitchTable[n] = _pitchTable[n + 12] >> 1;
	// At half the output rate each output sample must cover twice the distance.
	if (_quality == 11)
		for (uint32 &e : _pitchTable)
			e <<= 1;
}

// Entry 60 corresponds to the sample's base note, and the low seven bits of the note blend towards
// the next entry. Note 61 * 128 + 64 over base 60 lies halfway between entries 61 and 62. Entry
// 127 has no successor, so there the fraction is dropped.
uint32 IMSMacSoundSystem::pitchStep(const DeviceChannel &v) const {
	const int k = (v.note >> 7) + 60 - v.baseFreq;
	// Past the table's end (a very high note over a low base note) the voice stays silent.
	if (k < 0 || k > 127)
		return kSilent;
	uint32 step = _pitchTable[k];
	const uint32 b = v.note & 0x7F;
	if (k <= 126 && b)
		step += (uint32)(((int64)_pitchTable[k + 1] - step) * b >> 7);
	return step;
}

void IMSMacSoundSystem::onVblTick() {
	if (_timerProc)
		_timerProc(_timerParam);
}

void IMSMacSoundSystem::generateData(int8 *dst, uint32 byteCount, Audio::Mixer::SoundType type,
                                     bool expandStereo) const {
	assert(dst);
	// Without a driver the caller gets silence rather than what the buffer held.
	memset(dst, 0, byteCount);
	if (_pcmDrv)
		_pcmDrv->feed(dst, byteCount, type, expandStereo);
}

const MacSoundDriver::Status &IMSMacSoundSystem::getDriverStatus(Audio::Mixer::SoundType type) const {
	static const MacSoundDriver::Status kNone;
	return _pcmDrv ? _pcmDrv->getStatus(type) : kNone;
}

// An unknown id falls back to the default sample if that is loaded, otherwise to null.
std::shared_ptr<MacSndResource> IMSMacSoundSystem::getSndResource(uint16 id) const {
	std::shared_ptr<MacSndResource> def;
	for (const auto &s : _smplResources) {
		if ((uint16)s->id() == id)
			return s;
		if ((uint16)s->id() == _defaultInstrId)
			def = s;
	}
	// Notes may start on the audio thread: a missing sample plays nothing.
	if (!def)
		warning("%s(): Failure (instrument id %d)", "getSndResource", id);
	return def;
}

// Needs the voice's node, sample and base note in place. recalcFrequency comes last because it
// reads the note and rate set here.
void IMSMacSoundSystem::startVoice(DeviceChannel &v, bool loop, uint32 loopStart, uint32 loopEnd) {
	const MacLowLevelPCMDriver::PCMSound *s = v.sample->data();
	v.rate = s->rate;
	v.sampleEnd = s->len;
	// A loop must run forwards.
	v.looping = loop && loopStart < loopEnd && loopEnd <= s->len;
	v.loopStart = v.looping ? loopStart : 0;
	// The loop end acts as the sample's end while looping; sampleEnd is kept so the newer system
	// can play the tail after note-off.
	v.end = v.looping ? loopEnd : v.sampleEnd;
	v.note = (uint16)(v.node->note * 128 + v.node->pitchBend);
	v.frac = 0;
	v.done = v.release = false;
	v.pos = 0;
	v.playing = true;
	recalcFrequency(v);
}

// Finds a voice, gives it a sample, then sets volume and base note before startVoice computes the
// frequency. The lock keeps the audio thread from mixing a half-prepared voice.
void IMSMacSoundSystem::noteOn(ChanControlNode *node) {
	Common::StackLock lock(_mixer->mutex());
	DeviceChannel *v = allocateChannel(node);
	if (!v || !setInstrument(*v) || !v->sample || !v->sample->data())
		return;
	const MacLowLevelPCMDriver::PCMSound *s = v->sample->data();
	debug(6, "NOTE ON: ims part %d, chan node %d, note %d, instr id %d (%s)",
	      node->owner ? node->owner->getNumber() : node->number, node->number, node->note, node->instrument,
	      v->sample->name().c_str());
	bool hanging = false;
	// This sample and note play without their loop, so the note ends by itself.
	if (_version && v->sample->id() == 321 && v->chosenNote == 40) {
		debug(7, "%s:() Triggered hanging note workaround.", "noteOn");
		hanging = true;
	}
	// A voice that faded out to its end is no longer fading: the new note must get its volume.
	v->release = false;
	recalcVolume(*v);
	v->baseFreq = node->rhythm ? 60 : s->baseFreq;
	bool loop;
	// A loop of 12 samples or fewer counts as none: 100 to 112 plays once. The signed casts let a
	// loop end below 12 go negative instead of wrapping.
	if (!_version)
		loop = (int32)s->loopst < (int32)s->loopend - 12;
	else
		loop = !hanging && s->loopst && s->loopend && !node->rhythm && (int64)s->loopst < (int64)s->len - 9;
	startVoice(*v, loop, s->loopst, s->loopend);
}

void IMSMacSoundSystem::noteOff(ChanControlNode *node) {
	Common::StackLock lock(_mixer->mutex());
	for (DeviceChannel &v : _channels) {
		if (v.node != node)
			continue;
		noteOffIntern(v);
		// With the node gone, later volume and pitch changes no longer reach the voice while it
		// dies away.
		v.node = nullptr;
	}
}

void IMSMacSoundSystem::stopNode(ChanControlNode *node) {
	Common::StackLock lock(_mixer->mutex());
	for (DeviceChannel &v : _channels) {
		if (v.node != node)
			continue;
		// Cuts the sound at once, with no fade and no tail.
		v.done = true;
		v.release = false;
		v.node = nullptr;
	}
}

void IMSMacSoundSystem::updateVolume(ChanControlNode *node) {
	Common::StackLock lock(_mixer->mutex());
	for (DeviceChannel &v : _channels)
		if (v.node == node)
			recalcVolume(v);
}

void IMSMacSoundSystem::updatePitch(ChanControlNode *node) {
	Common::StackLock lock(_mixer->mutex());
	for (DeviceChannel &v : _channels) {
		if (v.node != node)
			continue;
		v.note = (uint16)(node->note * 128 + node->pitchBend);
		recalcFrequency(v);
	}
}

// Adds one voice to the mix. The position moves before each read, and the amplitude row is the
// volume divided by 4.
void IMSMacSoundSystem::mixVoice(DeviceChannel &v, int16 *mix, uint16 size) {
	const uint8 *amp = &_ampTable[MIN(v.left >> 2, 31) * 256];
	const byte *data = v.sample->data()->data->data();
	const uint32 step = v.frequency;
	uint16 i = 0;
	while (i < size && v.playing) {
		// The position in 16.16; the steps that stay before the end run without its checks.
		uint64 p = ((uint64)v.pos << 16) | v.frac;
		const uint64 endP = (uint64)v.end << 16;
		uint32 run = size - i;
		if (p + step >= endP)
			run = 0;
		else if (step)
			run = (uint32)MIN<uint64>(run, (endP - 1 - p) / step);
		for (const uint16 stop = (uint16)(i + run); i < stop; ++i) {
			p += step;
			mix[i] += amp[data[p >> 16]];
		}
		v.pos = (uint32)(p >> 16);
		v.frac = (uint16)p;
		if (i == size)
			break;
		// The step that reaches the end.
		const uint64 sum = (uint64)v.frac + v.frequency;
		v.pos += (uint32)(sum >> 16);
		v.frac = (uint16)sum;
		if (v.pos >= v.end) {
			if (v.looping) {
				// The remainder carries the overshoot into the loop, even for a step longer than
				// the loop. With a loop from 4 to 10, position 10.5 goes on at 4.5.
				v.pos = v.loopStart + (v.pos - v.loopStart) % (v.end - v.loopStart);
			} else {
				v.playing = false;
				v.done = true;
				break;
			}
		}
		mix[i++] += amp[data[v.pos]];
	}
	// A voice that has ended adds the centre.
	for (; i < size; ++i)
		mix[i] += 128;
}

void IMSMacSoundSystem::fillBuffer(MacLowLevelPCMDriver::DoubleBuffer *buffer) {
	// The player's tick comes first, so notes it starts are already heard in this buffer.
	if (_version)
		onVblTick();
	const uint16 size = _mixBufferSize;
	int16 *mix = _mixBuffer16Bit.data();
	memset(mix, 0, size * sizeof(int16));
	int silent = 0;
	for (DeviceChannel &v : _channels) {
		if (v.release) {
			// The fade takes 12 per buffer, so a volume of 100 is gone after nine.
			v.left = (uint8)MAX(0, v.left - 12);
			v.right = (uint8)MAX(0, v.right - 12);
			if (!v.left && !v.right)
				v.done = true;
		}
		if (v.done || v.frequency == kSilent || !v.sample || !v.sample->data()) {
			++silent;
			continue;
		}
		// The second bank's programs are sound effects, played on the effects channel.
		if (!_version) {
			// Both channels' buffers are filled from the same voices. Each voice may go into just
			// one of them, or it would advance twice as fast.
			const bool effect = (uint16)v.sample->id() > 1999;
			if (effect != (buffer->chan == _sndChannel2)) {
				++silent;
				continue;
			}
		}
		mixVoice(v, mix, size);
	}
	int16 *out = (int16 *)buffer->data;
	for (uint16 i = 0; i < size; ++i)
		out[i] = _mixTable[mix[i] + 128 * silent];
	buffer->flags |= MacLowLevelPCMDriver::DoubleBuffer::kBufferReady;
	buffer->numFrames = _stereo ? size / 2 : size;
}

// ---- The older system ----

DJMSoundSystem::DJMSoundSystem(Audio::Mixer *mixer) : IMSMacSoundSystem(mixer, 0) {}

// Music and effects have a channel each, and both must start.
bool DJMSoundSystem::start() {
	if (!_pcmDrv)
		return false;
	_sndChannel =
	    _pcmDrv->createChannel(Audio::Mixer::kMusicSoundType, MacLowLevelPCMDriver::kSampledSynth, 0x8C, nullptr);
	_sndChannel2 =
	    _pcmDrv->createChannel(Audio::Mixer::kSFXSoundType, MacLowLevelPCMDriver::kSampledSynth, 0x8C, nullptr);
	if (!_sndChannel || !_sndChannel2)
		return false;
	// 16.16 rates in Hz, about 22254.5 and half of that.
	const uint32 rate = _quality == 22 ? 0x56EE8BA3 : 0x2B7745D1;
	const uint8 voices = (uint8)_channels.size();
	return _pcmDrv->playDoubleBuffer(_sndChannel, 1, 16, rate, &_dbCbProc, voices) &&
	       _pcmDrv->playDoubleBuffer(_sndChannel2, 1, 16, rate, &_dbCbProc, voices);
}

void DJMSoundSystem::setQuality(int value) {
	Common::StackLock lock(_mixer->mutex());
	const uint8 q = value <= 1 ? 11 : 22;
	if (q == _quality)
		return;
	_quality = q;
	// The buffer shrinks with the rate, so each one still lasts as long, and so does the time
	// between refills.
	_mixBufferSize = q == 22 ? 1024 : 512;
	initPitchTable();
	// The running voices' steps came from the old table. pitchStep is called directly because
	// recalcFrequency would clear done and revive voices that have ended.
	for (DeviceChannel &v : _channels)
		if (v.sample)
			v.frequency = pitchStep(v);
	if (!_pcmDrv)
		return;
	// The channels were opened at the old rate, so they have to be created again.
	stop();
	if (!start())
		error("%s(): Unknown error", "setQuality");
}

bool DJMSoundSystem::setInstrument(DeviceChannel &v) {
	if (v.node->instrument == v.instrumentId && v.sample)
		return true;
	v.sample = getSndResource(v.node->instrument);
	v.instrumentId = v.node->instrument;
	return v.sample != nullptr;
}

// Uses the table's step as it is, without the sample's own rate.
void DJMSoundSystem::recalcFrequency(DeviceChannel &v) {
	v.frequency = pitchStep(v);
	if (v.sample)
		v.done = false;
}

void DJMSoundSystem::recalcVolume(DeviceChannel &v) {
	// The volume passes straight through; the quadratic amplitude table does the shaping.
	v.volume = v.left = v.right = v.node->volume;
	if (v.sample)
		v.done = false;
}

void DJMSoundSystem::noteOffIntern(DeviceChannel &v) {
	// A one-shot sample plays to its end.
	if (v.looping)
		v.done = true;
}

// Each control node has its own voice: node 3 plays on voice 3 and a new note there replaces the
// last. Nodes numbered 8 and up get none.
DeviceChannel *DJMSoundSystem::allocateChannel(ChanControlNode *node) {
	if (node->number >= _channels.size())
		return nullptr;
	DeviceChannel &v = _channels[node->number];
	v.node = node;
	return &v;
}

// ---- The newer system ----

NewMacSoundSystem::NewMacSoundSystem(Audio::Mixer *mixer, Common::Platform platform, const Common::Path &containerFile)
    : IMSMacSoundSystem(mixer, 1), _platform(platform), _containerFile(containerFile) {}

bool NewMacSoundSystem::start() {
	if (!_pcmDrv)
		return false;
	_sndChannel =
	    _pcmDrv->createChannel(Audio::Mixer::kMusicSoundType, MacLowLevelPCMDriver::kSampledSynth, 0x8C, nullptr);
	return _sndChannel && _pcmDrv->playDoubleBuffer(_sndChannel, 1, 16, kNewRate, &_dbCbProc, (uint8)_channels.size());
}

// The sample is looked up again when the note changes, since an instrument may have different
// samples across the keyboard. Rhythm notes ignore the instrument and take sample 6000 + note, so
// note 38 plays 6038. noteOn reads chosenNote after this.
bool NewMacSoundSystem::setInstrument(DeviceChannel &v) {
	const ChanControlNode *n = v.node;
	const bool same =
	    v.sample && v.rhythm == n->rhythm && v.chosenNote == n->note && (n->rhythm || v.instrumentId == n->instrument);
	if (!same)
		v.sample =
		    n->rhythm ? getSndResource((uint16)(6000 + n->note)) : getNoteRangeSndResource(n->instrument, n->note);
	v.rhythm = n->rhythm;
	v.chosenNote = n->note;
	v.instrumentId = n->instrument;
	return v.sample != nullptr;
}

void NewMacSoundSystem::recalcFrequency(DeviceChannel &v) {
	uint32 step = pitchStep(v);
	// Rhythm notes have one fixed step, whatever their pitch or bend.
	if (step != kSilent && v.rhythm)
		step = 0x8000;
	// A zero rate or step yields no usable frequency, so the voice is marked silent.
	if (step == kSilent || !v.rate || !step)
		v.frequency = kSilent;
	else
		v.frequency = fixedMulDiv(kNewRate, v.rate, step);
}

void NewMacSoundSystem::recalcVolume(DeviceChannel &v) {
	v.volume = v.node->volume;
	// A fading voice keeps its falling level; a volume change must not lift it again.
	if (v.release)
		return;
	// Volume 100 at velocity 64 gives 100 * 96 / 128 = 75, which the curve turns into 31,
	// amplitude row 7.
	v.left = v.right = kVolumeCurve[((v.volume & 0x7F) * kVelocityCurve[v.node->velocity & 0x7F]) >> 7];
}

void NewMacSoundSystem::noteOffIntern(DeviceChannel &v) {
	// Rhythm notes get no fade and play out. Other notes fade while running past their loop into
	// the sample's tail.
	if (!v.rhythm)
		v.release = true;
	v.looping = false;
	v.end = v.sampleEnd;
}

// Takes the first finished voice if there is one. A sounding voice gives way by priority only to a
// note that ranks strictly higher, so among equals the new note is dropped.
DeviceChannel *NewMacSoundSystem::allocateChannel(ChanControlNode *node) {
	DeviceChannel *fading = nullptr, *lowest = nullptr;
	uint8 fadeVol = 127, lowPrio = node->prio;
	DeviceChannel *res = nullptr;
	for (DeviceChannel &v : _channels) {
		if (v.done) {
			res = &v;
			break;
		}
		if (v.release && v.node && v.node->volume < fadeVol) {
			fading = &v;
			fadeVol = v.node->volume;
		}
		if (v.node && v.node->prio < lowPrio) {
			lowest = &v;
			lowPrio = v.node->prio;
		}
	}
	if (!res)
		res = fading ? fading : lowest;
	if (!res)
		return nullptr;
	res->node = node;
	// The voice counts as finished until startVoice clears this, so a note whose sample is missing
	// leaves it available.
	res->done = true;
	return res;
}

} // namespace IMSMacintosh
} // namespace Quarn
