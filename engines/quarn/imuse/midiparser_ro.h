#ifndef ENGINES_QUARN_IMUSE_MIDIPARSER_RO_H
#define ENGINES_QUARN_IMUSE_MIDIPARSER_RO_H

// The old "RO" music data: one track of short events, with beat markers that move the
// position on by half a beat each.

#include "audio/midiparser.h"

namespace Quarn {

class MidiParser_RO : public MidiParser {
public:
	explicit MidiParser_RO(int8 source = -1) : MidiParser(source) {}

	bool loadMusic(const byte *data, uint32 size) override;
	uint32 getTick() override { return (uint32)_markerCount * _ppqn / 2; }

protected:
	void parseNextEvent(ParsedMidiEvent &info) override;

	int _markerCount = 0;
	int _lastMarkerCount = 0;
};

} // namespace Quarn

#endif
