#ifndef COMMON_RANDOM_H
#define COMMON_RANDOM_H

#include "common/str.h"
#include "common/types.h"

namespace Common {

// A xorshift generator whose sequence is fixed by its seed; "random_seed" pins the seed.
class RandomSource {
public:
	explicit RandomSource(const String &name);

	void setSeed(uint32 seed);
	uint32 getSeed() const { return _randSeed; }

	uint32 getRandomNumber(uint32 max);
	uint getRandomBit();
	uint32 getRandomNumberRng(uint32 min, uint32 max);
	int32 getRandomNumberRngSigned(int32 min, int32 max);

	static uint32 makeSeed();

private:
	void scramble();
	uint32 scaled();

	uint32 _randSeed;
};

} // namespace Common

#endif
