// Random port and register writes, resets and renders on every OPL wrapper and chip type
// (also a type outside the three): no sequence may reach outside the chip's state, and no
// render writes more samples than asked.
#include "audio/softsynth/opl/dosbox.h"
#include "audio/softsynth/opl/mame.h"
#include "audio/softsynth/opl/nuked.h"
#include "fuzz/support/fuzz_script.h"
#include "support/audio/chip_system.h"

#include <memory>
#include <vector>

namespace {

using FuzzSupport::Script;
using OPL::Config;

// Reaches the wrapper's rendering without the mixer.
template<class Chip>
class Fuzzed : public Chip {
public:
	using Chip::Chip;
	void render(int16 *out, int n) { this->generateSamples(out, n); }
};

template<class Chip>
void run(Chip &chip, Script &script) {
	const int16 kGuard = 0x5A5A;
	std::vector<int16> out;
	long budget = 1 << 14; // samples rendered per input
	while (script.size) {
		const byte op = script.next();
		switch (op & 7) {
			case 0:
			case 1:
			case 2:
				chip.write((int)script.next16(), script.next());
				break;
			case 3:
			case 4:
				chip.writeReg((int)(script.next16() | ((op & 0x80) ? 0xFFFF0000u : 0)), script.next());
				break;
			case 5: {
				const int n = (int)(script.next16() % 2048);
				if (n > budget)
					return;
				budget -= n;
				out.assign((size_t)n + 8, kGuard);
				chip.render(out.data(), n);
				for (size_t i = (size_t)n; i < out.size(); ++i)
					FUZZ_CHECK(out[i] == kGuard);
				break;
			}
			case 6:
				chip.reset();
				break;
			default:
				if (op & 0x10)
					chip.init();
				break;
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	Script script = {input, size};
	const byte choice = script.next();
	const Config::OplType type = (Config::OplType)(choice % 4); // 3: no chip type
	const bool initialise = (choice & 0x40) == 0;
	TestSupport::ChipSystem system(22050 + 22050 * ((choice >> 2) & 1), true);
	switch ((choice >> 4) % 3) {
		case 0: {
			Fuzzed<OPL::DOSBox::OPL> chip(type);
			if (initialise)
				chip.init();
			run(chip, script);
			break;
		}
		case 1: {
			Fuzzed<OPL::MAME::OPL> chip;
			if (initialise)
				chip.init();
			run(chip, script);
			break;
		}
		default: {
			Fuzzed<OPL::NUKED::OPL> chip(type);
			if (initialise)
				chip.init();
			run(chip, script);
			break;
		}
	}
	return 0;
}
