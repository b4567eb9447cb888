#ifndef TEST_BACKENDS_AUDIOCD_TRACK_FOLDER_H
#define TEST_BACKENDS_AUDIOCD_TRACK_FOLDER_H

// A folder on the search path holding track files made by sox (WAVE) and ffmpeg (16-bit PCM
// in a QuickTime container named .m4a), and a mixer the test pulls by hand.

#include "audio/mixer.h"
#include "backends/fs/temp_tree.h"
#include "common/fs.h"
#include "common/searchman.h"
#include "support/outside_tool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace TestSupport {

class TrackFolder {
public:
	TrackFolder() : _name("cdtracks-" + _tree.root()) {
		SearchMan.addDirectory(_name.c_str(), Common::FSNode(Common::Path(_tree.root().c_str())));
	}
	~TrackFolder() { SearchMan.remove(_name.c_str()); }
	TrackFolder(const TrackFolder &) = delete;
	TrackFolder &operator=(const TrackFolder &) = delete;

	std::string path(const std::string &name) const { return _tree.path(name); }

	// A stereo 44100 Hz sine; ".m4a" names get the QuickTime form.
	bool addTone(const std::string &name, double seconds, int hz) {
		const bool m4a = name.size() > 4 && name.compare(name.size() - 4, 4, ".m4a") == 0;
		const std::string wav = m4a ? path(name + ".tmp.wav") : path(name);
		std::string cmd = "sox -n -r 44100 -c 2 -b 16 -e signed-integer " + shellQuote(wav) + " synth " +
		                  std::to_string(seconds) + " sine " + std::to_string(hz) + " vol 0.5";
		if (runTool(cmd) != 0)
			return false;
		if (!m4a)
			return true;
		cmd = "ffmpeg -loglevel error -y -i " + shellQuote(wav) + " -c:a pcm_s16be -f mov " + shellQuote(path(name));
		const bool ok = runTool(cmd) == 0;
		remove(wav.c_str());
		return ok;
	}

	void addBytes(const std::string &name, const std::string &bytes) const { _tree.file(name, bytes); }

private:
	TempTree _tree;
	std::string _name;
};

inline uint32 stillClock() {
	return 0;
}

// A 44100 Hz stereo mixer pulled by the test on its own thread.
class PulledMixer {
public:
	PulledMixer() : mixer(44100, true, 1024, 2, true, stillClock) { mixer.setReady(true); }

	// Mixes frames and appends them to out; answers the frames the channels produced.
	int pull(int frames, std::vector<int16> *out = nullptr) {
		std::vector<int16> buffer(frames * 2);
		const int produced = mixer.mixCallback((byte *)buffer.data(), (uint)(buffer.size() * sizeof(int16)));
		if (out)
			out->insert(out->end(), buffer.begin(), buffer.end());
		return produced;
	}

	// Pulls in blocks until the channels produce nothing, at most limit frames; answers the
	// frames produced.
	long drain(long limit, std::vector<int16> *out = nullptr) {
		long total = 0;
		while (total < limit) {
			const int produced = pull(1024, out);
			if (produced == 0)
				break;
			total += produced;
		}
		return total;
	}

	Audio::MixerImpl mixer;
};

} // namespace TestSupport

#endif
