// The MPU-401 style drivers: channels, their messages and defaults, the channel mask, the
// 10 ms timer on the timer manager, and the silent driver.
#include "audio/mpu401.h"
#include "audio/null.h"
#include "support/audio/recording_midi_driver.h"
#include "test/audio/midi_test_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A driver of a device that writes down what reaches the device.
class RecordingMpuDriver : public MidiDriver_MPU401 {
public:
	int open() override {
		_open = true;
		return kMidiDriverNoError;
	}
	bool isOpen() const override { return _open; }
	using MidiDriver_BASE::send;
	void send(uint32 b) override {
		const byte bytes[3] = {(byte)b, (byte)(b >> 8), (byte)(b >> 16)};
		sent.push_back(TestSupport::hexBytes(bytes, (bytes[0] & 0xE0) == 0xC0 ? 2 : 3));
	}
	void sysEx(const byte *msg, uint16 length) override {
		sent.push_back("sysex " + TestSupport::hexBytes(msg, length));
	}

	std::vector<std::string> sent;

private:
	bool _open = false;
};

class Mpu401Test : public testing::Test {
protected:
	TestSupport::MidiTestSystem system;
	RecordingMpuDriver driver;
};

TEST_F(Mpu401Test, TheMaskSaysWhichChannelsAreHandedOutAndChannelTenNeverIs) {
	const struct {
		uint32 mask;
		std::vector<int> channels; // handed out in this order, then none
	} rows[] = {
	    {0x0003, {0, 1}},
	    {0xFFFF, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15}},
	    {0x0200, {}},       // channel 10 only: that is the percussion channel
	    {0x18001, {0, 15}}, // bits above 15 are not looked at
	};
	for (const auto &row : rows) {
		RecordingMpuDriver d;
		EXPECT_EQ(d.property(MidiDriver_MPU401::kPropertyChannelMask, row.mask), 1u);
		std::vector<int> got;
		std::vector<MidiChannel *> handed;
		while (MidiChannel *c = d.allocateChannel()) {
			got.push_back(c->getNumber());
			handed.push_back(c);
			EXPECT_EQ(c->device(), &d);
		}
		EXPECT_EQ(got, row.channels) << std::hex << row.mask;
		// A released channel is handed out again.
		if (!handed.empty()) {
			handed.front()->release();
			EXPECT_EQ(d.allocateChannel(), handed.front());
		}
	}
	EXPECT_EQ(driver.getPercussionChannel()->getNumber(), 9);
	EXPECT_EQ(driver.property(2, 0x0003), 0u) << "only the mask is a property";
}

TEST_F(Mpu401Test, ChannelCallsBecomeMessagesOfTheirChannel) {
	MidiChannel *c0 = driver.getPercussionChannel();
	for (int i = 0; i < 4; ++i)
		c0 = driver.allocateChannel(); // channel 3
	ASSERT_EQ(c0->getNumber(), 3);
	const struct {
		std::function<void(MidiChannel *)> call;
		std::vector<std::string> sent;
	} rows[] = {
	    {[](MidiChannel *c) { c->pitchBend(0); }, {"E3 00 40"}},
	    {[](MidiChannel *c) { c->pitchBend(-8192); }, {"E3 00 00"}},
	    {[](MidiChannel *c) { c->pitchBend(8191); }, {"E3 7F 7F"}},
	    {[](MidiChannel *c) { c->pitchBend(100); }, {"E3 64 40"}},
	    {[](MidiChannel *c) { c->noteOn(60, 100); }, {"93 3C 64"}},
	    {[](MidiChannel *c) { c->noteOff(60); }, {"83 3C 00"}},
	    {[](MidiChannel *c) { c->programChange(19); }, {"C3 13"}},
	    {[](MidiChannel *c) { c->controlChange(7, 90); }, {"B3 07 5A"}},
	    {[](MidiChannel *c) { c->send(0x00403C9F); }, {"93 3C 40"}}, // the channel nibble is replaced
	    {[](MidiChannel *c) { c->modulationWheel(5); }, {"B3 01 05"}},
	    {[](MidiChannel *c) { c->volume(100); }, {"B3 07 64"}},
	    {[](MidiChannel *c) { c->panPosition(64); }, {"B3 0A 40"}},
	    {[](MidiChannel *c) { c->detune(0x0123); }, {"B3 11 23"}}, // the low byte
	    {[](MidiChannel *c) { c->sustain(true); }, {"B3 40 01"}},
	    {[](MidiChannel *c) { c->sustain(false); }, {"B3 40 00"}},
	    {[](MidiChannel *c) { c->effectLevel(40); }, {"B3 5B 28"}},
	    {[](MidiChannel *c) { c->chorusLevel(41); }, {"B3 5D 29"}},
	    {[](MidiChannel *c) { c->allNotesOff(); }, {"B3 7B 00"}},
	    {[](MidiChannel *c) { c->pitchBendFactor(12); },
	     {"B3 65 00", "B3 64 00", "B3 06 0C", "B3 26 00", "B3 65 7F", "B3 64 7F"}},
	    {[](MidiChannel *c) {
		     c->transpose(3);
		     c->priority(1);
		     c->selectBank(2);
		     static const byte instrument[] = {1, 2, 3};
		     c->sysEx_customInstrument(0, instrument, sizeof(instrument));
	     },
	     {}},
	};
	for (size_t i = 0; i < ARRAYSIZE(rows); ++i) {
		driver.sent.clear();
		rows[i].call(c0);
		EXPECT_EQ(driver.sent, rows[i].sent) << "row " << i;
	}
}

TEST_F(Mpu401Test, NotesStopOnEveryChannelAndDevicesReset) {
	driver.stopAllNotes(true);
	ASSERT_EQ(driver.sent.size(), 32u);
	EXPECT_EQ(driver.sent[0], "B0 7B 00");
	EXPECT_EQ(driver.sent[1], "B0 40 00");
	EXPECT_EQ(driver.sent[31], "BF 40 00");
	driver.sent.clear();
	driver.stopAllNotes(false);
	ASSERT_EQ(driver.sent.size(), 16u);
	EXPECT_EQ(driver.sent[15], "BF 7B 00");

	driver.sent.clear();
	system.setMillis(0);
	driver.resetMt32Device();
	EXPECT_THAT(driver.sent, ElementsAre("sysex 41 10 16 12 7F 00 00 01 00"));
	EXPECT_EQ(system.getMillis(), 100u);
	driver.sent.clear();
	driver.resetGmDevice();
	EXPECT_THAT(driver.sent, ElementsAre("sysex 7E 7F 09 01", "sysex 41 10 42 12 40 00 7F 00 41"));
	EXPECT_EQ(system.getMillis(), 300u);
}

// A sequencer's procedure: counts its calls and plays a note on each.
struct Client {
	MidiDriver *driver = nullptr;
	int calls = 0;
	static void onTimer(void *refCon) {
		Client *c = static_cast<Client *>(refCon);
		++c->calls;
		c->driver->send(0x90, 60, 100);
	}
	static void other(void *refCon) { ++static_cast<Client *>(refCon)->calls; }
};

TEST_F(Mpu401Test, TheClientsProcedureRunsEveryTenMillisecondsUntilRemovedOrClosed) {
	Client client{&driver};
	EXPECT_EQ(driver.getBaseTempo(), 10000u);
	driver.open();
	driver.setTimerCallback(&client, Client::onTimer);
	system.runTimersUntil(31);
	EXPECT_EQ(client.calls, 3);

	// A second procedure is refused, with a warning, and the first stays.
	Client second{&driver};
	driver.setTimerCallback(&second, Client::other);
	EXPECT_THAT(system.warnings(),
	            ElementsAre("MidiDriver_MPU401::setTimerCallback: a timer procedure is installed already, the new one "
	                        "is ignored"));
	system.runTimersUntil(41);
	EXPECT_EQ(client.calls, 4);
	EXPECT_EQ(second.calls, 0);

	// A null procedure removes it; then another may come.
	driver.setTimerCallback(nullptr, nullptr);
	system.runTimersUntil(61);
	EXPECT_EQ(client.calls, 4);
	driver.setTimerCallback(&second, Client::other);
	system.runTimersUntil(72); // due at 71, and due times are passed, not reached
	EXPECT_EQ(second.calls, 1);

	// Closing removes it and ends every channel's notes.
	driver.sent.clear();
	driver.close();
	system.runTimersUntil(200);
	EXPECT_EQ(second.calls, 1);
	ASSERT_EQ(driver.sent.size(), 16u);
	EXPECT_EQ(driver.sent.front(), "B0 7B 00");
	EXPECT_EQ(driver.sent.back(), "BF 7B 00");
}

TEST_F(Mpu401Test, ADriverDeletedWithItsTimerInstalledIsNotCalledAfterwards) {
	Client client;
	{
		RecordingMpuDriver gone;
		client.driver = &gone;
		gone.setTimerCallback(&client, Client::onTimer);
		system.runTimersUntil(11);
		EXPECT_EQ(gone.sent.size(), 1u);
		EXPECT_THAT(gone.sent, ElementsAre("90 3C 64")) << "not closed: no notes-off";
	}
	// The procedure would send to the deleted driver.
	system.runTimersUntil(100);
	EXPECT_EQ(client.calls, 1);
	// Its name is free again.
	driver.setTimerCallback(&client, Client::other);
	system.runTimersUntil(111);
	EXPECT_EQ(client.calls, 2);
}

TEST_F(Mpu401Test, TheSilentDriverKeepsTimeWithoutSound) {
	MidiDriver_NULL null;
	Client client{&null};
	EXPECT_EQ(null.open(), 0);
	EXPECT_TRUE(null.isOpen());
	null.setTimerCallback(&client, Client::onTimer);
	system.runTimersUntil(101);
	EXPECT_EQ(client.calls, 10);
	null.getPercussionChannel()->noteOn(36, 100);
	null.close();
	system.runTimersUntil(201);
	EXPECT_EQ(client.calls, 10);
	EXPECT_THAT(system.warnings(), IsEmpty());
}

TEST(MidiDriverTexts, ErrorNamesAndGuiOptions) {
	const std::pair<int, const char *> errors[] = {
	    {0, "No error"},
	    {1, "Cannot connect"},
	    {2, "Streaming not available"},
	    {3, "Device not available"},
	    {4, "Driver already open"},
	    {5, "Unknown Error"},
	    {-1, "Unknown Error"},
	};
	for (const auto &e : errors)
		EXPECT_STREQ(MidiDriver::getErrorName(e.first), e.second) << e.first;

	// Of -1, every option in the list's order: PC speaker, CMS, PCjr, AdLib, C64, Amiga, Apple
	// IIGS, FM-Towns, PC-98, Sega CD, General MIDI, MT-32, Macintosh.
	const std::pair<MusicType, std::string> options[] = {
	    {MT_INVALID, "\xC2\x80\xC2\x81\xC2\x82\xC2\x83\xC2\x84\xC2\x85\xC2\x86\xC2\x87\xC2\x88\xC2\x89\xC2\x8B\xC2\x8A"
	                 "\xC2\x8C"},
	    {MT_NULL, ""},
	    {MT_AUTO, ""},
	    {MT_GS, ""},
	    {MT_MT32, "\xC2\x8A"},
	    {MT_PCJR, "\xC2\x82"},
	    {MT_MACINTOSH, "\xC2\x8C"},
	};
	for (const auto &o : options)
		EXPECT_EQ(MidiDriver::musicTypeToGuiOptions(o.first).c_str(), o.second) << o.first;
}

} // namespace
