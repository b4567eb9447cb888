/*
 * Makes a new silent driver whatever the handle, and reports success.
 */
#include "audio/null.h"

Common::Error NullDriverMusicPlugin::createInstance(MidiDriver **driver, uint32) const {
	*driver = new MidiDriver_NULL();
	return Common::kNoError;
}
