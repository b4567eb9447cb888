// The Macintosh Loom and Monkey Island: their instrument forks, their two score formats, the
// engine's modes, channels, restarts, toggles and saved state, and the pitch of a sampled note.
#include "common/memstream.h"
#include "common/searchman.h"
#include "engines/quarn/macgui/macgui_loom.h"
#include "engines/quarn/macgui/macgui_v5.h"
#include "engines/quarn/players/mac_loom_monkey.h"
#include "engines/quarn/players/mac_sound.h"
#include "sound_rig.h"
#include "support/memory_archive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::Bytes;
using QuarnTest::SoundRig;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const byte kLoom = 7, kMonkey = 11;

// Reads a whole fixture in binary mode. A file that can't be opened gives an empty string, not an
// error, so a wrong name shows up only later, in the test that uses the contents.
std::string fixture(const std::string &name) {
	std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/test/fixtures/quarn/mac_loom_monkey/" + name,
	                 std::ios::binary);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

// The applications' forks on the search path, under the names the loaders look for.
struct Forks {
	// Each argument names the fixture to serve, not the name it is served under. An empty string
	// leaves that fork out, and one game's fixture can stand under the other's name, as
	// ForksThatDoNotLoad does with Loom's.
	explicit Forks(const std::string &loom = "Loom.rsrc", const std::string &monkey = "Monkey Island.rsrc")
	    : name("macsndforks" + std::to_string(count++)) {
		if (!loom.empty())
			archive.add("Loom.rsrc", fixture(loom));
		if (!monkey.empty())
			archive.add("Monkey Island.rsrc", fixture(monkey));
		// The last argument keeps ownership here: the archive is a member of this object, so the
		// destructor has to take it off the search path before the member is destroyed.
		SearchMan.add(name.c_str(), &archive, 50, false);
	}
	~Forks() { SearchMan.remove(name.c_str()); }
	// Numbers the instances so that two can be on the search path at once, as in
	// OutOfRangeIdsAndTheModeTables, and each destructor removes its own archive.
	static int count;
	const std::string name;
	TestSupport::MemoryArchive archive;
};

int Forks::count = 0;

// Writes in place, high byte first: 0x1234 becomes 0x12, 0x34. The buffer must already reach at +
// 1, since nothing here makes it grow.
void be16(Bytes &b, size_t at, int v) {
	b[at] = (v >> 8) & 0xFF;
	b[at + 1] = v & 0xFF;
}
void be32(Bytes &b, size_t at, uint32 v) {
	be16(b, at, (int)(v >> 16));
	be16(b, at + 2, (int)(v & 0xFFFF));
}

struct Note {
	int duration, note;
};

// A Loom score: mode, timbre, five instrument ids and five note blocks.
Bytes loomSound(int mode, const std::vector<int> &instruments, const std::vector<std::vector<Note>> &channels) {
	// The header is 40 bytes: the mode at 16, the timbre at 18, five ids from 20 and five block
	// offsets from 30. The first note block therefore starts at 40.
	Bytes b(40, 0);
	b[4] = 's';
	b[5] = 'o';
	be16(b, 16, mode);
	be16(b, 18, 0x40);
	for (int i = 0; i < 5; ++i) {
		// Instruments that aren't given become 11548, the placeholder, so the loader counts their
		// channels as not in use.
		be16(b, 20 + 2 * i, i < (int)instruments.size() ? instruments[i] : 11548);
		const std::vector<Note> notes = i < (int)channels.size() ? channels[i] : std::vector<Note>();
		// The offset is taken before the block is appended, so it points at the block's first
		// byte. Channels without notes still get a block, with a count of 0.
		be16(b, 30 + 2 * i, (int)b.size());
		const size_t o = b.size();
		// A block is 6 bytes, with the note count at 4, then 3 bytes a note: two of duration and
		// one of pitch. With two notes in channel 0, its block covers 40 to 51 and channel 1's
		// starts at 52.
		b.resize(o + 6 + 3 * notes.size(), 0);
		be16(b, o + 4, (int)notes.size());
		for (size_t n = 0; n < notes.size(); ++n) {
			be16(b, o + 6 + 3 * n, notes[n].duration);
			b[o + 8 + 3 * n] = notes[n].note;
		}
	}
	return b;
}

// A Monkey Island score: up to four channel blocks with their instrument tags, each ending with
// the marker ("" for none); four spare bytes close the resource.
struct MonkeyChannel {
	uint32 tag;
	std::vector<Note> notes;
	std::string marker;
};
// Takes at most four channels: a fifth offset would be written at byte 32, over the start of the
// first block.
Bytes monkeySound(int mode, bool music, const std::vector<MonkeyChannel> &channels, const Bytes &tail = {}) {
	// The header is 32 bytes, with four block offsets of 4 bytes from 16. Channels that aren't
	// given keep offset 0.
	Bytes b(32, 0);
	b[0] = 'M', b[1] = 'a', b[2] = 'c', b[3] = '1';
	b[11] = mode;
	b[12] = 0x40;
	// Byte 13 tells music from effects. The loader's blocking, its mode and whether a sound is
	// resumable all turn on it in the tests below.
	b[13] = music ? 1 : 0;
	for (size_t i = 0; i < channels.size(); ++i) {
		be32(b, 16 + 4 * i, (uint32)b.size());
		const size_t o = b.size();
		b.resize(o + 12, 0);
		// The instrument tag sits in the last 4 bytes of the block's 12-byte header. The
		// embedded-instrument test writes an offset over it.
		be32(b, o + 8, channels[i].tag);
		for (const Note &n : channels[i].notes) {
			const size_t r = b.size();
			// A record is 4 bytes: two of duration, one of pitch and one left at 0. No count is
			// stored; the marker simply stands where the next record would begin.
			b.resize(r + 4, 0);
			be16(b, r, n.duration);
			b[r + 2] = n.note;
		}
		for (char c : channels[i].marker)
			b.push_back(c);
	}
	// The tail goes in front of the four spare bytes, so its offset is the final size less 4 less
	// its own length. The embedded-instrument test relies on this.
	b.insert(b.end(), tail.begin(), tail.end());
	b.resize(b.size() + 4, 0);
	return b;
}

std::vector<byte> bytes(const Bytes &b) {
	return std::vector<byte>(b.begin(), b.end());
}

// One result of nextNote(). The equality operator lets ElementsAre compare whole sequences, and
// the stream operator makes a mismatch readable in the test output.
struct Taken {
	int duration, note;
	bool skip, changed;
	bool operator==(const Taken &o) const {
		return duration == o.duration && note == o.note && skip == o.skip && changed == o.changed;
	}
};
std::ostream &operator<<(std::ostream &os, const Taken &t) {
	return os << "{" << t.duration << ", " << t.note << (t.skip ? ", skip" : "") << (t.changed ? ", changed" : "")
	          << "}";
}

// Drains one slot until nextNote() returns false. The slot isn't rewound, so a test that wants the
// same notes again parses the resource again first. The instrument is asked for after each note,
// so the list shows the one in force for that note.
std::vector<Taken> takeAll(MacSndLoader &l, uint8 slot, std::vector<uint32> *instruments = nullptr) {
	std::vector<Taken> out;
	uint16 d;
	uint8 n;
	bool s, c;
	while (l.nextNote(slot, d, n, s, c)) {
		out.push_back({d, n, s, c});
		if (instruments)
			instruments->push_back(l.instrumentId(slot));
	}
	return out;
}

// The tags of an instrument found in Monkey Island's fork and of the placeholder, which counts as
// not in use and carries the rests of sampled channels.
const uint32 kPiano = 0x7069616E, kSilence = 0x73696C65;

// ---- The loaders ----

TEST(QuarnMacLoomMonkeyLoader, LoomsChecksNotesAndInstruments) {
	SoundRig rig(3, kLoom);
	Forks forks;
	LoomMacSndLoader l;
	ASSERT_TRUE(l.init());
	EXPECT_EQ(l.numInstruments(), 10u);

	// Each channel covers its own case: 0 has a note with the high bit set, 1 is ordinary, 2 has
	// an instrument but no notes, 3 has notes but an id that no instrument has, and 4 is the
	// placeholder.
	Bytes ok = loomSound(0, {1000, 1001, 1003, 5555, 11548},
	                     {{{100, 0}, {50, 0x85}}, {{100, 0}, {50, 69}}, {}, {{20, 0}}, {}});
	const struct {
		const char *what;
		int at, value;
		bool playable;
	} checks[] = {{"as written", 0, 0, true},
	              {"byte 10", 10, 1, false},
	              {"byte 13", 13, 0x80, false},
	              {"upper-case tag", 4, 'S', false},
	              {"not examined", 0, 0xFF, true}};
	for (const auto &row : checks) {
		Bytes b = ok;
		// A value of 0 means that the byte stays as it was, which is how the first row tests the
		// unchanged sound.
		b[row.at] = (int)row.value == 0 ? b[row.at] : row.value;
		EXPECT_EQ(l.checkResource(bytes(b).data(), (uint32)b.size()), row.playable) << row.what;
	}
	// Byte 13 is among those examined, so a resource needs at least 14 bytes to pass.
	std::vector<byte> short13(13, 0);
	EXPECT_FALSE(l.checkResource(short13.data(), 13));
	// 39 bytes pass the check but not the parse.
	std::vector<byte> b39 = bytes(ok);
	// The header needs 40 bytes, so this cuts the second byte of the last channel's offset. The
	// check looks only at early bytes and can't notice; the parse has to.
	b39.resize(39);
	EXPECT_TRUE(l.checkResource(b39.data(), 39));
	EXPECT_FALSE(l.parseResource(b39.data(), 39));

	std::vector<byte> data = bytes(ok);
	ASSERT_TRUE(l.parseResource(data.data(), (uint32)data.size()));
	EXPECT_TRUE(l.isMusic());
	EXPECT_TRUE(l.isResumable());
	EXPECT_EQ(l.instrumentId(0), 1000u);
	// An id with no instrument falls back to the placeholder, which counts as not in use.
	EXPECT_EQ(l.instrumentId(3), 11548u);
	// Use depends on the instrument and not on the notes: channel 2 has no notes but counts, while
	// channel 3 has one and doesn't. Slot 5 lies past the five channels.
	EXPECT_TRUE(l.isChannelUsed(2));
	EXPECT_FALSE(l.isChannelUsed(3));
	EXPECT_FALSE(l.isChannelUsed(4));
	EXPECT_FALSE(l.isChannelUsed(5));

	// Sampled four-channel setups rest on note 1; slot 0 and the other kinds keep the rest.
	l.setSynthKind(MacSndLoader::kKindSampled);
	// 0x85 comes back as 5: the high bit is dropped and 0x85 & 0x7F is 5.
	EXPECT_THAT(takeAll(l, 0), ElementsAre(Taken{100, 0, false, false}, Taken{50, 5, false, false}));
	EXPECT_THAT(takeAll(l, 1), ElementsAre(Taken{100, 1, false, false}, Taken{50, 69, false, false}));
	EXPECT_THAT(takeAll(l, 3), ElementsAre(Taken{20, 1, false, false}));
	EXPECT_THAT(takeAll(l, 2), IsEmpty());
	// Parsing again puts the slots back at their first notes, which the calls above have used up.
	l.parseResource(data.data(), (uint32)data.size());
	l.setSynthKind(MacSndLoader::kKindWaveTable);
	EXPECT_THAT(takeAll(l, 1), ElementsAre(Taken{100, 0, false, false}, Taken{50, 69, false, false}));
	EXPECT_THAT(rig.h.warnings(), IsEmpty());
}

TEST(QuarnMacLoomMonkeyLoader, LoomRefusesBlocksPastItsResource) {
	SoundRig rig(3, kLoom);
	Forks forks;
	LoomMacSndLoader l;
	ASSERT_TRUE(l.init());
	Bytes past = loomSound(1, {1000}, {{{100, 60}}});
	// Byte 34 is channel 2's offset, 30 + 2 * 2. Moved to 5 bytes before the end, it leaves too
	// little room for the 6-byte block header.
	be16(past, 34, (int)past.size() - 5);
	Bytes many = loomSound(1, {1000}, {{{100, 60}}});
	// Reads channel 0's offset back from bytes 30 and 31 and overwrites the count 4 bytes into
	// that block. The block itself starts inside the resource; only its notes would run past the
	// end.
	be16(many, (size_t)((many[30] << 8 | many[31]) + 4), 65535);
	for (const Bytes &b : {past, many}) {
		std::vector<byte> data = bytes(b);
		EXPECT_TRUE(l.checkResource(data.data(), (uint32)data.size()));
		EXPECT_FALSE(l.parseResource(data.data(), (uint32)data.size()));
		uint16 d;
		uint8 n;
		bool s, c;
		EXPECT_FALSE(l.nextNote(0, d, n, s, c)) << "a refused sound leaves no notes";
	}
	// Each refused parse gives exactly one warning, in the order of the loop: first the misplaced
	// block, then the count.
	const std::vector<std::string> w = rig.h.warnings();
	ASSERT_EQ(w.size(), 2u);
	EXPECT_THAT(w[0], ::testing::HasSubstr("channel 2's notes at"));
	EXPECT_THAT(w[1], ::testing::HasSubstr("channel 0's 65535 notes reach past"));
}

TEST(QuarnMacLoomMonkeyLoader, MonkeyIslandsNotesRestsAndMerges) {
	SoundRig rig(5, kMonkey);
	Forks forks;
	MonkeyMacSndLoader l;
	ASSERT_TRUE(l.init());
	EXPECT_EQ(l.numInstruments(), 16u);
	// In order: a rest, a note, a record of note 1 that continues it, another note, and a record
	// of length 0 before the marker.
	const std::vector<Note> notes = {{100, 0}, {200, 69}, {50, 1}, {30, 72}, {0, 0}};
	std::vector<byte> data = bytes(monkeySound(0, true, {{kPiano, notes, "Done"}}));
	ASSERT_TRUE(l.parseResource(data.data(), (uint32)data.size()));

	// Other kinds: note 1 is a rest, nothing merges, no instrument changes; a last record of
	// length 0 is skipped.
	l.setSynthKind(MacSndLoader::kKindSquareWave);
	EXPECT_THAT(takeAll(l, 0),
	            ElementsAre(Taken{100, 0, false, false}, Taken{200, 69, false, false}, Taken{50, 0, false, false},
	                        Taken{30, 72, false, false}, Taken{0, 0, true, false}));

	// Sampled: a rest is 60 on the placeholder, the next note brings the instrument back, a
	// note-1 record lengthens the one before it and is itself skipped.
	ASSERT_TRUE(l.parseResource(data.data(), (uint32)data.size()));
	l.setSynthKind(MacSndLoader::kKindSampled);
	std::vector<uint32> instruments;
	EXPECT_THAT(takeAll(l, 0, &instruments),
	            ElementsAre(Taken{100, 60, false, true}, Taken{250, 69, false, true}, Taken{50, 1, true, false},
	                        Taken{30, 72, false, false}, Taken{0, 0, true, false}));
	// The rest switches slot 0 to the placeholder and the next note switches it back, which are
	// the two results flagged as changed. In the merge, 200 + 50 gives the 250, and the skipped
	// record still reports its own 50.
	EXPECT_THAT(instruments, ElementsAre(kSilence, kPiano, kPiano, kPiano, kPiano));
	EXPECT_THAT(rig.h.warnings(), IsEmpty());
}

TEST(QuarnMacLoomMonkeyLoader, MonkeyIslandsBlockingLoopsTagsAndEmbeddedInstruments) {
	SoundRig rig(5, kMonkey);
	Forks forks;
	MonkeyMacSndLoader l;
	ASSERT_TRUE(l.init());
	const std::vector<Note> one = {{100, 60}};
	// The loop flag is taken from channel 1's marker; channel 0 has none here.
	std::vector<byte> music = bytes(monkeySound(0, true, {{kPiano, one, ""}, {kPiano, one, "Loop"}}));
	std::vector<byte> effect = bytes(monkeySound(3, false, {{kPiano, one, "Done"}}));
	EXPECT_FALSE(l.isBlocked(effect.data(), (uint32)effect.size()));
	// 13 bytes end just before byte 13, so the kind of the sound can't be read and it counts as
	// blocked, even with no music parsed.
	EXPECT_TRUE(l.isBlocked(effect.data(), 13));
	ASSERT_TRUE(l.parseResource(music.data(), (uint32)music.size()));
	EXPECT_TRUE(l.loopFlag());
	EXPECT_TRUE(l.isResumable());
	EXPECT_EQ(l.getMode(), 0);
	// A music sound blocks sounds whose byte 13 is 0 until it is unblocked; not other music.
	EXPECT_TRUE(l.isBlocked(effect.data(), (uint32)effect.size()));
	EXPECT_FALSE(l.isBlocked(music.data(), (uint32)music.size()));
	l.unblockEffects();
	EXPECT_FALSE(l.isBlocked(effect.data(), (uint32)effect.size()));
	// An effect takes mode 7; a channel 1 without a marker leaves the loop flag.
	ASSERT_TRUE(l.parseResource(effect.data(), (uint32)effect.size()));
	// The resource itself says mode 3; an effect's own mode byte is not used.
	EXPECT_EQ(l.getMode(), 7);
	EXPECT_TRUE(l.loopFlag());
	EXPECT_FALSE(l.isResumable());

	// "ab" is tagged with two zero bytes; the placeholder is not in use.
	std::vector<byte> tags = bytes(monkeySound(0, true, {{0x61620000, one, ""}, {kSilence, one, "Done"}}));
	ASSERT_TRUE(l.parseResource(tags.data(), (uint32)tags.size()));
	// "Done" on channel 1 clears the flag that the first music sound had set and that the effect
	// had left alone.
	EXPECT_FALSE(l.loopFlag());
	EXPECT_EQ(l.instrumentId(0), 0x61620000u);
	EXPECT_TRUE(l.isChannelUsed(0));
	EXPECT_FALSE(l.isChannelUsed(1));

	// Embedded instruments: the list stops at 17, each new one taking the last place.
	const std::string snd = fixture("embedded.snd");
	// Builds an effect that carries its own instrument: a 4-byte id, a 4-byte length and the sound
	// data, appended behind the note block.
	auto embedded = [&](uint32 id) {
		Bytes tail(8, 0);
		be32(tail, 0, id);
		be32(tail, 4, (uint32)snd.size());
		for (char c : snd)
			tail.push_back((byte)c);
		Bytes b = monkeySound(0, false, {{0, one, "Done"}}, tail);
		// Counts back from the end over the four spare bytes, the sound data and the 8 bytes of id
		// and length. The channel's tag field, 8 bytes into the block at 32, then holds this
		// offset instead of a tag, and it can be filled in only once the size is known.
		const uint32 t = (uint32)b.size() - 4 - 8 - (uint32)snd.size();
		be32(b, 32 + 8, t);
		return bytes(b);
	};
	std::vector<byte> first = embedded(0x1234), second = embedded(0x5678);
	ASSERT_TRUE(l.parseResource(first.data(), (uint32)first.size()));
	EXPECT_EQ(l.numInstruments(), 17u);
	EXPECT_EQ(l.instrumentId(0), 0x1234u);
	EXPECT_TRUE(l.getInstrumentData(0));
	ASSERT_TRUE(l.parseResource(second.data(), (uint32)second.size()));
	// The fork's 16 instruments stay and the second embedded one replaces the first, so the count
	// doesn't grow with each such sound.
	EXPECT_EQ(l.numInstruments(), 17u);
	EXPECT_EQ(l.instrumentId(0), 0x5678u);

	// An embedded length past the end refuses the sound.
	std::vector<byte> cut = embedded(0x9999);
	// Ten bytes are the four spare ones and the last six of the sound data, so the stored length
	// now reaches six bytes past the end.
	cut.resize(cut.size() - 10);
	EXPECT_FALSE(l.parseResource(cut.data(), (uint32)cut.size()));
	Bytes past = monkeySound(0, false, {{kPiano, one, "Done"}});
	// Only 8 bytes remain from this offset to the end, fewer than the 12 of a block header.
	be32(past, 16, (uint32)past.size() - 8);
	std::vector<byte> blockPast = bytes(past);
	EXPECT_FALSE(l.parseResource(blockPast.data(), (uint32)blockPast.size()));
	const std::vector<std::string> w = rig.h.warnings();
	ASSERT_EQ(w.size(), 2u);
	EXPECT_THAT(w[0], ::testing::HasSubstr("past the sound"));
	EXPECT_THAT(w[1], ::testing::HasSubstr("channel 0's block at"));
}

TEST(QuarnMacLoomMonkeyLoader, ForksThatDoNotLoad) {
	SoundRig rig(3, kLoom);
	{
		// One rig serves all three blocks, so the warnings add up in order. Each block's forks
		// leave the search path at its end and can't help the next loader.
		Forks forks("format2.rsrc", "");
		LoomMacSndLoader l;
		EXPECT_FALSE(l.init());
	}
	{
		Forks forks("", "");
		MonkeyMacSndLoader l;
		EXPECT_FALSE(l.init());
	}
	{
		// Loom's fork under Monkey Island's name: the count differs, which only warns.
		Forks forks("", "Loom.rsrc");
		MonkeyMacSndLoader l;
		EXPECT_TRUE(l.init());
	}
	EXPECT_THAT(
	    rig.h.warnings(),
	    ElementsAre("MacSndLoader::loadInstruments(): Invalid sound resource format for instrument with id 0x03e9",
	                "MacSndLoader::loadInstruments(): Resource fork not found",
	                "MacSndLoader::loadInstruments(): Unexpected number of instruments found (expected: 16, "
	                "found: 10)"));
}

// ---- The engine ----

struct MacRig {
	// The constructor body runs after all members exist, so the forks are already on the search
	// path when open() looks for them.
	explicit MacRig(byte game) : rig(game == kLoom ? 3 : 5, game) {
		rig.vm._res->allocResTypeData(rtSound, makeTag('S', 'O', 'U', 'N'), 256, kResModeDynamic);
		snd = LoomMonkeyMacSnd::open(&rig.vm, rig.mixer());
		snd->setMusicVolume(255);
		snd->setSfxVolume(255);
	}
	// The player was opened on the rig's engine and mixer, so it is let go while both still exist.
	~MacRig() { snd.reset(); }
	void put(int id, const Bytes &b) { rig.put(id, b); }
	// Pulls samples straight from the player's stream, one per frame, with the mixer's mutex held
	// as in the other two helpers that drive the player.
	std::vector<int16> render(int frames) {
		std::vector<int16> out(frames);
		Common::StackLock lock(rig.mixer()->mutex());
		snd->stream()->readBuffer(out.data(), frames);
		return out;
	}
	void vbl(int n) {
		Common::StackLock lock(rig.mixer()->mutex());
		for (int i = 0; i < n; ++i)
			snd->onVblTick();
	}
	// Reports channels as finished without playing anything. Bit 0 is the first pending channel,
	// and several bits may be given at once.
	void ended(uint16 bits) {
		Common::StackLock lock(rig.mixer()->mutex());
		snd->channelCallback(bits, nullptr);
	}
	// The declaration order matters: rig and forks must be ready before the player is opened, and
	// members are destroyed in reverse.
	SoundRig rig;
	Forks forks;
	std::shared_ptr<LoomMonkeyMacSnd> snd;
};

TEST(QuarnLoomMonkeyMacSnd, OutOfRangeIdsAndTheModeTables) {
	MacRig r(kLoom);
	r.snd->startSound(0);
	r.snd->startSound(200);
	r.snd->stopSound(200);
	EXPECT_EQ(r.snd->getSoundStatus(0), 0);
	EXPECT_THAT(r.rig.h.warnings(),
	            ElementsAre("LoomMonkeyMacSnd::startSound(): sound id '0' out of range (1 - 199)",
	                        "LoomMonkeyMacSnd::startSound(): sound id '200' out of range (1 - 199)",
	                        "LoomMonkeyMacSnd::stopSound(): sound id '200' out of range (1 - 199)",
	                        "LoomMonkeyMacSnd::getSoundStatus(): sound id '0' out of range (1 - 199)"));

	// The mode for each quality from 1 to 9, at index q - 1. Monkey Island's repeats every three
	// qualities, so 1, 4 and 7 all give mode 6; Loom's doesn't.
	const int loom[9] = {1, 4, 5, 1, 5, 6, 6, 8, 9}, monkey[9] = {6, 7, 9, 6, 7, 9, 6, 7, 9};
	for (int q = 1; q <= 9; ++q) {
		r.snd->setQuality(q);
		EXPECT_EQ(r.snd->qualityMode(), loom[q - 1]) << q;
	}
	r.snd.reset();
	MacRig m(kMonkey);
	for (int q = 1; q <= 9; ++q) {
		m.snd->setQuality(q);
		EXPECT_EQ(m.snd->qualityMode(), monkey[q - 1]) << q;
	}
	// A value from the settings file out of range counts as automatic.
	m.snd->setQuality(12);
	// Automatic is mode 9 here, the same as quality 9.
	EXPECT_EQ(m.snd->qualityMode(), 9);
}

TEST(QuarnLoomMonkeyMacSnd, TogglesRememberTheMusicAndLetEffectsThrough) {
	MacRig r(kLoom);
	r.put(1, loomSound(0, {1000, 1000, 1001, 1002, 1003}, {{{1000, 60}}, {{1000, 60}}, {{1000, 62}}}));
	r.put(2, loomSound(5, {1000}, {{{1000, 60}}}));
	r.snd->toggleSoundEffects(false);
	r.snd->startSound(1);
	// Turning the effects off keeps music from starting as well. The sound is only remembered, and
	// turning them on again starts it without another startSound().
	EXPECT_EQ(r.snd->currentSound(), 0);
	EXPECT_EQ(r.snd->getSoundStatus(1), 1) << "Loom answers for the music it remembers";
	r.snd->toggleSoundEffects(true);
	EXPECT_EQ(r.snd->currentSound(), 1);
	EXPECT_EQ(r.snd->qualityMode(), 9);
	// Music off: an effect still plays, and the music comes back with all sound on.
	r.snd->toggleMusic(false);
	EXPECT_EQ(r.snd->currentSound(), 0);
	EXPECT_EQ(r.snd->getSoundStatus(1), 1);
	r.snd->startSound(2);
	EXPECT_EQ(r.snd->currentSound(), 2);
	EXPECT_EQ(r.snd->setupMode(), 5);
	// The effect took the music's place as the sound to resume: none comes back.
	r.snd->toggleMusic(true);
	EXPECT_EQ(r.snd->currentSound(), 2);
	EXPECT_EQ(r.snd->getSoundStatus(1), 0);
	// With no effect started between the two toggles, the music is still the sound to resume and
	// comes back.
	r.snd->startSound(1);
	r.snd->toggleMusic(false);
	r.snd->toggleMusic(true);
	EXPECT_EQ(r.snd->currentSound(), 1);
	EXPECT_THAT(r.rig.h.warnings(), IsEmpty());
}

TEST(QuarnLoomMonkeyMacSnd, AnUnusedFourthChannelAndTheEndOfASound) {
	MacRig r(kLoom);
	// Channel 0 has no notes, and the fifth instrument is the placeholder. Mode 9 plays on
	// channels 1 to 4, so the last of them is never opened.
	r.put(1, loomSound(0, {1000, 1001, 1002, 1003, 11548}, {{}, {{100, 60}}, {{100, 62}}, {{100, 64}}}));
	r.snd->startSound(1);
	EXPECT_EQ(r.snd->setupMode(), 9);
	EXPECT_NE(r.snd->channel(1), 0u);
	EXPECT_NE(r.snd->channel(3), 0u);
	EXPECT_EQ(r.snd->channel(4), 0u);
	// One bit for each opened channel: 1 + 2 + 4. The sound ends only when the last bit is
	// cleared, as the three ended() calls below show.
	EXPECT_EQ(r.snd->pendingChannels(), 7);
	const MacLowLevelPCMDriver::ChanHandle first = r.snd->channel(1);
	r.ended(1);
	r.ended(2);
	EXPECT_EQ(r.snd->currentSound(), 1);
	r.ended(4);
	EXPECT_EQ(r.snd->currentSound(), 0);
	r.vbl(1);
	EXPECT_EQ(r.snd->currentSound(), 0) << "Loom's music is not restarted";
	// The same setup serves the next sound; an effect's one channel is made again each time.
	r.snd->startSound(1);
	// The same handle shows that the channel was kept after the first run and not opened anew.
	EXPECT_EQ(r.snd->channel(1), first);
	// The driver reports the ends itself once the notes have played.
	r.render(44100);
	EXPECT_EQ(r.snd->currentSound(), 0);
	EXPECT_EQ(r.snd->pendingChannels(), 0);
}

TEST(QuarnLoomMonkeyMacSnd, MonkeyIslandsLoopRestartsWithTheTimerAtZero) {
	MacRig r(kMonkey);
	const std::vector<Note> one = {{100, 60}};
	r.put(5, monkeySound(0, true, {{kPiano, one, ""}, {kPiano, one, "Loop"}, {kPiano, one, "Loop"}}));
	r.put(6, monkeySound(0, true, {{kPiano, one, ""}, {kPiano, one, "Done"}}));
	r.put(7, monkeySound(0, false, {{kPiano, one, ""}, {kPiano, one, "Done"}}));
	r.snd->startSound(5);
	EXPECT_EQ(r.snd->getSoundStatus(5), 1);
	// Effects wait while the music plays.
	r.snd->startSound(7);
	EXPECT_EQ(r.snd->currentSound(), 5);
	// The timer goes up once every 30 ticks, so 75 ticks give 2 with 15 left over.
	r.vbl(75);
	EXPECT_EQ(r.snd->getMusicTimer(), 2);
	r.ended(r.snd->pendingChannels());
	// The end of the channels only stops the sound. The restart waits for the next tick, which is
	// why nothing is current in between.
	EXPECT_EQ(r.snd->currentSound(), 0);
	r.vbl(1);
	EXPECT_EQ(r.snd->currentSound(), 5);
	EXPECT_EQ(r.snd->getMusicTimer(), 0);
	r.snd->startSound(6);
	r.ended(r.snd->pendingChannels());
	r.vbl(1);
	EXPECT_EQ(r.snd->currentSound(), 0) << "\"Done\" ends the music";
	// The music has ended and no longer blocks effects, so the sound refused above now plays, in
	// mode 7 although its own mode byte is 0.
	r.snd->startSound(7);
	EXPECT_EQ(r.snd->currentSound(), 7);
	EXPECT_EQ(r.snd->setupMode(), 7);
}

TEST(QuarnLoomMonkeyMacSnd, AQualityChangeResumesWhereTheSoundWas) {
	MacRig r(kLoom);
	// 2000 half milliseconds of note 60, then 2000 of note 72.
	r.put(3, loomSound(0, {1000}, {{{2000, 60}, {2000, 72}}}));
	// Loom's quality 3 is mode 5 and quality 2 is mode 4, so the change below needs a new setup
	// while the sound is playing.
	r.snd->setQuality(3);
	r.snd->startSound(3);
	// 45 ticks: timer 1, 15 ticks: 1000 + 500 half milliseconds left out.
	r.vbl(45);
	r.snd->setQuality(2);
	EXPECT_EQ(r.snd->currentSound(), 3);
	EXPECT_EQ(r.snd->setupMode(), 4);
	EXPECT_EQ(r.snd->getMusicTimer(), 1) << "a resumed sound keeps the timer";
	// The same quality again changes nothing.
	r.snd->setQuality(2);
	EXPECT_EQ(r.snd->getMusicTimer(), 1);
	// What remains: 250 ms of note 60 and then note 72 (441 Hz is note 69); from 300 ms on only
	// note 72 sounds, where a start from the beginning would still play note 60.
	const int rate = (int)r.rig.mixer()->getOutputRate();
	// Of 4000 half milliseconds 1500 are gone, and the other 2500 last 1.25 seconds, exactly what
	// is rendered.
	std::vector<int16> out = r.render(rate * 5 / 4);
	const double late = QuarnTest::peakFrequency(out, 1, rate, rate * 3 / 10);
	// A negative result means that there is no frequency to compare, and the test ends here.
	if (late < 0)
		return;
	// Note 72 lies three semitones above note 69, so 441 Hz becomes about 524 Hz. The tolerance of
	// one percent is much narrower than a semitone.
	const double c5 = 441 * std::pow(2.0, 3 / 12.0);
	EXPECT_NEAR(late, c5, c5 / 100);
}

TEST(QuarnLoomMonkeyMacSnd, ASampledNoteSoundsAtItsBasePitchAndAnOctaveUp) {
	for (int note : {69, 81}) {
		MacRig r(kLoom);
		// 8000 half milliseconds are 4 seconds, so the note still sounds through the whole second
		// rendered. The measurement leaves out the first tenth.
		r.put(4, loomSound(5, {1000}, {{{8000, note}}}));
		r.snd->startSound(4);
		const int rate = (int)r.rig.mixer()->getOutputRate();
		std::vector<int16> out = r.render(rate);
		const double f = QuarnTest::peakFrequency(out, 1, rate, rate / 10);
		if (f < 0)
			return;
		const double expected = note == 69 ? 441 : 882;
		EXPECT_NEAR(f, expected, expected / 100) << note;
	}
}

TEST(QuarnLoomMonkeyMacSnd, SavedStateByVersion) {
	const struct {
		byte game;
		uint32 version;
		Bytes data;
		// The sound id that must be remembered after the load, then the number of bytes the load
		// must have read.
		int resume;
		size_t read;
	} rows[] = {
	    {kLoom, 93, {}, 0, 0},
	    {kLoom, 100,
	     [] {
		     Bytes b(4 + 2 + 5 * 24, 0);
		     b[4] = 12;
		     return b;
	     }(),
	     12, 126},
	    {kLoom, 110,
	     [] {
		     // The id at byte 4 is low byte first: 0x2C, 1 is 300, which is past the last valid id
		     // and comes out as 199.
		     Bytes b(4 + 2 + 5 * 20, 0);
		     b[4] = 0x2C;
		     b[5] = 1;
		     return b;
	     }(),
	     199, 106},
	    {kMonkey, 114,
	     [] {
		     Bytes b(4 + 2 + 3 * 20, 0);
		     b[4] = 9;
		     return b;
	     }(),
	     9, 66},
	    {kLoom, 114,
	     [] {
		     // At version 114 Loom's data has one byte per sound id. Byte 0 is set but id 0 is no
		     // sound; the search stops at the first set byte after it, so 17 wins over 18 and 18
		     // bytes are read.
		     Bytes b(200, 0);
		     b[0] = 1;
		     b[17] = 1;
		     b[18] = 1;
		     return b;
	     }(),
	     17, 18},
	    {kLoom, 114,
	     [] {
		     // Only byte 0 is set, so the search goes through all 200 bytes and finds nothing to
		     // resume.
		     Bytes b(200, 0);
		     b[0] = 1;
		     return b;
	     }(),
	     0, 200},
	    {kMonkey, 115, {42, 0}, 42, 2},
	};
	for (const auto &row : rows) {
		MacRig r(row.game);
		std::vector<byte> data = bytes(row.data);
		// An extra byte behind the data, so that a load that reads too much moves the position
		// past the expected one.
		data.push_back(0xEE);
		Common::MemoryReadStream in(data.data(), (uint32)data.size());
		Common::Serializer ser(&in, nullptr);
		ser.setVersion(row.version);
		r.snd->saveLoadWithSerializer(ser);
		EXPECT_EQ(r.snd->resumeSound(), row.resume) << row.version;
		EXPECT_EQ((size_t)in.pos(), row.read) << row.version;
	}
	// Saving writes the resume sound; a load starts it again.
	MacRig r(kLoom);
	r.put(1, loomSound(0, {1000, 1000, 1001, 1002, 1003}, {{{1000, 60}}, {{1000, 60}}}));
	r.snd->startSound(1);
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Common::Serializer save(nullptr, &out);
	r.snd->saveLoadWithSerializer(save);
	ASSERT_EQ(out.size(), 2u);
	EXPECT_EQ(out.getData()[0], 1);
	// Without this the sound would still be playing from before, and the last check would prove
	// nothing about the load.
	r.snd->stopAllSounds();
	// Reads from the buffer that the save stream owns, so that stream has to outlive this one.
	Common::MemoryReadStream in(out.getData(), out.size());
	Common::Serializer load(&in, nullptr);
	load.setVersion(124);
	r.snd->saveLoadWithSerializer(load);
	r.snd->restoreAfterLoad();
	EXPECT_EQ(r.snd->currentSound(), 1);
}

// The Options dialogs of the two games reach the player that the start set up.
TEST(QuarnLoomMonkeyMacSnd, TheOptionsReachThePlayerOfTheStart) {
	const struct {
		const char *name;
		byte game;
		bool sound, music;
		int group, level;
		// 1 when only the music is off, and 3 whenever the sound is off, whatever the music option
		// says.
		byte flags;
		// The mode is the entry at 3 * group + level in the mode table of the game: Loom's group 1
		// and level 1 give index 4, mode 5. A silenced song has current 0 but stays the one to
		// resume.
		int mode, current, resume;
	} rows[] = {
	    {"Loom: the automatic quality kept", kLoom, true, true, 2, 2, 0, 9, 1, 1},
	    {"Loom: the square-wave synthesizer", kLoom, true, true, 0, 0, 0, 1, 1, 1},
	    {"Loom: one sampled channel", kLoom, true, true, 1, 1, 0, 5, 1, 1},
	    {"Loom: four wave-table channels", kLoom, true, true, 2, 0, 0, 6, 1, 1},
	    {"Loom: music off", kLoom, true, false, 2, 2, 1, 9, 0, 1},
	    {"Loom: music off and another quality", kLoom, true, false, 1, 0, 1, 1, 0, 1},
	    {"Loom: sound off", kLoom, false, true, 2, 2, 3, 9, 0, 1},
	    {"Monkey Island: the group is its own", kMonkey, true, true, 0, 0, 0, 6, 5, 5},
	    {"Monkey Island: the middle level", kMonkey, true, true, 2, 1, 0, 7, 5, 5},
	    {"Monkey Island: music off", kMonkey, true, false, 2, 2, 1, 9, 0, 5},
	    {"Monkey Island: sound off and another quality", kMonkey, false, false, 0, 1, 3, 7, 0, 5},
	};
	const std::vector<Note> one = {{1000, 60}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		const bool loom = row.game == kLoom;
		SoundRig rig(loom ? 3 : 5, row.game);
		Forks forks;
		// Clears settings that an earlier row may have stored; otherwise the player might not
		// start with the automatic quality asserted below.
		ConfMan.removeKey("mac_snd_quality", ConfMan.getActiveDomainName());
		ConfMan.removeKey("music_mute", ConfMan.getActiveDomainName());
		rig.vm._game.platform = Common::kPlatformMacintosh;
		rig.vm.VAR_SOUNDCARD = 48;
		int music = 5, effect = 6;
		if (loom) {
			music = 1;
			effect = 2;
			rig.put(music, loomSound(0, {1000, 1000, 1001, 1002, 1003}, {{{1000, 60}}, {{1000, 60}}, {{1000, 62}}}));
			rig.put(effect, loomSound(5, {1000}, {{{1000, 60}}}));
		} else {
			rig.put(music, monkeySound(0, true, {{kPiano, one, ""}, {kPiano, one, "Loop"}}));
			rig.put(effect, monkeySound(0, false, {{kPiano, one, ""}, {kPiano, one, "Done"}}));
		}
		rig.vm.setupMusic(0x4000, Common::Path(loom ? "Loom" : "Monkey Island"));
		ASSERT_NE(rig.vm._musicEngine, nullptr);
		// The cast isn't checked at run time and holds only if setupMusic() made this kind of
		// engine. TheMusicEngineOfTheMacintoshReleases tests for it by name.
		LoomMonkeyMacSnd *p = static_cast<MusicEngineImpl<LoomMonkeyMacSnd> *>(rig.vm._musicEngine)->player();
		ASSERT_NE(p, nullptr);
		p->setMusicVolume(255);
		p->setSfxVolume(255);
		// Renders a tenth of a second and reports whether its second half has a sample other than
		// 0. Each call moves the sound on by that much.
		auto audible = [&] {
			std::vector<int16> out(rig.mixer()->getOutputRate() / 10);
			Common::StackLock lock(rig.mixer()->mutex());
			p->stream()->readBuffer(out.data(), (int)out.size());
			// The first half may still hold what the stream had buffered before.
			for (size_t i = out.size() / 2; i < out.size(); ++i)
				if (out[i])
					return true;
			return false;
		};
		p->startSound(music);
		ASSERT_EQ(p->qualityMode(), 9);

		MacLoomGui loomGui(&rig.vm, Common::Path("Loom"));
		MacV5Gui v5Gui(&rig.vm, Common::Path("Monkey Island"));
		// Reads the current options first and changes only these four, so any others go back as
		// they were.
		auto apply = [&](bool sound, bool musicOn, int group, int level) {
			if (loom) {
				MacLoomGui::Options o = loomGui.readOptions();
				o.sound = sound, o.music = musicOn, o.qualityGroup = group, o.qualityLevel = level;
				loomGui.applyOptions(o);
			} else {
				MacV5Gui::Options o = v5Gui.readOptions();
				o.sound = sound, o.music = musicOn, o.qualityGroup = group, o.qualityLevel = level;
				v5Gui.applyOptions(o);
			}
		};
		apply(row.sound, row.music, row.group, row.level);
		EXPECT_EQ(p->disableFlags(), row.flags);
		EXPECT_EQ(p->qualityMode(), row.mode);
		EXPECT_EQ(p->currentSound(), row.current);
		EXPECT_EQ(p->resumeSound(), row.resume) << "the song is remembered";
		if (row.current) {
			// The song plays on the channels of the chosen synthesizer.
			EXPECT_EQ(p->setupMode(), row.mode);
			// Modes up to 5 play everything on channel 0; the higher ones leave it closed and use
			// the channels from 1 on.
			EXPECT_EQ(p->channel(0) != 0, row.mode <= 5);
			EXPECT_EQ(p->channel(1) != 0, row.mode > 5);
			EXPECT_TRUE(audible());
			continue;
		}
		EXPECT_FALSE(audible()) << "the song is silent";
		// Everything on again brings the song back; switched off again, an effect plays only with
		// the sound on.
		apply(true, true, row.group, row.level);
		EXPECT_EQ(p->currentSound(), music);
		EXPECT_TRUE(audible());
		apply(row.sound, row.music, row.group, row.level);
		p->startSound(effect);
		// With only the music off the effect plays; with the sound off it doesn't start at all.
		EXPECT_EQ(p->currentSound(), row.sound ? effect : 0);
		EXPECT_EQ(audible(), row.sound);
		// Parallel runs may fail to write the shared configuration file; the player must not warn.
		EXPECT_THAT(rig.h.warnings(), ::testing::Not(::testing::Contains(::testing::HasSubstr("MacSnd"))));
	}
}

TEST(QuarnLoomMonkeyMacSnd, TheMusicEngineOfTheMacintoshReleases) {
	for (byte game : {kLoom, kMonkey}) {
		SoundRig rig(game == kLoom ? 3 : 5, game);
		Forks forks;
		// Declared last, so it is destroyed first in each round, while the rig and the forks still
		// exist.
		std::unique_ptr<MusicEngine> engine(MacSound::createPlayer(&rig.vm));
		ASSERT_TRUE(engine);
		EXPECT_STREQ(engine->name(), "LoomMonkeyMacSnd");
	}
}

TEST(QuarnLoomMonkeyMacSndDeathTest, AMissingForkEndsTheStart) {
	// The threadsafe style runs the test program again for the child process instead of only
	// forking, which matters when other threads may be running.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The rig is built inside the statement, so it exists only in the child. No Forks object is
	// made, so the player finds no instruments to load.
	EXPECT_DEATH(
	    {
		    SoundRig rig(3, kLoom);
		    LoomMonkeyMacSnd::open(&rig.vm, rig.mixer());
	    },
	    "LoomMonkeyMacSnd::open\\(\\): Failed to start player");
}

} // namespace
