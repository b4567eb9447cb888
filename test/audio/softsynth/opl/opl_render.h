#ifndef TEST_AUDIO_SOFTSYNTH_OPL_OPL_RENDER_H
#define TEST_AUDIO_SOFTSYNTH_OPL_OPL_RENDER_H

// Rendering a wrapper without the mixer, and the Python with numpy that analyses the sound.

#include "support/outside_tool.h"

#include <string>
#include <unistd.h>

namespace TestSupport {

// A wrapper whose rendering the test reaches directly.
template<class Chip>
class OplReader : public Chip {
public:
	using Chip::Chip;
	void render(int16 *out, int n) { this->generateSamples(out, n); }
};

// Debian's interpreter, which python3-numpy serves, ahead of any other on the path.
inline std::string numpyPython() {
	return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// requireTool for python3 with numpy.
inline bool requireNumpy() {
	return requireTool("python3") &&
	       checkAvailable(runTool(numpyPython() + " -c 'import numpy'") == 0, "python3-numpy");
}

// Runs a script of this folder with numpy's Python; answers its output lines, or nothing
// when it failed.
inline std::vector<std::string> runOplScript(const std::string &script, const std::string &args) {
	std::string out;
	const std::string path = std::string(VANTREL_SOURCE_DIR) + "/test/audio/softsynth/opl/" + script;
	if (runTool(numpyPython() + " " + shellQuote(path) + " " + args, &out) != 0)
		return {};
	return splitLines(out);
}

} // namespace TestSupport

#endif
