// The instrument banks of the Amiga iMUSE games, "amigaN.ims": the program table, and per
// program its sample records (a sine of the description's period and cycles) or the bank file
// that holds it.
#ifndef QUARN_TESTGAME_AMIGA_BANKS_H
#define QUARN_TESTGAME_AMIGA_BANKS_H

#include "bytes.h"

#include <string>
#include <vector>

namespace testgame {

struct AmigaSample {
	int period = 428, note = 60, low = 0, high = 127, sustain = 62, type = 0;
	int loopStart = 0, loopEnd = 0, attack = 0, release = 0, releaseFlag = 0, decay = 0;
	int sinePeriod = 32, cycles = 64, amplitude = 100; // the data: cycles of a sine
};

// Program `program` of bank file `bank`: its samples in order, or (inFile > 0) the bank file
// that holds it.
struct AmigaProgram {
	int bank = 1, program = 0, inFile = 0, line = 0;
	std::vector<AmigaSample> samples;
};

// The bank files the programs name, by file name, in the order of their numbers.
std::vector<std::pair<std::string, Bytes>> amigaBankFiles(const std::vector<AmigaProgram> &programs);

} // namespace testgame

#endif
