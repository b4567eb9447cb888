#ifndef ENGINES_QUARN_IMUSE_IMUSE_H
#define ENGINES_QUARN_IMUSE_IMUSE_H

// The interactive music system, in the least form the engine core needs until it is built.

#include "engines/quarn/sound/sound.h"

namespace Quarn {

class IMuse : public MusicEngine {
public:
	virtual int32 doCommand(int /*numargs*/, int /*args*/[]) { return 0; }
	virtual void pause(bool /*paused*/) {}
	virtual void property(int /*prop*/, uint32 /*value*/) {}
};

} // namespace Quarn

#endif
