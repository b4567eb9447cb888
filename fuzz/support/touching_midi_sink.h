#ifndef FUZZ_SUPPORT_TOUCHING_MIDI_SINK_H
#define FUZZ_SUPPORT_TOUCHING_MIDI_SINK_H

// A MIDI sink for the parser targets.

#include "audio/mididrv.h"

namespace FuzzSupport {

// Reads every byte it is given, so that a pointer past the data shows.
class TouchingMidiSink : public MidiDriver_BASE {
public:
	using MidiDriver_BASE::send;
	void send(uint32 b) override {
		_sum += b;
		++_events;
	}
	uint16 sysExNoDelay(const byte *msg, uint16 length) override {
		++_events;
		touch(msg, length);
		return _sum & 1;
	}
	void metaEvent(byte type, const byte *data, uint16 length) override {
		++_events;
		_sum += type;
		touch(data, length);
	}
	// Messages, system-exclusive and meta events received so far.
	uint32 events() const { return _events; }

private:
	void touch(const byte *data, uint16 length) {
		for (uint16 i = 0; i < length; ++i)
			_sum += data[i];
	}
	uint32 _sum = 0;
	uint32 _events = 0;
};

} // namespace FuzzSupport

#endif
