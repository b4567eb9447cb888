#ifndef AUDIO_MIDIPARSER_SMF_H
#define AUDIO_MIDIPARSER_SMF_H

// Standard MIDI Files of formats 0, 1 and 2 (optionally behind an 8-byte "RIFF" header). A
// format-1 file plays its track chunks together as the subtracks of track 0; a format-0 or
// format-2 file offers each chunk as a track of its own. Every read stays inside the data given
// to loadMusic: a chunk that runs past it ends there.

#include "audio/midiparser.h"

class MidiParser_SMF : public MidiParser {
public:
	explicit MidiParser_SMF(int8 source = -1) : MidiParser(source) {}

	bool loadMusic(const byte *data, uint32 size) override;
	uint32 determineDataSize(Common::SeekableReadStream *stream) override;

protected:
	void parseNextEvent(ParsedMidiEvent &info) override;
	// Reads the delta of the next event; false when the data ends inside it.
	virtual bool readEventDelta(const byte *&data, const byte *end, uint32 &delta);
};

#endif
