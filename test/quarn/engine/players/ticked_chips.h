#ifndef TEST_QUARN_ENGINE_PLAYERS_TICKED_CHIPS_H
#define TEST_QUARN_ENGINE_PLAYERS_TICKED_CHIPS_H

// Chips whose timer the test runs by hand, one callback at a time, and which keep a log of
// their register writes in place of sound.

#include "audio/cms.h"
#include "audio/fmopl.h"
#include "audio/sid.h"

#include <cstdio>
#include <string>
#include <vector>

namespace QuarnTest {

// What a ticked chip shares: its callback frequency and the hand-run clock.
template<class Base>
class TickedChip : public Base {
public:
	// Runs the player's timer callback n times; each write it makes is logged with its tick.
	void tick(int n = 1) {
		for (int i = 0; i < n; ++i) {
			++_ticks;
			this->runCallback();
		}
	}
	int frequency() const { return _frequency; }
	int ticks() const { return _ticks; }
	bool init() override { return true; }
	void reset() override {}
	void write(int port, int value) override { log.push_back(line("P", port, value)); }
	void writeReg(int reg, int value) override { log.push_back(line("R", reg, value)); }
	void setCallbackFrequency(int f) override { _frequency = f; }

	// "R reg=value" lines for registers and "P port=value" for ports, in order.
	std::vector<std::string> log;

protected:
	void startCallbacks(int f) override { _frequency = f; }
	void stopCallbacks() override { _frequency = 0; }

private:
	static std::string line(const char *kind, int where, int value) {
		char b[24];
		snprintf(b, sizeof(b), "%s %03X=%02X", kind, where, value & 0xFF);
		return b;
	}
	int _frequency = 0, _ticks = 0;
};

using TickedOpl = TickedChip<OPL::OPL>;
using TickedCms = TickedChip<CMS::CMS>;

// The SID has no ports, so it cannot share the template's port log.
class TickedSid : public SID::SID {
public:
	void tick(int n = 1) {
		for (int i = 0; i < n; ++i)
			runCallback();
	}
	int frequency() const { return _frequency; }
	bool init() override { return true; }
	void reset() override {}
	void writeReg(int reg, int value) override {
		if (keepLog) {
			char b[24];
			snprintf(b, sizeof(b), "R %03X=%02X", reg, value & 0xFF);
			log.push_back(b);
		}
		if (reg >= 0 && reg < 25)
			regs[reg] = value & 0xFF;
	}
	void setCallbackFrequency(int f) override { _frequency = f; }

	std::vector<std::string> log;
	// Off, only the registers' last values are kept (a text a write costs the fuzzer its speed).
	bool keepLog = true;
	int regs[25] = {};

protected:
	void startCallbacks(int f) override { _frequency = f; }
	void stopCallbacks() override { _frequency = 0; }

private:
	int _frequency = 0;
};

} // namespace QuarnTest

#endif
