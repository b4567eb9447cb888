// The MIDI dump that every driver records with "dump_midi" on, read back by midicsv and mido.
#include "audio/mpu401.h"
#include "common/config-manager.h"
#include "support/audio/recording_midi_driver.h"
#include "support/outside_tool.h"
#include "test/audio/midi_test_system.h"
#include "test/backends/rerun_self.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <dirent.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A driver of a device: what it sends goes into the dump.
class DumpingDriver : public MidiDriver_MPU401 {
public:
	int open() override { return kMidiDriverNoError; }
	bool isOpen() const override { return true; }
	using MidiDriver_BASE::send;
	void send(uint32 b) override { dumpSentMessage(b); }
	void sysEx(const byte *msg, uint16 length) override { dumpSentSysEx(msg, length); }
};

// Runs the test in a fresh folder of its own, where the dump lands.
class MidiDumpTest : public testing::Test {
protected:
	MidiDumpTest() {
		EXPECT_NE(getcwd(_previous, sizeof(_previous)), nullptr);
		EXPECT_EQ(chdir(folder.root().c_str()), 0);
		ConfMan.setBool("dump_midi", true, Common::ConfigManager::kSessionDomain);
	}
	~MidiDumpTest() override {
		EXPECT_EQ(chdir(_previous), 0);
		Common::ConfigManager::destroy();
	}

	// The MIDI files written, by name.
	std::vector<std::string> dumps() const {
		std::vector<std::string> names;
		if (DIR *d = opendir(folder.root().c_str())) {
			while (dirent *e = readdir(d)) {
				const std::string name = e->d_name;
				if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mid") == 0)
					names.push_back(name);
			}
			closedir(d);
		}
		std::sort(names.begin(), names.end());
		return names;
	}

	// The events of the test, at their milliseconds of the clock (the driver is made at 1000).
	void sendTheEvents(MidiDriver &driver) {
		static const byte kGsReset[] = {0x41, 0x10, 0x42, 0x12};
		system.setMillis(1005);
		driver.send(0x90, 60, 100);
		driver.send(0xB0, 7, 100);
		system.setMillis(1250);
		driver.sysEx(kGsReset, sizeof(kGsReset));
		system.setMillis(2250);
		driver.send(0xC3, 19, 0);
		system.setMillis(22250); // 20000 ms later
		driver.send(0x80, 60, 0);
	}

	std::vector<std::string> debugLines() const {
		std::vector<std::string> out;
		for (const TestSupport::LogLine &line : system.logLines())
			if (line.type == LogMessageType::kDebug)
				out.push_back(line.text);
		return out;
	}

	TestSupport::TempTree folder;
	TestSupport::MidiTestSystem system;

private:
	char _previous[4096];
};

// The file of the events above: one tick is one millisecond at the default tempo.
const char kExpectedFile[] = "4D 54 68 64 00 00 00 06 00 01 00 02 01 F4" // format 1, two tracks, 500 ticks a quarter
                             " 4D 54 72 6B 00 00 00 04 00 FF 2F 00"      // the first track: only its end
                             " 4D 54 72 6B 00 00 00 1F"                  // the second: 31 bytes
                             " 05 90 3C 64"                              // note on after 5 ms
                             " 00 B0 07 64"                              // controller 7 at once
                             " 81 75 F0 05 41 10 42 12 F7"               // sysex after 245 ms: body and 0xF7
                             " 87 68 C3 13"                              // program change after 1000 ms
                             " 81 9C 20 80 3C 00"                        // note off after 20000 ms
                             " 00 FF 2F 00";
const size_t kFirstEvent = 34; // after the header and both track headers

TEST_F(MidiDumpTest, TheFileHoldsEachEventAfterItsDeltaInMilliseconds) {
	system.setMillis(1000);
	{
		DumpingDriver driver;
		sendTheEvents(driver);
	}
	const std::vector<std::string> files = dumps();
	ASSERT_EQ(files.size(), 1u);
	const std::string bytes = folder.read(files[0]);
	EXPECT_EQ(TestSupport::hexBytes((const byte *)bytes.data(), bytes.size()), kExpectedFile);
}

TEST_F(MidiDumpTest, TheDebugOutputShowsEveryEvent) {
	system.setMillis(0);
	{
		DumpingDriver driver;
		static const byte kBody[] = {0x41, 0x7F};
		system.setMillis(5);
		driver.send(0x90, 60, 100);
		driver.send(0xC0, 19, 0);
		system.setMillis(250);
		driver.sysEx(kBody, sizeof(kBody));
		EXPECT_THAT(debugLines(),
		            ElementsAre("MIDI : delta(0x05),\t ", "message(0x90 0x3c 0x64)\n", "MIDI : delta(0x00),\t ",
		                        "message(0xc0 0x13)\n", "MIDI : delta(0x81,0x75), ",
		                        "0xf0, length(0x03), sysex[0x41, 0x7f, ", "0xf7]\t\t\n"));
		system.clearLog();
	}
	EXPECT_THAT(debugLines(), ElementsAre("Ending MIDI dump, created '" + dumps().at(0) + "'\n"));
}

TEST_F(MidiDumpTest, NothingRecordedWritesNoFile) {
	{ DumpingDriver silent; }
	ConfMan.setBool("dump_midi", false, Common::ConfigManager::kSessionDomain);
	{
		DumpingDriver notDumping;
		sendTheEvents(notDumping);
	}
	EXPECT_THAT(dumps(), IsEmpty());
}

TEST_F(MidiDumpTest, ASecondDumpOfTheRunGetsANumberedName) {
	// The numbering counts the run's dumps: a fresh process shows the first.
	if (!TestSupport::inRerun("VANTREL_MIDI_DUMP_NAMES")) {
		TestSupport::rerunCurrentTest("", "VANTREL_MIDI_DUMP_NAMES");
		return;
	}
	DumpingDriver *first = new DumpingDriver();
	DumpingDriver *second = new DumpingDriver();
	first->send(0x90, 60, 100);
	second->send(0x90, 62, 100);
	system.clearLog();
	delete second;
	delete first;
	EXPECT_THAT(dumps(), ElementsAre("dump-2.mid", "dump.mid"));
	EXPECT_EQ(folder.read("dump.mid").substr(kFirstEvent + 1, 3), std::string("\x90\x3E\x64", 3))
	    << "the one written first";
	EXPECT_THAT(debugLines(),
	            ElementsAre("Ending MIDI dump, created 'dump.mid'\n", "Ending MIDI dump, created 'dump-2.mid'\n"));
	EXPECT_THAT(system.osd,
	            ElementsAre("Starting MIDI dump", "Starting MIDI dump", "Ending MIDI dump, created 'dump.mid'",
	                        "Ending MIDI dump, created 'dump-2.mid'"));

	// A dump that cannot be written is reported.
	ASSERT_EQ(mkdir(folder.path("dump-3.mid").c_str(), 0755), 0);
	{
		DumpingDriver third;
		third.send(0x90, 64, 100);
	}
	EXPECT_THAT(system.warnings(),
	            ElementsAre("DumpFile::open: FSNode is a directory", "Cannot write the MIDI dump 'dump-3.mid'"));
}

// mido's reading of a MIDI file: each message's absolute tick, time in seconds through its
// tick2second, and bytes.
const char kMidoEvents[] = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
for n, track in enumerate(f.tracks):
    tick = 0
    for m in track:
        tick += m.time
        if m.is_meta:
            continue
        print(n, tick, '%.6f' % mido.tick2second(tick, f.ticks_per_beat, 500000), ' '.join('%02X' % b for b in m.bytes()))
)";

TEST_F(MidiDumpTest, MidicsvAndMidoReadTheEventsAndTimesSent) {
	const bool haveMidicsv = TestSupport::requireTool("midicsv");
	const std::string python = TestSupport::pythonWithModule("mido");
	const bool haveMido = TestSupport::checkAvailable(!python.empty(), "python3 with mido");
	if (!haveMidicsv || !haveMido)
		GTEST_SKIP() << "midicsv or mido not installed";

	system.setMillis(1000);
	{
		DumpingDriver driver;
		sendTheEvents(driver);
	}
	ASSERT_EQ(dumps().size(), 1u);
	const std::string path = folder.path(dumps()[0]);

	std::string csv;
	ASSERT_EQ(TestSupport::runTool("midicsv " + TestSupport::shellQuote(path), &csv), 0);
	EXPECT_THAT(TestSupport::splitLines(csv),
	            ElementsAre("0, 0, Header, 1, 2, 500", "1, 0, Start_track", "1, 0, End_track", "2, 0, Start_track",
	                        "2, 5, Note_on_c, 0, 60, 100", "2, 5, Control_c, 0, 7, 100",
	                        "2, 250, System_exclusive, 5, 65, 16, 66, 18, 247", "2, 1250, Program_c, 3, 19",
	                        "2, 21250, Note_off_c, 0, 60, 0", "2, 21250, End_track", "0, 0, End_of_file"));

	TestSupport::TempFile script(kMidoEvents, ".py");
	std::string mido;
	ASSERT_EQ(TestSupport::runTool(python + " " + script.path() + " " + TestSupport::shellQuote(path), &mido), 0);
	EXPECT_THAT(TestSupport::splitLines(mido),
	            ElementsAre("1 5 0.005000 90 3C 64", "1 5 0.005000 B0 07 64", "1 250 0.250000 F0 41 10 42 12 F7",
	                        "1 1250 1.250000 C3 13", "1 21250 21.250000 80 3C 00"));
}

// The timer thread: runs the timer manager on the clock it moves, as the backend's does.
class TimerThread {
public:
	explicit TimerThread(TestSupport::MidiTestSystem &system)
	    : _thread([this, &system] {
		      while (!_stop) {
			      system.advanceMillis(10);
			      system.timer().handler();
			      std::this_thread::yield();
		      }
	      }) {}
	~TimerThread() {
		_stop = true;
		_thread.join();
	}

private:
	std::atomic<bool> _stop{false};
	std::thread _thread;
};

struct Sequencer {
	MidiDriver *driver = nullptr;
	std::mutex lock;
	std::condition_variable ticked;
	int calls = 0;

	static void onTimer(void *refCon) {
		Sequencer *s = static_cast<Sequencer *>(refCon);
		s->driver->send(0x90, 60, 100); // on the timer thread, into the dump
		std::lock_guard<std::mutex> guard(s->lock);
		++s->calls;
		s->ticked.notify_all();
	}
};

TEST_F(MidiDumpTest, TheFileIsWrittenAfterCloseHasEndedTheTimerThreadsSends) {
	Sequencer sequencer;
	DumpingDriver *driver = new DumpingDriver();
	sequencer.driver = driver;
	driver->open();
	{
		TimerThread thread(system);
		driver->setTimerCallback(&sequencer, Sequencer::onTimer);
		{
			std::unique_lock<std::mutex> guard(sequencer.lock);
			sequencer.ticked.wait(guard, [&] { return sequencer.calls >= 20; });
		}
		// The timer thread goes on running while the dump is written from what it sent.
		driver->close();
		delete driver;
	}
	ASSERT_EQ(dumps().size(), 1u);
	const std::string bytes = folder.read(dumps()[0]);
	// Each call added a note-on, 10 ms after the one before; closing ended the notes.
	const size_t notes = (size_t)sequencer.calls;
	// The first delta counts the clock's steps before the procedure was installed, which the
	// scheduler decides: it may take more than one byte.
	size_t first = kFirstEvent;
	while (first < bytes.size() && (bytes[first] & 0x80))
		++first;
	ASSERT_GE(bytes.size(), first + notes * 4 + 16 * 3 + 4);
	EXPECT_EQ(bytes.substr(bytes.size() - 7), std::string("\xBF\x7B\x00\x00\xFF\x2F\x00", 7));
	for (size_t i = 0; i < notes; ++i) {
		EXPECT_EQ(bytes.substr(first + 4 * i + 1, 3), "\x90\x3C\x64") << i;
		if (i)
			EXPECT_EQ(bytes[first + 4 * i], '\x0A') << i;
	}
}

} // namespace
