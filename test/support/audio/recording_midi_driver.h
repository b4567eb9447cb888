#ifndef TEST_SUPPORT_AUDIO_RECORDING_MIDI_DRIVER_H
#define TEST_SUPPORT_AUDIO_RECORDING_MIDI_DRIVER_H

// A MIDI sink that writes down what reaches it, each event as hex text with the time the
// test last set ("90 3C 40", "sysex 41 10", "meta 51 07 A1 20"):
//   TestSupport::RecordingMidiDriver out;
//   parser->setMidiDriver(&out);
//   out.time = 1; parser->onTimer();
//   EXPECT_THAT(out.texts(), ElementsAre("90 3C 40"));

#include "audio/mididrv.h"

#include <cstdio>
#include <string>
#include <vector>

namespace TestSupport {

inline std::string hexBytes(const byte *data, size_t length) {
	std::string text;
	for (size_t i = 0; i < length; ++i) {
		char b[4];
		snprintf(b, sizeof(b), i ? " %02X" : "%02X", data[i]);
		text += b;
	}
	return text;
}

class RecordingMidiDriver : public MidiDriver_BASE {
public:
	struct Event {
		std::string text;
		uint32 time;
	};

	using MidiDriver_BASE::send;
	void send(uint32 b) override {
		const byte bytes[3] = {(byte)b, (byte)(b >> 8), (byte)(b >> 16)};
		const byte status = bytes[0];
		add(hexBytes(bytes, status >= 0xC0 && status <= 0xDF ? 2 : 3));
	}
	void send(int8 source, uint32 b) override {
		sources.push_back(source);
		send(b);
	}
	uint16 sysExNoDelay(const byte *msg, uint16 length) override {
		add("sysex " + hexBytes(msg, length));
		return sysExDelay;
	}
	void metaEvent(byte type, const byte *data, uint16 length) override {
		add("meta " + hexBytes(&type, 1) + (length ? " " + hexBytes(data, length) : std::string()));
	}
	bool isReady(int8) override { return ready; }

	std::vector<std::string> texts() const {
		std::vector<std::string> out;
		for (const Event &e : events)
			out.push_back(e.text);
		return out;
	}
	void clear() { events.clear(); }

	uint32 time = 0;
	uint16 sysExDelay = 0; // what sysExNoDelay answers
	bool ready = true;
	std::vector<Event> events;
	std::vector<int8> sources; // of the source-aware sends

private:
	void add(const std::string &text) { events.push_back(Event{text, time}); }
};

} // namespace TestSupport

#endif
