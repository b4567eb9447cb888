/*
 * Builds a whole installer image in memory from the public fields a test sets. bytes() writes the
 * stub, the marker and the header region, then the tags, and last the member data, to which the
 * file list refers by offset. That list has two layouts, chosen by secondForm, and the header
 * checksum is mixed into some of the checksums in either. Patches are put together beforehand with
 * Delta, whose instructions and literals become two blocks of the member data.
 */
#ifndef TEST_SUPPORT_CLICKTEAM_WRITER_H
#define TEST_SUPPORT_CLICKTEAM_WRITER_H

// Writes Clickteam installers for tests, after the format's layout tables: no tool on
// Debian produces them. Compressed data uses the Clickteam deflate variant's stored blocks;
// patches are written instruction by instruction.

#include "support/byte_builder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

class ClickteamWriter {
public:
	// Rotates v left by one bit and adds the next little-endian word, then does the same for each
	// left-over byte. From 0, the bytes 01 00 00 00 02 give 1, then 2 + 2 = 4.
	static uint32_t checksum(uint32_t v, const std::string &s) {
		size_t i = 0;
		for (; i + 4 <= s.size(); i += 4) {
			uint32_t w =
			    (uint8_t)s[i] | (uint8_t)s[i + 1] << 8 | (uint8_t)s[i + 2] << 16 | (uint32_t)(uint8_t)s[i + 3] << 24;
			v = ((v << 1) | (v >> 31)) + w;
		}
		for (; i < s.size(); ++i)
			v = ((v << 1) | (v >> 31)) + (uint8_t)s[i];
		return v;
	}

	// Clickteam-variant deflate made of stored blocks (type code 7, no length complement).
	static std::string deflate(const std::string &data) {
		std::string out;
		size_t at = 0;
		// Runs at least once, so empty data still gives a final block, 0F 00 00. 70000 bytes
		// become a block of 65535 under 07 and a last one of 4465 under 0F.
		do {
			const size_t n = data.size() - at < 65535 ? data.size() - at : 65535;
			const bool last = at + n == data.size();
			out.push_back((char)(7 | (last ? 8 : 0)));
			out.push_back((char)(n & 0xFF));
			out.push_back((char)(n >> 8));
			out += data.substr(at, n);
			at += n;
		} while (at < data.size());
		return out;
	}

	// The instructions and literals of a patch, tracking the reference position.
	class Delta {
	public:
		// A run holds up to 32 bytes, as its length less one has five bits: 40 bytes give the
		// instructions 9F and 87. The reference position does not move.
		Delta &literal(const std::string &bytes) {
			for (size_t i = 0; i < bytes.size(); i += 32) {
				const std::string part = bytes.substr(i, 32);
				instr.push_back((char)(0x80 | (part.size() - 1)));
				literals += part;
			}
			return *this;
		}
		// Copies len bytes of the reference from absolute position pos; wide32 forces the
		// 32-bit distance form.
		Delta &copy(uint32_t pos, uint32_t len, bool wide32 = false) {
			// The long form stores the length less 129 in 16 bits: 300 becomes 00 AB 00, while 100
			// is the single byte 63.
			if (len >= 129) {
				instr.push_back(0);
				instr.push_back((char)((len - 129) & 0xFF));
				instr.push_back((char)((len - 129) >> 8));
			} else {
				instr.push_back((char)(len - 1));
			}
			// The distance counts from the end of the last copy, so a copy that carries straight
			// on has 0, written as 80. Each wider form starts where the narrower one ends: 100
			// gives 00 44, and -33 gives 7F FF, where the mask keeps the sign bits out of the
			// form's tag bits.
			const int32_t d = (int32_t)(pos - refPos);
			if (wide32) {
				instr += std::string("\xD0\x00\x00", 3);
				for (int s = 24; s >= 0; s -= 8)
					instr.push_back((char)((uint32_t)d >> s));
			} else if (d >= 0 && d < 32) {
				instr.push_back((char)(0x80 | d));
			} else if (d >= -32 && d < 0) {
				instr.push_back((char)(0xA0 | (d + 64 - 32)));
			} else if (d >= 32 && d < 32 + 0x4000) {
				const uint32_t v = (uint32_t)(d - 32);
				instr.push_back((char)(v >> 8));
				instr.push_back((char)v);
			} else if (d < -32 && d >= -32 - 0x4000) {
				const uint32_t v = ((uint32_t)(d + 32)) & 0x3FFF;
				instr.push_back((char)(0x40 | (v >> 8)));
				instr.push_back((char)v);
			} else if (d >= 16416) {
				const uint32_t v = (uint32_t)(d - 16416);
				instr.push_back((char)(0xC0 | (v >> 16)));
				instr.push_back((char)(v >> 8));
				instr.push_back((char)v);
			} else {
				const uint32_t v = ((uint32_t)(d + 16416)) & 0x1FFFFF;
				instr.push_back((char)(0xE0 | (v >> 16)));
				instr.push_back((char)(v >> 8));
				instr.push_back((char)v);
			}
			refPos = pos + len;
			return *this;
		}
		std::string instr, literals;
		uint32_t refPos = 0;
	};

	struct File {
		std::string name;
		// For a patch in the second form this is the expected result: its length and checksum are
		// written, the bytes themselves are not.
		std::string contents;
		// Second form only: a patch from these references (reference bytes, delta).
		bool patch = false;
		std::vector<std::pair<std::string, Delta>> references;
		bool compressBlocks = false;    // patch blocks deflated
		uint32_t storedChecksum = 1;    // 1: the real one; anything else is written as it is
		uint8_t blockFlagsOverride = 0; // non-zero: written as the first patch block's flags
	};

	std::vector<File> files;
	bool secondForm = false;
	std::string text = "Setup text"; // a 0x1237 tag; empty for none
	bool compressFileList = false;
	std::string stub = std::string("MZ") + std::string(62, '\x01');
	uint32_t dataValue = 0x12345678; // the value at the data offset

	// The text's sum carries on from the header region's, with its words starting afresh. The zero
	// byte that ends the text in its tag is not counted.
	uint32_t headerChecksum() const {
		uint32_t v = checksum(0, headerRegion());
		return text.empty() ? v : checksum(v, text);
	}

	std::string bytes() const {
		ByteBuilder b;
		b.raw(0, stub);
		const size_t marker = b.append(std::string("wwgT\x29\x48", 6));
		b.append(std::string(4, '\0'));
		b.append(headerRegion());
		b.append("wwINSE");
		b.append(std::string(10, '\0'));
		// Fills the four zeros reserved after the six-byte marker, now that the offset where the
		// tags start is known.
		b.u32(marker + 6, (uint32_t)b.size());
		const uint32_t hc = headerChecksum();

		// Member data, relative to the data offset: the value first.
		std::string data(4, '\0');
		for (int i = 0; i < 4; ++i)
			data[i] = (char)(dataValue >> (8 * i));
		std::string list;
		uint32_t count = 0;
		for (const File &f : files) {
			const uint32_t crc = f.storedChecksum == 1 ? checksum(0, f.contents) : f.storedChecksum;
			ByteBuilder e;
			if (!secondForm) {
				const std::string packed = deflate(f.contents);
				// The offset is taken before this file's bytes are added, so the first file is at
				// 4, right after the value.
				e.u32(6, (uint32_t)data.size()).u32(10, (uint32_t)packed.size()).u32(14, (uint32_t)f.contents.size());
				// Only the real checksum is combined with the header's; an override goes in
				// untouched.
				e.u32(18, f.storedChecksum == 1 ? crc ^ hc : crc).raw(36, f.name + std::string(1, '\0'));
				data += packed;
			} else {
				std::vector<std::string> descs;
				if (!f.patch) {
					const std::string packed = deflate(f.contents);
					descs.push_back(desc(0, 0, (uint32_t)data.size(), (uint32_t)packed.size()));
					data += packed;
				}
				for (const auto &r : f.references) {
					descs.push_back(
					    desc(checksum(0, r.first) ^ hc, (uint32_t)r.first.size(), (uint32_t)data.size(), 0));
					data += block(r.second.instr, f.compressBlocks, f.blockFlagsOverride) +
					        block(r.second.literals, f.compressBlocks, 0);
				}
				e.u8(7, 0).u8(8, f.patch ? 0 : 2).u32(10, (uint32_t)f.contents.size()).u32(14, crc);
				// The descriptors follow the name and its zero byte: for a.txt they start at 54 +
				// 5 + 1 = 60.
				e.u16(18, (uint32_t)descs.size()).u16(22, (uint32_t)(54 + f.name.size() + 1));
				e.raw(54, f.name + std::string(1, '\0'));
				for (const std::string &d : descs)
					e.append(d);
			}
			e.u32(0, (uint32_t)e.size());
			list += e.str();
			++count;
		}
		ByteBuilder fl;
		fl.u32(0, count).raw(4, list);
		std::string listBytes = fl.str();

		if (!text.empty())
			b.append(tag(0x1237, text + std::string(1, '\0'), false));
		b.append(tag(secondForm ? 0x1242 : 0x123A, listBytes, compressFileList));
		b.append(std::string("\x7F\x7F\0\0\4\0\0\0", 8));
		b.append(std::string(4, '\0'));
		b.append(data);
		return b.str();
	}

	// A compressed body starts with its unpacked length, and the tag's own length counts those
	// four bytes too.
	static std::string tag(uint16_t id, const std::string &contents, bool compressed) {
		std::string body = contents;
		if (compressed) {
			ByteBuilder c;
			c.u32(0, (uint32_t)contents.size()).raw(4, deflate(contents));
			body = c.str();
		}
		ByteBuilder t;
		t.u16(0, id).u16(2, compressed ? 1 : 0).u32(4, (uint32_t)body.size()).raw(8, body);
		return t.str();
	}

private:
	std::string headerRegion() const { return "wwINSS" + std::string("header of the installer"); }

	static std::string desc(uint32_t crc, uint32_t size, uint32_t offset, uint32_t dataSize) {
		ByteBuilder d;
		d.u32(0, crc).u32(4, size).u32(8, offset).u32(12, dataSize);
		return d.str();
	}
	// The override replaces only the flags byte; the layout still follows compressed. Deflated
	// bytes start at 9, after two 32-bit lengths, plain ones at 3, after one 16-bit length.
	static std::string block(const std::string &bytes, bool compressed, uint8_t flagsOverride) {
		ByteBuilder h;
		if (compressed) {
			const std::string packed = deflate(bytes);
			h.u8(0, flagsOverride ? flagsOverride : 7).u32(1, (uint32_t)bytes.size()).u32(5, (uint32_t)packed.size());
			h.append(packed);
		} else {
			h.u8(0, flagsOverride).u16(1, (uint32_t)bytes.size()).append(bytes);
		}
		return h.str();
	}
};

} // namespace TestSupport

#endif
