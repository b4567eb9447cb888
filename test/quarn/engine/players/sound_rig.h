#ifndef TEST_QUARN_ENGINE_PLAYERS_SOUND_RIG_H
#define TEST_QUARN_ENGINE_PLAYERS_SOUND_RIG_H

// An engine of a game with sound resources the test writes, for the platform players, and the
// pitch of their output as numpy's FFT finds it.

#include "common/config-manager.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "harness.h"
#include "support/outside_tool.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace QuarnTest {

using Bytes = std::vector<int>;

struct SoundRig {
	explicit SoundRig(int version, byte game = Harness::kTestGameIdByte, uint32 features = 0)
	    : vm(h.createEngine(Harness::record(version, 0, Common::kPlatformDOS, features, game))) {
		ConfMan.setInt("music_volume", 255);
		ConfMan.setInt("sfx_volume", 255);
		ConfMan.setBool("mute", false);
		vm._res->allocResTypeData(Quarn::rtSound, Quarn::makeTag('S', 'O', 'U', 'N'), 32, Quarn::kResModeDynamic);
	}
	void put(int sound, const Bytes &bytes) {
		byte *p = vm._res->createResource(Quarn::rtSound, (Quarn::ResId)sound, (uint32)bytes.size());
		for (size_t i = 0; i < bytes.size(); ++i)
			p[i] = (byte)bytes[i];
	}
	Audio::Mixer *mixer() { return h.system().getMixer(); }

	Harness h;
	Quarn::QuarnEngine &vm;
};

// The strongest frequency of the first channel of the frames from skip on; -1 without numpy.
inline double peakFrequency(const std::vector<int16> &samples, int channels, int rate, int skip = 0) {
	const std::string python = TestSupport::pythonWithModule("numpy");
	if (!TestSupport::checkAvailable(!python.empty(), "python3-numpy"))
		return -1;
	TestSupport::TempFile raw(std::string((const char *)samples.data(), samples.size() * sizeof(int16)), ".raw");
	std::string out;
	const std::string script = std::string(VANTREL_SOURCE_DIR) + "/test/quarn/engine/players/peak_frequency.py";
	if (TestSupport::runTool(python + " " + TestSupport::shellQuote(script) + " " +
	                             TestSupport::shellQuote(raw.path()) + " " + std::to_string(channels) + " " +
	                             std::to_string(rate) + " " + std::to_string(skip),
	                         &out) != 0)
		return -1;
	return atof(out.c_str());
}

} // namespace QuarnTest

#endif
