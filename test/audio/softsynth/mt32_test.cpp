// The MT-32 driver over a fake emulation library: opening from the ROM files, the settings it
// hands on, its ticks in step with the rendered frames, what its messages become, and the
// display's pictures. No ROM images exist here; the files the driver reads are placeholders.
#include "audio/softsynth/mt32.h"

#include "common/config-manager.h"
#include "common/searchman.h"
#include "graphics/osd_message_queue.h"
#include "support/audio/chip_system.h"
#include "support/audio/fake_mt32emu.h"
#include "support/fixture_bytes.h"
#include "support/memory_archive.h"
#include "support/memory_fs.h"
#include "support/outside_tool.h"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using TestSupport::FakeMt32Library;

// Stands in for the backend while a test runs. A picture queued for the on-screen display ends up
// in shown, where the tests count the entries and read their pixels.
class Mt32System : public TestSupport::ChipSystem {
public:
	// Files the search path lacks are looked for on an empty disk (kept for the process: the
	// file layer may hold on to its nodes).
	Mt32System() {
		static const TestSupport::MemoryFs disk;
		_fsFactory = new TestSupport::MemoryFsFactory(disk);
	}
	// Four bytes a pixel with alpha, so the display's colours keep their exact values and can be
	// compared. The one-byte case has a test of its own.
	Graphics::PixelFormat getOverlayFormat() const override { return Graphics::PixelFormat::createFormatRGBA8888(); }
	// A null icon adds no entry, so shown.size() is the number of real pictures. copyFrom gives
	// each entry pixels of its own, which the destructor must free.
	void displayActivityIconOnOSD(const Graphics::Surface *icon) override {
		if (icon) {
			shown.emplace_back();
			shown.back().copyFrom(*icon);
		}
	}
	~Mt32System() override {
		for (Graphics::Surface &s : shown)
			s.free();
	}
	std::vector<Graphics::Surface> shown; // the pictures the on-screen queue handed over
};

// The order of the members matters: system is built first and destroyed last, so the library and
// the archive always have a system around them.
class Mt32Test : public testing::Test {
protected:
	// Settings live in a singleton, so a gain set by one test would otherwise carry over into the
	// next.
	void SetUp() override { Common::ConfigManager::destroy(); }
	void TearDown() override {
		// The search manager holds only a pointer to _roms, so the entry has to go before the
		// fixture's members are destroyed. Tests that never called addRoms come through here as
		// well.
		SearchMan.remove("roms");
		Common::OSDMessageQueue::destroy();
		Common::ConfigManager::destroy();
	}
	// Each file's content names the file, so a test can tell from the bytes handed to the library
	// which image was read. An empty list still registers the archive, and files added to it later
	// are found too.
	void addRoms(std::initializer_list<const char *> names) {
		for (const char *name : names)
			_roms.add(name, std::string("image of ") + name);
		// The false keeps ownership with the fixture: _roms is a member and must not be deleted by
		// the search manager.
		SearchMan.add("roms", &_roms, 0, false);
	}
	// The pictures queued so far, handed over one a second as the event loop would.
	void drainQueue() {
		// Eight rounds are ample, as no test queues more than one picture between two drains.
		// _clock is a member, so time goes on from the last call and never runs backwards.
		for (int i = 0; i < 8; ++i) {
			_clock += 1000;
			system.setMillis(_clock);
			// The event is not looked at. Polling is what makes the queue pass its picture to
			// displayActivityIconOnOSD.
			Common::Event event;
			Common::OSDMessageQueue::instance().pollEvent(event);
		}
	}

	Mt32System system;
	FakeMt32Library library;
	TestSupport::MemoryArchive _roms;
	uint32 _clock = 0;
};

// Each row is a search path of its own with a new driver. The expected roms also fix the order in
// which the images are handed on: control first, then PCM.
TEST_F(Mt32Test, OpensWithTheFilesFoundAndHandsOnTheGain) {
	const struct {
		std::vector<const char *> files;
		const char *gain;
		std::vector<std::string> roms;
		bool fallbackLine;
	} rows[] = {
	    {{"CM32L_CONTROL.ROM", "CM32L_PCM.ROM"}, "50", {"image of CM32L_CONTROL.ROM", "image of CM32L_PCM.ROM"}, false},
	    // Both sets: the CM-32L's is taken.
	    {{"MT32_CONTROL.ROM", "MT32_PCM.ROM", "CM32L_CONTROL.ROM", "CM32L_PCM.ROM"},
	     "100",
	     {"image of CM32L_CONTROL.ROM", "image of CM32L_PCM.ROM"},
	     false},
	    // A CM-32L set without its PCM image: the MT-32's.
	    {{"MT32_CONTROL.ROM", "MT32_PCM.ROM", "CM32L_CONTROL.ROM"},
	     "150",
	     {"image of MT32_CONTROL.ROM", "image of MT32_PCM.ROM"},
	     true},
	};
	// The fallback line is searched for in the log below, so debug messages have to be let
	// through.
	g_debugLevel = 4;
	for (const auto &row : rows) {
		SCOPED_TRACE(row.roms[0]);
		// The archive leaves the search path while it is replaced and goes back empty. The row's
		// files are added one by one because addRoms takes an initializer list, which a vector
		// does not convert to.
		SearchMan.remove("roms");
		_roms = TestSupport::MemoryArchive();
		addRoms({});
		for (const char *f : row.files)
			_roms.add(f, std::string("image of ") + f);
		ConfMan.set("midi_gain", row.gain, Common::ConfigManager::kSessionDomain);
		system.clearLog();
		// Only the record starts anew for each row. The context counters lie outside it and keep
		// adding up, which is why made and freed are compared with each other at the end and not
		// with 1.
		library.record = FakeMt32Library::Record();

		MidiDriver_MT32 driver(system.getMixer(), library);
		ASSERT_EQ(driver.open(), 0);
		EXPECT_EQ(library.record.roms, row.roms);
		// The setting is a percentage: "50" becomes 0.5 and "150" becomes 1.5, so values above 1
		// pass unclamped. All three quotients are exact in a float, so comparing with == is sound.
		// ElementsAre also demands that each gain is set exactly once.
		const float gain = (float)atoi(row.gain) / 100.0f;
		EXPECT_THAT(library.record.outputGains, ElementsAre(gain));
		EXPECT_THAT(library.record.reverbGains, ElementsAre(gain));
		EXPECT_EQ(library.record.immediateModes, 1);
		EXPECT_EQ(driver.getRate(), 32000);
		EXPECT_TRUE(driver.isStereo());
		EXPECT_TRUE(driver.isOpen());
		EXPECT_EQ(driver.open(), kMidiDriverAlreadyOpen);
		bool fellBack = false;
		for (const TestSupport::LogLine &line : system.logLines())
			fellBack |= line.text.find("Falling back to MT32") != std::string::npos;
		EXPECT_EQ(fellBack, row.fallbackLine);

		driver.close();
		EXPECT_FALSE(driver.isOpen());
		EXPECT_EQ(library.record.closes, 1);
		EXPECT_EQ(library.contextsFreed, library.contextsMade);
	}
}

// Three ways for open() to fail: the unit refuses to open, it opens with a useless rate, or no
// context is made at all. Each must give the same error code and leave no unit behind.
TEST_F(Mt32Test, AUnitThatDoesNotOpenIsFreedAtOnce) {
	addRoms({"MT32_CONTROL.ROM", "MT32_PCM.ROM"});
	const struct {
		int openResult;
		uint32 rate;
		bool refuseContext;
		std::vector<std::string> warnings;
	} rows[] = {
	    {-1, 32000, false, {}},
	    // No rate: the ticks would never come.
	    {MT32Emu::kReturnOk, 0, false, {"The MT-32 emulator gives an output rate of 0 Hz, which cannot be played"}},
	    {MT32Emu::kReturnOk, 32000, true, {"The MT-32 emulator could not make its unit"}},
	};
	for (const auto &row : rows) {
		library.answers.openResult = row.openResult;
		library.answers.rate = row.rate;
		library.answers.refuseContext = row.refuseContext;
		system.clearLog();
		MidiDriver_MT32 driver(system.getMixer(), library);
		EXPECT_EQ(driver.open(), kMidiDriverDeviceNotAvailable);
		EXPECT_FALSE(driver.isOpen());
		EXPECT_EQ(library.live, nullptr);
		// The counters run on over the rows, and a refused request still counts as made: after the
		// three rows 3 are made and 2 freed.
		EXPECT_EQ(library.contextsFreed, library.contextsMade - (row.refuseContext ? 1 : 0));
		EXPECT_EQ(system.warnings(), row.warnings);
		// What comes now goes nowhere.
		const size_t before = library.record.messages.size();
		// The driver object outlives its failed open, so a caller may still send to it; the
		// message must be dropped without a unit to take it.
		driver.send(0x403C90);
		EXPECT_EQ(library.record.messages.size(), before);
	}
}

using Mt32DeathTest = Mt32Test;

// EXPECT_DEATH runs its statement in a child process, so the drivers opened there leave this
// process's library and archive as they were. The suite's name ends in DeathTest because
// googletest runs such suites before the others.
TEST_F(Mt32DeathTest, MissingOrRefusedRomsEndTheProgram) {
	EXPECT_DEATH(
	    {
		    MidiDriver_MT32 driver(system.getMixer(), library);
		    driver.open();
	    },
	    "Error opening \\(CM32L_CONTROL.ROM / CM32L_PCM.ROM\\) or \\(MT32_CONTROL.ROM / MT32_PCM.ROM\\). Check that "
	    "your Extra Path in Paths settings is set to the correct directory");
	// From here on the files are found, so open() gets as far as handing the images to the
	// library.
	addRoms({"MT32_CONTROL.ROM", "MT32_PCM.ROM"});
	library.answers.controlResult = -1;
	EXPECT_DEATH(
	    {
		    MidiDriver_MT32 driver(system.getMixer(), library);
		    driver.open();
	    },
	    "Adding control ROM failed. Check that your control ROM is valid");
	library.answers.controlResult = MT32Emu::kReturnAddedControlROM;
	// A success code, but for the wrong kind of image: the driver has to compare with the exact
	// code expected and not just look for a failure.
	library.answers.pcmResult = MT32Emu::kReturnAddedControlROM;
	EXPECT_DEATH(
	    {
		    MidiDriver_MT32 driver(system.getMixer(), library);
		    driver.open();
	    },
	    "Adding PCM ROM failed. Check that your PCM ROM is valid");
	// Both images are accepted now and the unit opens. The last two errors arrive through the
	// report handler of the live unit instead.
	library.answers.pcmResult = MT32Emu::kReturnAddedPCMROM;
	EXPECT_DEATH(
	    {
		    MidiDriver_MT32 driver(system.getMixer(), library);
		    driver.open();
		    library.live->handler.onErrorControlROM();
	    },
	    "MT32emu: Init Error - Missing or invalid Control ROM image");
	EXPECT_DEATH(
	    {
		    MidiDriver_MT32 driver(system.getMixer(), library);
		    driver.open();
		    library.live->handler.onErrorPCMROM();
	    },
	    "MT32emu: Init Error - Missing PCM ROM image");
}

// Notes the position in the sound at which each tick comes, not the time, so the test does not
// depend on a clock.
struct TickLog {
	FakeMt32Library *library;
	std::vector<uint64> frames; // frames rendered when each tick came
	// A plain callback gets its object as a void pointer; self is the log given to
	// setTimerCallback.
	static void tick(void *self) {
		TickLog &log = *static_cast<TickLog *>(self);
		log.frames.push_back(log.library->record.framesRendered);
	}
};

TEST_F(Mt32Test, TicksComeEvery128FramesAt32000Hz) {
	addRoms({"MT32_CONTROL.ROM", "MT32_PCM.ROM"});
	MidiDriver_MT32 driver(system.getMixer(), library);
	ASSERT_EQ(driver.open(), 0);
	// The tempo is in microseconds: 4000 of them at 32000 Hz are 128 frames, which makes 250 ticks
	// a second.
	EXPECT_EQ(driver.getBaseTempo(), 4000u);
	TickLog log{&library, {}};
	driver.setTimerCallback(&log, &TickLog::tick);

	// One second of output in pieces of uneven sizes.
	std::vector<int16> out;
	// The pieces add up to 32000 frames. 1 and 127 end exactly on a tick, 3 holds none (frames
	// 1128 to 1131, between the ticks at 1024 and 1152), and 129 is one more than the interval.
	const int pieces[] = {1, 127, 1000, 3, 5000, 129, 25740};
	for (int frames : pieces) {
		std::vector<int16> piece(2 * frames);
		// readBuffer counts samples, not frames, both in its argument and in its result, hence the
		// factor 2 for stereo.
		ASSERT_EQ(driver.readBuffer(piece.data(), 2 * frames), 2 * frames);
		out.insert(out.end(), piece.begin(), piece.end());
	}
	ASSERT_EQ(out.size(), 64000u);
	// 250 ticks a second, on the frame: the first before any sound, the last at its end.
	ASSERT_EQ(log.frames.size(), 251u);
	for (size_t i = 0; i < log.frames.size(); ++i)
		EXPECT_EQ(log.frames[i], 128 * i) << i;
	// The pieces join into the unit's frames in order.
	for (int i = 0; i < 32000; ++i) {
		// The fake unit numbers its frames, i on the left and -i on the right, so a frame lost or
		// repeated where two pieces meet shows at once. 31999 still fits an int16.
		ASSERT_EQ(out[2 * i], (int16)i) << i;
		ASSERT_EQ(out[2 * i + 1], (int16)-i) << i;
	}
}

TEST_F(Mt32Test, MessagesReachTheUnit) {
	addRoms({"MT32_CONTROL.ROM", "MT32_PCM.ROM"});
	MidiDriver_MT32 driver(system.getMixer(), library);
	ASSERT_EQ(driver.open(), 0);

	// The status byte lies lowest: 0x91 is a note-on for channel 1, then key 0x3C and velocity
	// 0x7F. It must arrive unchanged.
	driver.send(0x7F3C91);
	MidiChannel *channel = driver.allocateChannel();
	ASSERT_NE(channel, nullptr);
	// The signed bend is moved up by 0x2000 and split into two 7-bit halves, the low one first. 0
	// gives 0x2000, so 0x00 and 0x40; 8191 gives 0x3FFF, so 0x7F twice; -8192 gives 0.
	channel->pitchBend(0);
	channel->pitchBend(8191);
	channel->pitchBend(-8192);
	// Neither level may send anything: the record must end with the three bends.
	channel->effectLevel(100);
	channel->chorusLevel(100);
	EXPECT_THAT(library.record.messages, ElementsAre(0x7F3C91u, 0x4000E0u, 0x7F7FE0u, 0x0000E0u));

	driver.setPitchBendRange(3, 12);
	// A range over 24 is warned about but still written as it is: 30 appears in the writes below.
	driver.setPitchBendRange(4, 30);
	// A message that begins with 0xF0 goes to the unit whole, end byte included.
	const byte whole[] = {0xF0, 0x41, 0x10, 0x16, 0x12, 0x7F, 0x00, 0x00, 0x01, 0xF7};
	driver.sysEx(whole, sizeof(whole));
	// Without the 0xF0 the driver takes the body apart: device 0x10, command 0x12, then address
	// and data. The last byte is the checksum and is left out of the write: 0x10 + 0x00 + 0x16 +
	// 0x01 = 0x27, and 0x80 - 0x27 = 0x59.
	const byte write[] = {0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x16, 0x01, 0x59};
	driver.sysEx(write, sizeof(write));
	const byte unused[] = {0x41, 0x10, 0x16, 0x11, 0x10, 0x00, 0x16, 0x01, 0x59};
	driver.sysEx(unused, sizeof(unused));
	// Three bytes end before the command, which would be the fourth.
	const byte shortBody[] = {0x41, 0x10, 0x16};
	driver.sysEx(shortBody, sizeof(shortBody));
	using Write = std::pair<byte, std::vector<byte>>;
	EXPECT_THAT(library.record.writes, ElementsAre(Write{3, {0x00, 0x00, 0x04, 12}}, Write{4, {0x00, 0x00, 0x04, 30}},
	                                               Write{0x10, {0x10, 0x00, 0x16, 0x01}}));
	EXPECT_THAT(library.record.sysexes, ElementsAre(std::vector<byte>(whole, whole + sizeof(whole))));
	EXPECT_THAT(system.warnings(),
	            ElementsAre("setPitchBendRange() called with range > 24: 30", "Unused sysEx command 17",
	                        "Roland sysEx of 3 bytes is too short; dropped"));
}

TEST_F(Mt32Test, ChannelsAreHandedOutByTheMask) {
	MidiDriver_MT32 driver(system.getMixer(), library);
	EXPECT_EQ(driver.getPercussionChannel()->getNumber(), 9);
	// Only the low 16 bits count, one for each channel; the 0x10000 is dropped.
	EXPECT_EQ(driver.property(MidiDriver_MPU401::kPropertyChannelMask, 0x10206), 1u);
	// An unknown property answers 0 and must leave the mask just set alone, as the channels handed
	// out next show.
	EXPECT_EQ(driver.property(4, 0), 0u);
	std::vector<int> got;
	while (MidiChannel *c = driver.allocateChannel())
		got.push_back(c->getNumber());
	// 0x0206: channels 1, 2 and 9, and 9 is the percussion one.
	EXPECT_THAT(got, ElementsAre(1, 2));
	// Channels 1 and 2 were never released, so the wider mask gives the 13 others without
	// percussion, and none twice.
	driver.property(MidiDriver_MPU401::kPropertyChannelMask, 0xFFFF);
	got.clear();
	while (MidiChannel *c = driver.allocateChannel())
		got.push_back(c->getNumber());
	EXPECT_THAT(got, ElementsAre(0, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15));
}

// The dots of a cell as the picture shows them: '#' lit, '.' unlit, '?' neither.
std::vector<std::string> cellDots(const Graphics::Surface &s, int cell, uint32 lit, uint32 unlit) {
	std::vector<std::string> rows;
	for (int row = 0; row < 8; ++row) {
		std::string line;
		// The first seven rows lie two pixels apart, at y 10 to 22. The eighth is set off from
		// them at 26.
		const int y = row < 7 ? 10 + 2 * row : 26;
		for (int k = 0; k < 5; ++k) {
			// Five dots of two pixels and a gap of two make 12 pixels a cell: cell 4 begins at x
			// 56, and the last, cell 19, at 236.
			const int x = 8 + 12 * cell + 2 * k;
			const uint32 p = s.getPixel(x, y);
			// A dot is a block of 2 by 2 pixels in one colour. A mixed block becomes '?', so dots
			// drawn one pixel off fail instead of passing by luck.
			const bool same = p == s.getPixel(x + 1, y) && p == s.getPixel(x, y + 1) && p == s.getPixel(x + 1, y + 1);
			line += !same ? '?' : p == lit ? '#' : p == unlit ? '.' : '?';
		}
		rows.push_back(line);
	}
	return rows;
}

TEST_F(Mt32Test, TheDisplayShowsItsTextInDots) {
	addRoms({"MT32_CONTROL.ROM", "MT32_PCM.ROM"});
	MidiDriver_MT32 driver(system.getMixer(), library);
	ASSERT_EQ(driver.open(), 0);
	const MT32Emu::MT32LCDScreen &lcd = driver.lcd();
	ASSERT_TRUE(lcd.hasBackground());
	const uint32 lit = lcd.litColor(), unlit = lcd.unlitColor();
	// ARGBToColor takes alpha first: lit dots are opaque, unlit ones slightly see-through at 238.
	EXPECT_EQ(lit, Graphics::PixelFormat::createFormatRGBA8888().ARGBToColor(255, 202, 251, 16));
	EXPECT_EQ(unlit, Graphics::PixelFormat::createFormatRGBA8888().ARGBToColor(238, 50, 80, 50));

	// The message takes the path of a real one: from the unit's report handler to the display,
	// into the queue, and at the next poll to the system.
	library.live->handler.showLCDMessage("HELLO");
	drainQueue();
	ASSERT_EQ(system.shown.size(), 1u);
	const Graphics::Surface &shown = system.shown[0];
	ASSERT_EQ(shown.w, 254);
	ASSERT_EQ(shown.h, 38);
	const std::vector<std::string> h = {".....", "#..#.", "#..#.", "####.", "#..#.", "#..#.", "#..#.", "....."};
	const std::vector<std::string> o = {".....", ".##..", "#..#.", "#..#.", "#..#.", "#..#.", ".##..", "....."};
	const std::vector<std::string> blank(8, ".....");
	EXPECT_EQ(cellDots(shown, 0, lit, unlit), h);
	EXPECT_EQ(cellDots(shown, 4, lit, unlit), o);
	for (int cell = 5; cell < 20; ++cell)
		EXPECT_EQ(cellDots(shown, cell, lit, unlit), blank) << cell;
	// Between the cells the background shows.
	EXPECT_NE(shown.getPixel(18, 12), lit);
	// Cell 0 covers x 8 to 17, so 18 is in the gap before cell 1.
	EXPECT_NE(shown.getPixel(18, 12), unlit);
	EXPECT_EQ(shown.getPixel(0, 0), shown.getPixel(253, 37));

	// Spaces change nothing and queue nothing.
	library.live->handler.showLCDMessage("     ");
	library.live->handler.showLCDMessage("");
	drainQueue();
	EXPECT_EQ(system.shown.size(), 1u);
	// The entries of shown are copies. This looks at the display's own picture, which blank
	// messages must not have wiped.
	EXPECT_EQ(cellDots(lcd.picture(), 0, lit, unlit), h);

	// Code 1 lights every dot, code 2 is the bar, code 0 ends the text; other codes are blank.
	const char codes[] = {'\x01', '\x02', '\x7F', '\x05', 'A', '\0', 'B', '\0'};
	library.live->handler.showLCDMessage(codes);
	drainQueue();
	ASSERT_EQ(system.shown.size(), 2u);
	EXPECT_EQ(cellDots(system.shown[1], 0, lit, unlit), std::vector<std::string>(8, "#####"));
	const std::vector<std::string> bar = {".....", "..#..", "..#..", "..#..", "..#..", "..#..", "..#..", "....."};
	EXPECT_EQ(cellDots(system.shown[1], 1, lit, unlit), bar);
	EXPECT_EQ(cellDots(system.shown[1], 3, lit, unlit), blank);
	EXPECT_NE(cellDots(system.shown[1], 4, lit, unlit), blank);
	// Had the text run on past the 0 at index 5, the B at index 6 would stand in this cell.
	EXPECT_EQ(cellDots(system.shown[1], 6, lit, unlit), blank);
}

// The whole picture of "HELLO" against one drawn outside the program (the X11 5x8 font's dots
// over the background as Pillow decodes it; make_lcd_golden.py).
TEST_F(Mt32Test, HelloShowsAsItsGolden) {
	if (!TestSupport::requireTool("convert"))
		GTEST_SKIP() << "ImageMagick not installed";
	// Raw RGBA has no header, just four bytes a pixel, so 254 by 38 pixels must give 38608 bytes.
	TestSupport::TempFile raw("", ".rgba");
	ASSERT_EQ(TestSupport::runTool("convert " +
	                               TestSupport::shellQuote(TestSupport::fixturePath("audio/mt32/lcd_hello.png")) +
	                               " -depth 8 rgba:" + TestSupport::shellQuote(raw.path())),
	          0);
	const std::string golden = raw.read();
	const int w = MT32Emu::MT32LCDScreen::kWidth, h = MT32Emu::MT32LCDScreen::kHeight;
	ASSERT_EQ(golden.size(), (size_t)w * h * 4);

	addRoms({"MT32_CONTROL.ROM", "MT32_PCM.ROM"});
	MidiDriver_MT32 driver(system.getMixer(), library);
	ASSERT_EQ(driver.open(), 0);
	library.live->handler.showLCDMessage("HELLO");
	drainQueue();
	ASSERT_EQ(system.shown.size(), 1u);
	const Graphics::Surface &shown = system.shown[0];
	ASSERT_EQ(shown.w, w);
	ASSERT_EQ(shown.h, h);
	int differing = 0;
	std::string first;
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			uint8 a, r, g, b;
			// The pixel is taken apart through the surface's own format, so the comparison does
			// not depend on how it is packed in memory.
			shown.format.colorToARGB(shown.getPixel(x, y), a, r, g, b);
			const byte *want = (const byte *)golden.data() + 4 * (y * w + x);
			if (r != want[0] || g != want[1] || b != want[2] || a != want[3]) {
				// Differences are counted and only the first place is kept; a check for each pixel
				// could print thousands of lines.
				if (!differing++)
					first = std::to_string(x) + "," + std::to_string(y);
			}
		}
	EXPECT_EQ(differing, 0) << "first difference at " << first;
}

// The display is built directly, without a driver. A palette format has no colour channels to
// convert the background into, and without a background a text must queue no picture.
TEST_F(Mt32Test, AOneByteOverlayShowsNoDisplay) {
	MT32Emu::MT32LCDScreen lcd(Graphics::PixelFormat::createFormatCLUT8());
	EXPECT_FALSE(lcd.hasBackground());
	EXPECT_THAT(system.warnings(), ElementsAre("Failed to convert the LCD background to the system color format"));
	lcd.showLCDMessage("HELLO");
	drainQueue();
	EXPECT_THAT(system.shown, IsEmpty());
}

TEST_F(Mt32Test, ThePluginChecksTheLibraryAndTheRoms) {
	MT32EmuMusicPlugin plugin;
	EXPECT_FALSE(plugin.checkDevice(0, 0, false));
	EXPECT_THAT(system.warnings(),
	            ElementsAre("The MT-32 emulator requires one of the two following file sets (not bundled with "
	                        "Vantrel):\n Either 'MT32_CONTROL.ROM' and 'MT32_PCM.ROM' or 'CM32L_CONTROL.ROM' and "
	                        "'CM32L_PCM.ROM'"));
	addRoms({"CM32L_CONTROL.ROM", "CM32L_PCM.ROM"});
	EXPECT_TRUE(plugin.checkDevice(0, 0, false));
	MidiDriver *driver = nullptr;
	EXPECT_EQ(plugin.createInstance(&driver, 0).getCode(), Common::kNoError);
	// createInstance hands the new driver to its caller, who has to delete it.
	std::unique_ptr<MidiDriver> owned(driver);
	EXPECT_NE(dynamic_cast<MidiDriver_MT32 *>(driver), nullptr);
}

TEST(Mt32LibraryTest, AMissingLibraryIsRefusedWithItsReason) {
	Common::String why;
	EXPECT_EQ(MT32Emu::loadLibrary("libmt32emu-not-here.so.2", why), nullptr);
	EXPECT_NE(why.find("libmt32emu-not-here.so.2"), -1) << why.c_str();
	// A library without the emulation's functions.
	why.clear();
	// The C library does load, so this gets past the opening of the file and fails at the lookup
	// of the functions.
	EXPECT_EQ(MT32Emu::loadLibrary("libc.so.6", why), nullptr);
	EXPECT_STREQ(why.c_str(), "libmt32emu.so.2 has no function mt32emu_create_context");
}

TEST(Mt32LibraryTest, WithoutTheLibraryTheDeviceIsUnusable) {
	// A plain system without the fixture, so no fake library is at hand here.
	TestSupport::ChipSystem system;
	Common::String why;
	// Absence can only be tested where the library really is absent. A successful load gives an
	// object the caller owns.
	if (MT32Emu::Library *real = MT32Emu::loadLibrary(MT32Emu::kLibraryFileName, why)) {
		delete real;
		GTEST_SKIP() << "the emulation library is installed";
	}
	MT32EmuMusicPlugin plugin;
	// With the last argument true the check refuses without a word; with false it also warns.
	EXPECT_FALSE(plugin.checkDevice(0, 0, true));
	EXPECT_THAT(system.warnings(), IsEmpty());
	EXPECT_FALSE(plugin.checkDevice(0, 0, false));
	ASSERT_EQ(system.warnings().size(), 1u);
	// rfind with position 0 tests for a prefix. What follows it is the system loader's own wording
	// and differs between machines.
	EXPECT_EQ(system.warnings()[0].rfind("The MT-32 emulator needs the library libmt32emu.so.2, which could not be "
	                                     "loaded: ",
	                                     0),
	          0u)
	    << system.warnings()[0];
	// Starting from a non-null value shows that a failed createInstance sets the pointer to null
	// itself.
	MidiDriver *driver = reinterpret_cast<MidiDriver *>(1);
	EXPECT_EQ(plugin.createInstance(&driver, 0).getCode(), Common::kAudioDeviceInitFailed);
	EXPECT_EQ(driver, nullptr);
}

#ifdef FAKE_LIBMT32EMU
// What a handler is told, in order.
class RecordingHandler : public MT32Emu::IReportHandler {
public:
	void printDebug(const char *text) override { told.push_back(std::string("debug ") + text); }
	void showLCDMessage(const char *message) override { told.push_back(std::string("lcd ") + message); }
	std::vector<std::string> told;
};

TEST(Mt32LibraryTest, TheLoadedFunctionsGetTheDriversCallsAndReportBack) {
	Common::String why;
	std::unique_ptr<MT32Emu::Library> library(MT32Emu::loadLibrary(FAKE_LIBMT32EMU, why));
	ASSERT_NE(library, nullptr) << why.c_str();
	RecordingHandler handler;
	{
		// The inner scope frees the unit while library and handler are still alive, and puts the
		// "free" line into the log before it is read below.
		std::unique_ptr<MT32Emu::Synth> synth(library->createContext(handler));
		ASSERT_NE(synth, nullptr);
		const byte control[] = {'c', 't', 'l'}, pcm[] = {'p', 'c', 'm'};
		EXPECT_EQ(synth->addROMData(control, sizeof(control)), MT32Emu::kReturnAddedControlROM);
		EXPECT_EQ(synth->addROMData(pcm, sizeof(pcm)), MT32Emu::kReturnAddedPCMROM);
		EXPECT_EQ(synth->openSynth(), MT32Emu::kReturnOk);
		EXPECT_EQ(synth->getActualStereoOutputSamplerate(), 32000u);
		synth->setOutputGain(0.5f);
		synth->setReverbOutputGain(0.5f);
		synth->setMIDIDelayModeImmediate();
		synth->playMsg(0x7F3C90);
		const byte sysex[] = {0xF0, 0x41, 0xF7};
		synth->playSysex(sysex, sizeof(sysex));
		const byte write[] = {0x00, 0x00, 0x04, 12};
		synth->writeSysex(3, write, sizeof(write));
		int16 frames[4] = {};
		synth->renderBit16s(frames, 2);
		// Two stereo frames are four samples; the last would still be 0 if the count were taken as
		// samples.
		EXPECT_EQ(frames[3], 4);
		synth->closeSynth();
	}
	using Calls = const char *(*)();
	// RTLD_NOLOAD gives a handle only if the library is already loaded, so the log read is the one
	// the calls above wrote to. The handle adds a reference of its own, which dlclose gives back.
	void *handle = dlopen(FAKE_LIBMT32EMU, RTLD_NOW | RTLD_NOLOAD);
	ASSERT_NE(handle, nullptr);
	const Calls calls = reinterpret_cast<Calls>(dlsym(handle, "fake_mt32emu_calls"));
	ASSERT_NE(calls, nullptr);
	EXPECT_STREQ(calls(), "create version=0\nrom ctl digest=none\nrom pcm digest=none\nopen overflow=0\ngain "
	                      "0.50\nreverb 0.50\ndelay 0\nmsg 7F3C90\nsysex 3 first=F0\nwrite 3 4 last=0C\nrender "
	                      "2\nclose\nfree\n");
	dlclose(handle);
	// The way back: what the library reports through its C callbacks must reach the handler given
	// to createContext, in order.
	EXPECT_THAT(handler.told, ElementsAre("debug opening at 32000 Hz", "lcd FAKE UNIT"));
}
#endif

} // namespace
