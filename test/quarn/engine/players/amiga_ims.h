#ifndef TEST_QUARN_ENGINE_PLAYERS_AMIGA_IMS_H
#define TEST_QUARN_ENGINE_PLAYERS_AMIGA_IMS_H

// "amigaN.ims" instrument banks written for the tests, in the layout devtools/make-amiga-ims.py
// writes: the program table at 16, each instrument's ten sample offsets 552 bytes in, its samples
// from 594 on, each a 36-byte header, the data and two spare bytes.

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace QuarnTest {

struct ImsSample {
	unsigned period = 428, note = 60;
	int low = 0, high = 127, sustain = 62, type = 0;
	unsigned loopStart = 0, loopEnd = 0;
	int attack = 0, release = 0, releaseFlag = 0, decay = 0;
	std::string data;
	int spanAdjust = 0; // added to the span the offsets give
};

struct ImsProgram {
	unsigned entry = 0; // when not 0, the table entry as it stands
	std::vector<ImsSample> samples;
};

inline void putBE(std::string &b, size_t at, unsigned v, int bytes) {
	if (b.size() < at + bytes)
		b.resize(at + bytes, '\0');
	for (int i = 0; i < bytes; ++i)
		b[at + i] = (char)(v >> (8 * (bytes - 1 - i)));
}

// A bank; programs not named have the entry 0x80000000 (no instrument).
inline std::string imsBank(const std::map<int, ImsProgram> &programs) {
	std::string b(16 + 128 * 4, '\0');
	for (int p = 0; p < 128; ++p)
		putBE(b, 16 + 4 * p, 0x80000000u, 4);
	for (const auto &kv : programs) {
		const ImsProgram &prog = kv.second;
		if (prog.entry) {
			putBE(b, 16 + 4 * kv.first, prog.entry, 4);
			continue;
		}
		const size_t o = b.size();
		putBE(b, 16 + 4 * kv.first, (unsigned)o, 4);
		b.resize(o + 594, '\0');
		unsigned offset = 0;
		std::vector<unsigned> offsets;
		std::string body;
		for (const ImsSample &s : prog.samples) {
			offsets.push_back(offset);
			std::string h;
			putBE(h, 0, s.period, 2);
			putBE(h, 2, s.note, 2);
			putBE(h, 4, (unsigned)s.low, 2);
			putBE(h, 6, (unsigned)s.high, 2);
			putBE(h, 8, (unsigned)s.sustain, 2);
			putBE(h, 10, (unsigned)s.type, 2);
			putBE(h, 20, s.loopStart, 4);
			putBE(h, 24, s.loopEnd, 4);
			putBE(h, 28, (unsigned)s.attack, 2);
			putBE(h, 30, (unsigned)s.release, 2);
			putBE(h, 32, (unsigned)s.releaseFlag, 2);
			putBE(h, 34, (unsigned)s.decay, 2);
			h += s.data;
			h += std::string(2, '\0');
			body += h;
			offset += (unsigned)h.size() + s.spanAdjust;
		}
		for (int i = 0; i < 10; ++i)
			putBE(b, o + 552 + 4 * i, i < (int)offsets.size() ? offsets[i] : i == 9 ? offset : 0xFFFFFFFFu, 4);
		b += body;
	}
	return b;
}

// cycles of a sine of period bytes each.
inline std::string imsSine(int period, int cycles) {
	std::string s;
	for (int i = 0; i < period * cycles; ++i)
		s += (char)(signed char)std::lround(100 * std::sin(2 * M_PI * i / period));
	return s;
}

} // namespace QuarnTest

#endif
