#ifndef TEST_QUARN_IMUSE_IMUSE_RIG_H
#define TEST_QUARN_IMUSE_IMUSE_RIG_H

// A sequencer without an engine on a recording driver, the sounds it plays held by the test:
//   ImuseRig::Rig rig;
//   rig.sounds[1] = ImuseRig::wrap("MIDI", ImuseRig::song(events));
//   rig.cmd({8, 1});
//   rig.drv->tick(100);

#include "engines/quarn/imuse/imuse_internal.h"
#include "recording_imuse_driver.h"
#include "support/audio/smf_bytes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ImuseRig {

using namespace Quarn;
using TestSupport::be32;
using TestSupport::bytes;
using TestSupport::RecordingIMuseDriver;

// An iMUSE header: priority, volume, pan, transposition, detune, speed.
inline std::string mdhd(int pri, int vol, int pan, int tr, int det, int speed) {
	return "MDhd" + be32(8) + bytes({0, 0, pri, vol, pan, tr, det, speed});
}

inline std::string wrap(const char *tag, const std::string &body) {
	return std::string(tag) + be32((uint32)body.size()) + body;
}

// A format-0 file of one track at 480 ticks a beat.
inline std::string song(const std::string &events) {
	return TestSupport::smfFile(0, 480, {events + TestSupport::endOfTrack()});
}

struct Rig {
	explicit Rig(int channels = 8, int gameId = 0, bool nativeMT32 = false, bool adlib = false)
	    : drv(new RecordingIMuseDriver(channels)) {
		se.reset(new IMuseInternal(nullptr, adlib ? 8 : 1024, nativeMT32, gameId));
		se->_soundLookup = [this](int sound, uint32 &size) -> const byte * {
			auto it = sounds.find(sound);
			if (it == sounds.end())
				return nullptr;
			size = (uint32)it->second.size();
			return (const byte *)it->second.data();
		};
		if (adlib) {
			se->initialize(nullptr, drv);
		} else {
			se->initialize(drv, nullptr);
		}
		se->setMusicVolume(255);
		se->setSysexHandler(0x7D, gameId == 14 ? sysexHandlerSamnmax : sysexHandlerGeneric);
	}
	int cmd(std::initializer_list<int> a) {
		int args[16] = {};
		int n = 0;
		for (int v : a)
			args[n++] = v;
		return se->doCommand(n, args);
	}
	std::vector<std::string> lines(const std::string &prefix) const {
		std::vector<std::string> out;
		for (const std::string &t : drv->texts())
			if (t.compare(0, prefix.size(), prefix) == 0)
				out.push_back(t);
		return out;
	}
	std::map<int, std::string> sounds;
	RecordingIMuseDriver *drv; // owned by the engine
	std::unique_ptr<IMuseInternal> se;
};

} // namespace ImuseRig

#endif
