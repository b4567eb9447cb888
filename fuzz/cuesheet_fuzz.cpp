// Parses the input as a cue sheet and asks for the track at a few frames, checking that
// every track sits at its number's position.
#include "common/formats/cuesheet.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	const std::string text((const char *)input, size);
	Common::CueSheet cue(text.c_str());
	const Common::Array<Common::CueSheet::CueTrack> tracks = cue.tracks();
	for (uint i = 0; i < tracks.size(); ++i) {
		if (tracks[i].number != (int)i + 1 || tracks[i].indices.size() > 100)
			abort();
	}
	const int frames[] = {0, 1, 150, 4500, 1 << 20, -1};
	for (int frame : frames)
		cue.getTrackAtFrame(frame);
	cue.getTrack(1);
	return 0;
}
