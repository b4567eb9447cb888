#ifndef BACKENDS_SAVES_POSIX_POSIX_SAVES_H
#define BACKENDS_SAVES_POSIX_POSIX_SAVES_H

#include "backends/saves/default/default-saves.h"

// Chooses the default save folder: ~/.vantrel when it exists, else vantrel/saves under
// $XDG_DATA_HOME or ~/.local/share; $VANTREL_SAVEPATH overrides the folder for the run.
class POSIXSaveFileManager : public DefaultSaveFileManager {
public:
	POSIXSaveFileManager();
};

#endif
