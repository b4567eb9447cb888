#ifndef TEST_SUPPORT_AUDIO_CHANNEL_POOL_DRIVER_H
#define TEST_SUPPORT_AUDIO_CHANNEL_POOL_DRIVER_H

// A MIDI driver that hands out a fixed number of channels (and one percussion channel) and
// ticks when the caller says: the music sequencer's stand-in device in fuzzing and benchmarks.
// Channel is made from (driver, number, state) and has a bool `used`.

#include "audio/mididrv.h"

#include <memory>
#include <vector>

namespace TestSupport {

template<class Channel, class State>
class ChannelPoolDriver : public MidiDriver {
public:
	explicit ChannelPoolDriver(int channels, uint32 baseTempo = 10000) : _perc(this, 9, &state), _baseTempo(baseTempo) {
		for (int i = 0; i < channels; ++i)
			_channels.emplace_back(new Channel(this, (byte)i, &state));
	}
	int open() override { return 0; }
	bool isOpen() const override { return true; }
	void close() override {}
	void send(uint32) override {}
	void setTimerCallback(void *param, Common::TimerManager::TimerProc proc) override {
		_param = param;
		_proc = proc;
	}
	uint32 getBaseTempo() override { return _baseTempo; }
	MidiChannel *allocateChannel() override {
		for (auto &c : _channels) {
			if (!c->used) {
				c->used = true;
				return c.get();
			}
		}
		return nullptr;
	}
	MidiChannel *getPercussionChannel() override { return &_perc; }
	void tick() {
		if (_proc)
			_proc(_param);
	}

	State state{};

private:
	std::vector<std::unique_ptr<Channel>> _channels;
	Channel _perc;
	uint32 _baseTempo;
	void *_param = nullptr;
	Common::TimerManager::TimerProc _proc = nullptr;
};

} // namespace TestSupport

#endif
