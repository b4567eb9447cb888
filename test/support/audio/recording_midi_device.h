#ifndef TEST_SUPPORT_AUDIO_RECORDING_MIDI_DEVICE_H
#define TEST_SUPPORT_AUDIO_RECORDING_MIDI_DEVICE_H

// Music devices that write down what reaches them: while a RecordingMidiDevices exists, the
// music plug-ins are the installed host's plus "recgm" (a General MIDI device) and "recmt32"
// (an MT-32). Every driver made for them records into the one log, in the texts of
// RecordingMidiDriver ("B0 07 64", "sysex 41 10 16 12 7F 00 00 01"); tick() runs the timer
// procedure the driver was given and moves the log's time on by one. A benchmark that only
// counts points sink at a driver of its own instead of the log.
//   TestSupport::RecordingMidiDevices devices;
//   ConfMan.set("music_driver", "recgm");

#include "audio/mididrv.h"
#include "audio/music_device_host.h"
#include "audio/musicplugin.h"
#include "base/plugins.h"
#include "support/audio/recording_midi_driver.h"

#include <functional>
#include <memory>
#include <vector>

namespace TestSupport {

class RecordingMidiDevices : public MusicDeviceHost {
public:
	class Device : public MidiDriver {
	public:
		explicit Device(RecordingMidiDevices &owner) : _owner(owner) {}
		~Device() override {
			if (_owner.current == this)
				_owner.current = nullptr;
		}
		int open() override {
			_open = true;
			return 0;
		}
		bool isOpen() const override { return _open; }
		void close() override { _open = false; }
		using MidiDriver_BASE::send;
		void send(uint32 b) override { _owner.sink->send(b); }
		void sysEx(const byte *msg, uint16 length) override { _owner.sink->sysExNoDelay(msg, length); }
		uint32 property(int prop, uint32 param) override {
			if (prop == 3)
				_owner.channelMask = param;
			return 0;
		}
		void setTimerCallback(void *param, Common::TimerManager::TimerProc proc) override {
			_param = param;
			_proc = proc;
		}
		uint32 getBaseTempo() override { return 4000; }
		MidiChannel *allocateChannel() override { return nullptr; }
		MidiChannel *getPercussionChannel() override { return nullptr; }

		void tick() {
			if (_proc)
				_proc(_param);
		}

	private:
		RecordingMidiDevices &_owner;
		bool _open = false;
		void *_param = nullptr;
		Common::TimerManager::TimerProc _proc = nullptr;
	};

	RecordingMidiDevices() {
		_previous = Audio::setMusicDeviceHost(this);
		if (_previous)
			_plugins = _previous->getMusicPlugins();
		_own.emplace_back(
		    new StaticPlugin(new Plugin_("Recording General MIDI", "recgm", MT_GM, *this), PLUGIN_TYPE_MUSIC));
		_own.emplace_back(
		    new StaticPlugin(new Plugin_("Recording MT-32", "recmt32", MT_MT32, *this), PLUGIN_TYPE_MUSIC));
		for (auto &p : _own)
			_plugins.push_back(p.get());
	}
	// The drivers made for the devices must be gone first: whatever owns them can be ended here.
	explicit RecordingMidiDevices(std::function<void()> endOwners) : RecordingMidiDevices() {
		_endOwners = std::move(endOwners);
	}
	~RecordingMidiDevices() override {
		if (_endOwners)
			_endOwners();
		Audio::setMusicDeviceHost(_previous);
	}

	const PluginList &getMusicPlugins() const override { return _plugins; }
	void showDeviceMessage(const Common::U32String &text) const override {
		if (_previous)
			_previous->showDeviceMessage(text);
	}

	void tick() {
		log.time++;
		if (current)
			current->tick();
	}

	RecordingMidiDriver log;
	MidiDriver_BASE *sink = &log; // where the devices' messages go
	Device *current = nullptr;    // the device made last
	uint32 channelMask = 0;       // property 3, as last set

private:
	class Plugin_ : public SingleDeviceMusicPlugin {
	public:
		Plugin_(const char *name, const char *id, MusicType type, RecordingMidiDevices &owner)
		    : SingleDeviceMusicPlugin(name, id, type), _owner(owner) {}
		Common::Error createInstance(MidiDriver **driver, uint32) const override {
			_owner.current = new Device(_owner);
			*driver = _owner.current;
			return Common::kNoError;
		}

	private:
		RecordingMidiDevices &_owner;
	};

	std::function<void()> _endOwners;
	const MusicDeviceHost *_previous = nullptr;
	PluginList _plugins;
	std::vector<std::unique_ptr<Plugin>> _own;
};

} // namespace TestSupport

#endif
