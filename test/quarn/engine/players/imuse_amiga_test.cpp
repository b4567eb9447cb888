// The interactive music's Amiga driver: the period of a pitch, the volume table, a note's sample
// starting two ticks after the note-on and its loop two ticks later, the envelope, which voice a
// note takes from whom, the instruments read from the banks (missing files named in the message,
// damaged banks refused), and the pitch of a note as numpy's FFT finds it.
#include "amiga_ims.h"
#include "common/searchman.h"
#include "engines/quarn/imuse/drivers/amiga.h"
#include "gui/message.h"
#include "sound_rig.h"
#include "support/memory_archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::ImsProgram;
using QuarnTest::ImsSample;

const double kPaulaClock = 3546895.0;

// A looped sine of 32 bytes a cycle, base note 60 at period 428.
ImsSample sine(int attack = 0, int decay = 0, int sustain = 62) {
	ImsSample s;
	s.data = QuarnTest::imsSine(32, 64);
	s.attack = attack;
	s.decay = decay;
	s.sustain = sustain;
	return s;
}

struct AmigaRig : QuarnTest::SoundRig {
	explicit AmigaRig(const std::map<int, std::string> &banks) : SoundRig(5, 12) {
		for (const auto &kv : banks)
			archive.add("amiga" + std::to_string(kv.first) + ".ims", kv.second);
		SearchMan.add(name, &archive, 0, false);
		// No box waits for a button.
		previous = GUI::MessageDialog::setResponder([](const GUI::MessageDialog &) { return 0; });
		driver = new IMuseDriver_Amiga(mixer());
	}
	~AmigaRig() {
		delete driver;
		GUI::MessageDialog::setResponder(previous);
		SearchMan.remove(name);
	}
	IMusePart_Amiga *channel(int priority, int program = 0, int volume = 127) {
		IMusePart_Amiga *c = static_cast<IMusePart_Amiga *>(driver->allocateChannel());
		c->priority((byte)priority);
		c->programChange((byte)program);
		if (volume >= 0)
			c->volume((byte)volume);
		return c;
	}
	int interval() const { return (int)((driver->getRate() * 1000 / 2) / 90909); }
	std::vector<int16> render(int frames) {
		std::vector<int16> out((size_t)frames * 2);
		driver->readBuffer(out.data(), (int)out.size());
		return out;
	}
	// One interrupt each.
	void ticks(int n) {
		for (int i = 0; i < n; ++i)
			render(interval());
	}
	// Which voice plays the note of this channel, -1 none.
	int voiceOf(IMusePart_Amiga *c, byte note) {
		for (int i = 0; i < 4; ++i) {
			SoundChannel_Amiga *v = driver->voiceNumber(i);
			if (v->_assign == c && v->_note == note)
				return i;
		}
		return -1;
	}

	// Rigs may nest: each its own archive.
	const Common::String name = Common::String::format("ims-%p", (void *)this);
	TestSupport::MemoryArchive archive;
	GUI::MessageDialog::Responder previous;
	// The error messages shown.
	std::vector<std::string> messages() {
		std::vector<std::string> out;
		for (const TestSupport::LogLine &line : h.system().logLines()) {
			if (line.type == LogMessageType::kError)
				out.push_back(line.text);
		}
		return out;
	}
	IMuseDriver_Amiga *driver;
};

std::map<int, std::string> oneBank(const ImsSample &s) {
	return {{1, QuarnTest::imsBank({{0, ImsProgram{0, {s}}}})}};
}

TEST(QuarnIMuseAmiga, PeriodsAndVolumes) {
	const struct {
		int pitch;
		byte note;
		uint16 period;
		uint16 expected;
	} rows[] = {
	    {60 * 128, 60, 428, 428},
	    {72 * 128, 60, 428, 214},
	    {48 * 128, 60, 428, 856},
	    {84 * 128, 60, 428, 214}, // 107 is below 124: an octave down
	    {127 * 128, 60, 428, 128},
	    {60 * 128, 60, 0, 124},                               // a period of 0
	    {60 * 128 + 64, 60, 428, (428 * 64 + 403 * 64) >> 7}, // halfway to the next semitone
	    {-200 * 128, 60, 428, 0}, // far below: the period doubles out of 16 bits, never loops
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.pitch);
		const uint16 p = SoundChannel_Amiga::periodOfPitch((int16)r.pitch, r.note, r.period);
		if (r.expected)
			EXPECT_EQ(p, r.expected);
		else
			EXPECT_GE(p, 124);
	}
	EXPECT_EQ(SoundChannel_Amiga::tableVolume(63, 31), 63);
	EXPECT_EQ(SoundChannel_Amiga::tableVolume(63, 16), 33);
	EXPECT_EQ(SoundChannel_Amiga::tableVolume(63, 0), 0);
	EXPECT_EQ(SoundChannel_Amiga::tableVolume(0, 31), 0);
}

TEST(QuarnIMuseAmiga, TheSampleStartsOnTheSecondTickAndItsLoopOnTheFourth) {
	ImsSample s = sine();
	s.loopStart = 64;
	AmigaRig r(oneBank(s));
	ASSERT_EQ(r.driver->open(), 0);
	IMusePart_Amiga *c = r.channel(1);
	c->noteOn(60, 100);
	const int v = r.voiceOf(c, 60);
	ASSERT_GE(v, 0);
	const int8 *data = r.driver->instrument(0).samples[0].data.data();
	EXPECT_EQ(r.driver->voice((byte)v).period, 428);
	r.ticks(1);
	EXPECT_EQ(r.driver->voice((byte)v).data, nullptr);
	r.ticks(1);
	EXPECT_NE(r.driver->voice((byte)v).data, nullptr) << "enabled on the second tick";
	EXPECT_EQ(r.driver->voice((byte)v).dataRepeat, data);
	r.ticks(1);
	EXPECT_EQ(r.driver->voice((byte)v).dataRepeat, data);
	r.ticks(1);
	EXPECT_EQ(r.driver->voice((byte)v).dataRepeat, data + 64) << "the loop is programmed on the fourth";
	EXPECT_EQ(r.driver->voice((byte)v).lengthRepeat, 32u * 64 - 64);
	// Attack 0 with decay 0 and sustain 62: level 31 at once, volume 127 gives 63.
	EXPECT_EQ(r.driver->voiceNumber(v)->envelopeLevel(), 31);
	EXPECT_EQ(r.driver->voice((byte)v).volume, 63);
	// Controller 7 sets the volume of the sounding voice at once.
	c->volume(66);
	EXPECT_EQ(r.driver->voice((byte)v).volume, 33);
}

TEST(QuarnIMuseAmiga, EnvelopeStages) {
	{
		// Attack 0 with a decay: the full level at once, then down toward 40 / 2.
		AmigaRig r(oneBank(sine(0, 100, 40)));
		ASSERT_EQ(r.driver->open(), 0);
		IMusePart_Amiga *c = r.channel(1);
		c->noteOn(60, 100);
		SoundChannel_Amiga *v = r.driver->voiceNumber(r.voiceOf(c, 60));
		r.ticks(2);
		EXPECT_EQ(v->envelopeLevel(), 31);
		r.ticks(400);
		EXPECT_EQ(v->envelopeLevel(), 20);
		EXPECT_EQ(r.driver->voice(v->number()).volume, SoundChannel_Amiga::tableVolume(63, 20));
	}
	{
		// An attack, then the decay: up to 31 first, then to 10 / 2.
		AmigaRig r(oneBank(sine(50, 50, 10)));
		ASSERT_EQ(r.driver->open(), 0);
		IMusePart_Amiga *c = r.channel(1);
		c->noteOn(60, 100);
		SoundChannel_Amiga *v = r.driver->voiceNumber(r.voiceOf(c, 60));
		r.ticks(3);
		EXPECT_GT(v->envelopeLevel(), 0);
		EXPECT_LT(v->envelopeLevel(), 31);
		int highest = 0;
		for (int i = 0; i < 400; ++i) {
			r.ticks(1);
			highest = std::max<int>(highest, v->envelopeLevel());
		}
		EXPECT_EQ(highest, 31);
		EXPECT_EQ(v->envelopeLevel(), 5);
	}
	{
		// A decay to the level the attack reached has no steps: it ends at once, nothing hangs.
		AmigaRig r(oneBank(sine(10, 10, 62)));
		ASSERT_EQ(r.driver->open(), 0);
		IMusePart_Amiga *c = r.channel(1);
		c->noteOn(60, 100);
		SoundChannel_Amiga *v = r.driver->voiceNumber(r.voiceOf(c, 60));
		r.ticks(100);
		EXPECT_EQ(v->envelopeLevel(), 31);
	}
	{
		// A channel whose volume was never set is silent; the release fades to 0.
		ImsSample s = sine();
		s.releaseFlag = 1;
		s.release = 0;
		AmigaRig r(oneBank(s));
		ASSERT_EQ(r.driver->open(), 0);
		IMusePart_Amiga *c = r.channel(1, 0, -1);
		c->noteOn(60, 100);
		const int n = r.voiceOf(c, 60);
		r.ticks(4);
		EXPECT_EQ(r.driver->voice((byte)n).volume, 0);
		c->volume(127);
		EXPECT_EQ(r.driver->voice((byte)n).volume, 63);
		c->noteOff(60);
		EXPECT_EQ(r.driver->voiceNumber(n)->envelopeLevel(), 0);
		EXPECT_EQ(r.driver->voice((byte)n).volume, 0);
		EXPECT_EQ(r.voiceOf(c, 60), -1) << "taken from the channel's list";
	}
}

TEST(QuarnIMuseAmiga, TheReleasePartFollowsTheNoteOffAndThenSilence) {
	ImsSample s = sine();
	s.loopStart = 32;
	s.loopEnd = 1024;
	AmigaRig r(oneBank(s));
	ASSERT_EQ(r.driver->open(), 0);
	IMusePart_Amiga *c = r.channel(1);
	c->noteOn(60, 100);
	const int n = r.voiceOf(c, 60);
	const int8 *data = r.driver->instrument(0).samples[0].data.data();
	r.ticks(4);
	EXPECT_EQ(r.driver->voice((byte)n).length, 1024u) << "the first part runs to the loop end";
	EXPECT_EQ(r.driver->voice((byte)n).dataRepeat, data + 32);
	c->noteOff(60);
	EXPECT_EQ(r.driver->voice((byte)n).dataRepeat, data + 1024);
	EXPECT_EQ(r.driver->voice((byte)n).lengthRepeat, 32u * 64 - 1024);
	r.ticks(2);
	EXPECT_NE(r.driver->voice((byte)n).dataRepeat, data + 1024);
	EXPECT_EQ(r.driver->voice((byte)n).lengthRepeat, 16u) << "eight words of silence";
}

TEST(QuarnIMuseAmiga, VoicesGoToTheLowestPriority) {
	AmigaRig r(oneBank(sine()));
	ASSERT_EQ(r.driver->open(), 0);
	IMusePart_Amiga *low = r.channel(0), *high = r.channel(10), *other = r.channel(10);
	low->noteOn(60, 100);
	low->noteOn(62, 100);
	high->noteOn(64, 100);
	other->noteOn(65, 100);
	const int oldest = r.voiceOf(low, 60);
	ASSERT_GE(oldest, 0);
	// A fifth note of priority 0: the oldest voice of the priority-0 channel.
	IMusePart_Amiga *fifth = r.channel(0);
	fifth->noteOn(67, 100);
	EXPECT_EQ(r.voiceOf(low, 60), -1);
	EXPECT_EQ(r.voiceOf(fifth, 67), oldest);
	EXPECT_GE(r.voiceOf(low, 62), 0);
	// Priority 10 keeps its voices against 5; the priority-0 ones give way.
	IMusePart_Amiga *mid = r.channel(5);
	mid->noteOn(69, 100);
	EXPECT_GE(r.voiceOf(mid, 69), 0);
	mid->noteOn(71, 100);
	mid->noteOn(72, 100);
	EXPECT_GE(r.voiceOf(high, 64), 0);
	EXPECT_GE(r.voiceOf(other, 65), 0);
	EXPECT_EQ(r.voiceOf(low, 62), -1);
	EXPECT_EQ(r.voiceOf(fifth, 67), -1);
	// Now every voice is at priority 5 or 10: a note of priority 4 gets none.
	IMusePart_Amiga *none = r.channel(4);
	none->noteOn(50, 100);
	EXPECT_EQ(r.voiceOf(none, 50), -1);
}

TEST(QuarnIMuseAmiga, MessagesThroughSend) {
	AmigaRig r(oneBank(sine()));
	ASSERT_EQ(r.driver->open(), 0);
	IMusePart_Amiga *c = r.channel(1);
	ASSERT_EQ(c->getNumber(), 0);
	c->send(0x7F7FE0);
	EXPECT_EQ(c->_pitchBend, 8191);
	r.driver->send(0x4000E0);
	EXPECT_EQ(c->_pitchBend, 0) << "E0 00 40 is the centre";
	r.driver->send(0x6440B0);
	EXPECT_TRUE(c->_sustain);
	r.driver->send(0x0005C0);
	EXPECT_EQ(c->_program, 5);
	r.driver->send(0x643C90);
	const int v = r.voiceOf(c, 60);
	EXPECT_GE(v, 0);
	// Under the pedal a note-off holds the note; the pedal's release ends it.
	r.driver->send(0x003C80);
	EXPECT_EQ(r.voiceOf(c, 60), v);
	r.driver->send(0x0040B0);
	EXPECT_EQ(r.voiceOf(c, 60), -1);
	// Transpose is kept doubled; the bend range moves the sounding voice at once.
	c->noteOn(60, 100);
	c->transpose(6);
	EXPECT_EQ(c->_transpose, 12);
	EXPECT_EQ(r.driver->voice((byte)r.voiceOf(c, 60)).period, 214);
	r.driver->send(0x0000F0);
	EXPECT_EQ(r.driver->getBaseTempo(), 5500u);
	EXPECT_EQ(r.driver->getPercussionChannel(), nullptr);
	for (int i = 1; i < 24; ++i)
		EXPECT_NE(r.driver->allocateChannel(), nullptr);
	EXPECT_EQ(r.driver->allocateChannel(), nullptr) << "24 channels";
	EXPECT_EQ(r.driver->open(), 4);
	r.driver->close();
	EXPECT_EQ(r.driver->allocateChannel(), nullptr) << "closed";
	EXPECT_EQ(r.driver->instrument(0).numSamples, 0);
	EXPECT_EQ(r.driver->instrument(128).numSamples, 1) << "the default instrument stays";
}

TEST(QuarnIMuseAmiga, ProgramsAcrossBankFiles) {
	ImsSample low = sine(), high = sine();
	low.high = 59;
	high.low = 60;
	high.period = 214;
	ImsSample oneShot = sine();
	oneShot.type = 1;
	const std::string bank1 = QuarnTest::imsBank({{0, ImsProgram{0, {sine()}}},
	                                              {1, ImsProgram{0, {low, high}}},
	                                              {2, ImsProgram{0, {oneShot}}},
	                                              {3, ImsProgram{0x40000000u, {}}}, // program 0's entry
	                                              {4, ImsProgram{0x80000002u, {}}}});
	const std::string bank2 = QuarnTest::imsBank({{4, ImsProgram{0, {sine()}}}});
	AmigaRig r({{1, bank1}, {2, bank2}});
	ASSERT_EQ(r.driver->open(), 0);
	EXPECT_TRUE(r.messages().empty());
	for (int p = 0; p < 5; ++p)
		EXPECT_GT(r.driver->instrument(p).numSamples, 0) << p;
	EXPECT_EQ(r.driver->instrument(1).numSamples, 2);
	EXPECT_EQ(r.driver->instrument(1).samples[1].basePeriod, 214);
	EXPECT_EQ(r.driver->instrument(5).numSamples, 0);
	// The sample by its keys.
	IMusePart_Amiga *c = r.channel(1, 1);
	c->noteOn(72, 100);
	EXPECT_EQ(r.driver->voice((byte)r.voiceOf(c, 72)).period, 107 * 2) << "sample 1's 214 an octave up is 107";
	c->noteOn(48, 100);
	EXPECT_EQ(r.driver->voice((byte)r.voiceOf(c, 48)).period, 856);
	// A one-shot repeats silence; a program without instrument plays the default one.
	IMusePart_Amiga *d = r.channel(1, 2);
	d->noteOn(60, 100);
	r.ticks(4);
	EXPECT_EQ(r.driver->voice((byte)r.voiceOf(d, 60)).lengthRepeat, 16u);
	IMusePart_Amiga *e = r.channel(1, 7);
	e->noteOn(60, 100);
	EXPECT_EQ(r.driver->voice((byte)r.voiceOf(e, 60)).period, 428);
}

TEST(QuarnIMuseAmiga, TheMessageNamesTheMissingFilesAlone) {
	const std::string expected = "This AMIGA version is missing (at least) the following file(s):\n\nAMIGA3.IMS\n"
	                             "\nPlease copy these file(s) into the game data directory.\n\n";
	{
		const std::string bank1 = QuarnTest::imsBank({{0, ImsProgram{0, {sine()}}}, {5, ImsProgram{0x80000003u, {}}}});
		AmigaRig r({{1, bank1}, {2, QuarnTest::imsBank({})}});
		EXPECT_EQ(r.driver->open(), 3);
		EXPECT_FALSE(r.driver->isOpen());
		EXPECT_EQ(r.driver->missingFiles(), 4);
		ASSERT_EQ(r.messages().size(), 1u);
		// The log ends the line.
		EXPECT_EQ(r.messages()[0].substr(0, expected.size()), expected);
		EXPECT_LE(r.messages()[0].size(), expected.size() + 1);
	}
	AmigaRig none({});
	EXPECT_EQ(none.driver->open(), 3);
	EXPECT_EQ(none.driver->missingFiles(), 1);
}

TEST(QuarnIMuseAmiga, DamagedBanksLeaveTheProgramEmpty) {
	ImsSample shortSpan;
	shortSpan.spanAdjust = -18; // a span of 20 bytes
	ImsSample huge = sine();
	huge.data = std::string(40000, '\x10');
	ImsSample pastLoop = sine();
	pastLoop.loopStart = 5000;
	pastLoop.loopEnd = 9000;
	ImsSample past = sine();
	past.spanAdjust = 1000;                                                         // the span runs past the file
	const std::string bank1 = QuarnTest::imsBank({{0, ImsProgram{0x80000063u, {}}}, // file 99
	                                              {1, ImsProgram{0xFFFFFFFFu, {}}}, // a reference past the table
	                                              {2, ImsProgram{0, {shortSpan}}},
	                                              {3, ImsProgram{0, {huge}}},
	                                              {4, ImsProgram{0, {pastLoop}}},
	                                              {5, ImsProgram{0x80000002u, {}}},
	                                              {6, ImsProgram{0x7FFFFF00u, {}}}, // an offset past the end
	                                              {7, ImsProgram{0, {past}}},
	                                              {8, ImsProgram{0x80000000u, {}}}});
	const std::string bank2 = QuarnTest::imsBank({{5, ImsProgram{0x80000001u, {}}}}); // round the files
	AmigaRig r({{1, bank1}, {2, bank2}});
	ASSERT_EQ(r.driver->open(), 0);
	EXPECT_EQ(r.driver->missingFiles(), 0) << "file 99 is no file the mask or message could name";
	for (int p : {0, 1, 2, 3, 5, 6, 7, 8})
		EXPECT_EQ(r.driver->instrument(p).numSamples, 0) << p;
	// A loop past the sample is held inside it.
	const Instrument_Amiga::Sample &s = r.driver->instrument(4).samples[0];
	EXPECT_EQ(s.loopEnd, s.length);
	EXPECT_EQ(s.loopStart, 0u);
	IMusePart_Amiga *c = r.channel(1, 4);
	c->noteOn(60, 100);
	r.render(44100);
	// A bank of a few bytes.
	AmigaRig tiny({{1, std::string(20, '\xFF')}});
	EXPECT_EQ(tiny.driver->open(), 0);
}

TEST(QuarnIMuseAmiga, ANoteSoundsAtTheClockOverItsPeriod) {
	AmigaRig r(oneBank(sine()));
	ASSERT_EQ(r.driver->open(), 0);
	IMusePart_Amiga *c = r.channel(1);
	c->noteOn(67, 100);
	const int v = r.voiceOf(c, 67);
	const int period = r.driver->voice((byte)v).period;
	EXPECT_EQ(period, SoundChannel_Amiga::periodOfPitch(67 * 128, 60, 428));
	r.ticks(4);
	std::vector<int16> out = r.render(r.driver->getRate() / 2);
	const double f = QuarnTest::peakFrequency(out, 2, r.driver->getRate());
	if (f >= 0) {
		EXPECT_NEAR(f, kPaulaClock / period / 32, 4);
	}
}

TEST(QuarnIMuseAmiga, TheTimerProcedureRunsOncePerInterrupt) {
	AmigaRig r(oneBank(sine()));
	ASSERT_EQ(r.driver->open(), 0);
	static int calls;
	calls = 0;
	r.driver->setTimerCallback(nullptr, [](void *) { ++calls; });
	r.ticks(10);
	EXPECT_EQ(calls, 10);
	if (r.driver->getRate() == 44100) {
		EXPECT_EQ(r.interval(), 242);
	}
}

} // namespace
