#ifndef AUDIO_SOFTSYNTH_FMTOWNS_PC98_FMSYNTH_TABLES_H
#define AUDIO_SOFTSYNTH_FMTOWNS_PC98_FMSYNTH_TABLES_H

#include "common/types.h"

// The lookup tables every operator of one synthesizer shares. The phase, detune and rate
// tables depend on the chip's rate shift (its clock), the rate index table on whether the
// chip has three or six FM channels.
struct TownsPC98_FmSynthTables {
	TownsPC98_FmSynthTables(int rateShift, bool sixChannels);

	int32 frequency[4096]; // phase base per doubled F-number, block 7
	int32 detune[8 * 32];  // per DT row and key code
	int32 sine[1024];      // 2 x log attenuation, bit 0 the sign
	int32 level[13 * 512]; // log attenuation back to a signed amplitude
	uint8 rateIndex[130];  // start of an effective rate's row in kIncrement
	uint8 rateShift[130];  // how many ticks an effective rate waits between steps

	// Envelope steps, rows of 8; row 18 (index 144) never moves.
	static const uint8 kIncrement[152];
};

#endif
