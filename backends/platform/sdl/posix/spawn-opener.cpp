/*
 * Starts an outside program and polls it for a limited time, which tells a failed opener from a
 * viewer that stays open.
 */
#include "backends/platform/sdl/posix/spawn-opener.h"

#include "common/array.h"

#include <SDL.h>
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace Backends {

namespace {

int reapChild(void *data) {
	const pid_t pid = (pid_t)(intptr_t)data;
	int status;
	while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
	}
	return 0;
}

} // End of anonymous namespace

bool spawnOpener(const Common::StringArray &args, uint32 waitMillis) {
	if (args.empty() || args[0].empty())
		return false;

	// Holds pointers into the strings of args, which outlive the call; posix_spawnp needs the
	// closing null.
	Common::Array<char *> argv;
	for (uint32 i = 0; i < args.size(); ++i)
		argv.push_back(const_cast<char *>(args[i].c_str()));
	argv.push_back(nullptr);

	pid_t pid;
	if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
		return false;

	const uint32 start = SDL_GetTicks();
	while (true) {
		int status;
		const pid_t done = waitpid(pid, &status, WNOHANG);
		if (done == pid)
			return WIFEXITED(status) && WEXITSTATUS(status) == 0;
		if (done == -1 && errno != EINTR)
			return false;
		// The unsigned difference stays right when the tick counter wraps.
		if (SDL_GetTicks() - start >= waitMillis)
			break;
		SDL_Delay(10);
	}

	// Still running: it opened what it was given.
	SDL_Thread *reaper = SDL_CreateThread(reapChild, "reaper", (void *)(intptr_t)pid);
	// Detached, since nobody joins it; its waitpid keeps the ended child from staying a zombie.
	if (reaper)
		SDL_DetachThread(reaper);
	return true;
}

} // namespace Backends
