/*
 * Turns requests for sounds into queued audio streams and tells the owner when they stop or end. A
 * start first stops and reports what the channel was playing, then tries a replacement file, and
 * after that the sound resource or the spooled file. From then on serviceChannels has to be called
 * regularly: it watches the queues, feeds spooled songs and reports ends, so without it a long
 * song runs dry after its first chunk. The program's mixer owns the streams; a channel's stream
 * pointer is borrowed and is cleared once the stream is finished or stopped.
 */
#include "engines/quarn/he/mixer_he.h"

#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "audio/decoders/wave.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/memstream.h"
#include "common/str.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"

#include <cstdlib>
#include <cstring>

namespace Quarn {

namespace {

// Lengths of the fade-in in samples. Unsigned samples rest at 128 and signed ones at 0, so fadeIn
// scales the distance from that centre: an unsigned 192 at step 32 of 64 becomes 128 + 64 * 32 /
// 64 = 160, and a signed 100 at step 64 of 128 becomes 50.
const int kFadeUnsigned = 64, kFadeSigned = 128;

// The fade-in over the first n samples, when the sample is that long.
void fadeIn(byte *data, int size, int n, bool isSigned) {
	if (size < n)
		return;
	for (int i = 0; i < n; ++i) {
		if (isSigned)
			data[i] = (byte)(int8)(((int)(int8)data[i] * i) / n);
		else
			data[i] = (byte)(128 + (((int)data[i] - 128) * i) / n);
	}
}

} // namespace

HEMixer::HEMixer(Audio::Mixer *mixer, QuarnEngine *vm, std::function<void(int, int, bool)> callback)
    : _mixer(mixer), _vm(vm), _callback(std::move(callback)) {
	for (int c = 0; c < kNumChannels; ++c)
		_channels[c].number = c;
}

// Channels that still play report kMsgStopped from here, so whatever the callback uses must
// outlive the mixer.
HEMixer::~HEMixer() {
	stopAllChannels();
	for (HEMixerChannel &ch : _channels)
		releaseLock(ch);
}

bool HEMixer::startChannel(int channel, int resourceType, int resourceNumber, int dataOffset, int size, int frequency,
                           int volume, int callbackId, int flags, int earlySize) {
	return mixerStartChannel(channel, resourceType, resourceNumber, dataOffset, size, frequency, volume, callbackId,
	                         flags, earlySize);
}

bool HEMixer::startSpoolingChannel(int channel, int song, Common::SeekableReadStream *file, int size, int frequency,
                                   int volume, int callbackId, int flags) {
	return mixerStartSpoolingChannel(channel, song, file, size, frequency, volume, callbackId, flags);
}

// A stop is a start with flags 0. The channel's own callback id is passed along so that
// resetChannel does not wipe it.
void HEMixer::stopChannel(int channel) {
	if (channel >= 0 && channel < kNumChannels)
		mixerStartChannel(channel, 0, 0, 0, 0, 0, 0, _channels[channel].callbackId, 0, 0);
}

void HEMixer::stopAllChannels() {
	for (int c = 0; c < kNumChannels; ++c)
		stopChannel(c);
}

void HEMixer::pauseMixer(bool paused) {
	_paused = paused;
	if (_mixer)
		_mixer->pauseAll(paused);
}

// May be called repeatedly: the flag is cleared each time, so one lock is never undone twice.
void HEMixer::releaseLock(HEMixerChannel &ch) {
	if (ch.locked && _vm->_res)
		_vm->_res->unlock((ResType)ch.resourceType, ch.resourceNumber);
	ch.locked = false;
}

void HEMixer::stopPlaying(HEMixerChannel &ch) {
	if (!(ch.flags & kFlagActive) || (ch.flags & kFlagEnded))
		return;
	// The flags change before the callback runs, so a callback that looks at the channel finds it
	// ended and a second stop reports nothing.
	ch.flags = (ch.flags & ~kFlagActive) | kFlagEnded;
	if (_mixer)
		_mixer->stopHandle(ch.handle);
	// The mixer deletes the stream when its handle is stopped, so the pointer must not be used
	// again.
	ch.stream = nullptr;
	releaseLock(ch);
	_callback(kMsgStopped, ch.callbackId, false);
}

// A queuing stream that runs empty only falls silent; it has to be marked finished before the
// mixer will dispose of it. That can then happen at any moment on the audio thread, which is why
// the pointer is dropped at once.
void HEMixer::finishStream(HEMixerChannel &ch) {
	if (ch.stream)
		ch.stream->finish();
	ch.stream = nullptr;
}

// The stream is handed to the mixer while still empty, which is allowed: it gives silence until
// the caller queues something. The volume fits a byte because resetChannel has clamped it to
// 0..255.
Audio::QueuingAudioStream *HEMixer::playNewStream(HEMixerChannel &ch, int rate, bool stereo,
                                                  Audio::Mixer::SoundType type) {
	ch.stream = Audio::makeQueuingAudioStream(rate, stereo);
	if (_mixer)
		_mixer->playStream(type, &ch.handle, ch.stream, -1, (byte)ch.volume, 0, DisposeAfterUse::YES);
	return ch.stream;
}

// True means that the replacement is playing and the caller has nothing left to start. It keeps
// its own rate and channel count, and its end is reported when it has drained, never early.
bool HEMixer::startOverride(HEMixerChannel &ch, int number) {
	Audio::SeekableAudioStream *wav = nullptr;
	if (!audioOverrideExists(number, false, nullptr, &wav) || !wav)
		return false;
	ch.usesOverride = true;
	Audio::QueuingAudioStream *q = playNewStream(ch, wav->getRate(), wav->isStereo(), Audio::Mixer::kMusicSoundType);
	// A loop count of 0 repeats without end, and 1 plays the sound once.
	q->queueAudioStream(Audio::makeLoopingAudioStream(wav, (ch.flags & kFlagLoop) ? 0 : 1));
	return true;
}

bool HEMixer::startWave(HEMixerChannel &ch, const byte *data, uint32 size) {
	byte *copy = (byte *)malloc(size ? size : 1);
	if (!copy)
		return false;
	// The decoder reads while the sound plays, so it gets a copy that it owns and the resource
	// needs no lock.
	memcpy(copy, data, size);
	Audio::SeekableAudioStream *wav =
	    Audio::makeWAVStream(new Common::MemoryReadStream(copy, size, DisposeAfterUse::YES), DisposeAfterUse::YES);
	if (!wav) {
		warning("HEMixer::mixerStartChannel(): WAVE sound %d cannot be decoded", ch.resourceNumber);
		ch.flags = 0;
		return false;
	}
	// The sound plays through the WAVE decoder at the file's own rate; it ends when drained.
	ch.usesOverride = true;
	Audio::QueuingAudioStream *q =
	    playNewStream(ch, wav->getRate(), wav->isStereo(),
	                  ch.resourceNumber == 1 ? Audio::Mixer::kSpeechSoundType : Audio::Mixer::kSFXSoundType);
	q->queueAudioStream(Audio::makeLoopingAudioStream(wav, (ch.flags & kFlagLoop) ? 0 : 1));
	return true;
}

// The lock is not touched here, so callers release it first, while the old resource type and
// number are still in the channel. Sample size and offset are left for the caller to set.
void HEMixer::resetChannel(HEMixerChannel &ch, int flags, int frequency, int volume, int callbackId, int resourceType,
                           int resourceNumber) {
	ch.flags = flags;
	ch.frequency = frequency;
	ch.volume = volume < 0 ? 0 : volume > 255 ? 255 : volume;
	ch.callbackId = callbackId;
	ch.resourceType = resourceType;
	ch.resourceNumber = resourceNumber;
	ch.filePosition = 0;
	ch.lastPartSize = 0;
	ch.usesOverride = false;
	ch.endPending = false;
	ch.stream = nullptr;
	ch.file = nullptr;
	_hasTail[ch.number] = false;
}

bool HEMixer::mixerStartChannel(int channel, int resourceType, int resourceNumber, int dataOffset, int size,
                                int frequency, int volume, int callbackId, int flags, int earlySize) {
	if (channel < 0 || channel >= kNumChannels)
		return false;
	HEMixerChannel &ch = _channels[channel];
	// This has to come before resetChannel, since the report needs the old flags and callback id.
	stopPlaying(ch);
	releaseLock(ch);

	// A start without a usable size becomes a plain stop, and the call still returns true.
	if (flags != 0 && size <= 0) {
		warning("HEMixer::mixerStartChannel(): Sample invalid size %d", size);
		flags = 0;
	}
	resetChannel(ch, flags, frequency, volume, callbackId, resourceType, resourceNumber);
	ch.sampleSize = size;
	ch.sampleOffset = dataOffset;

	if (flags == 0)
		return true;

	// The replacement is tried before the resource is looked up, so it plays even if the resource
	// is not loaded.
	if (startOverride(ch, resourceNumber))
		return true;

	// The last earlySize bytes are split off as a tail. With size 10000 and earlySize 2000, the
	// sample is 8000 bytes and the tail 2000, and the end is reported once the 8000 have played.
	// If earlySize exceeds the size, the last-part flag is set at once and the next
	// serviceChannels reports the end early.
	if ((flags & kFlagEarlyCallback) && !(flags & kFlagLoop)) {
		ch.lastPartSize = earlySize;
		if (earlySize > size) {
			ch.flags |= kFlagLastPart;
			ch.lastPartSize = 0;
		} else if (earlySize > 0) {
			ch.sampleSize = size - earlySize;
		}
	}

	const byte *res = _vm->getResourceAddress((ResType)resourceType, resourceNumber);
	const int held = res ? _vm->getResourceSize((ResType)resourceType, resourceNumber) : 0;
	if (!res || held < 8) {
		warning("HEMixer::mixerStartChannel(): sound %d is not loaded", resourceNumber);
		ch.flags = 0;
		return false;
	}
	const uint32 tag = READ_BE_UINT32(res);
	// The WAVE file starts after an 8-byte header and describes its own length and format, so
	// dataOffset and the split above play no part.
	if (tag == makeTag('W', 'S', 'O', 'U'))
		return startWave(ch, res + 8, (uint32)held - 8);

	// The sample and its tail must lie in the resource.
	if (dataOffset < 0 || (int64)dataOffset + ch.sampleSize + ch.lastPartSize > (int64)held) {
		warning("HEMixer::mixerStartChannel(): sound %d: %d bytes at %d lie outside its %d bytes", resourceNumber,
		        ch.sampleSize + ch.lastPartSize, dataOffset, held);
		ch.flags = 0;
		return false;
	}
	const bool isSigned = tag == makeTag('M', 'R', 'A', 'W');
	const byte rawFlags = isSigned ? 0 : Audio::kRawUnsigned;
	const Audio::Mixer::SoundType type = isSigned              ? Audio::Mixer::kMusicSoundType
	                                     : resourceNumber == 1 ? Audio::Mixer::kSpeechSoundType
	                                                           : Audio::Mixer::kSFXSoundType;
	const byte *data = res + dataOffset;

	// A looped sample gets no fade-in, because the fade would be heard again on each round.
	if (flags & kFlagLoop) {
		// The loop plays its own copy, and the resource stays in memory while it loops.
		byte *copy = (byte *)malloc((size_t)ch.sampleSize);
		if (!copy) {
			ch.flags = 0;
			return false;
		}
		memcpy(copy, data, (size_t)ch.sampleSize);
		// The lock is taken only after the allocation has succeeded, so the failure above leaves
		// nothing to release.
		_vm->_res->lock((ResType)resourceType, resourceNumber);
		ch.locked = true;
		Audio::QueuingAudioStream *q = playNewStream(ch, kRate, false, type);
		q->queueAudioStream(Audio::makeLoopingAudioStream(
		    Audio::makeRawStream(copy, (uint32)ch.sampleSize, kRate, rawFlags, DisposeAfterUse::YES), 0));
	} else {
		byte *sample = (byte *)malloc((size_t)ch.sampleSize);
		if (!sample) {
			ch.flags = 0;
			return false;
		}
		byte *tail = nullptr;
		if (ch.lastPartSize > 0) {
			tail = (byte *)malloc((size_t)ch.lastPartSize);
			if (!tail) {
				// Without the tail the whole sample plays in one piece and its end comes with it.
				free(sample);
				ch.sampleSize += ch.lastPartSize;
				ch.lastPartSize = 0;
				sample = (byte *)malloc((size_t)ch.sampleSize);
				if (!sample) {
					ch.flags = 0;
					return false;
				}
			}
		}
		memcpy(sample, data, (size_t)ch.sampleSize);
		if (tail)
			memcpy(tail, data + ch.sampleSize, (size_t)ch.lastPartSize);
		fadeIn(sample, ch.sampleSize, isSigned ? kFadeSigned : kFadeUnsigned, isSigned);
		Audio::QueuingAudioStream *q = playNewStream(ch, kRate, false, type);
		// The queue takes over both buffers and frees them after playing. The tail goes in second,
		// so a queue length of 1 later tells serviceChannels that the sample proper is done.
		q->queueBuffer(sample, (uint32)ch.sampleSize, DisposeAfterUse::YES, rawFlags);
		if (tail) {
			q->queueBuffer(tail, (uint32)ch.lastPartSize, DisposeAfterUse::YES, rawFlags);
			_hasTail[channel] = true;
		}
	}

	// Before version 70 the caller's frequency sets the playing rate; later games stay at kRate.
	// Replacements and WAVE resources have returned by now and keep their own rate.
	if (_vm->_game.heversion < 70 && _mixer && frequency > 0)
		_mixer->setChannelRate(ch.handle, (uint32)frequency);
	return true;
}

bool HEMixer::mixerStartSpoolingChannel(int channel, int song, Common::SeekableReadStream *file, int size,
                                        int frequency, int volume, int callbackId, int flags) {
	if (channel < 0 || channel >= kNumChannels)
		return false;
	// Unlike mixerStartChannel, an invalid size here is a failure and returns false.
	HEMixerChannel &ch = _channels[channel];
	stopPlaying(ch);
	releaseLock(ch);
	if (flags != 0 && size <= 0) {
		warning("HEMixer::mixerStartSpoolingChannel(): Sample invalid size %d", size);
		ch.flags = 0;
		return false;
	}
	resetChannel(ch, flags | kFlagSpooled, frequency, volume, callbackId, rtSpoolBuffer, channel + 1);
	ch.sampleOffset = 0;

	if (startOverride(ch, song))
		return true;

	if (!_vm->_res || !_vm->_res->createResource(rtSpoolBuffer, channel + 1, kSpoolChunk)) {
		ch.flags = 0;
		return false;
	}
	ch.file = file;
	ch.sampleSize = size;
	// The song may start in the middle of a larger file, so later seeks count from this position.
	ch.fileStart = (int)file->pos();

	int chunk = size < kSpoolChunk ? size : (int)kSpoolChunk;
	byte *buf = (byte *)malloc((size_t)chunk);
	if (!buf) {
		ch.flags = 0;
		ch.file = nullptr;
		return false;
	}
	int got = (int)file->read(buf, (uint32)chunk);
	if (got >= 4 && !memcmp(buf, "SRFS", 4)) {
		// The 32-byte header is no part of the song: the song begins after it.
		ch.fileStart += 32;
		// An entry of 10000 bytes with this header leaves a song of 9968, and the first chunk is
		// read again from behind the header.
		ch.sampleSize = size > 32 ? size - 32 : 0;
		chunk = ch.sampleSize < kSpoolChunk ? ch.sampleSize : (int)kSpoolChunk;
		file->seek(ch.fileStart);
		got = chunk > 0 ? (int)file->read(buf, (uint32)chunk) : 0;
	}
	if (got < 0)
		got = 0;
	// The position moves by the chunk asked for, not by the bytes received, so a short file still
	// reaches its last part.
	ch.filePosition = chunk;
	if (ch.filePosition >= ch.sampleSize)
		ch.flags |= kFlagLastPart;

	Audio::QueuingAudioStream *q = playNewStream(ch, kRate, false, Audio::Mixer::kMusicSoundType);
	if (got == 0) {
		// A file shorter than its entry says: what it holds has ended.
		free(buf);
		ch.flags |= kFlagLastPart;
		return true;
	}
	// Only the first chunk fades in, over 64 samples however short it is.
	for (int i = 0; i < got && i < kFadeUnsigned; ++i)
		buf[i] = (byte)(128 + (((int)buf[i] - 128) * i) / kFadeUnsigned);
	q->queueBuffer(buf, (uint32)got, DisposeAfterUse::YES, Audio::kRawUnsigned);
	return true;
}

// Queues the next chunk of a spooled song. For a song of 20000 bytes the first chunk is 8192, the
// next call finds 11808 left and queues 8192, and the one after queues the last 3616 and sets the
// last-part flag.
void HEMixer::refill(HEMixerChannel &ch) {
	if (!ch.file || !ch.stream)
		return;
	// The file belongs to the caller and may have been moved since the last chunk, so each refill
	// seeks first.
	ch.file->seek((int64)ch.fileStart + ch.filePosition);
	const int remaining = ch.sampleSize - ch.filePosition;
	int chunk;
	if (remaining > kSpoolChunk) {
		chunk = kSpoolChunk;
	} else {
		chunk = remaining > 0 ? remaining : 0;
		ch.flags |= kFlagLastPart;
	}
	if (chunk == 0)
		return;
	byte *buf = (byte *)malloc((size_t)chunk);
	if (!buf)
		return;
	const int got = (int)ch.file->read(buf, (uint32)chunk);
	ch.filePosition += chunk;
	if (got <= 0) {
		free(buf);
		ch.flags |= kFlagLastPart;
		return;
	}
	ch.stream->queueBuffer(buf, (uint32)got, DisposeAfterUse::YES, Audio::kRawUnsigned);
}

void HEMixer::serviceChannels() {
	if (_paused)
		return;
	for (int c = 0; c < kNumChannels; ++c) {
		HEMixerChannel &ch = _channels[c];
		// A looping channel has no end to report; it goes on until it is stopped or replaced.
		if (ch.flags & kFlagLoop)
			continue;
		if (!(ch.flags & kFlagSpooled)) {
			if (!(ch.flags & kFlagActive))
				continue;
			if (ch.usesOverride) {
				if (!ch.stream || ch.stream->endOfData()) {
					ch.flags = (ch.flags & ~kFlagActive) | kFlagEnded;
					finishStream(ch);
					_callback(kMsgEnded, ch.callbackId, false);
				}
				continue;
			}
			// A sample without a tail also has just one stream queued from its start, so _hasTail
			// is needed to tell the two cases apart.
			if ((ch.flags & kFlagEarlyCallback) && !(ch.flags & kFlagLastPart) && ch.stream &&
			    ch.stream->numQueuedStreams() == 1 && _hasTail[c])
				ch.flags |= kFlagLastPart;
			if (!ch.stream || ch.stream->endOfData() || (ch.flags & kFlagLastPart)) {
				const bool early = (ch.flags & kFlagLastPart) != 0;
				// The channel is marked ended and its stream let go before the callback, so a new
				// sound that the callback starts here is not undone. The tail, if there is one,
				// still plays out in the mixer.
				ch.flags = (ch.flags & ~(kFlagLastPart | kFlagActive)) | kFlagEnded;
				finishStream(ch);
				_callback(kMsgEnded, ch.callbackId, early);
			}
			continue;
		}
		if (ch.usesOverride) {
			if ((ch.flags & kFlagActive) && (!ch.stream || ch.stream->endOfData())) {
				ch.flags = (ch.flags & ~kFlagActive) | kFlagEnded;
				finishStream(ch);
				_callback(kMsgEnded, ch.callbackId, false);
			}
			continue;
		}
		// A spooled song ends in two steps. Once its last chunk is queued it stops being active
		// and endPending is set below; a later call reports the end when the queue has drained.
		// Testing endPending first keeps both steps from falling in one call.
		if (ch.endPending && (!ch.stream || ch.stream->endOfData())) {
			ch.endPending = false;
			finishStream(ch);
			_callback(kMsgEnded, ch.callbackId, false);
		}
		if ((ch.flags & kFlagActive) && (ch.flags & kFlagLastPart)) {
			ch.flags = (ch.flags & ~(kFlagActive | kFlagLastPart)) | kFlagEnded;
			ch.endPending = true;
		}
	}
	// Refilling at one queued stream keeps a chunk waiting behind the one that plays. A chunk of
	// 8192 samples at 11025 Hz lasts about 0.74 seconds, so calls must come more often than that.
	for (HEMixerChannel &ch : _channels) {
		if ((ch.flags & kFlagActive) && (ch.flags & kFlagSpooled) && !ch.usesOverride && ch.stream &&
		    ch.stream->numQueuedStreams() <= 1)
			refill(ch);
	}
}

bool HEMixer::audioOverrideExists(int number, bool onlyInformation, int *duration,
                                  Audio::SeekableAudioStream **stream) {
	if (!ConfMan.hasKey(Settings::kAudioOverride) || !ConfMan.getBool(Settings::kAudioOverride))
		return false;
	const char *kind = number == 1 ? "speech" : "sound";
	// Sound 1 stands for the current voice line, so its file is named by the talk offset: with
	// offset 5120, speech/5120.wav is tried first and then speech5120.wav.
	const int id = number == 1 ? _talkOffset : number;
	const Common::String flat = Common::String::format("%s%d.%s", kind, id, "wav");
	const Common::String inFolder = Common::String::format("%s/%d.%s", kind, id, "wav");
	debug(5, "HEMixer::audioOverrideExists(): %s or %s", flat.c_str(), inFolder.c_str());
	Common::File file;
	const Common::String *used = nullptr;
	if (file.open(Common::Path(inFolder)))
		used = &inFolder;
	else if (file.open(Common::Path(flat)))
		used = &flat;
	if (!used) {
		debug(5, "HEMixer::audioOverrideExists(): file not found");
		return false;
	}
	const int64 size = file.size();
	if (size <= 0 || size > 0x7FFFFFFF)
		return false;
	byte *bytes = (byte *)malloc((size_t)size);
	if (!bytes)
		return false;
	if (file.read(bytes, (uint32)size) != (uint32)size) {
		free(bytes);
		return false;
	}
	// The file is decoded even when only information is wanted, so a file that is no valid WAVE
	// counts as absent. On success the caller owns the stream it receives.
	Audio::SeekableAudioStream *wav = Audio::makeWAVStream(
	    new Common::MemoryReadStream(bytes, (uint32)size, DisposeAfterUse::YES), DisposeAfterUse::YES);
	if (!wav) {
		warning("HEMixer::audioOverrideExists(): %s is no playable WAVE file", used->c_str());
		return false;
	}
	if (duration)
		*duration = (int)wav->getLength().msecs();
	if (onlyInformation || !stream) {
		delete wav;
		return true;
	}
	debug(5, "HEMixer::audioOverrideExists(): %s loaded from %s", "wav", used->c_str());
	*stream = wav;
	return true;
}

} // namespace Quarn
