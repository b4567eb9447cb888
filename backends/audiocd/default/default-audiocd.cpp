#include "backends/audiocd/default/default-audiocd.h"

#include "audio/audiostream.h"
#include "common/config-manager.h"
#include "common/file.h"
#include "common/formats/cuesheet.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <cerrno>
#include <cstdlib>

namespace {

const int kFramesPerSecond = 75;

} // namespace

DefaultAudioCDManager::DefaultAudioCDManager(Audio::Mixer *mixer)
    : _streaming(false), _mixer(mixer ? mixer : g_system->getMixer()) {
	assert(_mixer);
}

DefaultAudioCDManager::~DefaultAudioCDManager() {
	stop();
}

bool DefaultAudioCDManager::open() {
	close();
	return true;
}

void DefaultAudioCDManager::close() {
	stop();
}

Common::StringArray DefaultAudioCDManager::collectTrackFileNames(int track) {
	Common::StringArray names;
	names.push_back(Common::String::format("track%d", track));
	names.push_back(Common::String::format("track%02d", track));
	names.push_back(Common::String::format("track_%d", track));
	names.push_back(Common::String::format("track_%02d", track));
	return names;
}

bool DefaultAudioCDManager::hasTrackFiles(int track) {
	for (const Common::String &name : collectTrackFileNames(track)) {
		if (Audio::SeekableAudioStream::hasStreamFile(Common::Path(name)))
			return true;
	}
	return false;
}

bool DefaultAudioCDManager::playTrackStream(Audio::SeekableAudioStream *stream, int startFrame, int duration,
                                            int numLoops, Audio::Mixer::SoundType soundType, bool permanent) {
	const uint first = (uint)MAX(startFrame, 0);
	const Audio::Timestamp start(0, first, kFramesPerSecond);
	const Audio::Timestamp length = stream->getLength();
	Audio::Timestamp end = length;
	// A range past the track's end ends with the track, so that a start at or after the
	// end is refused, not played as nothing. Two ints add up within a uint.
	if (duration > 0 && Audio::Timestamp(0, first + (uint)duration, kFramesPerSecond) < length)
		end = Audio::Timestamp(0, first + (uint)duration, kFramesPerSecond);
	// 0 and 1 both play once; -1 becomes 0, which loops for ever (as does anything below).
	const int loops = numLoops < 1 ? MAX(numLoops + 1, 0) : numLoops;
	// Null when the range is empty: the wrapper warns and deletes the stream.
	Audio::AudioStream *looping = Audio::makeLoopingAudioStream(stream, start, end, (uint)loops);
	if (!looping)
		return false;
	Common::StackLock lock(_mixer->mutex());
	_streaming = true;
	_mixer->playStream(soundType, &_soundHandle, looping, -1, (byte)_status.volume, (int8)_status.balance,
	                   DisposeAfterUse::YES, permanent, false);
	return true;
}

bool DefaultAudioCDManager::play(int track, int numLoops, int startFrame, int duration, bool /*onlyEmulate*/,
                                 Audio::Mixer::SoundType soundType) {
	stop();
	if (numLoops == 0 && startFrame == 0)
		return false;
	_status.track = track;
	_status.start = startFrame;
	_status.duration = duration;
	_status.numLoops = numLoops;

	Audio::SeekableAudioStream *stream = nullptr;
	for (const Common::String &name : collectTrackFileNames(track)) {
		stream = Audio::SeekableAudioStream::openStreamFile(Common::Path(name));
		if (stream)
			break;
	}
	if (!stream)
		return false;

	return playTrackStream(stream, startFrame, duration, numLoops, soundType, false);
}

bool DefaultAudioCDManager::playFromCueSheet(int startFrame, int numLoops, int duration, bool onlyEmulate,
                                             Audio::Mixer::SoundType soundType, const char *cuesheet) {
	if (!cuesheet)
		return false;
	Common::File file;
	if (!file.open(Common::Path::fromString(cuesheet)))
		return false;
	Common::CueSheet sheet(&file);

	Common::CueSheet::CueTrack *track = sheet.getTrackAtFrame(startFrame);
	if (!track) {
		warning("Unable to locate track for frame %i", startFrame);
		return false;
	}
	warning("Playing from frame %i", startFrame);

	int firstIndex = -1;
	if (!track->indices.empty())
		firstIndex = track->indices[0];
	if (firstIndex == -1 && track->indices.size() > 1)
		firstIndex = track->indices[1];
	// A track without a start gives no offset into its file to play from.
	if (firstIndex < 0) {
		warning("Track %d has no index", track->number);
		return false;
	}
	return play(track->number, numLoops, startFrame - firstIndex, duration, onlyEmulate, soundType);
}

bool DefaultAudioCDManager::isPlaying() const {
	return _streaming && _mixer->isSoundHandleActive(_soundHandle);
}

void DefaultAudioCDManager::setVolume(byte volume) {
	Common::StackLock lock(_mixer->mutex());
	_status.volume = volume;
	if (_streaming && isPlaying())
		_mixer->setChannelVolume(_soundHandle, volume);
}

void DefaultAudioCDManager::setBalance(int8 balance) {
	Common::StackLock lock(_mixer->mutex());
	_status.balance = balance;
	if (_streaming && isPlaying())
		_mixer->setChannelBalance(_soundHandle, balance);
}

void DefaultAudioCDManager::stop() {
	bool streaming;
	{
		Common::StackLock lock(_mixer->mutex());
		streaming = _streaming;
		_streaming = false;
	}
	// Outside the lock, as the mixer deletes a stopped stream outside its own.
	if (streaming)
		_mixer->stopHandle(_soundHandle);
}

void DefaultAudioCDManager::update() {
	Common::StackLock lock(_mixer->mutex());
	if (_streaming && !_mixer->isSoundHandleActive(_soundHandle))
		_streaming = false;
}

AudioCDManager::TrackStatus DefaultAudioCDManager::getStatus() const {
	Common::StackLock lock(_mixer->mutex());
	TrackStatus status = _status;
	status.playing = isPlaying();
	return status;
}

bool DefaultAudioCDManager::openConfiguredDrive() {
	// Parsed as a whole: a number (any base strtol knows) is an index of the found drives,
	// anything else a device path; trailing text after a number is not ignored.
	const Common::String value = ConfMan.get(Settings::kCdrom);
	const char *begin = value.c_str();
	char *end = nullptr;
	errno = 0;
	const long index = strtol(begin, &end, 0);
	if (end == begin)
		return !value.empty() && openDriveByPath(Common::Path::fromConfig(value));
	if (*end != '\0' || errno == ERANGE || index > 0x7fffffffL) {
		warning("Invalid CD drive \"%s\"", value.c_str());
		return false;
	}
	// A negative index asks for no drive.
	return index >= 0 && openDriveByIndex((int)index);
}
