#ifndef TEST_QUARN_ENGINE_MAC_MONKEY_SCORE_H
#define TEST_QUARN_ENGINE_MAC_MONKEY_SCORE_H

#include <string>

namespace QuarnTest {

// A Macintosh Monkey Island score: mode 5 (sampled), music; channel 1 plays note 69 and note 81
// on the executable's "pian" for 2000 half milliseconds each, then its "Done"; four spare bytes
// end it.
inline std::string macMonkeyScore() {
	std::string b = "Mac1" + std::string(28, '\0');
	b[11] = 5;
	b[12] = 0x40;
	b[13] = 1;
	b[19] = 32;
	b += std::string(8, '\0') + "pian";
	for (int note : {69, 81})
		b += std::string{(char)(2000 >> 8), (char)(2000 & 0xFF), (char)note, '\0'};
	return b + "Done" + std::string(4, '\0');
}

} // namespace QuarnTest

#endif
