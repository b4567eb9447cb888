/*
 * Produces repeatable pseudo-random numbers by stepping one 32-bit state through three xor-shifts.
 * The constructor seeds that state from the configured value or else from the clock, so g_system
 * must exist first. Each draw advances the state once, so the order of calls decides the results.
 */
#include "common/random.h"

#include "common/config-manager.h"
#include "common/system.h"

namespace Common {

RandomSource::RandomSource(const String &name) {
	(void)name;
	assert(g_system);
	setSeed(makeSeed());
}

uint32 RandomSource::makeSeed() {
	if (ConfMan.hasKey(Settings::kRandomSeed))
		return (uint32)ConfMan.getInt(Settings::kRandomSeed);

	TimeDate time;
	g_system->getTimeAndDate(time, false);
	// A 31-day month and a 366-day year: only distinct seeds matter, not calendar accuracy.
	const uint32 t = (uint32)time.tm_sec + (uint32)time.tm_min * 60u + (uint32)time.tm_hour * 3600u +
	                 (uint32)time.tm_mday * 86400u + (uint32)time.tm_mon * 2678400u + (uint32)time.tm_year * 31622400u;
	return t * 1000u + g_system->getMillis(false);
}

void RandomSource::setSeed(uint32 seed) {
	// Zero would stay zero through every xor-shift, so it is replaced by 1.
	_randSeed = seed ? seed : 1;
}

void RandomSource::scramble() {
	uint32 s = _randSeed;
	s ^= s >> 13;
	s ^= s << 21;
	s ^= s >> 11;
	_randSeed = s;
}

uint32 RandomSource::scaled() {
	scramble();
	return _randSeed * 0xDEADBF03u;
}

uint32 RandomSource::getRandomNumber(uint32 max) {
	const uint32 r = scaled();
	// Here max + 1 would wrap to 0 and the remainder would divide by zero.
	if (max == 0xFFFFFFFFu)
		return r;
	return r % (max + 1);
}

uint RandomSource::getRandomBit() {
	scramble();
	return _randSeed & 1;
}

uint32 RandomSource::getRandomNumberRng(uint32 min, uint32 max) {
	const uint32 r = scaled();
	// Both ends count: 5 to 7 gives a range of 3. The full 32-bit span wraps to 0, and then every
	// r fits.
	const uint32 range = max - min + 1;
	if (range == 0)
		return min + r;
	return min + r % range;
}

int32 RandomSource::getRandomNumberRngSigned(int32 min, int32 max) {
	return (int32)getRandomNumberRng((uint32)min, (uint32)max);
}

} // namespace Common
