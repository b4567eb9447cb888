// The strip codecs on hand-made strips: every family pixel for pixel, in its pixel order,
// through its colour map, with and without the transparent colour; every strip cut short is
// reported and never read past; codec numbers without a format are fatal.

#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/majmin.h"
#include "script_rig.h"
#include "support/bit_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

namespace {

using Quarn::StripResult;
using QuarnTest::ScriptRig;

// A strip's bytes: the codec, the bytes that lead its stream, then the stream.
class StripBytes {
public:
	explicit StripBytes(std::initializer_list<int> head) {
		for (int b : head)
			_head.push_back((byte)b);
	}
	// Bits in stream order, as "1 1 0".
	StripBytes &code(const char *bits) {
		for (; *bits; ++bits)
			if (*bits == '0' || *bits == '1')
				_bits.bits(*bits == '1', 1);
		return *this;
	}
	// An n-bit value, least significant bit first.
	StripBytes &value(uint32 v, int n) {
		_bits.bits(v, (uint32)n);
		return *this;
	}
	std::vector<byte> bytes() const {
		std::vector<byte> out = _head;
		const std::string tail = _bits.bytes();
		out.insert(out.end(), tail.begin(), tail.end());
		return out;
	}

private:
	std::vector<byte> _head;
	TestSupport::LsbBitWriter _bits;
};

const int kKeep = -1;       // the pixel keeps what the buffer held
const byte kFill = 0xEE;    // what the buffer holds
const int kPitch = 24;      // the strip stands at column 8, with neighbours on both sides
const int kLeftOfStrip = 8; // byte of row 0 where the strip begins

// The colour map of the tests: entry i holds i + 100, so that an unmapped colour shows.
byte mapped(int index) {
	return (byte)(index + 100);
}

struct Case {
	const char *name;
	std::vector<byte> data;
	int height;
	std::vector<std::vector<int>> rows; // map indices (after the palette offset), or kKeep
	StripResult result;
	int version = 5;
	uint32 features = 0;
	Common::Platform platform = Common::kPlatformDOS;
	int transparent = 255;
};

struct Decoded {
	StripResult result;
	std::vector<byte> buffer;
	int pixel(int x, int y) const { return buffer[(size_t)y * kPitch + kLeftOfStrip + x]; }
};

// An engine of the case's game, with the tests' colour map.
class Decoder {
public:
	explicit Decoder(const Case &c)
	    : _case(c), _rig(c.version, c.features, QuarnTest::Harness::kTestGameIdByte, c.platform) {
		for (int i = 0; i < 256; ++i)
			_rig.vm()._roomPalette[i] = mapped(i);
		_rig.vm()._gdi->_transparentIndex = (uint8)c.transparent;
	}
	// Decodes from an allocation of exactly the bytes given into a buffer of kFill.
	Decoded decode(const std::vector<byte> &data, bool leftNeighbour = true) {
		Quarn::Gdi &gdi = *_rig.vm()._gdi;
		gdi._stripHasLeftNeighbour = leftNeighbour;
		Decoded d;
		d.buffer.assign((size_t)kPitch * _case.height, kFill);
		std::unique_ptr<byte[]> exact(new byte[data.size() ? data.size() : 1]);
		std::copy(data.begin(), data.end(), exact.get());
		d.result = gdi.decompressBitmap(d.buffer.data() + kLeftOfStrip, kPitch, exact.get(), (uint32)data.size(),
		                                _case.height);
		return d;
	}

private:
	const Case &_case;
	ScriptRig _rig;
};

// The 16 pixels of a 2-row strip numbered 0..15 in the order a codec emits them.
std::vector<std::vector<int>> numbered(bool columnOrder) {
	std::vector<std::vector<int>> rows(2, std::vector<int>(8));
	for (int k = 0; k < 16; ++k) {
		if (columnOrder)
			rows[k % 2][k / 2] = k;
		else
			rows[k / 8][k % 8] = k;
	}
	return rows;
}

// A basic stream that gives pixel k the colour k.
std::vector<byte> numberedBasic(int codec) {
	StripBytes s({codec, 0});
	for (int k = 1; k < 16; ++k)
		s.code("1 0").value((uint32)k, 4);
	return s.bytes();
}

std::vector<byte> iota(int codec, int n) {
	std::vector<byte> v = {(byte)codec};
	for (int i = 0; i < n; ++i)
		v.push_back((byte)i);
	return v;
}

// The case again under another codec number, with the pixels and answer that one gives.
Case withCodec(Case k, const char *name, int codec, std::vector<std::vector<int>> rows, StripResult result) {
	k.name = name;
	k.data[0] = (byte)codec;
	k.rows = std::move(rows);
	k.result = result;
	return k;
}

std::vector<Case> cases() {
	std::vector<Case> c;
	c.push_back(
	    {"raw rows", iota(1, 16), 2, {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14, 15}}, Quarn::kStripOpaque});
	{
		Case k{"raw columns of the old 256-colour games",
		       iota(1, 16),
		       2,
		       {{0, 2, 4, 6, 8, 10, 12, 14}, {1, 3, 5, 7, 9, 11, 13, 15}},
		       Quarn::kStripOpaque,
		       3,
		       Quarn::GF_V3_256COLORS | Quarn::GF_SMALL_HEADER};
		c.push_back(k);
		k.name = "raw 149 of the old 256-colour games checks no transparency";
		k.data[0] = 149;
		k.transparent = 5;
		c.push_back(k);
	}
	{
		Case k{"raw 149 skips the transparent colour but answers opaque",
		       iota(149, 16),
		       2,
		       {{0, 1, 2, 3, 4, kKeep, 6, 7}, {8, 9, 10, 11, 12, 13, 14, 15}},
		       Quarn::kStripOpaque};
		k.transparent = 5;
		c.push_back(k);
	}
	{
		Case k{"raw rows on the Amiga add the palette offset",
		       iota(1, 8),
		       1,
		       {{16, 17, 18, 19, 20, 21, 22, 23}},
		       Quarn::kStripOpaque,
		       5,
		       0,
		       Common::kPlatformAmiga};
		c.push_back(k);
	}
	c.push_back({"run pairs end inside a pair",
	             {2, 4, 7, 1, 8, 20, 9},
	             3,
	             {{7, 7, 8, 9, 9, 9, 9, 9}, {7, 7, 9, 9, 9, 9, 9, 9}, {7, 8, 9, 9, 9, 9, 9, 9}},
	             Quarn::kStripOpaque});
	// Nibbles, low first: bank 2; 3 of colour 3; literals 1, 4; nothing; 2 of 15; 4 of 0.
	c.push_back({"nibble runs with banks",
	             {3, 0x29, 0x31, 0x15, 0xD4, 0xF0, 0x02},
	             1,
	             {{35, 35, 35, 33, 36, 47, 47, 32}},
	             Quarn::kStripOpaque});
	c.push_back({"dictionary entries and runs",
	             {4, 3, 10, 20, 30, 0, 2, 5, 99, 1, 3, 7, 4, 8},
	             1,
	             {{10, 30, 99, 99, 99, 20, 7, 8}},
	             Quarn::kStripOpaque});
	c.push_back({"delta bits; three ones read the colour at once",
	             StripBytes({7, 50}).code("0 10 10 110 111").value(200, 8).code("110 10").bytes(),
	             1,
	             {{50, 50, 51, 50, 49, 200, 199, 200}},
	             Quarn::kStripOpaque});
	{
		Case k{"3DO runs skip the transparent colour",
		       {8, 5, 12, 4, 13, 5, 14, 7, 15},
		       1,
		       {{12, 12, 12, 13, kKeep, 14, 15, 15}},
		       Quarn::kStripTransparent};
		k.transparent = 5;
		c.push_back(k);
		c.push_back(withCodec(k, "3DO runs of codec 9 draw every colour", 9, {{12, 12, 12, 13, 5, 14, 15, 15}},
		                      Quarn::kStripOpaque));
	}
	{
		// The last run asks for 7 pixels where 6 are left: it ends with the strip.
		const std::vector<byte> runs = {0x23, 0x05, 3, 0xC3, 0xAB, 0x82, 0x00, 0, 0x80, 0, 0x77};
		Case k{"16-colour runs: colours, pairs, copies from the left, empty counts",
		       {},
		       2,
		       {{3, 5, 5, 11, 11, 7, 7, 7}, {3, 5, 10, 10, 10, 7, 7, 7}},
		       Quarn::kStripOpaque};
		k.data = {10};
		k.data.insert(k.data.end(), runs.begin(), runs.end());
		c.push_back(k);
		Case amiga = k;
		amiga.name = "16-colour runs on the Amiga add the palette offset";
		amiga.platform = Common::kPlatformAmiga;
		for (auto &row : amiga.rows)
			for (int &v : row)
				v += 16;
		c.push_back(amiga);
		Case sixteen = k;
		sixteen.name = "a 16-colour game's strip has no codec byte";
		sixteen.data = runs;
		sixteen.version = 3;
		sixteen.features = Quarn::GF_16COLORS | Quarn::GF_SMALL_HEADER | Quarn::GF_OLD_BUNDLE;
		c.push_back(sixteen);
	}
	c.push_back({"basic bits in column order", numberedBasic(14), 2, numbered(true), Quarn::kStripOpaque});
	c.push_back({"basic bits in row order", numberedBasic(24), 2, numbered(false), Quarn::kStripOpaque});
	{
		// The increment starts at -1.
		const std::vector<byte> steps =
		    StripBytes({14, 5}).code("110 0 10").value(9, 4).code("110 111 110 111").bytes();
		c.push_back(
		    {"basic bits: add, keep, read, negate", steps, 1, {{5, 4, 4, 9, 8, 9, 10, 9}}, Quarn::kStripOpaque});
		Case k{"basic bits of codec 34 keep the transparent colour's pixels",
		       steps,
		       1,
		       {{5, 4, 4, kKeep, 8, kKeep, 10, kKeep}},
		       Quarn::kStripTransparent};
		k.data[0] = 34;
		k.transparent = 9;
		c.push_back(k);
		c.push_back(withCodec(k, "basic bits of codec 14 draw over them", 14, {{5, 4, 4, 9, 8, 9, 10, 9}},
		                      Quarn::kStripOpaque));
	}
	c.push_back({"basic bits of eight-bit colours",
	             StripBytes({28, 1}).code("10").value(250, 8).code("110 111 0 0 0 10").value(7, 8).bytes(),
	             1,
	             {{1, 250, 249, 250, 250, 250, 250, 7}},
	             Quarn::kStripOpaque});
	{
		// A repeat of 3 paints three more pixels before the next code; a repeat of 1 never ends.
		const std::vector<byte> majmin = StripBytes({64, 20})
		                                     .code("11 001")
		                                     .value(3, 8)
		                                     .code("11 111 11 000 10")
		                                     .value(12, 4)
		                                     .code("0 11 001")
		                                     .value(1, 8)
		                                     .bytes();
		c.push_back({"major/minor codes and repeats",
		             majmin,
		             2,
		             {{20, 20, 20, 20, 23, 19, 12, 12}, {12, 12, 12, 12, 12, 12, 12, 12}},
		             Quarn::kStripOpaque});
		Case k{"major/minor of codec 84 keeps the transparent colour's pixels",
		       majmin,
		       2,
		       {{20, 20, 20, 20, 23, 19, kKeep, kKeep}, std::vector<int>(8, kKeep)},
		       Quarn::kStripTransparent};
		k.data[0] = 84;
		k.transparent = 12;
		c.push_back(k);
	}
	{
		// After 1 1: 0 0 1 (v = 4) adds 1, 1 1 0 (v = 3) subtracts 1.
		const std::vector<byte> he =
		    StripBytes({134, 40}).code("11 001 11 110 11 000 11 111 10").value(3, 4).code("0 11 100").bytes();
		c.push_back({"HE delta codes", he, 1, {{40, 41, 40, 36, 40, 3, 3, 0}}, Quarn::kStripOpaque});
		Case k{"HE delta of codec 144 keeps the transparent colour's pixels",
		       he,
		       1,
		       {{40, 41, 40, 36, 40, kKeep, kKeep, 0}},
		       Quarn::kStripTransparent};
		k.data[0] = 144;
		k.transparent = 3;
		c.push_back(k);
	}
	return c;
}

TEST(QuarnStripCodecs, EveryFamilyDecodesItsStripPixelForPixel) {
	for (const Case &c : cases()) {
		SCOPED_TRACE(c.name);
		const Decoded d = Decoder(c).decode(c.data);
		EXPECT_EQ(d.result, c.result);
		for (int y = 0; y < c.height; ++y) {
			for (int x = 0; x < 8; ++x) {
				const int want = c.rows[y][x] == kKeep ? kFill : mapped(c.rows[y][x]);
				EXPECT_EQ(d.pixel(x, y), want) << "pixel " << x << "," << y;
			}
			// Nothing lands beside the strip.
			for (int x = 0; x < kPitch; ++x)
				if (x < kLeftOfStrip || x >= kLeftOfStrip + 8)
					EXPECT_EQ(d.buffer[(size_t)y * kPitch + x], kFill) << "byte " << x << " of row " << y;
		}
	}
}

TEST(QuarnStripCodecs, AStripCutShortIsReportedWithoutAReadPastIt) {
	for (const Case &c : cases()) {
		SCOPED_TRACE(c.name);
		Decoder decoder(c);
		for (size_t n = 0; n < c.data.size(); ++n) {
			const std::vector<byte> cut(c.data.begin(), c.data.begin() + (long)n);
			// The 16-colour games have no codec byte, so their empty strip is cut short too.
			EXPECT_EQ(decoder.decode(cut).result, Quarn::kStripTruncated) << n << " of " << c.data.size() << " bytes";
		}
	}
}

TEST(QuarnStripCodecs, TheCopyFromTheLeftInColumnZeroReadsTheNeighbourOrColourZero) {
	const Case c{"copy left", {10, 0x82, 0x6E}, 1, {}, Quarn::kStripOpaque};
	Decoder decoder(c);
	const Decoded beside = decoder.decode(c.data, true);
	EXPECT_EQ(beside.pixel(0, 0), kFill) << "the byte on the strip's left";
	EXPECT_EQ(beside.pixel(1, 0), kFill);
	const Decoded edge = decoder.decode(c.data, false);
	EXPECT_EQ(edge.pixel(0, 0), mapped(0)) << "the room's left edge";
	EXPECT_EQ(edge.pixel(1, 0), mapped(0));
	for (int x = 2; x < 8; ++x)
		EXPECT_EQ(edge.pixel(x, 0), mapped(14));
}

TEST(QuarnStripCodecs, CodecNumbersWithoutAFormatAreFatal) {
	ScriptRig rig(5);
	const int unknown[] = {0,  5,  6,  11, 12,  13,  19,  23,  29,  33,  39,  43,  49,
	                       63, 69, 83, 89, 103, 109, 123, 129, 133, 139, 142, 150, 255};
	for (int codec : unknown) {
		byte data[64] = {(byte)codec};
		byte out[8 * 4];
		EXPECT_EQ(rig.expectFatal([&] { rig.vm()._gdi->decompressBitmap(out, 8, data, sizeof(data), 4); }),
		          "Gdi::decompressBitmap: default case " + std::to_string(codec));
	}
}

TEST(QuarnStripCodecsDeathTest, AnUnknownCodecEndsTheProgramWithItsNumber) {
	EXPECT_DEATH(
	    {
		    QuarnTest::Harness h;
		    Quarn::QuarnEngine &vm = h.createEngine(QuarnTest::Harness::record(5));
		    byte data[16] = {42};
		    byte out[8 * 2];
		    vm._gdi->decompressBitmap(out, 8, data, sizeof(data), 2);
	    },
	    "Gdi::decompressBitmap: default case 42!");
}

TEST(QuarnMajMinBitReader, LinesGoOutAtTheirStrideAndSkipsKeepTheStream) {
	const std::vector<byte> stream = StripBytes({7}).code("0 10").value(200, 8).code("11 101 0 0").bytes();
	Quarn::MajMinBitReader r;
	r.setup(8, stream.data(), stream.data() + stream.size());
	byte line[6] = {};
	r.decodeLine(line, 3, 2);
	EXPECT_EQ(line[0], 7);
	EXPECT_EQ(line[2], 7);
	EXPECT_EQ(line[4], 200);
	EXPECT_EQ(line[1], 0) << "the stride leaves the bytes between alone";
	r.skip(1);
	EXPECT_EQ(r.colour(), 201) << "1 1 101: v = 5 adds 1";
	EXPECT_FALSE(r.overrun());
	r.skip(40);
	EXPECT_TRUE(r.overrun()) << "codes past the stream's end are made up, and said to be";
}

TEST(QuarnMajMinBitReader, LinesOfRandomStreamsAreTheSameAtEveryStride) {
	// A line one byte apart fills its runs at once; two apart it goes a pixel at a time.
	std::mt19937 rng(16);
	for (int round = 0; round < 200; ++round) {
		std::vector<byte> stream(1 + rng() % 40);
		const uint32 density = rng() % 4;
		for (byte &b : stream) {
			b = (byte)rng();
			for (uint32 k = 0; k < density; ++k)
				b &= (byte)rng();
		}
		const int count = 1 + (int)(rng() % 300);
		Quarn::MajMinBitReader packed, spread;
		packed.setup(8, stream.data(), stream.data() + stream.size());
		spread.setup(8, stream.data(), stream.data() + stream.size());
		std::vector<byte> a((size_t)count, 0xEE), b((size_t)count * 2, 0xEE);
		packed.decodeLine(a.data(), count, 1);
		spread.decodeLine(b.data(), count, 2);
		for (int i = 0; i < count; ++i)
			ASSERT_EQ(a[i], b[2 * i]) << "round " << round << ", pixel " << i;
		EXPECT_EQ(packed.overrun(), spread.overrun());
	}
}

// The bit-stream codecs read one bit at a time, as their codes are written: bits past the end
// read as 0 and mark the strip cut short. Answers the colours in pixel order.
struct BitByBit {
	const std::vector<byte> &data;
	size_t at = 16; // the stream starts after the codec and the first colour
	bool over = false;
	uint32 get(int n) {
		uint32 v = 0;
		for (int k = 0; k < n; ++k, ++at) {
			if (at / 8 >= data.size())
				over = true;
			else
				v |= (uint32)((data[at / 8] >> (at % 8)) & 1) << k;
		}
		return v;
	}
};

std::vector<int> decodeBitByBit(int codec, const std::vector<byte> &data, int pixels, bool &over) {
	static const int kHEDelta[8] = {-4, -3, -2, -1, 1, 2, 3, 4};
	BitByBit b{data};
	const int shift = codec % 10;
	const bool majMin = codec >= 64 && codec <= 128, heDelta = codec >= 134;
	int col = data.size() >= 2 ? data[1] : 0, inc = -1, step = 1, repeat = 0;
	bool forever = false;
	std::vector<int> out;
	for (int k = 0; k < pixels; ++k) {
		out.push_back(col);
		if (k == pixels - 1)
			break;
		if (forever || repeat > 0) {
			--repeat;
			continue;
		}
		if (!b.get(1))
			continue;
		if (codec == 7) {
			if (!b.get(1)) {
				col += step;
				step = -step;
			} else if (!b.get(1)) {
				col -= step;
			} else {
				step = 1;
				col = (int)b.get(8);
			}
		} else if (!b.get(1)) {
			col = (int)b.get(shift);
			inc = -1;
		} else if (majMin) {
			const int v = (int)b.get(3);
			if (v != 4) {
				col += v - 4;
			} else {
				repeat = (int)b.get(8) - 1;
				forever = repeat <= 0;
			}
		} else if (heDelta) {
			col += kHEDelta[b.get(3)];
		} else {
			if (b.get(1))
				inc = -inc;
			col += inc;
		}
		col &= 0xFF;
	}
	over = b.over || data.size() < 2;
	return out;
}

// Codecs 8 and 9 read a header at a time: a / 2 + 1 pixels, one colour when bit 0 is set, else
// as many colour bytes. A strip cut short leaves its last pixels as they were (-1).
std::vector<int> decodeThreeDO(const std::vector<byte> &data, int pixels, bool &over) {
	std::vector<int> out;
	size_t at = 1;
	over = false;
	while ((int)out.size() < pixels) {
		if (at >= data.size()) {
			over = true;
			break;
		}
		const int a = data[at++];
		const int count = std::min(a / 2 + 1, pixels - (int)out.size());
		if (a & 1 ? at >= data.size() : data.size() - at < (size_t)count) {
			over = true;
			break;
		}
		for (int k = 0; k < count; ++k)
			out.push_back(a & 1 ? data[at] : data[at + k]);
		at += a & 1 ? 1 : count;
	}
	out.resize(pixels, -1);
	return out;
}

// Codec 2 reads (count - 1, colour) pairs; a strip cut short leaves its last pixels as they
// were (-1).
std::vector<int> decodeRunPairs(const std::vector<byte> &data, int pixels, bool &over) {
	std::vector<int> out;
	size_t at = 1;
	over = false;
	while ((int)out.size() < pixels) {
		if (data.size() - at < 2) {
			over = true;
			break;
		}
		const int count = std::min(data[at] + 1, pixels - (int)out.size());
		out.insert(out.end(), (size_t)count, data[at + 1]);
		at += 2;
	}
	out.resize(pixels, -1);
	return out;
}

TEST(QuarnStripCodecs, RandomStreamsDecodeAsTheirCodesReadOneAtATime) {
	std::mt19937 rng(131);
	const int codecs[] = {2,  7,  8,  9,  14,  16,  18,  24,  28,  34,  38,  44, 48,
	                      64, 68, 84, 88, 104, 108, 124, 128, 134, 138, 143, 148};
	for (int codec : codecs) {
		for (int round = 0; round < 40; ++round) {
			// Some strips taller than the decoders' buffer, which take the row-by-row path.
			const int height = round % 8 == 7 ? 500 + (int)(rng() % 24) : 1 + (int)(rng() % 60);
			Case c{"random", {}, height, {}, Quarn::kStripOpaque};
			c.transparent = (int)(rng() % 4);
			c.data.push_back((byte)codec);
			const size_t n = rng() % (size_t)(c.height * 12 + 2);
			// Sparse bits as well as dense ones, so that runs of 0 codes come long and short.
			const uint32 density = rng() % 4;
			for (size_t i = 0; i < n; ++i) {
				byte v = (byte)rng();
				for (uint32 k = 0; k < density; ++k)
					v &= (byte)rng();
				c.data.push_back(v);
			}
			SCOPED_TRACE(testing::Message() << "codec " << codec << ", round " << round);
			bool over = false;
			const bool threeDO = codec == 8 || codec == 9;
			const std::vector<int> colours = codec == 2 ? decodeRunPairs(c.data, 8 * c.height, over)
			                                 : threeDO  ? decodeThreeDO(c.data, 8 * c.height, over)
			                                            : decodeBitByBit(codec, c.data, 8 * c.height, over);
			const bool column = codec == 2 || codec == 7 || (codec > 9 && codec < 64 && (codec / 10) % 2 == 1);
			const bool transparent = codec == 8 || (codec >= 34 && codec <= 48) || (codec >= 84 && codec <= 88) ||
			                         (codec >= 124 && codec <= 128) || codec >= 143;
			const Decoded d = Decoder(c).decode(c.data);
			EXPECT_EQ(d.result, over          ? Quarn::kStripTruncated
			                    : transparent ? Quarn::kStripTransparent
			                                  : Quarn::kStripOpaque);
			// A strip whose colour is missing writes nothing.
			if (c.data.size() < 2 && !(codec >= 64 && codec <= 128) && !threeDO && codec != 2)
				continue;
			for (int k = 0; k < 8 * c.height; ++k) {
				const int x = column ? k / c.height : k % 8, y = column ? k % c.height : k / 8;
				const bool kept = colours[k] < 0 || (transparent && colours[k] == c.transparent);
				const int want = kept ? kFill : mapped(colours[k]);
				ASSERT_EQ(d.pixel(x, y), want) << "pixel " << k << " of " << 8 * c.height;
			}
		}
	}
}

} // namespace
