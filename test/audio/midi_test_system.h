#ifndef TEST_AUDIO_MIDI_TEST_SYSTEM_H
#define TEST_AUDIO_MIDI_TEST_SYSTEM_H

// The system the MIDI driver tests run on, installed as g_system for a scope: the test clock,
// the POSIX file system (for the dump), the on-screen messages, and the real timer manager, whose handler the test
// calls at the times it sets:
//   TestSupport::MidiTestSystem system;
//   system.runTimersUntil(31); // the 10 ms procedures have run three times

#include "backends/timer/default/default-timer.h"
#include "test/backends/fs/temp_tree.h"

#include <string>
#include <vector>

namespace TestSupport {

class MidiTestSystem : public PosixFsSystem {
public:
	MidiTestSystem() : _previous(g_system), _debugLevel(g_debugLevel) {
		g_system = this;
		_timerManager = new DefaultTimerManager();
	}
	~MidiTestSystem() override {
		delete _timerManager;
		_timerManager = nullptr;
		g_system = _previous;
		g_debugLevel = _debugLevel;
	}

	DefaultTimerManager &timer() { return *static_cast<DefaultTimerManager *>(_timerManager); }
	// Moves the clock to millis and runs every procedure due by then.
	void runTimersUntil(uint32 millis) {
		setMillis(millis);
		timer().handler();
	}
	std::vector<std::string> warnings() const { return warningTexts(*this); }

	void displayMessageOnOSD(const Common::U32String &message) override { osd.push_back(message.encode().c_str()); }
	std::vector<std::string> osd; // the on-screen messages, in order

private:
	OSystem *_previous;
	int _debugLevel;
};

} // namespace TestSupport

#endif
