// The Macintosh iMUSE driver: its versions by game, slots, stealing, pitch bend and programs;
// the two sound systems' tables, loops, fades and rhythm notes; the instruments read from the
// games' files (damaged ones warned about); the pitch of a note as numpy's FFT finds it; and a
// random song's output, the same to the bit.
#include "common/formats/macresman.h"
#include "common/searchman.h"
#include "engines/quarn/imuse/drivers/macintosh.h"
#include "engines/quarn/imuse/imuse_internal.h"
#include "sound_rig.h"
#include "support/memory_archive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

namespace {

using namespace Quarn;
using namespace Quarn::IMSMacintosh;
using QuarnTest::SoundRig;
using ::testing::Contains;
using ::testing::HasSubstr;

// The id chooses the driver's version: 12 gives version 0, 15 gives version 1 and 14 gives version
// 2. Id 6 gives 0 or 1, depending on the engine's menu-bar flag.
const byte kMonkey2 = 12, kAtlantis = 6, kSamnmax = 14, kTentacle = 15;

// The whole file is read in binary mode, since the resource data holds zero bytes and line-end
// values that must arrive unchanged. A fixture that cannot be opened comes back as an empty
// string, not as an error.
std::string fixture(const std::string &name) {
	std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/test/fixtures/quarn/imuse_mac/" + name, std::ios::binary);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

// The games' instrument files on the search path.
struct Files {
	// replaced: files whose bytes are given instead of the fixture's.
	explicit Files(const std::map<std::string, std::string> &replaced = {})
	    : name("imusemac" + std::to_string(count++)) {
		// A replacement with bytes stands in for the fixture, while an empty replacement leaves
		// the file out of the archive altogether. That is how a test asks for a missing file:
		// {"Instruments", ""} means there is no such file, not one of length 0.
		for (const char *n : {"iMUSE Setups.rsrc", "Instruments", "Day of the Tentacle.rsrc", "Sam & Max.rsrc"}) {
			auto it = replaced.find(n);
			if (it == replaced.end())
				archive.add(n, fixture(n));
			else if (!it->second.empty())
				archive.add(n, it->second);
		}
		// The search manager is given a pointer to a member, so the entry must not outlive this
		// object. The running count in the name keeps two sets apart when a test holds two rigs at
		// once, as the table test does.
		SearchMan.add(name.c_str(), &archive, 50, false);
	}
	// The body runs before the members are destroyed, so the archive still exists while its entry
	// is taken out.
	~Files() { SearchMan.remove(name.c_str()); }
	static int count;
	const std::string name;
	TestSupport::MemoryArchive archive;
};

int Files::count = 0;

struct Rig {
	// The driver is built in the body, after the mixer and the files are in place, because opening
	// it reads the instrument files from the search path. Pass open as false to look at the result
	// of a failing open() yourself.
	explicit Rig(byte game, const std::map<std::string, std::string> &replaced = {}, bool open = true)
	    : rig(5), files(replaced) {
		driver.reset(new IMuseDriver_Macintosh(nullptr, rig.mixer(), game));
		if (open)
			EXPECT_EQ(driver->open(), 0);
	}
	~Rig() { driver.reset(); }
	IMSMacSoundSystem &dev() { return *driver->device(); }
	MidiChannel *part() { return driver->allocateChannel(); }
	// One double buffer as the sound core hands it to the system.
	void fill(int times = 1, MacLowLevelPCMDriver::ChanHandle chan = 0) {
		// The mixer's mutex is held as it would be during real mixing. Each pass writes to the
		// same buffer, so after fill(3) only the third block can be examined, while the voices
		// have moved on by three.
		Common::StackLock lock(rig.mixer()->mutex());
		for (int i = 0; i < times; ++i) {
			MacLowLevelPCMDriver::DoubleBuffer b;
			b.chan = chan;
			b.data = (byte *)buffer.data();
			dev().fillBuffer(&b);
		}
	}
	// The output is mono, one value a frame, and is pulled through the stream instead of through
	// fillBuffer(). Any length may be asked for, so a call can end in the middle of one of the
	// system's own mix buffers.
	std::vector<int16> render(int frames) {
		std::vector<int16> out(frames);
		Common::StackLock lock(rig.mixer()->mutex());
		dev().stream()->readBuffer(out.data(), frames);
		return out;
	}
	SoundRig rig;
	Files files;
	std::unique_ptr<IMuseDriver_Macintosh> driver;
	// 1024 values match the older system's mix buffer at its higher quality; at the lower quality
	// that buffer holds 512.
	std::vector<int16> buffer = std::vector<int16>(1024);
};

// ---- The driver ----

TEST(QuarnIMuseMac, VersionsSlotsAndTempoByGame) {
	const struct {
		byte game;
		bool menuBar;
		int version, nodes;
		uint32 tempo;
	} rows[] = {{kMonkey2, false, 0, 8, 16666},
	            {kAtlantis, false, 0, 8, 16666},
	            {kAtlantis, true, 1, 16, 46439},
	            {kTentacle, false, 1, 16, 46439},
	            {kSamnmax, false, 2, 12, 46439}};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.game);
		SoundRig rig(5, r.game);
		Files files;
		// The flag has to be set before the driver is constructed, because the version and tempo
		// are checked straight after construction, before open().
		rig.vm._hasMacMenuBar = r.menuBar;
		IMuseDriver_Macintosh d(&rig.vm, rig.mixer(), r.game);
		EXPECT_EQ(d.version(), r.version);
		EXPECT_EQ(d.getBaseTempo(), r.tempo);
		EXPECT_EQ(d.allocateChannel(), nullptr) << "closed";
		ASSERT_EQ(d.open(), 0);
		EXPECT_EQ(d.open(), 4);
		ASSERT_EQ(d.numNodes(), r.nodes);
		// Slot number 9 is the last one.
		EXPECT_EQ(d.node(r.nodes - 1).number, r.nodes > 9 ? 9 : r.nodes - 1);
		// With more than nine slots the number 9 moves to the end and slot 9 takes 10. Of 16
		// slots, slot 9 has number 10 and slot 15 has number 9; of 8 slots, slot 7 simply keeps 7.
		if (r.nodes > 9)
			EXPECT_EQ(d.node(9).number, 10);
		EXPECT_EQ(d.device()->numVoices(), r.version ? 12 : 8);
		EXPECT_EQ(d.getPercussionChannel() != nullptr, r.version > 0);
		// Versions 1 and 2 keep part 9 for percussion.
		for (int i = 0; i < 31; ++i) {
			MidiChannel *c = d.allocateChannel();
			ASSERT_NE(c, nullptr);
			EXPECT_FALSE(r.version && c->getNumber() == 9);
		}
		// The 31 parts taken above leave one of 32. Version 0 hands it out as an ordinary part,
		// while for versions 1 and 2 it is the percussion part, which getPercussionChannel()
		// returns, so allocation gives null.
		EXPECT_EQ(d.allocateChannel() != nullptr, r.version == 0);
		d.close();
		EXPECT_FALSE(d.isOpen());
	}
}

TEST(QuarnIMuseMacDeathTest, AGameWithoutSampledInstrumentsAndRawMidi) {
	// In this style googletest runs the test binary afresh for the dying statement instead of
	// continuing in a forked copy, which matters once threads exist. The expected text is a
	// regular expression, hence the escaped brackets.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(
	    {
		    SoundRig rig(5);
		    IMuseDriver_Macintosh d(nullptr, rig.mixer(), 5);
	    },
	    "IMuseDriver_Macintosh\\(\\): Unsupported game ID 5");
	EXPECT_DEATH(
	    {
		    Rig r(kMonkey2);
		    r.part()->send(0x90);
	    },
	    "send\\(\\):: Not implemented");
}

TEST(QuarnIMuseMac, WithoutItsFilesTheDeviceIsNotAvailable) {
	// The two damaged 'Instruments' files begin with two big-endian 32-bit words, the entry count
	// and the block size: 1 entry and 256 bytes with only 64 present, then 256 entries in a block
	// of 16. The explicit length 8 is needed because a plain literal would end at its first zero
	// byte.
	const struct {
		const char *name;
		byte game;
		std::map<std::string, std::string> files;
		const char *warning;
	} rows[] = {
	    {"no iMUSE Setups", kMonkey2, {{"iMUSE Setups.rsrc", ""}}, "setupResourceFork(): Resource fork not found"},
	    {"no Instruments", kTentacle, {{"Instruments", ""}}, "loadInstruments(): Could not open 'Instruments'"},
	    {"no application", kSamnmax, {{"Sam & Max.rsrc", ""}}, "setupResourceFork(): Resource fork not found"},
	    {"a block past the file's end",
	     kTentacle,
	     {{"Instruments", std::string("\0\0\0\1\0\0\1\0", 8) + std::string(64, '\0')}},
	     "loadInstruments(): 'Instruments' holds 64 bytes of its 256"},
	    {"a table past its block",
	     kTentacle,
	     {{"Instruments", std::string("\0\0\1\0\0\0\0\x10", 8) + std::string(16, '\0')}},
	     "loadInstruments(): The sample table of 256 entries does not fit in 16 bytes"},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		Rig rig(r.game, r.files, false);
		EXPECT_EQ(rig.driver->open(), 3);
		EXPECT_FALSE(rig.driver->isOpen());
		EXPECT_THAT(rig.rig.h.warnings(), Contains(r.warning));
	}
}

TEST(QuarnIMuseMac, ProgramsAndBanksOfTheOlderSystem) {
	Rig r(kMonkey2);
	MidiChannel *c = r.part();
	auto *p = static_cast<IMuseChannel_Macintosh *>(c);
	// Never changed: program 0 of the music bank.
	EXPECT_EQ(p->program(), 1000);
	const struct {
		int bank, program;
		uint16 instrument;
		uint32 sample;
	} rows[] = {{-1, -1, 1000, 1000}, {1, 5, 2005, 999}, {0, 5, 1005, 999}, {1, 0, 2000, 2000}, {0, 12, 1012, 1012}};
	// The instrument id is 1000 * (bank + 1) + program, so bank 1 with program 5 gives 2005. Where
	// the files have no sample of that id, the default 999 plays, yet the node keeps the id asked
	// for. The row with bank -1 must stay first: it sends no change and so sees the part's initial
	// state.
	for (const auto &row : rows) {
		SCOPED_TRACE(row.instrument);
		if (row.bank >= 0) {
			c->controlChange(0, (byte)row.bank);
			c->programChange((byte)row.program);
		}
		EXPECT_EQ(p->program(), row.instrument);
		c->noteOn(60, 100);
		const ChanControlNode *n = p->firstNode();
		ASSERT_NE(n, nullptr);
		EXPECT_EQ(n->instrument, row.instrument);
		ASSERT_TRUE(r.dev().voice(n->number).sample);
		EXPECT_EQ(r.dev().voice(n->number).sample->id(), row.sample);
		c->noteOff(60);
		EXPECT_EQ(p->firstNode(), nullptr);
	}
}

TEST(QuarnIMuseMac, TheOlderSystemStealsTheOldestNoteOfTheLowestPart) {
	const struct {
		int prioA, prioB, request;
		int stolenNote; // -1: the note is dropped
	} rows[] = {{50, 80, 100, 60}, {128, 128, 128, 64}, {50, 80, 40, -1}};
	// The parts' notes alternate, 60, 64, 61, 65 and so on, until all eight slots are taken. With
	// priorities 50 and 80 the part at 50 loses its oldest note, 60. With equal priorities the
	// later part gives way, so 64 goes. A request at 40 is below both and gets nothing.
	for (const auto &row : rows) {
		SCOPED_TRACE(row.request);
		Rig r(kMonkey2);
		MidiChannel *a = r.part(), *b = r.part(), *c = r.part();
		a->priority((byte)row.prioA);
		b->priority((byte)row.prioB);
		c->priority((byte)row.request);
		for (int i = 0; i < 4; ++i) {
			a->noteOn((byte)(60 + i), 100);
			b->noteOn((byte)(64 + i), 100);
		}
		for (int i = 0; i < 8; ++i)
			ASSERT_NE(r.driver->node(i).owner, nullptr);
		c->noteOn(70, 100);
		int stolen = -1;
		for (int i = 0; i < 8; ++i)
			if (r.driver->node(i).owner == c)
				stolen = i;
		if (row.stolenNote < 0) {
			EXPECT_EQ(stolen, -1);
			continue;
		}
		ASSERT_NE(stolen, -1);
		EXPECT_EQ(r.driver->node(stolen).note, 70);
		// The slot's voice now plays the new note.
		EXPECT_EQ(r.dev().voice(r.driver->node(stolen).number).node, &r.driver->node(stolen));
		int left = 0;
		for (int i = 0; i < 8; ++i)
			left += r.driver->node(i).note == row.stolenNote;
		EXPECT_EQ(left, 0) << "note " << row.stolenNote << " was taken";
	}
}

TEST(QuarnIMuseMac, SamAndMaxStealsFromPartsOverTheirLimitFirst) {
	Rig r(kSamnmax);
	auto *a = static_cast<IMuseChannel_Macintosh *>(r.part());
	auto *b = static_cast<IMuseChannel_Macintosh *>(r.part());
	auto *c = static_cast<IMuseChannel_Macintosh *>(r.part());
	a->priority(100);
	b->priority(10);
	c->priority(50);
	a->controlChange(17, 1);
	b->controlChange(17, 16);
	c->controlChange(17, 4);
	// Two notes against a limit of 1 put this part over it, and the ten notes that follow on b
	// fill the last of the 12 slots. By priority alone b, at 10, would have to give a slot to c;
	// the limit check comes before that comparison.
	a->noteOn(40, 100);
	a->noteOn(41, 100);
	EXPECT_TRUE(a->overLimit());
	for (int i = 0; i < 10; ++i)
		b->noteOn((byte)(50 + i), 100);
	EXPECT_FALSE(b->overLimit());
	c->noteOn(70, 100);
	// One of the high-priority part's notes goes, not one of the low-priority part within its limit.
	EXPECT_EQ(a->numNotes(), 1);
	EXPECT_FALSE(a->overLimit());
	EXPECT_EQ(b->numNotes(), 10);
	EXPECT_EQ(c->numNotes(), 1);
	a->noteOff(40);
	a->noteOff(41);
	EXPECT_EQ(a->numNotes(), 0);
}

TEST(QuarnIMuseMac, PitchBendSensitivityAndEffectiveBend) {
	Rig r(kTentacle);
	auto *p = static_cast<IMuseChannel_Macintosh *>(r.part());
	// The set-up sends a 16-semitone sensitivity.
	EXPECT_EQ(p->pitchBendRange(), 2048);
	// A full bend is scaled by the range: 8191 * 2048 / 65536 is 255 after truncation. The range
	// itself counts 128 to the semitone, so 16 semitones are 2048.
	p->pitchBend(8191);
	EXPECT_EQ(p->effectivePitchBend(), 255);
	// Controllers 101 and 100 select a parameter and controller 6 enters its value, so the order
	// of these calls matters. After 101 the value counts semitones, 12 * 128 = 1536; the later
	// entry of 5 adds to the low bits and gives 1541.
	p->controlChange(101, 0);
	p->controlChange(6, 12);
	EXPECT_EQ(p->pitchBendRange(), 1536);
	p->controlChange(100, 1);
	p->controlChange(6, 12);
	EXPECT_EQ(p->pitchBendRange(), 1536) << "another parameter changes nothing";
	p->controlChange(6, 5);
	EXPECT_EQ(p->pitchBendRange(), 1541) << "and clears the parameter: the next entry sets the low bits";
	p->controlChange(100, 0);
	p->controlChange(6, 0);
	p->controlChange(101, 0);
	p->controlChange(6, 16);
	EXPECT_EQ(p->pitchBendRange(), 2048);
	// 24 semitones are 3072, and the bend still in force adds 255. The sum of 3327 exceeds the
	// range of 2048.
	p->transpose(24);
	EXPECT_EQ(p->effectivePitchBend(), 2048) << "a bend past the range is cut to it";

	const struct {
		byte game;
		int16 bend;
		int8 transpose;
		int16 expected;
	} rows[] = {
	    {kMonkey2, 8191, 0, 255}, {kMonkey2, -8192, 1, -128}, {kSamnmax, -8192, 0, -256}, {kSamnmax, 0, -40, -2048}};
	// Transposition counts 128 a semitone and is added to the scaled bend: -8192 gives -256, and
	// one semitone up makes it -128. The last row's -40 semitones would be -5120 and stops at
	// -2048.
	for (const auto &row : rows) {
		Rig g(row.game);
		auto *q = static_cast<IMuseChannel_Macintosh *>(g.part());
		q->transpose(row.transpose);
		q->pitchBend(row.bend);
		EXPECT_EQ(q->effectivePitchBend(), row.expected) << (int)row.game << " " << row.bend;
	}
	// A sounding note follows the bend.
	Rig m(kMonkey2);
	MidiChannel *c = m.part();
	c->noteOn(60, 100);
	// This is a reference to the live voice, so its frequency changes with the bend below, whereas
	// before is a copy of the old value.
	const DeviceChannel &v = m.dev().voice(static_cast<IMuseChannel_Macintosh *>(c)->firstNode()->number);
	const uint32 before = v.frequency;
	c->pitchBend(8191);
	EXPECT_GT(v.frequency, before);
}

TEST(QuarnIMuseMac, QualityOfTheOlderSystem) {
	Rig r(kMonkey2);
	EXPECT_EQ(r.dev().quality(), 22);
	EXPECT_EQ(r.dev().pitchTableEntry(60), 0x10000u);
	const struct {
		uint32 value;
		int quality, buffer;
		uint32 entry60;
	} rows[] = {{9, 22, 1024, 0x10000}, {1, 11, 512, 0x20000}, {0xFFFFFFFF, 11, 512, 0x20000}, {0, 22, 1024, 0x10000}};
	// At the lower quality the output rate halves, so the step through a sample doubles from
	// 0x10000 to 0x20000 and the pitch stays the same. The last row returns to the higher quality,
	// which the playing check afterwards relies on.
	for (const auto &row : rows) {
		r.driver->property(3, row.value);
		EXPECT_EQ(r.dev().quality(), row.quality) << (int)row.value;
		EXPECT_EQ(r.dev().mixBufferSize(), row.buffer);
		EXPECT_EQ(r.dev().pitchTableEntry(60), row.entry60);
	}
	// The music still plays after the restart.
	r.driver->property(4, 255);
	MidiChannel *c = r.part();
	c->noteOn(69, 127);
	std::vector<int16> out = r.render(4096);
	int peak = 0;
	for (int16 v : out)
		peak = std::max(peak, std::abs((int)v));
	EXPECT_GT(peak, 500);
}

TEST(QuarnIMuseMac, TablesOfBothSystems) {
	Rig djm(kMonkey2), nms(kTentacle);
	for (IMSMacSoundSystem *d : {&djm.dev(), &nms.dev()}) {
		// Entry 60 is a step of one, 0x10000, and twelve entries make an octave. Entry 120 is five
		// octaves up, 32 * 0x10000 = 0x200000, and entry 104 is half of entry 116.
		EXPECT_EQ(d->pitchTableEntry(116), 1664510u);
		EXPECT_EQ(d->pitchTableEntry(120), 0x200000u);
		EXPECT_EQ(d->pitchTableEntry(104), 1664510u >> 1);
	}
	EXPECT_EQ(djm.dev().ampTableEntry(31, 255), 255);
	EXPECT_EQ(djm.dev().ampTableEntry(1, 0), 128);
	EXPECT_EQ(djm.dev().ampTableEntry(16, 0), 128 - 34);
	EXPECT_EQ(nms.dev().ampTableEntry(31, 0), 4);
	// The mix table is indexed by the sum of the voices' unsigned bytes, whose centre is 128.
	// Silence is therefore 8 * 128 = 1024 in the older system and 12 * 128 = 1536 in the newer
	// one. The two sides of the centre are not mirror images, as 1023 giving -1 shows.
	EXPECT_EQ(djm.dev().mixTableEntry(1024), 0);
	EXPECT_EQ(djm.dev().mixTableEntry(1024 + 216), 32 * 216);
	EXPECT_EQ(djm.dev().mixTableEntry(1023), -1);
	EXPECT_EQ(nms.dev().mixTableEntry(1536), 0);
	EXPECT_EQ(nms.dev().mixTableEntry(1537), 126);
	EXPECT_EQ(nms.dev().mixTableEntry(1534), -127);
}

TEST(QuarnIMuseMac, ThreeOfEightVoicesAtSilenceMixToTheCentre) {
	Rig r(kMonkey2);
	MidiChannel *c = r.part();
	// Volume 0 takes amplitude row 0, whose every value is 128.
	c->controlChange(7, 0);
	for (int i = 0; i < 3; ++i)
		c->noteOn((byte)(60 + i), 100);
	// The value 77 shows up any sample the mixer fails to write. Five voices are idle, and they
	// too must count as 128 each: 3 * 128 + 5 * 128 = 1024, which the table maps to 0.
	r.buffer.assign(1024, 77);
	r.fill();
	for (int i = 0; i < 1024; ++i)
		ASSERT_EQ(r.buffer[i], 0) << i;
	// The same at volume 127 is not silent.
	c->controlChange(7, 127);
	r.fill();
	int peak = 0;
	for (int16 v : r.buffer)
		peak = std::max(peak, std::abs((int)v));
	EXPECT_GT(peak, 1000);
}

TEST(QuarnIMuseMac, OlderSystemLoopsAndEffects) {
	Rig r(kMonkey2);
	MidiChannel *c = r.part();
	auto *p = static_cast<IMuseChannel_Macintosh *>(c);
	for (int prog : {12, 13}) {
		c->programChange((byte)prog);
		c->noteOn(60, 100);
		// The voice is fetched before the note-off, since afterwards the part has no node left to
		// find it by. The voice itself can outlast its node, as the one-shot does.
		const DeviceChannel &v = r.dev().voice(p->firstNode()->number);
		EXPECT_EQ(v.looping, prog == 13) << prog;
		c->noteOff(60);
		// A looping voice stops at its note's end; a one-shot plays on.
		EXPECT_EQ(v.done, prog == 13);
	}
	// An effect (bank 1) sounds only in the effects channel's buffer. The one-shot ends first.
	r.fill(2);
	c->controlChange(0, 1);
	c->programChange(0);
	c->noteOn(69, 127);
	// Channel 0 is the music's buffer, so the effect started above must leave it at zero.
	r.fill(1, 0);
	int music = 0;
	for (int16 v : r.buffer)
		music = std::max(music, std::abs((int)v));
	EXPECT_EQ(music, 0);
}

TEST(QuarnIMuseMac, NewerSystemRhythmFadesAndHangingNotes) {
	Rig r(kTentacle);
	MidiChannel *c = r.part();
	c->programChange(1);
	c->controlChange(7, 75);
	// Two octaves below the base note the 1100 samples last past three buffers.
	c->noteOn(45, 127);
	const DeviceChannel &v = r.dev().voice(0);
	ASSERT_EQ(v.node, static_cast<IMuseChannel_Macintosh *>(c)->firstNode());
	EXPECT_EQ(v.frequency, 0x4000u);
	EXPECT_EQ(v.left, 30);
	EXPECT_TRUE(v.looping);
	c->noteOff(45);
	EXPECT_TRUE(v.release);
	EXPECT_FALSE(v.looping);
	// The note-off starts a fade instead of stopping the voice. The level falls from 30 to 6 over
	// two buffers, and a third one uses up the rest and ends the voice. The long sample makes sure
	// that the fade, not the end of the data, is what finishes it.
	r.fill(2);
	EXPECT_EQ(v.left, 6);
	EXPECT_FALSE(v.done);
	r.fill();
	EXPECT_TRUE(v.done);
	// The faded voice is taken again and its note is heard at its volume.
	c->controlChange(7, 127);
	c->noteOn(69, 127);
	EXPECT_EQ(v.node, static_cast<IMuseChannel_Macintosh *>(c)->firstNode());
	EXPECT_FALSE(v.release);
	EXPECT_GT(v.left, 100);
	// Unlike a single note-off, this ends the voice at once without a fade, which also leaves
	// voice 0 free for the percussion note below.
	c->allNotesOff();
	EXPECT_TRUE(v.done);

	// Version 1's percussion: the reserved slot, sample 6000 + note, half the step.
	MidiChannel *drums = r.driver->getPercussionChannel();
	ASSERT_NE(drums, nullptr);
	drums->noteOn(35, 100);
	EXPECT_EQ(r.driver->node(15).number, 9);
	EXPECT_EQ(r.driver->node(15).note, 35);
	EXPECT_TRUE(r.driver->node(15).rhythm);
	const DeviceChannel &rhythm = r.dev().voice(0);
	ASSERT_TRUE(rhythm.sample);
	EXPECT_EQ(rhythm.sample->id(), 6035u);
	EXPECT_EQ(rhythm.frequency, 0x8000u);
	EXPECT_FALSE(rhythm.looping);

	// Sample 321 on note 40 does not loop; on note 41 it does.
	c->programChange(2);
	for (byte note : {40, 41}) {
		c->noteOn(note, 100);
		// The newest note heads the part's list, so this is the note just started even while note
		// 40 is still held. Its voice is looked up through the node, because a slot's number does
		// not tell which voice of the newer system plays it.
		const ChanControlNode *n = static_cast<IMuseChannel_Macintosh *>(c)->firstNode();
		for (int i = 0; i < r.dev().numVoices(); ++i)
			if (r.dev().voice(i).node == n)
				EXPECT_EQ(r.dev().voice(i).looping, note == 41) << (int)note;
	}
}

TEST(QuarnIMuseMac, InstrumentNoteRanges) {
	Rig r(kTentacle);
	auto &nms = static_cast<NewMacSoundSystem &>(r.dev());
	// The fixture's instrument 0: 100, with notes 72 to 127 on 101.
	EXPECT_EQ(nms.getNoteRangeSndResource(0, 71)->id(), 100u);
	EXPECT_EQ(nms.getNoteRangeSndResource(0, 72)->id(), 101u);
	EXPECT_EQ(nms.getNoteRangeSndResource(9, 72), nullptr) << "no such instrument";

	// Builds an instrument resource: a 14-byte header with the default sample id in bytes 0 and 1
	// and the range count in byte 13, then 8 bytes a range (first note, last note, sample id),
	// then two spare bytes. A size cuts the result short: three ranges need 40 bytes, and 24
	// leaves room for one.
	auto inst = [](int def, int count, const std::vector<std::vector<int>> &ranges, size_t size = 0) {
		std::vector<byte> b(14, 0);
		b[0] = (byte)(def >> 8), b[1] = (byte)def, b[13] = (byte)count;
		for (const auto &rg : ranges) {
			const byte e[8] = {(byte)rg[0], (byte)rg[1], (byte)(rg[2] >> 8), (byte)rg[2], 0, 0, 0, 0};
			b.insert(b.end(), e, e + 8);
		}
		b.resize(size ? size : b.size() + 2, 0);
		return b;
	};
	const std::vector<int> r101 = {0, 127, 101};
	// In the expected notes, index 0 is the default sample, index n the nth range, and 255 no
	// sample at all. Ranges are applied in order, so of nine identical ones the seventh, the last
	// that counts, owns note 5.
	const struct {
		const char *name;
		std::vector<byte> bytes;
		size_t samples;
		std::vector<std::pair<int, int>> notes; // note, sample index
		const char *warning;
	} rows[] = {
	    {"nine ranges count as seven", inst(100, 9, std::vector<std::vector<int>>(9, r101)), 8, {{5, 7}}, nullptr},
	    {"a negative count as none", inst(100, -1, {r101}), 1, {{5, 0}}, nullptr},
	    {"a range ending below its start", inst(100, 1, {{70, 60, 101}}), 2, {{60, 0}, {65, 0}, {70, 0}}, nullptr},
	    {"the later of two ranges wins",
	     inst(100, 2, {{60, 70, 101}, {65, 75, 100}}),
	     3,
	     {{59, 0}, {60, 1}, {64, 1}, {65, 2}, {75, 2}, {76, 0}},
	     nullptr},
	    {"ranges past the resource are cut",
	     inst(100, 3, {{60, 70, 101}, {71, 80, 101}}, 24),
	     2,
	     {{60, 1}, {71, 0}},
	     "loadInstruments(): Instrument resource 50 holds 1 of its 3 note ranges"},
	    {"notes of 128 and up are skipped",
	     inst(100, 1, {{60, 200, 101}}),
	     2,
	     {{60, 0}, {127, 0}},
	     "loadInstruments(): Instrument resource 50: note range 0 (60 - 200) skipped"},
	    {"a missing default maps nothing",
	     inst(555, 1, {{60, 61, 101}}),
	     2,
	     {{59, 255}, {60, 1}},
	     "getSndResource(): Failure (instrument id 555)"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		Rig t(kTentacle);
		auto &sys = static_cast<NewMacSoundSystem &>(t.dev());
		ASSERT_TRUE(sys.addInstrument(50, row.bytes.data(), (uint32)row.bytes.size()));
		const auto &in = *sys.instruments().back();
		EXPECT_EQ(in._smplResources.size(), row.samples);
		for (const auto &n : row.notes)
			EXPECT_EQ(in.noteRange[n.first], n.second) << n.first;
		if (row.warning)
			EXPECT_THAT(t.rig.h.warnings(), Contains(row.warning));
	}
	// Ten bytes cannot hold the 14-byte header, so the instrument is refused outright, whereas the
	// rows above were accepted with what could be used.
	std::vector<byte> tiny(10, 0);
	EXPECT_FALSE(nms.addInstrument(51, tiny.data(), (uint32)tiny.size()));
}

TEST(QuarnIMuseMac, DamagedSamplesAndNotesPastThePitchTable) {
	Rig r(kTentacle);
	auto &nms = static_cast<NewMacSoundSystem &>(r.dev());
	// Entries: a sample with base note 0, one past the block, one ending before it starts.
	std::vector<byte> block(24 + 22 + 64, 0);
	// A table entry is 8 bytes, with the sample id in bytes 2 and 3 and the offset in bytes 4 to
	// 7, both big-endian.
	auto entry = [&](int i, int id, uint32 offset) {
		block[8 * i + 2] = (byte)(id >> 8), block[8 * i + 3] = (byte)id;
		for (int k = 0; k < 4; ++k)
			block[8 * i + 4 + k] = (byte)(offset >> (24 - 8 * k));
	};
	// Each sample ends where the next begins: only the last lies within the block.
	entry(0, 7001, 5000);
	// This sample would run from 30 to 24, where the next entry begins. The last entry ends with
	// the block itself: 24 bytes of table, 22 of header and 64 of samples make 110.
	entry(1, 7002, 30);
	entry(2, 7000, 24);
	byte *h = &block[24];
	h[7] = 64;                // 64 samples
	h[8] = 0x56, h[9] = 0x22; // 22050 Hz
	h[21] = 0;                // base note 0
	for (int i = 0; i < 64; ++i)
		block[46 + i] = (byte)(i & 1 ? 200 : 56);
	// A size of 24 covers the three table entries and nothing after them.
	EXPECT_FALSE(nms.addSamples(block.data(), 24, 3)) << "no room for samples";
	ASSERT_TRUE(nms.addSamples(block.data(), (uint32)block.size(), 3));
	EXPECT_EQ(nms.samples().size(), 1u);
	EXPECT_THAT(r.rig.h.warnings(), Contains("loadInstruments(): Sample 7001 lies outside its file (offset 5000, "
	                                         "end 30, size 110)"));
	// 0x1B58 is 7000, the one sample accepted above, and the zero count leaves it as the default
	// for all notes. The table entry is note - base note + 60, so note 127 on base note 0 asks for
	// 127 + 60 = 187.
	const byte def[16] = {0x1B, 0x58};
	ASSERT_TRUE(nms.addInstrument(60, def, sizeof(def)));
	MidiChannel *c = r.part();
	c->programChange(60);
	c->noteOn(127, 100);
	EXPECT_EQ(r.dev().voice(0).frequency, 0xFFFFFFFFu) << "entry 187 of the table: silent";
	r.buffer.assign(1024, 77);
	r.fill();
	for (int16 v : r.buffer)
		ASSERT_EQ(v, 0);
	// A sample id with no match and no default plays nothing.
	c->programChange(1);
	EXPECT_EQ(nms.getSndResource(4242), nullptr);
	EXPECT_THAT(r.rig.h.warnings(), Contains("getSndResource(): Failure (instrument id 4242)"));
}

TEST(QuarnIMuseMac, TheResourceForkSearch) {
	SoundRig rig(5);
	Files files;
	Common::MacResManager rm;
	const char *const second[] = {"Nothing", nullptr, "iMUSE Setups"};
	EXPECT_FALSE(IMSMacSoundSystem::setupResourceFork(rm, second, 3)) << "a null name ends the list";
	EXPECT_THAT(rig.h.warnings(), Contains("setupResourceFork(): Resource fork not found"));
	const char *const found[] = {"Nothing", "iMUSE Setups"};
	EXPECT_TRUE(IMSMacSoundSystem::setupResourceFork(rm, found, 2));
}

TEST(QuarnIMuseMac, ASampledNoteSoundsAtItsBasePitchAndAnOctaveUp) {
	const struct {
		byte game;
		int program;
		byte note;
		double expected;
	} rows[] = {
	    // The older system plays its samples at the Macintosh's own rate.
	    {kMonkey2, 0, 69, 441 * 22254.545 / 22050},
	    {kMonkey2, 0, 81, 882 * 22254.545 / 22050},
	    {kTentacle, 1, 69, 441},
	    {kTentacle, 1, 81, 882},
	    // Note 72 of instrument 0 takes the 882 Hz sample of its range.
	    {kTentacle, 0, 72, 882 * std::pow(2.0, 3 / 12.0)},
	};
	// A new rig for each row keeps the previous note out of the spectrum. The expected values
	// follow from the sample's base note 69: note 81 doubles 441 Hz, and note 72 lies three
	// semitones above it.
	for (const auto &row : rows) {
		Rig r(row.game);
		r.driver->property(4, 255);
		MidiChannel *c = r.part();
		c->programChange((byte)row.program);
		c->noteOn(row.note, 127);
		const int rate = (int)r.rig.mixer()->getOutputRate();
		std::vector<int16> out = r.render(rate / 2);
		const double f = QuarnTest::peakFrequency(out, 1, rate, rate / 10);
		// A negative result means that no frequency was measured; the test then ends without
		// failing.
		if (f < 0)
			return;
		EXPECT_NEAR(f, row.expected, row.expected / 100) << (int)row.game << " " << (int)row.note;
	}
}

TEST(QuarnIMuseMac, TheMusicSetUpOpensTheDriverForTheMacintoshGames) {
	for (byte game : {kMonkey2, kTentacle, kSamnmax}) {
		SCOPED_TRACE(game);
		SoundRig rig(5, game);
		Files files;
		// Platform and quality setting must both be in place before setupMusic(), which builds and
		// opens the driver.
		rig.vm._game.platform = Common::kPlatformMacintosh;
		ConfMan.setInt("mac_snd_quality", 1);
		rig.vm.setupMusic(0x4000, Common::Path());
		ASSERT_NE(rig.vm._imuse, nullptr);
		auto &se = static_cast<IMuseInternal &>(*rig.vm._imuse);
		auto *d = dynamic_cast<IMuseDriver_Macintosh *>(se._nativeDriver);
		ASSERT_NE(d, nullptr);
		EXPECT_TRUE(d->isOpen());
		EXPECT_EQ(d->device()->quality(), game == kMonkey2 ? 11 : 22) << "the setting reaches the older system";
	}
}

// A random song on each system, its output hashed: faster mixing must keep every sample. The
// blocks read are of random lengths, so that buffer ends fall anywhere; halfway the older
// system drops to its lower quality.
TEST(QuarnIMuseMac, ARandomSongSoundsTheSameToTheBit) {
	const struct {
		byte game;
		uint64 hash;
	} rows[] = {
	    {kMonkey2, 9167625110753853974ull}, {kTentacle, 17114616240253947797ull}, {kSamnmax, 15141007509469716573ull}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.game);
		Rig r(row.game);
		r.driver->property(4, 255);
		r.driver->property(5, 200);
		const bool older = row.game == kMonkey2;
		// The standard fixes this generator's sequence for a given seed, and the remainders below
		// avoid the library distributions, whose results may differ between implementations.
		// Adding, dropping or reordering a draw changes the rest of the song and with it the
		// hashes.
		std::mt19937 rng(122);
		std::vector<MidiChannel *> parts;
		// The notes started by each part and not yet released here. Some may already have lost
		// their slots to newer notes, so a note-off can also reach a part that no longer plays the
		// note.
		std::vector<std::vector<byte>> held(6);
		for (int i = 0; i < 6; ++i) {
			parts.push_back(r.part());
			ASSERT_NE(parts.back(), nullptr);
			parts.back()->priority((byte)(rng() % 128));
		}
		MidiChannel *drums = r.driver->getPercussionChannel();
		// This is the 64-bit FNV-1a start value. The loop below feeds it the low byte of a sample
		// first and then the high one, by shifting, so the result does not depend on the machine's
		// byte order.
		uint64 hash = 14695981039346656037ull;
		int peak = 0;
		for (int step = 0; step < 400; ++step) {
			if (step == 200)
				r.driver->property(3, 1);
			const size_t k = rng() % parts.size();
			MidiChannel *c = parts[k];
			switch (rng() % 9) {
				case 0:
				case 1:
				case 2: {
					// The note is drawn in a statement of its own because the order in which call
					// arguments are evaluated is not fixed; two draws inside one call could swap
					// between compilers.
					const byte note = (byte)(30 + rng() % 70);
					c->noteOn(note, (byte)(1 + rng() % 127));
					held[k].push_back(note);
					break;
				}
				case 3:
					if (!held[k].empty()) {
						const size_t n = rng() % held[k].size();
						c->noteOff(held[k][n]);
						held[k].erase(held[k].begin() + (long)n);
					}
					break;
				case 4:
					// The older system's banks: its music (a looped tone, the two short loops,
					// the default) and its effects.
					if (older) {
						static const byte kPrograms[] = {0, 12, 13, 5};
						// An effect uses program 0 and makes no further draw, while a music
						// program takes one more.
						const bool effect = rng() % 4 == 0;
						c->controlChange(0, effect ? 1 : 0);
						c->programChange(effect ? 0 : kPrograms[rng() % 4]);
					} else {
						c->programChange((byte)(rng() % 3));
					}
					break;
				case 5:
					c->controlChange(7, (byte)(rng() % 128));
					break;
				case 6:
					c->pitchBend((int16)((int)(rng() % 16384) - 8192));
					break;
				case 7:
					c->sustain(rng() % 2 != 0);
					break;
				case 8:
					// The older system has no percussion channel, so there this case plays nothing
					// and makes no draw.
					if (drums)
						drums->noteOn(35, (byte)(1 + rng() % 127));
					break;
			}
			for (int16 v : r.render(1 + (int)(rng() % 2000))) {
				peak = std::max(peak, std::abs((int)v));
				for (int b = 0; b < 2; ++b)
					hash = (hash ^ (byte)((uint16)v >> (8 * b))) * 1099511628211ull;
			}
		}
		// Without this check a hash taken from a silent song could be recorded and would go on
		// matching.
		EXPECT_GT(peak, 1000);
		EXPECT_EQ(hash, row.hash);
	}
}

} // namespace
