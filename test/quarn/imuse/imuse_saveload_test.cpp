// The sequencer's state in saved games: written and read back it gives the same bytes and the
// same music from there on; older saves read the fields of their version; damaged indexes refuse
// the save.
#include "common/memstream.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/saveload/serializer.h"
#include "imuse_rig.h"
#include "old_imuse_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ImuseRig;

namespace {

// Two channels for a long while: a note a beat on channel 0, one every other beat on channel 1,
// with program, volume and bend changes among them.
std::string longSong(int beats) {
	std::string ev = bytes({0x00, 0xC0, 0x05, 0x00, 0xC1, 0x21, 0x00, 0xB1, 0x07, 0x50});
	for (int b = 0; b < beats; ++b) {
		const int n0 = 48 + (b * 5) % 24, n1 = 60 + (b * 7) % 12;
		ev += bytes({0x00, 0x90, n0, 0x60});
		if (b % 2 == 0)
			ev += bytes({0x00, 0x91, n1, 0x50});
		if (b % 8 == 3)
			ev += bytes({0x00, 0xE0, 0x00, 0x30 + b % 16});
		// 480 ticks in two bytes of delta.
		ev += bytes({0x83, 0x60, 0x80, n0, 0x00});
		if (b % 2 == 0)
			ev += bytes({0x00, 0x81, n1, 0x00});
	}
	return song(ev);
}

std::string save(IMuseInternal &se, uint32 version = 124) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Quarn::Serializer s(nullptr, &out);
	s.setVersion(version);
	se.saveLoadIMuse(s, nullptr);
	return std::string((const char *)out.getData(), out.size());
}

struct LoadResult {
	bool ok;
	std::string refusal;
	uint32 read;
};

LoadResult load(IMuseInternal &se, const std::string &bytes, uint32 version) {
	Common::MemoryReadStream in((const byte *)bytes.data(), (uint32)bytes.size());
	Quarn::Serializer s(&in, nullptr);
	s.setVersion(version);
	se.saveLoadIMuse(s, nullptr);
	return {!s.err(), s.refusal().c_str(), (uint32)in.pos()};
}

struct Event {
	int tick;
	std::string what;
};

// The note and bend events after the tick given, channel numbers left out (a loaded game may
// hand out its channels in another order), each with its tick counted from there.
std::vector<Event> eventsFrom(const RecordingIMuseDriver &drv, int from) {
	std::vector<Event> out;
	for (const std::string &l : drv.log) {
		const size_t at = l.rfind(" @");
		const int tick = std::stoi(l.substr(at + 2));
		const size_t space = l.find(' ');
		const std::string what = l.substr(space + 1, at - space - 1);
		if (tick > from && (what.compare(0, 4, "note") == 0 || what.compare(0, 9, "pitchBend") == 0))
			out.push_back({tick - from, what});
	}
	return out;
}

TEST(QuarnIMuseSave, ASaveReadBackWritesTheSameBytesAndTheMusicGoesOn) {
	const std::string music = wrap("MIDI", longSong(300));
	Rig a;
	a.sounds[1] = music;
	a.sounds[2] = music;
	ASSERT_EQ(a.cmd({8, 1}), 0);
	ASSERT_EQ(a.cmd({8, 2}), 0);
	{
		Player *p = a.se->findActivePlayer(1);
		ASSERT_NE(p, nullptr);
		ASSERT_TRUE(p->setLoop(3, 2, 0, 40, 0));
		p->setHook(2, 7, 1);
		p->setDetune(-300);
		ASSERT_EQ(p->addParameterFader(ParameterFader::pfVolume, 40, 900), 0);
		a.se->setTrigger(2, 5, 8, 3, -1, 0, 0, 0, 0, 0);
		a.se->enqueueTrigger(1, 9);
		a.se->enqueueCommand(12, 1, -1, 0, 0, 0, 0);
	}
	a.drv->tick(1234);
	const std::string first = save(*a.se);

	Rig b;
	b.sounds = a.sounds;
	const LoadResult r = load(*b.se, first, 124);
	ASSERT_TRUE(r.ok) << r.refusal;
	EXPECT_EQ(r.read, first.size());
	EXPECT_EQ(save(*b.se), first);
	EXPECT_EQ(b.se->_triggers[0].command[2], -1) << "a saved -1 stays -1";
	EXPECT_EQ(b.se->_cmdQueue[b.se->_queueEnd].array[2], 9);
	EXPECT_EQ(b.se->findActivePlayer(1)->_detune, -300);

	// The next two minutes (12000 calls of 10 ms) sound as they would have without the save:
	// the same events, each within the one call that the saved position, whole ticks of the
	// sequence, cannot tell apart (so two players' events a call apart may change places).
	const int saved = a.drv->now;
	a.drv->tick(12000);
	b.drv->log.clear();
	b.drv->tick(12000);
	std::vector<Event> want = eventsFrom(*a.drv, saved), got = eventsFrom(*b.drv, 0);
	const auto byWhat = [](const Event &x, const Event &y) {
		return x.what != y.what ? x.what < y.what : x.tick < y.tick;
	};
	std::sort(want.begin(), want.end(), byWhat);
	std::sort(got.begin(), got.end(), byWhat);
	ASSERT_GT(want.size(), 400u);
	ASSERT_EQ(got.size(), want.size());
	for (size_t i = 0; i < got.size(); ++i) {
		ASSERT_EQ(got[i].what, want[i].what) << i;
		ASSERT_NEAR(got[i].tick, want[i].tick, 1) << i << " " << got[i].what;
	}
}

using OldSave = QuarnTest::OldIMuseSave;

TEST(QuarnIMuseSave, OlderSavesReadTheFieldsOfTheirVersion) {
	const struct {
		uint32 version;
		int game;
		int speed, wantSpeed;
		int wantDetune;
		int wantPolyphony;
		uint32 fadeTotal;
	} cases[] = {
	    {20, 0, 128, 128, -10, 1, 400},           {20, 0, 128, 128, -10, 1, 0},
	    {116, GID_SAMNMAX, 128, 64, -10, 5, 400}, {117, GID_SAMNMAX, 128, 128, -10, 5, 400},
	    {122, 0, 128, 128, -10, 5, 400},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.version << " fade time " << c.fadeTotal);
		OldSave o{c.version, {}};
		o.fadeTotal = c.fadeTotal;
		const std::string bytes = o.make(c.speed);
		Rig rig(8, c.game);
		rig.sounds[1] = wrap("MIDI", longSong(8));
		rig.se->_triggers[3].id = 4; // a version before 54 leaves the triggers as they were
		const LoadResult r = load(*rig.se, bytes, c.version);
		ASSERT_TRUE(r.ok) << r.refusal;
		EXPECT_EQ(r.read, bytes.size()) << "reads exactly the fields of its version";
		Player &p = rig.se->_players[0];
		EXPECT_TRUE(p.isActive());
		EXPECT_EQ(p._speed, c.wantSpeed);
		EXPECT_EQ(p._detune, c.wantDetune);
		EXPECT_EQ(p._parts, &rig.se->_parts[0]);
		EXPECT_EQ(rig.se->_parts[0]._player, &p);
		EXPECT_EQ(rig.se->_parts[1]._player, nullptr) << "a part of player index 0 stays free";
		EXPECT_EQ(rig.se->_parts[0]._polyphony, c.wantPolyphony);
		EXPECT_EQ(rig.se->_triggers[3].id, c.version < 54 ? 4 : 0);
		EXPECT_EQ(rig.se->_triggerSerial, c.version < 54 ? 0 : 7);
		ASSERT_EQ(rig.se->_parts[0]._instrument.type(), Instrument::itProgram);
		// The instrument sends its program as MT-32 music on a General MIDI device, mapped.
		EXPECT_EQ(rig.se->_parts[0]._instrument.isValid(), true);
		const bool fades = c.version < 116 && c.fadeTotal;
		const ParameterFader &f = p._faders[0];
		if (fades) {
			// A quarter of the fade from 100 to 20 had passed: it goes on from 80 down to 20.
			EXPECT_EQ(f.param, ParameterFader::pfVolume);
			EXPECT_EQ(f.state, 80);
			EXPECT_EQ(f.state + f.incr * f.ttime + f.dir * (int)f.ifrac, 20);
		} else if (c.version < 116) {
			EXPECT_EQ(f.param, 0) << "a fade of no time is freed";
		}
		rig.drv->tick(50);
		if (fades)
			EXPECT_LT(p._volume, 80);
		else
			EXPECT_EQ(p._volume, 100) << "the saved volume stays";
	}
}

// Loaded indexes and types the engine cannot hold refuse the save, and nothing plays after it.
TEST(QuarnIMuseSave, DamagedIndexesRefuseTheSave) {
	Rig good;
	good.sounds[1] = wrap("MIDI", longSong(8));
	ASSERT_EQ(good.cmd({8, 1}), 0);
	good.drv->tick(60);
	const std::string whole = save(*good.se);
	// Offsets into the current form.
	const size_t header = 10 + 2 + 32 + 64 * 16 + 16 * 21;
	const size_t player = 2 + 1 + 2 + 4 + 2 + 2 + 1 + 1 + 2 + 10 + 4 + 2 + 64 + 4 * 15;
	const size_t part = 2 * 3 + 2 + 8 + 6 + 2;
	const size_t instruments = header + 8 * player + 32 * part;
	const struct {
		const char *what;
		size_t at;
		std::string bytes;
		const char *refusal;
	} cases[] = {
	    {"queue position 200", 1, "\xC8", "a music queue position of 200"},
	    {"first part 40", header, std::string("\x28\x00", 2), "music player 0 starts at part 40"},
	    {"part link 40", header + 8 * player + 2, std::string("\x28\x00", 2), "music part 0 links to part"},
	    {"player 9", header + 8 * player + 4, std::string("\x09\x00", 2), "music part 0 links to part"},
	    {"a part pointing at itself", header + 8 * player, std::string("\x01\x00", 2),
	     "music player 0's parts do not form a chain"},
	    {"instrument type 9", instruments, "\x09", "an instrument of type 9"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		std::string bad = whole;
		bad.replace(c.at, c.bytes.size(), c.bytes);
		Rig rig;
		rig.sounds = good.sounds;
		const LoadResult r = load(*rig.se, bad, 124);
		EXPECT_FALSE(r.ok);
		EXPECT_EQ(r.refusal.compare(0, strlen(c.refusal), c.refusal), 0) << r.refusal;
		for (const Player &p : rig.se->_players)
			EXPECT_FALSE(p.isActive());
		rig.drv->tick(100);
		EXPECT_TRUE(eventsFrom(*rig.drv, 0).empty());
	}
	// A save cut anywhere fails, without a read past its end.
	for (size_t cut = 0; cut < whole.size(); cut += 61) {
		Rig rig;
		EXPECT_FALSE(load(*rig.se, whole.substr(0, cut), 124).ok) << cut;
	}
}

} // namespace
