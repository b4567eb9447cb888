/*
 * Builds the image of a TFMX module from lists that a test fills in. Track steps come from step()
 * or command() and go out in the order of those calls, while cmd() makes the entries of patterns
 * and macros. bytes() then lays everything out in big-endian and changes nothing, so it can be
 * called again after further additions.
 */
#ifndef TEST_SUPPORT_AUDIO_TFMX_MODULE_H
#define TEST_SUPPORT_AUDIO_TFMX_MODULE_H

#include "common/types.h"

#include <array>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// A module of the layout with table offsets: effects at 0x200, pattern and macro tables at
// 0x600 and 0x800, track steps at 0xA00, then the patterns and the macros.
struct TfmxModule {
	typedef std::array<byte, 4> Entry;

	uint16 flags = 0;
	uint16 first = 0, last = 0, tempo = 125; // subsong 0
	std::vector<std::array<byte, 16>> steps;
	std::vector<std::vector<Entry>> patterns, macros;
	std::vector<std::array<byte, 8>> effects;

	// A slot left out stays FF 00: a single slot {1, 2} gives 01 02, then FF 00 seven times. The
	// 16 bytes have room for eight slots at most.
	void step(std::initializer_list<std::pair<byte, byte>> slots) {
		std::array<byte, 16> s;
		s.fill(0xFF);
		for (size_t i = 0; i < 8; ++i)
			s[2 * i + 1] = 0;
		size_t i = 0;
		for (const auto &slot : slots) {
			s[2 * i] = slot.first;
			s[2 * i + 1] = slot.second;
			++i;
		}
		steps.push_back(s);
	}
	void command(uint16 command, uint16 w2 = 0, uint16 w3 = 0) {
		std::array<byte, 16> s = {};
		const uint16 words[4] = {0xEFFE, command, w2, w3};
		for (int i = 0; i < 4; ++i) {
			s[2 * i] = (byte)(words[i] >> 8);
			s[2 * i + 1] = (byte)words[i];
		}
		steps.push_back(s);
	}

	std::string bytes() const {
		std::string out(0xA00, '\0');
		auto put16 = [&](size_t at, uint32 v) {
			out[at] = (char)(v >> 8);
			out[at + 1] = (char)v;
		};
		auto put32 = [&](size_t at, uint32 v) {
			put16(at, v >> 16);
			put16(at + 2, v & 0xFFFF);
		};
		out.replace(0, 10, "TFMX-SONG ");
		put16(0x0A, flags);
		put16(0x100, first);
		put16(0x140, last);
		put16(0x180, tempo);
		put32(0x1D0, 0xA00);
		put32(0x1D4, 0x600);
		put32(0x1D8, 0x800);
		for (size_t i = 0; i < effects.size(); ++i)
			out.replace(0x200 + 8 * i, 8, std::string(effects[i].begin(), effects[i].end()));
		for (const auto &s : steps)
			out += std::string(s.begin(), s.end());
		auto lists = [&](const std::vector<std::vector<Entry>> &list, size_t table) {
			for (size_t i = 0; i < list.size(); ++i) {
				// The table gets the offset the list is about to start at, so this has to come
				// before the append. With one step and a first pattern of two entries, the
				// patterns start at 0xA10 and 0xA18.
				put32(table + 4 * i, (uint32)out.size());
				for (const Entry &e : list[i])
					out += std::string(e.begin(), e.end());
			}
		};
		lists(patterns, 0x600);
		lists(macros, 0x800);
		return out;
	}
};

inline TfmxModule::Entry cmd(byte a, byte b, byte c, byte d) {
	return TfmxModule::Entry{{a, b, c, d}};
}

} // namespace TestSupport

#endif
