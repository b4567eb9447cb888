#include "amiga_banks.h"

#include <cmath>
#include <set>

namespace testgame {

namespace {

const uint32_t kNoInstrument = 0x80000000;

void be16(Bytes &b, int v) {
	b.push_back((uint8_t)(v >> 8));
	b.push_back((uint8_t)v);
}
void be32(Bytes &b, uint32_t v) {
	for (int i = 0; i < 4; ++i)
		b.push_back((uint8_t)(v >> (24 - 8 * i)));
}

// A sample's 36-byte header, its 8-bit signed data and the two spare bytes its span counts.
Bytes sampleBlock(const AmigaSample &s) {
	Bytes b;
	for (int v : {s.period, s.note, s.low, s.high, s.sustain, s.type})
		be16(b, v);
	b.resize(b.size() + 8, 0);
	be32(b, (uint32_t)s.loopStart);
	be32(b, (uint32_t)s.loopEnd);
	for (int v : {s.attack, s.release, s.releaseFlag, s.decay})
		be16(b, v);
	const double pi = std::acos(-1.0);
	for (int i = 0; i < s.sinePeriod * s.cycles; ++i)
		b.push_back((uint8_t)(int)std::lround(s.amplitude * std::sin(2 * pi * i / s.sinePeriod)));
	b.push_back(0);
	b.push_back(0);
	return b;
}

// The program table at 16, then per instrument 552 spare bytes, ten sample offsets from 594 (-1
// ends the list, the tenth the end of the last sample) and the samples.
Bytes bank(const std::vector<AmigaProgram> &programs, int number) {
	Bytes out(16 + 128 * 4, 0);
	for (int p = 0; p < 128; ++p)
		setBe32(out, 16 + 4 * p, kNoInstrument);
	for (const AmigaProgram &p : programs) {
		if (p.bank != number)
			continue;
		if (p.inFile) {
			setBe32(out, 16 + 4 * p.program, kNoInstrument | (uint32_t)p.inFile);
			continue;
		}
		const size_t o = out.size();
		setBe32(out, 16 + 4 * p.program, (uint32_t)o);
		out.resize(o + 594, 0);
		uint32_t at = 0;
		for (size_t i = 0; i < p.samples.size(); ++i) {
			setBe32(out, o + 552 + 4 * i, at);
			const Bytes s = sampleBlock(p.samples[i]);
			append(out, s);
			at += (uint32_t)s.size();
		}
		for (size_t i = p.samples.size(); i < 9; ++i)
			setBe32(out, o + 552 + 4 * i, 0xFFFFFFFF);
		setBe32(out, o + 552 + 36, at);
	}
	return out;
}

} // namespace

std::vector<std::pair<std::string, Bytes>> amigaBankFiles(const std::vector<AmigaProgram> &programs) {
	std::set<int> numbers;
	for (const AmigaProgram &p : programs)
		numbers.insert(p.bank);
	std::vector<std::pair<std::string, Bytes>> files;
	for (int n : numbers)
		files.push_back({"amiga" + std::to_string(n) + ".ims", bank(programs, n)});
	return files;
}

} // namespace testgame
