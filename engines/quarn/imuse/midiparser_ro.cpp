/*
 * Feeds RO music to the MidiParser base: loadMusic checks the two-letter header and sets up one
 * track, and parseNextEvent turns its bytes into one event per call. Position comes from beat
 * markers, not from the delays between events, since getTick works from _markerCount alone. Data
 * that stops inside an event ends the track.
 */
#include "engines/quarn/imuse/midiparser_ro.h"

#include "common/textconsole.h"

namespace Quarn {

bool MidiParser_RO::loadMusic(const byte *data, uint32 size) {
	unloadMusic();
	if (size < 2 || data[0] != 'R' || data[1] != 'O')
		error("'RO' header expected but found '%c%c' instead", size > 0 ? data[0] : ' ', size > 1 ? data[1] : ' ');
	_autoLoop = false;
	_numTracks = 1;
	_numSubtracks[0] = 1;
	_tracks[0][0] = data + 2;
	// The end of the data ends the track, end byte or not.
	_trackEnds[0][0] = data + size;
	_ppqn = 120;
	_markerCount = _lastMarkerCount = 0;
	resetTracking();
	setTempo(500000);
	setTrack(0);
	return true;
}

void MidiParser_RO::parseNextEvent(ParsedMidiEvent &info) {
	// A marker counts only once the next event is parsed, so the tick has not yet moved while the
	// marker itself is delivered.
	_markerCount += _lastMarkerCount;
	_lastMarkerCount = 0;

	SubtrackPosition &position = _position.subtracks[info.subtrack];
	const byte *end;
	const byte *pos = beginEvent(info, end);
	bool complete = true;

	while (pos < end && (*pos == 0xF0 || *pos == 0xF1)) {
		if (end - pos < 2) {
			complete = false;
			break;
		}
		// Delay bytes add up before an event: 0xF1 with 4, then 0xF0 with 6, gives 260 + 6 = 266.
		info.delta += pos[1] + (*pos == 0xF1 ? 256 : 0);
		pos += 2;
	}
	if (complete && pos >= end)
		complete = false;

	if (complete) {
		info.event = *pos++;
		if (info.event >= 0x80)
			position.runningStatus = info.event;
		const byte cmd = info.event >> 4;
		if (info.event == 0x00 || info.event == 0xFF) {
			// 0xFF asks for the track to start again at its end.
			_autoLoop = info.event == 0xFF;
			info.event = 0xFF;
			info.metaType = 0x2F;
			info.length = 0;
		} else if (info.event < 0x80) {
			// Delivered as it stands, with no parameters.
		} else if (cmd == 0x8 || cmd == 0xB) {
			complete = readEventParams(info, pos, end, 2);
		} else if (cmd == 0x9) {
			complete = readEventParams(info, pos, end, 2);
			// A note-on with velocity 0 means note-off and is delivered as one.
			if (complete && info.param2 == 0)
				info.event = 0x80 | info.channel();
		} else if (cmd == 0xA) {
			++_lastMarkerCount;
			info.event = 0xFF;
			info.metaType = 0x7F;
			info.length = 0;
		} else if (cmd == 0xC) {
			complete = readEventParams(info, pos, end, 1);
		} else if (cmd == 0xD || cmd == 0xE) {
			// No parameters read.
		} else {
			info.event = 0xFF;
			info.metaType = 0x7F;
			info.length = 0;
		}
	}

	if (!complete)
		endTrackAtDataEnd(info, pos, end);
	position.playPos = pos;
}

} // namespace Quarn
