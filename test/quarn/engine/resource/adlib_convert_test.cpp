// The AdLib data of the small-header games rewritten for the interactive music system: music
// with and without its loop, effects note by note, the note table, the data it refuses, and
// the Standard MIDI File inside as mido reads it.
#include "engines/quarn/sound/adlib_convert.h"
#include "test/support/outside_tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<byte>;

Bytes convert(const Bytes &in) {
	Common::Array<byte> out;
	// An exact-size copy, so that a read past the data is caught.
	byte *data = new byte[in.size() ? in.size() : 1];
	std::copy(in.begin(), in.end(), data);
	const bool ok = Quarn::convertADResource(data, (uint32)in.size(), 1, out);
	delete[] data;
	EXPECT_EQ(ok, !out.empty());
	return Bytes(out.begin(), out.end());
}

void add(Bytes &b, const Bytes &more) {
	b.insert(b.end(), more.begin(), more.end());
}

Bytes be32(uint32 v) {
	return {(byte)(v >> 24), (byte)(v >> 16), (byte)(v >> 8), (byte)v};
}

Bytes head(const char *tag, uint32 size, const Bytes &tempo) {
	Bytes b(tag, tag + 4);
	add(b, be32(size));
	add(b, {'M', 'D', 'h', 'd', 0, 0, 0, 8, 0, 0, 0, 0, 0,    0,   0,   0,   'M',
	        'T', 'h', 'd', 0,   0, 0, 6, 0, 0, 0, 1, 1, 0xE0, 'M', 'T', 'r', 'k'});
	add(b, be32(size));
	add(b, {0x00, 0xFF, 0x51, 0x03});
	add(b, tempo);
	return b;
}

// The registers r0..r10 of the tests' instrument, and their block on channel c with the given
// envelope nibbles.
const Bytes kRegs = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0x98, 0xA9, 0xBA};
Bytes instrumentBlock(int c, const Bytes &env1 = Bytes(18, 0), const Bytes &env2 = Bytes(18, 0)) {
	Bytes b = {0x00, 0xF0, 0x14, 0x7D, 0x00, (byte)c, 0x00, 0x03, 0x00, 0x00, 0x07, 0x0F,
	           0x00, 0x00, 0x08, 0x00, 0x00, 0x00,    0x00, 0x02, 0x00, 0x00, 0xF7};
	add(b, {0x00, 0xF0, 0x41, 0x7D, 0x10, (byte)c, 0x01});
	// r1, r2, ~r3, ~r4, r5, r6, r7, ~r8, ~r9, r10, r0 as nibbles.
	add(b, {2, 1, 3, 2, 0xB, 0xC, 0xA, 0xB, 6, 5, 7, 6, 8, 7, 6, 7, 5, 6, 0xB, 0xA, 1, 0});
	add(b, env1);
	add(b, env2);
	add(b, {0x00, 0x00, 0xF7, 0x00, (byte)(0xB0 + c), 0x07, 0x64});
	return b;
}

const Bytes kEvents = {0x00, 0x90, 0x3C, 0x40, 0x81, 0x00, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};

// Music of two instruments, the first on no channel (0) and the second on channel 2.
Bytes music(int ticks, int noLoop) {
	Bytes b(147, 0);
	b[2] = 0x80;
	b[3] = (byte)ticks;
	b[4] = (byte)noLoop;
	b[10] = 2;
	b[11] = 0;
	b[12] = 2;
	std::copy(kRegs.begin(), kRegs.end(), b.begin() + 21 + 16);
	add(b, kEvents);
	return b;
}

TEST(QuarnAdLibConversion, Music) {
	Bytes noLoop = head("ADL ", 0, {0x09, 0xC4, 0x00}); // 128000000 / 200
	add(noLoop, instrumentBlock(1));
	add(noLoop, {0x81, 0x20});
	add(noLoop, kEvents);
	add(noLoop, {0x00, 0xFF, 0x2F, 0x00, 0x00});
	const Bytes size = be32((uint32)noLoop.size());
	std::copy(size.begin(), size.end(), noLoop.begin() + 4);
	std::copy(size.begin(), size.end(), noLoop.begin() + 42);
	EXPECT_EQ(convert(music(200, 1)), noLoop);

	// Looping: its end of track becomes the loop message; ticks 0 counts as 1.
	Bytes loop = head("ADL ", 0, {0xA1, 0x20, 0x00});
	add(loop, instrumentBlock(1));
	add(loop, {0x81, 0x20});
	add(loop, Bytes(kEvents.begin(), kEvents.end() - 3));
	add(loop, {0xF0, 0x13, 0x7D, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
	           0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x0A, 0x00, 0x00, 0xF7});
	add(loop, {0x00, 0xFF, 0x2F, 0x00, 0x00});
	const Bytes loopSize = be32((uint32)loop.size());
	std::copy(loopSize.begin(), loopSize.end(), loop.begin() + 4);
	std::copy(loopSize.begin(), loopSize.end(), loop.begin() + 42);
	EXPECT_EQ(convert(music(0, 0)), loop);
}

// An effect track: an instrument whose frequency bytes are q0 and q1, then a note of the two
// envelopes.
Bytes effectTrack(byte q0, byte q1, const Bytes &e1, const Bytes &e2, byte end) {
	Bytes b = {0x01, q0, q1};
	add(b, kRegs);
	b.push_back(0);
	b.push_back(0x02);
	add(b, e1);
	add(b, e2);
	b.push_back(end);
	return b;
}

const Bytes kEnvelope = {0x81, 0x12, 0x34, 0x56, 0x00};
// Its nibbles, and its length: 4 + 8 + 14 + 18 ticks.
const Bytes kEnvelopeNibbles = {8, 2, 0, 0, 0, 2, 2, 3, 0, 6, 2, 7, 0, 10, 0, 12, 1, 15};
const Bytes kOff = {0x00, 0, 0, 0, 0};

TEST(QuarnAdLibConversion, AnEffectOfOneNote) {
	Bytes in = {0, 0};
	add(in, effectTrack(0, 0, kEnvelope, kOff, 0x80));
	Bytes want = head("ASFX", 0, {0x3D, 0xF0, 0x3C});
	add(want, instrumentBlock(0, kEnvelopeNibbles));
	add(want, {0x00, 0x90, 7, 0x3F}); // q0 = q1 = 0: f = 128, shifted to 256, halved: 1 + 6
	add(want, {44, 0x80, 7, 0x00});
	add(want, {0x00, 0xFF, 0x2F, 0x00, 0x00});
	const Bytes size = be32((uint32)want.size());
	std::copy(size.begin(), size.end(), want.begin() + 4);
	std::copy(size.begin(), size.end(), want.begin() + 42);
	EXPECT_EQ(convert(in), want);
}

// The note-on of an effect of one note.
int noteOf(byte q0, byte q1) {
	Bytes in = {0, 0};
	add(in, effectTrack(q0, q1, kEnvelope, kOff, 0x80));
	const Bytes out = convert(in);
	return out.size() > 53 + 95 + 2 ? out[53 + 95 + 2] : -1;
}

TEST(QuarnAdLibConversion, NotesTheirTimesAndTheirTracks) {
	const struct {
		byte q0, q1;
		int note;
	} notes[] = {
	    {0, 0, 7},         {0, 0x01, 19},  // f 256 shifted once: two halvings
	    {100, 0x1C, 1},    {200, 0x1C, 3}, // octave 7 shifts nothing; below 128 is 1
	    {255, 0x18, 91},                   // shifted seven times
	    {0xFF, 0x1B, 115},                 // 1023 shifted seven times: nine halvings
	};
	for (const auto &n : notes)
		EXPECT_EQ(noteOf(n.q0, n.q1), n.note) << (int)n.q0 << " " << (int)n.q1;

	// Two tracks at the same clock: track 0 first; the shorter second envelope ends track 1's
	// note (D2 = 1 + 1 + 1 + 1 < D1), then track 0's ends 40 ticks later.
	Bytes in = {0, 0};
	add(in, effectTrack(0, 0, kEnvelope, kOff, 0x80));
	add(in, effectTrack(0, 0, kEnvelope, {0x80, 0, 0, 0, 0}, 0xFF));
	const Bytes out = convert(in);
	const size_t first = 53 + 95, second = first + 4 + 95;
	ASSERT_EQ(out.size(), second + 4 + 4 + 4 + 5);
	EXPECT_EQ(Bytes(out.begin() + first, out.begin() + first + 4), (Bytes{0x00, 0x90, 7, 0x3F}));
	EXPECT_EQ(Bytes(out.begin() + second, out.begin() + second + 4), (Bytes{0x00, 0x91, 7, 0x3F}));
	EXPECT_EQ(Bytes(out.begin() + second + 4, out.end() - 5), (Bytes{4, 0x81, 7, 0, 40, 0x80, 7, 0}));
}

TEST(QuarnAdLibConversion, DataOfNoDefinedFormIsRefused) {
	Bytes tooMany = music(1, 1);
	tooMany[10] = 200;
	EXPECT_TRUE(convert(tooMany).empty());
	Bytes cutHead = music(1, 1);
	cutHead.resize(146);
	EXPECT_TRUE(convert(cutHead).empty());
	Bytes four = {0, 0};
	for (int t = 0; t < 4; ++t)
		add(four, effectTrack(0, 0, kEnvelope, kOff, 0x80));
	EXPECT_TRUE(convert(four).empty());
	// Three tracks are allowed; a command cut off by the end of the data ends its track.
	Bytes three(four.begin(), four.begin() + 2 + 3 * 27);
	EXPECT_FALSE(convert(three).empty());
	Bytes cut = {0, 0};
	add(cut, effectTrack(0, 0, kEnvelope, kOff, 0x80));
	cut.resize(cut.size() - 4);
	EXPECT_EQ(convert(cut).size(), 53u + 5u) << "the instrument was set, the note never came";
	// Music without an end of track loops after its last event.
	Bytes open = music(1, 0);
	open.resize(open.size() - 3);
	const Bytes out = convert(open);
	ASSERT_GE(out.size(), 26u);
	EXPECT_EQ(out[out.size() - 26], 0xF0);
}

const char kMidoRead[] = R"(import sys, mido
f = mido.MidiFile(sys.argv[1])
print(f.type, f.ticks_per_beat, len(f.tracks))
for m in f.tracks[0]:
    print(m.time, m.hex() if not m.is_meta else 'meta ' + m.type)
)";

TEST(QuarnAdLibConversion, TheMidiFileInsideReadsBackInMido) {
	const std::string python = TestSupport::pythonWithModule("mido");
	if (!TestSupport::checkAvailable(!python.empty(), "python3 with mido"))
		GTEST_SKIP() << "mido not installed";
	Bytes in = {0, 0};
	add(in, effectTrack(0, 0, kEnvelope, kOff, 0x80));
	const Bytes out = convert(in);
	// The file from its header, its track length what the track holds (the resource gives
	// the whole resource's size there), without the padding byte after the end of track.
	Bytes smf(out.begin() + 24, out.end() - 1);
	const Bytes trackLen = be32((uint32)(smf.size() - 22));
	std::copy(trackLen.begin(), trackLen.end(), smf.begin() + 18);
	TestSupport::TempFile file(std::string(smf.begin(), smf.end()), ".mid");
	TestSupport::TempFile script(kMidoRead, ".py");
	std::string text;
	ASSERT_EQ(TestSupport::runTool(python + " " + script.path() + " " + file.path(), &text), 0) << text;
	const std::vector<std::string> lines = TestSupport::splitLines(text);
	ASSERT_EQ(lines.size(), 8u) << text;
	EXPECT_EQ(lines[0], "0 480 1");
	EXPECT_EQ(lines[1], "0 meta set_tempo");
	// mido gives the messages without their length bytes (20 and 65).
	EXPECT_EQ(lines[2].substr(0, 16), "0 F0 7D 00 00 00");
	EXPECT_EQ(lines[3].substr(0, 16), "0 F0 7D 10 00 01");
	EXPECT_EQ(lines[4], "0 B0 07 64");
	EXPECT_EQ(lines[5], "0 90 07 3F");
	EXPECT_EQ(lines[6], "44 80 07 00");
	EXPECT_EQ(lines[7], "0 meta end_of_track");
}

} // namespace
