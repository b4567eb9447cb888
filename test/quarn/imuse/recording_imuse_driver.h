/*
 * Stands in for a MIDI output so that a test can check what was sent and when. The driver owns its
 * channels and hands them out through allocateChannel; a call on a channel goes through rec, which
 * puts the channel's name in front and passes the line to the driver's add, where the current tick
 * is appended. Time moves only in tick, which also runs the installed timer callback, so one log
 * holds the calls of all channels in the order they came.
 */
#ifndef TEST_QUARN_IMUSE_RECORDING_IMUSE_DRIVER_H
#define TEST_QUARN_IMUSE_RECORDING_IMUSE_DRIVER_H

// A MIDI driver with a settable number of channels (and an optional percussion channel) that
// writes down every channel operation with the number of the tick that sent it:
//   RecordingIMuseDriver drv(2);
//   drv.tick(); // one timer call
//   drv.log[0] == "c0 noteOn 60 100 @1"

#include "audio/mididrv.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class RecordingIMuseDriver;

class RecordingChannel : public MidiChannel {
public:
	RecordingChannel(RecordingIMuseDriver *drv, int number) : _drv(drv), _number(number) {}
	MidiDriver *device() override;
	byte getNumber() override { return (byte)_number; }
	void release() override;
	void send(uint32 b) override { rec("send %06X", b); }
	void noteOff(byte note) override { rec("noteOff %d", note); }
	void noteOn(byte note, byte velocity) override { rec("noteOn %d %d", note, velocity); }
	void programChange(byte program) override { rec("program %d", program); }
	void pitchBend(int16 bend) override { rec("pitchBend %d", bend); }
	void controlChange(byte control, byte value) override { rec("cc %d %d", control, value); }
	void pitchBendFactor(byte value) override { rec("bendFactor %d", value); }
	void transpose(int8 value) override { rec("transpose %d", value); }
	void priority(byte value) override { rec("priority %d", value); }
	void selectBank(byte bank) override { rec("bank %d", bank); }
	// Only the type and size are logged, not the data. The type is printed as four characters from
	// the high byte down, so 0x524F4C20 reads "ROL ".
	void sysEx_customInstrument(uint32 type, const byte *, uint32 size) override {
		rec("instrument %c%c%c%c %u", (char)(type >> 24), (char)(type >> 16), (char)(type >> 8), (char)type, size);
	}

	// Set by allocateChannel and cleared by release; the percussion channel is handed out without
	// it.
	bool allocated = false;

private:
	template<typename... A>
	void rec(const char *fmt, A... a);
	RecordingIMuseDriver *_drv;
	int _number;
};

class RecordingIMuseDriver : public MidiDriver {
public:
	explicit RecordingIMuseDriver(int channels, bool percussion = true, uint32 baseTempo = 10000)
	    : _baseTempo(baseTempo) {
		for (int i = 0; i < channels; ++i)
			_channels.emplace_back(new RecordingChannel(this, i));
		if (percussion)
			_percussion.reset(new RecordingChannel(this, 9));
	}

	int open() override {
		_open = true;
		return openResult;
	}
	bool isOpen() const override { return _open; }
	void close() override {
		_open = false;
		// The count lives with the caller, so it can still be read once the driver is gone, but it
		// must outlive the last close.
		if (closed)
			++*closed;
	}
	void send(uint32 b) override {
		char text[32];
		snprintf(text, sizeof(text), "raw %06X", b);
		add(text);
	}
	uint32 property(int prop, uint32 value) override {
		char text[32];
		snprintf(text, sizeof(text), "property %d %u", prop, value);
		add(text);
		return 0;
	}
	void setTimerCallback(void *param, Common::TimerManager::TimerProc proc) override {
		_param = param;
		_proc = proc;
	}
	uint32 getBaseTempo() override { return _baseTempo; }
	MidiChannel *allocateChannel() override {
		// The lowest free channel wins, so a released channel 0 is given out again before channel
		// 3. Allocation itself leaves no line in the log.
		for (auto &c : _channels) {
			if (!c->allocated) {
				c->allocated = true;
				return c.get();
			}
		}
		return nullptr;
	}
	MidiChannel *getPercussionChannel() override { return _percussion.get(); }

	// One timer call of the driver.
	void tick(int calls = 1) {
		for (int i = 0; i < calls; ++i) {
			// Counted before the callback runs: the first call's lines carry @1, and lines from
			// before any tick carry @0. The count advances even with no callback set.
			++now;
			if (_proc)
				_proc(_param);
		}
	}
	void add(const std::string &text) { log.push_back(text + " @" + std::to_string(now.load())); }
	// The lines without their times.
	std::vector<std::string> texts() const {
		std::vector<std::string> out;
		for (const std::string &l : log)
			out.push_back(l.substr(0, l.rfind(" @")));
		return out;
	}
	// The tick of the first line that starts with prefix; -1 when none does.
	int tickOf(const std::string &prefix) const {
		// The prefix is compared as plain text: "c1" also matches a line of channel 10, while "c1
		// " does not.
		for (const std::string &l : log)
			if (l.compare(0, prefix.size(), prefix) == 0)
				return std::stoi(l.substr(l.rfind('@') + 1));
		return -1;
	}

	std::vector<std::string> log;
	std::atomic<int> now{0}; // moved by the ticking thread, read under the engine's lock
	int openResult = 0;
	int *closed = nullptr;

private:
	uint32 _baseTempo;
	bool _open = false;
	void *_param = nullptr;
	Common::TimerManager::TimerProc _proc = nullptr;
	// Held by pointer, so the channels handed out keep their addresses; they die with the driver.
	std::vector<std::unique_ptr<RecordingChannel>> _channels;
	std::unique_ptr<RecordingChannel> _percussion;
};

// Defined after the driver because converting to MidiDriver needs the complete class.
inline MidiDriver *RecordingChannel::device() {
	return _drv;
}
inline void RecordingChannel::release() {
	allocated = false;
	rec("%s", "release");
}
template<typename... A>
void RecordingChannel::rec(const char *fmt, A... a) {
	char text[96];
	// An ordinary channel can also have number 9 when ten or more are asked for, so the percussion
	// channel is told apart by its address, and the other one logs as "c9". The length n includes
	// the space and is where the operation's text starts.
	int n = snprintf(text, sizeof(text), "%s ", _number == 9 && _drv->getPercussionChannel() == this ? "perc" : "c");
	if (_number != 9 || _drv->getPercussionChannel() != this)
		n = snprintf(text, sizeof(text), "c%d ", _number);
	snprintf(text + n, sizeof(text) - n, fmt, a...);
	_drv->add(text);
}

} // namespace TestSupport

#endif
