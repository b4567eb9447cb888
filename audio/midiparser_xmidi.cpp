/*
 * Decodes XMIDI sequences held in memory. loadMusic walks the IFF chunks and stores, for each
 * track, pointers to its events, instrument list and branch targets; parseNextEvent decodes one
 * event and carries out loops and callbacks as it meets them. Open loops live in _loops, which a
 * tracking reset empties and the decoder-state methods copy aside and back. jumpToIndex resets the
 * tracking, moves the play position to a branch target and parses the first event there. The
 * stored pointers lead into the loaded data, which has to stay in place while it plays.
 */
#include "audio/midiparser_xmidi.h"

#include "audio/miles.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "common/util.h"

#include <cstring>

namespace {

// Chunk data is padded to an even length; 64 bits, so that no length wraps.
inline uint64 padded(uint32 length) {
	// A length of 5 gives 6, and 6 stays 6; 0xFFFFFFFF gives 0x100000000, not 0.
	return (uint64)length + (length & 1);
}

// XMIDI never changes its tempo: every tempo event carries 500000 microseconds a quarter note.
const byte kFixedTempo[3] = {0x07, 0xA1, 0x20};

const int kLoopStartController = 116;
const int kLoopEndController = 117;
const int kCallbackController = 119;

} // namespace

MidiParser *MidiParser::createParser_XMIDI(XMidiCallbackProc proc, void *refCon, int8 source) {
	return new MidiParser_XMIDI(proc, refCon, source);
}

void MidiParser::defaultXMidiCallback(byte eventData, void *) {
	debug("MidiParser: defaultXMidiCallback(%d)", eventData);
}

MidiParser_XMIDI::MidiParser_XMIDI(XMidiCallbackProc proc, void *data, int8 source)
    : MidiParser(source), _callbackProc(proc), _callbackData(data), _timbreReceiver(nullptr) {
	memset(&_loops, 0, sizeof(_loops));
	// -1 marks an empty stack, since 0 is the first open loop. The saved copy starts out the same,
	// so a restore without an earlier save opens no loop.
	_loops.depth = -1;
	_savedLoops = _loops;
	clearBranchesAndTimbres();
}

void MidiParser_XMIDI::clearBranchesAndTimbres() {
	memset(_trackBranches, 0, sizeof(_trackBranches));
	memset(_tracksTimbreList, 0, sizeof(_tracksTimbreList));
	memset(_tracksTimbreListSize, 0, sizeof(_tracksTimbreListSize));
}

void MidiParser_XMIDI::setMidiDriver(MidiDriver_BASE *driver) {
	_driver = driver;
	// Gives null for a driver that takes no instrument lists; onTrackStart tests for that.
	_timbreReceiver = dynamic_cast<Audio::MidiDriver_Miles_Xmidi_Timbres *>(driver);
}

bool MidiParser_XMIDI::loadMusic(const byte *data, uint32 size) {
	_loops.depth = -1;
	unloadMusic();
	if (!data)
		size = 0;
	const byte *const end = data + size;
	auto left = [&](const byte *p) { return (uint32)(end - p); };

	if (size < 4 || memcmp(data, "FORM", 4))
		return false;
	if (size < 12) {
		warning("XMIDI data cut short after %u bytes", size);
		return false;
	}
	const uint32 formLength = READ_BE_UINT32(data + 4);
	const byte *pos = data + 8;
	int tracks = 0;

	// Without a directory there is no track count, so one sequence is assumed.
	if (!memcmp(pos, "XMID", 4)) {
		warning("XMIDI doesn't have XDIR");
		pos += 4;
		tracks = 1;
	} else if (!memcmp(pos, "XDIR", 4)) {
		pos += 4;
		// The walk counts each chunk's header, its padded data and one byte more against the
		// form's length; it also stops where the data does.
		uint64 counted = 4;
		// The count starts at 4 because the form's length includes the XDIR tag just passed. In a
		// directory of length 14, INFO is the first chunk and ends the walk at once.
		while (counted < formLength && left(pos) >= 8) {
			const uint32 chunkLength = READ_BE_UINT32(pos + 4);
			if (!memcmp(pos, "INFO", 4)) {
				if (chunkLength < 2) {
					warning("Invalid chunk length %d for 'INFO' block", (int)chunkLength);
					return false;
				}
				if (chunkLength > 2)
					warning("Chunk length %d is greater than 2", (int)chunkLength);
				// Only the low byte of the little-endian count is used.
				if (left(pos) >= 10)
					tracks = pos[8];
				break;
			}
			counted += 8 + padded(chunkLength) + 1;
			if (8 + padded(chunkLength) > left(pos))
				break;
			pos += 8 + padded(chunkLength);
		}
		// Catches a count of 0 as well as an INFO chunk that is absent or cut short.
		if (tracks == 0) {
			warning("Didn't find a valid track count");
			return false;
		}

		// The sequences follow the directory's form.
		const uint64 catOffset = 8 + padded(formLength);
		// The 8 stands for the FORM tag and its length: a form of length 14 puts the CAT chunk at
		// byte 22. An offset beyond the data becomes end, where the next check fails.
		pos = catOffset <= size ? data + catOffset : end;
		if (left(pos) < 4 || memcmp(pos, "CAT ", 4)) {
			warning("Expected 'CAT ' but found '%s'", tagText(pos, left(pos)).c_str());
			return false;
		}
		const byte *type = pos + MIN<uint32>(8, left(pos));
		if (left(type) < 4 || memcmp(type, "XMID", 4)) {
			warning("Expected 'XMID' but found '%s'", tagText(type, left(type)).c_str());
			return false;
		}
		pos = type + 4;
		if (tracks > kMaxTracks) {
			warning("Can only handle %d tracks but was handed %d", kMaxTracks, tracks);
			return false;
		}
	} else {
		warning("Expected 'XDIR' but found '%s'", tagText(pos, 4).c_str());
		return false;
	}

	clearBranchesAndTimbres();
	// Branch offsets count from the start of the event data, which is known only once the EVNT
	// chunk is met, so they wait here. branchDefined tells which offsets have been set, as the
	// array itself starts uninitialised.
	uint32 branchOffsets[kMaxBranches];
	bool branchDefined[kMaxBranches] = {};

	int track = 0;
	// An EVNT chunk completes a track; TIMB and RBRN chunks ahead of it belong to the same track
	// number. A FORM is stepped into, not over, so that the chunks inside it are seen. Each turn
	// returns or moves pos on by at least 4 bytes, which ends the loop even on bad data.
	while (track < tracks) {
		if (left(pos) >= 4 && !memcmp(pos, "XMID", 4)) {
			pos += 4;
			continue;
		}
		if (left(pos) < 8) {
			warning("XMIDI data ends after %d of its %d tracks", track, tracks);
			return false;
		}
		const uint32 chunkLength = READ_BE_UINT32(pos + 4);
		const byte *chunk = pos + 8;
		// What the data holds of the chunk, and where the next chunk starts.
		const uint32 held = MIN<uint32>(chunkLength, left(chunk));
		const byte *next = padded(chunkLength) <= left(chunk) ? chunk + padded(chunkLength) : end;

		if (!memcmp(pos, "FORM", 4)) {
			pos = chunk;
		} else if (!memcmp(pos, "TIMB", 4)) {
			_tracksTimbreList[track] = chunk;
			_tracksTimbreListSize[track] = held;
			pos = next;
		} else if (!memcmp(pos, "RBRN", 4)) {
			// After the 16-bit count come 6 bytes an entry, a 16-bit index and a 32-bit offset: 2
			// entries need a length of 14.
			const uint32 count = held >= 2 ? READ_LE_UINT16(chunk) : 0;
			if (chunkLength < 2 || count != (chunkLength - 2) / 6) {
				// Reading goes on after the whole chunk, at a chunk boundary.
				warning("Number of sequence branch definitions %d does not match RBRN block length %d", (int)count,
				        (int)chunkLength);
			} else {
				// The second condition leaves out an entry that the end of the data cuts in two.
				for (uint32 i = 0; i < count && 2 + 6 * (i + 1) <= held; ++i) {
					const byte *entry = chunk + 2 + 6 * i;
					const uint16 index = READ_LE_UINT16(entry);
					if (index >= kMaxBranches) {
						warning("Invalid sequence branch index value %x", index);
						continue;
					}
					branchOffsets[index] = READ_LE_UINT32(entry + 2);
					branchDefined[index] = true;
				}
			}
			pos = next;
		} else if (!memcmp(pos, "EVNT", 4)) {
			_tracks[track][0] = chunk;
			_trackEnds[track][0] = chunk + held;
			_numSubtracks[track] = 1;
			for (int i = 0; i < kMaxBranches; ++i) {
				if (!branchDefined[i])
					continue;
				// A bad target becomes the start of the track, so the index stays usable. With 5
				// bytes of events, offset 5 is still accepted, as the padded length is 6, and
				// points at the track's end.
				if (branchOffsets[i] >= padded(chunkLength) || branchOffsets[i] > held) {
					warning("Invalid sequence branch position (after track end)");
					_trackBranches[track][i] = chunk;
				} else {
					_trackBranches[track][i] = chunk + branchOffsets[i];
				}
				// Otherwise the next track would inherit this branch.
				branchDefined[i] = false;
			}
			++track;
			pos = next;
		} else {
			warning("Hit invalid block '%s' while scanning for track locations", tagText(pos, 4).c_str());
			return false;
		}
	}

	_numTracks = (byte)tracks;
	// 60 ticks in a quarter note of 500000 microseconds make 120 ticks a second.
	_ppqn = 60;
	resetTracking();
	setTempo(500000);
	setTrack(0);
	return true;
}

void MidiParser_XMIDI::resetTracking() {
	MidiParser::resetTracking();
	// A loop left open would send a later loop end back into the part that playback has just left.
	_loops.depth = -1;
}

void MidiParser_XMIDI::saveDecoderState() {
	// The copy includes the repeats still to go, since a loop end counts them down in place.
	_savedLoops = _loops;
}

void MidiParser_XMIDI::restoreDecoderState() {
	_loops = _savedLoops;
}

void MidiParser_XMIDI::parseNextEvent(ParsedMidiEvent &info) {
	SubtrackPosition &position = _position.subtracks[info.subtrack];
	const byte *end;
	const byte *pos = beginEvent(info, end);

	// The delta is the sum of the bytes before the status.
	while (pos < end && *pos < 0x80)
		info.delta += *pos++;

	bool complete = pos < end;
	if (complete) {
		info.event = *pos++;
		switch (info.command()) {
			case 0x9:
				complete = readEventParams(info, pos, end, 2) && readVariableLength(pos, end, info.length);
				if (complete) {
					if (info.length == 0)
						info.length = 1;
					// Tested after the minimum length of 1 is applied, so a velocity of 0 ends
					// with length 0 and becomes a note off.
					if (info.param2 == 0) {
						info.length = 0;
						info.event = 0x80 | info.channel();
					}
				}
				break;
			case 0xC:
			case 0xD:
				complete = readEventParams(info, pos, end, 1);
				break;
			case 0xB:
				complete = readEventParams(info, pos, end, 2);
				if (!complete)
					break;
				switch (info.param1) {
					case kLoopStartController:
						if (_loops.depth >= kMaxLoopDepth - 1)
							warning("XMIDI: Exceeding maximum loop count %d", kMaxLoopDepth);
						else
							++_loops.depth;
						// pos is already past the loop start, so a jump back does not open the
						// loop again.
						_loops.entries[_loops.depth].pos = pos;
						_loops.entries[_loops.depth].repeat = info.param2;
						break;
					case kLoopEndController:
						if (_loops.depth < 0)
							break;
						// A value below 64 closes the loop without a jump. Otherwise the count
						// decides: a repeat of 3 jumps at 2 and at 1 and goes on at 0, so the
						// section plays three times; a repeat of 0 jumps each time.
						if (info.param2 < 64) {
							--_loops.depth;
						} else {
							Loop &loop = _loops.entries[_loops.depth];
							bool jump = true;
							if (loop.repeat) {
								if (--loop.repeat == 0) {
									--_loops.depth;
									jump = false;
								}
							}
							if (jump) {
								pos = loop.pos;
								info.loop = true;
							}
						}
						break;
					case kCallbackController:
						// Runs while the event is parsed, and so also when jumpToIndex finds such
						// an event at its target.
						if (_callbackProc)
							_callbackProc(info.param2, _callbackData);
						break;
					case 115:
					case 118:
						warning("Unsupported XMIDI controller %d (0x%2x)", info.param1, info.param1);
						break;
					default:
						break;
				}
				break;
			case 0x8:
			case 0xA:
			case 0xE:
				complete = readEventParams(info, pos, end, 2);
				break;
			default:
				complete = readSystemEvent(info, pos, end, "MidiParser_XMIDI");
				// Only the data pointer is replaced; the length of 3 matches kFixedTempo.
				if (complete && info.event == 0xFF && info.metaType == 0x51 && info.length == 3)
					info.data = kFixedTempo;
				break;
		}
	}

	if (!complete)
		endTrackAtDataEnd(info, pos, end);
	position.playPos = pos;
}

void MidiParser_XMIDI::onTrackStart(uint8 track) {
	if (_timbreReceiver && track < kMaxTracks && _tracksTimbreListSize[track])
		_timbreReceiver->processXMIDITimbreChunk(_tracksTimbreList[track], _tracksTimbreListSize[track]);
}

bool MidiParser_XMIDI::hasJumpIndex(uint8 index) {
	return activeTrackValid() && index < kMaxBranches && _trackBranches[_activeTrack][index];
}

bool MidiParser_XMIDI::jumpToIndex(uint8 index, bool stopNotes) {
	if (!activeTrackValid() || _pause)
		return false;
	if (index >= kMaxBranches || !_trackBranches[_activeTrack][index]) {
		warning("MidiParser-XMIDI: jumpToIndex called with invalid sequence branch index %x", index);
		return false;
	}

	assert(!_jumpingToTick);
	_jumpingToTick = true;

	// Notes are dealt with before the reset, while the old position is still known.
	if (stopNotes) {
		if (_smartJump && _position.isTracking(0))
			hangAllActiveNotes();
		else
			allNotesOff();
	}

	// This also empties the loop stack, so playback from the branch starts with no loop open.
	resetTracking();
	_position.subtracks[0].playPos = _trackBranches[_activeTrack][index];
	parseNextEvent(_nextSubtrackEvents[0]);
	_nextEvent = &_nextSubtrackEvents[0];

	_jumpingToTick = false;
	// Nothing more of the old position is played in this timer period.
	_abortParse = true;
	return true;
}

// The directory form is optional. A form of length 14 before a CAT chunk of length 100 gives 14 +
// 8 + 100 + 8 = 130.
uint32 MidiParser_XMIDI::determineDataSize(Common::SeekableReadStream *stream) {
	byte tag[4];
	auto readTag = [&]() { return stream->read(tag, 4); };
	auto readLength = [&](uint32 &length) {
		byte bytes[4];
		if (stream->read(bytes, 4) < 4)
			return false;
		length = READ_BE_UINT32(bytes);
		return true;
	};

	uint32 got = readTag();
	uint32 counted = 0;
	if (got == 4 && !memcmp(tag, "FORM", 4)) {
		uint32 length;
		if (!readLength(length))
			return kNotSet;
		stream->skip(length);
		got = readTag();
		counted = length + 8;
	}
	if (got < 4 || memcmp(tag, "CAT ", 4)) {
		warning("Expected FORM or CAT  but found '%s' instead", tagText(tag, got).c_str());
		return kNotSet;
	}
	uint32 catLength;
	if (!readLength(catLength))
		return kNotSet;
	return counted + catLength + 8;
}
