#ifndef BASE_MAIN_H
#define BASE_MAIN_H

// The portable main routine: the platform's entry creates the system object, stores it in
// g_system, and hands the arguments here.

#include "common/error.h"
#include "common/str.h"

class OSystem;
class Plugin;
struct DetectedGame;

// The exit status: a command's error code when a command ended the program, else 0
// (1 after a usage error, a fatal error or a refused bad configuration file).
int vantrel_main(int argc, const char *const *argv);

// The end of a run: stops the backend's threads, then destroys the process-wide managers.
void teardown();

// Applies the graphics settings to the system in one transaction.
void setupGraphics(OSystem &system);

// Finds the active target's detection plug-in and identifies its game.
Common::Error detectPlugin(const Common::String &debugFlags, const Plugin **detectionPlugin, DetectedGame &game,
                           const void **descriptor);
// Creates the engine through the engine plug-in, runs it and deletes it again.
Common::Error runGame(const Plugin *enginePlugin, OSystem &system, const DetectedGame &game, const void *descriptor);

#endif
