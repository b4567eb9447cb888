/*
 * Composes the text description of a one-room game whose picture data are computed here instead of
 * being read from picture files. Each strip, 8 pixels wide, is encoded on its own, smap packs the
 * strips into one block behind a table of offsets, and hex turns the block into text for the
 * description. The game's script loads the room and then loops for ever, so the picture stays up.
 */
#include "hand_room.h"

#include "support/bit_writer.h"

#include <cstdio>
#include <vector>

namespace QuarnTest {

namespace {

const int kRows = 128;

// Cells of 8 by 16 pixels take the colours 1 to 15 in turn, never 0: at (16, 32) the sum is 2 + 2,
// so the colour is 5. A cell is as wide as a strip, so inside a strip the colour changes only
// every 16 rows.
int background(int x, int y) {
	return 1 + ((x / 8 + y / 16) % 15);
}

std::string hex(const std::vector<unsigned char> &bytes) {
	std::string out = "hex{";
	char buf[4];
	for (size_t i = 0; i < bytes.size(); ++i) {
		snprintf(buf, sizeof(buf), "%02x", bytes[i]);
		out += (i % 32 == 0) ? "\n    " : " ";
		out += buf;
	}
	return out + " }";
}

void append(std::vector<unsigned char> &out, const std::vector<unsigned char> &bytes) {
	out.insert(out.end(), bytes.begin(), bytes.end());
}

void appendLE32(std::vector<unsigned char> &out, unsigned v) {
	for (int i = 0; i < 4; ++i)
		out.push_back((unsigned char)(v >> (8 * i)));
}

void appendBlock(std::vector<unsigned char> &out, const char *tag, const std::vector<unsigned char> &payload) {
	out.insert(out.end(), tag, tag + 4);
	// The size counts the 8 bytes of tag and size too and is written big-endian, unlike the
	// little-endian strip offsets.
	const unsigned size = (unsigned)payload.size() + 8;
	for (int i = 3; i >= 0; --i)
		out.push_back((unsigned char)(size >> (8 * i)));
	append(out, payload);
}

std::vector<unsigned char> smap(const std::vector<std::vector<unsigned char>> &strips) {
	std::vector<unsigned char> payload;
	// Offsets count from the block's tag, so the first strip lies behind the 8 header bytes and
	// the table: at 168 for 40 strips.
	unsigned at = 8 + 4 * (unsigned)strips.size();
	for (const auto &s : strips) {
		appendLE32(payload, at);
		at += (unsigned)s.size();
	}
	for (const auto &s : strips)
		append(payload, s);
	std::vector<unsigned char> out;
	appendBlock(out, "SMAP", payload);
	return out;
}

// Codec 24: the basic stream in row order with 4-bit colours; a 0 keeps the colour, 1 0 and
// four bits set a new one.
std::vector<unsigned char> basicRowStrip(int strip) {
	TestSupport::LsbBitWriter bits;
	int colour = background(8 * strip, 0);
	// Pixel 0 is the colour byte at the strip's head, so the bits begin with pixel 1.
	for (int p = 1; p < 8 * kRows; ++p) {
		const int c = background(8 * strip + p % 8, p / 8);
		if (c == colour) {
			bits.bits(0, 1);
		} else {
			bits.bits(1, 1);
			bits.bits(0, 1);
			bits.bits((unsigned)c, 4);
			colour = c;
		}
	}
	std::vector<unsigned char> out = {24, (unsigned char)background(8 * strip, 0)};
	const std::string tail = bits.bytes();
	out.insert(out.end(), tail.begin(), tail.end());
	return out;
}

std::vector<unsigned char> rawStrip(int colour, int rows) {
	std::vector<unsigned char> s(1 + 8 * (size_t)rows, (unsigned char)colour);
	s[0] = 1;
	return s;
}

} // namespace

std::string handRoomGame(const std::string &gameId) {
	std::vector<std::vector<unsigned char>> strips;
	for (int i = 0; i < 40; ++i)
		strips.push_back(basicRowStrip(i));
	std::vector<unsigned char> palette(3 * 22, 0);
	for (int i = 1; i < 16; ++i) {
		palette[3 * i] = (unsigned char)(i * 16);
		palette[3 * i + 1] = (unsigned char)(255 - i * 16);
		palette[3 * i + 2] = (unsigned char)((i * 40) % 256);
	}
	// Colours 20 and 21, which the background never uses, are full red and full blue for the
	// object's two strips.
	palette[3 * 20] = 255;
	palette[3 * 21 + 2] = 255;

	return "game id=" + gameId + " gid=11 version=5 platform=pc language=en features=xor pattern=" + gameId +
	       ".%03d method=kGenDiskNumber\n"
	       "maxs variables=800 bitvariables=2048 localobjects=200 charsets=3 inventory=80\n"
	       "room 1 name=hand width=320 height=128 disk=1\n"
	       "  palette " +
	       hex(palette) + "\n  image " + hex(smap(strips)) +
	       "\n"
	       "  entry asm{ stopObjectCode }\n"
	       "  exit asm{ stopObjectCode }\n"
	       "  object 100 name=\"sign\" x=32 y=32 width=16 height=32 walkx=40 walky=70 dir=2 state=1\n"
	       "    objimage " +
	       hex(smap({rawStrip(20, 32), rawStrip(21, 32)})) +
	       "\n"
	       "end\n"
	       "script 1 room=1 asm{\n"
	       "    loadRoom 1\n"
	       "  wait:\n"
	       "    breakHere\n"
	       "    jumpRelative wait\n"
	       "}\n";
}

} // namespace QuarnTest
