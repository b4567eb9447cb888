// reset and init of every wrapper while the audio thread renders it: the core is replaced or
// cleared under the mixer's lock, so the renderer never sees it half made (ThreadSanitizer
// runs these too).
#include "audio/softsynth/opl/dosbox.h"
#include "audio/softsynth/opl/mame.h"
#include "audio/softsynth/opl/nuked.h"
#include "common/mutex.h"
#include "support/audio/chip_system.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using OPL::Config;
using TestSupport::ChipSystem;

// The driver's callback: a note written from the audio thread, as a player does.
class Player : public Common::Functor0<void> {
public:
	explicit Player(::OPL::OPL *chip) : _chip(chip) {}
	bool isValid() const override { return true; }
	void operator()() const override {
		_chip->writeReg(0x20, 0x01);
		_chip->writeReg(0x23, 0x01);
		_chip->writeReg(0x63, 0xF0);
		_chip->writeReg(0xA0, 0x44);
		_chip->writeReg(0xB0, 0x32);
	}

private:
	::OPL::OPL *_chip;
};

// Mixes on a thread of its own until stopped; counts the buffers it mixed.
class AudioThread {
public:
	explicit AudioThread(ChipSystem &system) : _system(system), _thread([this] { run(); }) {}
	~AudioThread() {
		{
			std::lock_guard<std::mutex> lock(_lock);
			_stop = true;
		}
		_thread.join();
	}
	// Returns once the thread has mixed n more buffers.
	void waitForBuffers(int n) {
		std::unique_lock<std::mutex> lock(_lock);
		const long until = _buffers + n;
		_changed.wait(lock, [&] { return _buffers >= until; });
	}

private:
	void run() {
		for (;;) {
			{
				std::lock_guard<std::mutex> lock(_lock);
				if (_stop)
					return;
			}
			_system.mix(256);
			{
				std::lock_guard<std::mutex> lock(_lock);
				++_buffers;
			}
			_changed.notify_all();
		}
	}

	ChipSystem &_system;
	std::mutex _lock;
	std::condition_variable _changed;
	long _buffers = 0;
	bool _stop = false;
	std::thread _thread;
};

void exercise(ChipSystem &system, ::OPL::OPL &chip, bool initStopsTheChip) {
	ASSERT_TRUE(chip.init());
	chip.start(new Player(&chip), 250);
	AudioThread audio(system);
	for (int round = 0; round < 20; ++round) {
		audio.waitForBuffers(1);
		chip.reset();
		audio.waitForBuffers(1);
		{
			// A driver writing from another thread takes the mixer's lock.
			Common::StackLock lock(system.mixer().mutex());
			chip.writeReg(0xB0, 0x12);
		}
		ASSERT_TRUE(chip.init());
		if (initStopsTheChip)
			chip.start(new Player(&chip), 250);
	}
	audio.waitForBuffers(2);
	chip.stop();
}

TEST(OplResetWhileRendering, EveryWrapper) {
	ChipSystem system;
	{
		SCOPED_TRACE("DOSBox dual OPL2");
		OPL::DOSBox::OPL chip(Config::kDualOpl2);
		exercise(system, chip, false);
	}
	{
		SCOPED_TRACE("MAME");
		OPL::MAME::OPL chip;
		exercise(system, chip, true);
	}
	{
		SCOPED_TRACE("Nuked OPL3");
		OPL::NUKED::OPL chip(Config::kOpl3);
		exercise(system, chip, false);
	}
}

} // namespace
