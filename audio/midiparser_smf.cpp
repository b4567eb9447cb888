/*
 * Turns a Standard MIDI File in memory into pointers to its tracks and decodes events from them
 * one at a time. loadMusic checks the header, walks the chunks and notes where each begins and
 * ends; parseNextEvent then reads one event from the subtrack's play position, bounded by that
 * end, and stores the new position. The pointers lead into the caller's data, so that data has to
 * stay in place while it plays. determineDataSize needs none of this state: it measures a file on
 * a stream.
 */
#include "audio/midiparser_smf.h"

#include "common/endian.h"
#include "common/stream.h"
#include "common/textconsole.h"

#include <cstring>

namespace {

const uint32 kHeaderSize = 14; // "MThd", its length 6, format, track count, division

} // namespace

MidiParser *MidiParser::createParser_SMF(int8 source) {
	return new MidiParser_SMF(source);
}

bool MidiParser_SMF::loadMusic(const byte *data, uint32 size) {
	unloadMusic();
	// Null counts as empty data and is turned down by the four-byte check below without being
	// read.
	if (!data)
		size = 0;
	const byte *const end = data + size;
	const byte *pos = data;

	if (size >= 8 && !memcmp(pos, "RIFF", 4))
		pos += 8;

	const uint32 available = (uint32)(end - pos);
	if (available < 4 || memcmp(pos, "MThd", 4)) {
		warning("Expected MThd header but found '%s' instead", tagText(pos, available).c_str());
		return false;
	}
	if (available < 8) {
		warning("MThd header cut short after %u bytes", available);
		return false;
	}
	const uint32 headerLength = READ_BE_UINT32(pos + 4);
	if (headerLength != 6) {
		warning("MThd length 6 expected but found %d", (int)headerLength);
		return false;
	}
	if (available < kHeaderSize) {
		warning("MThd header cut short after %u bytes", available);
		return false;
	}

	// Only the low bytes of the format and of the track count are read.
	const byte format = pos[9];
	const byte chunks = pos[11];
	const uint16 division = READ_BE_UINT16(pos + 12);
	if (format > 2) {
		warning("Invalid MIDI type %d", format);
		return false;
	}
	// The limits differ because the chunks fill different dimensions of _tracks: the second index
	// for format 1, the first for the other formats.
	if (format == 1 && chunks > AUDIO_MIDIPARSER_MAXIMUM_SUBTRACKS) {
		warning("Can only handle MIDI type 1 with %d subtracks but was handed %d", AUDIO_MIDIPARSER_MAXIMUM_SUBTRACKS,
		        chunks);
		return false;
	}
	if (format != 1 && chunks > kMaxTracks) {
		warning("Can only handle %d tracks but was handed %d", kMaxTracks, chunks);
		return false;
	}

	// A byte counts the chunks, so 255 entries suffice. The track tables are filled only after the
	// whole walk has succeeded.
	const byte *starts[255];
	const byte *ends[255];
	pos += kHeaderSize;
	for (int i = 0; i < chunks; ++i) {
		const uint32 left = (uint32)(end - pos);
		if (left >= 4 && memcmp(pos, "MTrk", 4)) {
			// A zero byte quotes as nothing.
			warning("Position: %p ('%s')", (const void *)pos, tagText(pos, 1).c_str());
			warning("Hit invalid block '%s' while scanning for track locations", tagText(pos, left).c_str());
			return false;
		}
		if (left < 8) {
			warning("Track %d of %d cut short: the data ends %u bytes into it", i + 1, chunks, left);
			return false;
		}
		// At least 8 bytes are left here, so left - 8 cannot wrap. With 20 bytes left and a length
		// of 100, the chunk gets the 12 bytes that remain.
		const uint32 length = READ_BE_UINT32(pos + 4);
		starts[i] = pos + 8;
		// A chunk longer than the data ends where the data does.
		ends[i] = length <= left - 8 ? starts[i] + length : end;
		pos = ends[i];
	}

	if (format == 1) {
		_numTracks = 1;
		_numSubtracks[0] = chunks;
		for (int i = 0; i < chunks; ++i) {
			_tracks[0][i] = starts[i];
			_trackEnds[0][i] = ends[i];
		}
	} else {
		_numTracks = chunks;
		for (int i = 0; i < chunks; ++i) {
			_numSubtracks[i] = 1;
			_tracks[i][0] = starts[i];
			_trackEnds[i][0] = ends[i];
		}
	}

	_ppqn = division;
	resetTracking();
	// Half a second a quarter note, or 120 beats a minute, holds until the file's first tempo
	// event.
	setTempo(500000);
	setTrack(0);
	return true;
}

bool MidiParser_SMF::readEventDelta(const byte *&data, const byte *end, uint32 &delta) {
	return readVariableLength(data, end, delta);
}

void MidiParser_SMF::parseNextEvent(ParsedMidiEvent &info) {
	SubtrackPosition &position = _position.subtracks[info.subtrack];
	const byte *end;
	const byte *pos = beginEvent(info, end);

	bool complete = readEventDelta(pos, end, info.delta);
	if (!complete)
		info.delta = 0;
	complete = complete && pos < end;
	if (complete) {
		if (*pos & 0x80)
			info.event = *pos++;
		else
			info.event = position.runningStatus;

		if (info.event < 0x80) {
			// No running status yet: the parser stops on it.
			position.playPos = pos;
			// The return skips the store at the end of the method, hence the one above it; pos
			// still points at the data byte.
			return;
		}
		// Only a channel message is a running status: a data byte after a system-exclusive or
		// meta event goes on with the last channel message, as other readers of these files do.
		if (info.event < 0xF0)
			position.runningStatus = info.event;

		switch (info.command()) {
			case 0x8:
			case 0xA:
			case 0xB:
			case 0xE:
				complete = readEventParams(info, pos, end, 2);
				break;
			case 0x9:
				complete = readEventParams(info, pos, end, 2);
				// The running status was stored before this change, so data bytes that follow are
				// still read as note on.
				if (complete && info.param2 == 0)
					info.event = 0x80 | info.channel(); // a velocity of 0 ends the note
				break;
			case 0xC:
			case 0xD:
				complete = readEventParams(info, pos, end, 1);
				break;
			default:
				complete = readSystemEvent(info, pos, end, "MidiParser_SMF");
				break;
		}
	}

	if (!complete)
		endTrackAtDataEnd(info, pos, end);
	position.playPos = pos;
}

// Counts from the stream's position at the call: a 14-byte header and one track chunk of length 20
// give 14 + 8 + 20 = 42.
uint32 MidiParser_SMF::determineDataSize(Common::SeekableReadStream *stream) {
	const int64 start = stream->pos();
	byte tag[4];
	const uint32 got = stream->read(tag, 4);
	if (got < 4 || memcmp(tag, "MThd", 4)) {
		warning("Expected MThd but found '%s' instead", tagText(tag, got).c_str());
		return kNotSet;
	}

	// Skips count bytes, or to the end of the stream when it holds fewer.
	auto skipClamped = [&](uint32 count) {
		const int64 left = stream->size() - stream->pos();
		stream->seek(MIN<int64>(count, left < 0 ? 0 : left), SEEK_CUR);
	};
	auto readLength = [&](uint32 &length) {
		byte bytes[4];
		if (stream->read(bytes, 4) < 4)
			return false;
		length = READ_BE_UINT32(bytes);
		return true;
	};

	uint32 length;
	if (readLength(length)) {
		skipClamped(length);
		for (;;) {
			const int64 chunk = stream->pos();
			const uint32 n = stream->read(tag, 4);
			if (n < 4 || memcmp(tag, "MTrk", 4)) {
				// The tag belongs to whatever follows the music, so the stream goes back in front
				// of it.
				stream->seek(chunk, SEEK_SET);
				break;
			}
			if (!readLength(length))
				break;
			skipClamped(length);
		}
	}
	const int64 end = stream->size() < stream->pos() ? stream->size() : stream->pos();
	return (uint32)(end - start);
}
