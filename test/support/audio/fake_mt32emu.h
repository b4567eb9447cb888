#ifndef TEST_SUPPORT_AUDIO_FAKE_MT32EMU_H
#define TEST_SUPPORT_AUDIO_FAKE_MT32EMU_H

// A stand-in for the MT-32 emulation library that records what the driver hands it and
// answers as the test sets. Installed as the program's library for its scope.

#include "audio/softsynth/mt32/mt32emu.h"

#include <string>
#include <vector>

namespace TestSupport {

class FakeMt32Library : public MT32Emu::Library {
public:
	struct Answers {
		int controlResult = MT32Emu::kReturnAddedControlROM;
		int pcmResult = MT32Emu::kReturnAddedPCMROM;
		int openResult = MT32Emu::kReturnOk;
		uint32 rate = 32000;
		bool refuseContext = false;
	};
	// What the units were given, over all of them.
	struct Record {
		std::vector<std::string> roms; // each image's bytes
		std::vector<uint32> messages;
		std::vector<std::vector<byte>> sysexes;
		std::vector<std::pair<byte, std::vector<byte>>> writes; // channel, address and data
		std::vector<float> outputGains, reverbGains;
		int immediateModes = 0;
		int opens = 0, closes = 0;
		uint64 framesRendered = 0;
		std::vector<uint64> ticksAtFrame; // filled by the test's timer procedure
	};

	class Synth : public MT32Emu::Synth {
	public:
		Synth(FakeMt32Library &owner, MT32Emu::IReportHandler &handler) : _owner(owner), handler(handler) {}
		~Synth() override {
			++_owner.contextsFreed;
			if (_owner.live == this)
				_owner.live = nullptr;
		}
		int addROMData(const byte *data, size_t size) override {
			_owner.record.roms.emplace_back((const char *)data, size);
			return ++_romsAdded == 1 ? _owner.answers.controlResult : _owner.answers.pcmResult;
		}
		int openSynth() override {
			++_owner.record.opens;
			return _owner.answers.openResult;
		}
		void closeSynth() override { ++_owner.record.closes; }
		void playMsg(uint32 msg) override { _owner.record.messages.push_back(msg); }
		void playSysex(const byte *sysex, uint32 length) override {
			_owner.record.sysexes.emplace_back(sysex, sysex + length);
		}
		void writeSysex(byte channel, const byte *data, uint32 length) override {
			_owner.record.writes.emplace_back(channel, std::vector<byte>(data, data + length));
		}
		void setOutputGain(float gain) override { _owner.record.outputGains.push_back(gain); }
		void setReverbOutputGain(float gain) override { _owner.record.reverbGains.push_back(gain); }
		void setMIDIDelayModeImmediate() override { ++_owner.record.immediateModes; }
		uint32 getActualStereoOutputSamplerate() override { return _owner.answers.rate; }
		// Each frame holds its own number, left and right, so that a test can see the order.
		void renderBit16s(int16 *stream, uint32 frames) override {
			for (uint32 i = 0; i < frames; ++i) {
				const int16 v = (int16)(_owner.record.framesRendered + i);
				stream[2 * i] = v;
				stream[2 * i + 1] = (int16)-v;
			}
			_owner.record.framesRendered += frames;
		}

	private:
		FakeMt32Library &_owner;
		int _romsAdded = 0;

	public:
		MT32Emu::IReportHandler &handler;
	};

	FakeMt32Library() { MT32Emu::setLibrary(this); }
	~FakeMt32Library() override { MT32Emu::setLibrary(nullptr); }
	FakeMt32Library(const FakeMt32Library &) = delete;
	FakeMt32Library &operator=(const FakeMt32Library &) = delete;

	MT32Emu::Synth *createContext(MT32Emu::IReportHandler &handler) override {
		++contextsMade;
		if (answers.refuseContext)
			return nullptr;
		live = new Synth(*this, handler);
		return live;
	}

	Answers answers;
	Record record;
	int contextsMade = 0, contextsFreed = 0;
	Synth *live = nullptr; // the unit the driver holds
};

} // namespace TestSupport

#endif
