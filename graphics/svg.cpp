#include "graphics/svg.h"

#include "common/running_program.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "graphics/svg-renderer/svg_render_protocol.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace Graphics {

using namespace SvgRender;

namespace {

// Cairo's premultiplied native-endian ARGB words become bytes R, G, B, A, not premultiplied.
void unpremultiply(byte *pixels, int width, int height, int pitch) {
	for (int y = 0; y < height; ++y) {
		byte *p = pixels + (ptrdiff_t)y * pitch;
		for (int x = 0; x < width; ++x, p += 4) {
			const uint32 v = *(const uint32 *)p;
			const uint32 a = v >> 24;
			uint32 r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
			if (a != 0 && a != 255) {
				r = (r * 255 + a / 2) / a;
				g = (g * 255 + a / 2) / a;
				b = (b * 255 + a / 2) / a;
			}
			p[0] = (byte)(r > 255 ? 255 : r);
			p[1] = (byte)(g > 255 ? 255 : g);
			p[2] = (byte)(b > 255 ? 255 : b);
			p[3] = (byte)a;
		}
	}
}

// The helper program: the build tree's for a program run from its build tree, the one installed
// beside the program otherwise.
const char *rendererPath() {
#if defined(VANTREL_SVG_RENDERER_BUILT) && defined(VANTREL_SVG_RENDERER_INSTALLED) && defined(VANTREL_BUILD_TREE)
	if (Common::runsFromFolder(VANTREL_BUILD_TREE))
		return VANTREL_SVG_RENDERER_BUILT;
	static const std::string installed =
	    Common::besideInstalledProgram("libexec/vantrel/vantrel-svg", VANTREL_SVG_RENDERER_INSTALLED);
	return installed.c_str();
#else
	return "vantrel-svg";
#endif
}

// The running helper, started on the first picture and kept for the next ones; one that
// ended (the library aborted, a rendering hung) is started again for the next picture.
class Renderer {
public:
	Result render(const byte *text, uint32 size, int width, int height, byte *pixels, int pitch) {
		std::lock_guard<std::mutex> hold(_lock);
		if (_socket < 0 && !start())
			return kNotRendered;
		const Request request = {(uint32)width, (uint32)height, (uint32)pitch, size};
		uint32 code = kNotRendered;
		if (!sendAll(_socket, &request, sizeof(request)) || !sendAll(_socket, text, size) ||
		    !receiveAll(_socket, &code, sizeof(code)) ||
		    (code == kRendered && !receiveAll(_socket, pixels, (size_t)pitch * (size_t)height))) {
			stop();
			return kNotRendered;
		}
		return code == kRendered || code == kNotParsed || code == kNoSize ? (Result)code : kNotRendered;
	}

private:
	bool start() {
		int ends[2];
		if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
			return false;
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
		// The program's crash handlers do not reach the helper, nor do signals it ignores or
		// blocks: the library's abort must end the helper as an abort does.
		posix_spawnattr_t attr;
		posix_spawnattr_init(&attr);
		sigset_t all, none;
		sigfillset(&all);
		sigemptyset(&none);
		posix_spawnattr_setsigdefault(&attr, &all);
		posix_spawnattr_setsigmask(&attr, &none);
		posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
		char name[] = "vantrel-svg";
		char *argv[] = {name, nullptr};
		pid_t child = -1;
		const int failed = posix_spawn(&child, rendererPath(), &actions, &attr, argv, environ);
		posix_spawnattr_destroy(&attr);
		posix_spawn_file_actions_destroy(&actions);
		close(ends[1]);
		if (failed) {
			close(ends[0]);
			return false;
		}
		_socket = ends[0];
		_child = child;
		return true;
	}

	// Closing the socket ends a helper that waits for a request; one that renders still is
	// ended by its own alarm.
	void stop() {
		close(_socket);
		_socket = -1;
		while (waitpid(_child, nullptr, 0) < 0 && errno == EINTR) {
		}
		_child = -1;
	}

	std::mutex _lock;
	int _socket = -1;
	pid_t _child = -1;
};

Renderer &renderer() {
	// Never destroyed: the helper ends when the program's end of the socket closes with it.
	static Renderer *kept = new Renderer;
	return *kept;
}

} // namespace

SVGBitmap::SVGBitmap(Common::SeekableReadStream *in, int width, int height)
    : ManagedSurface(width > 0 && width <= 0x7FFF && height > 0 && height <= 0x7FFF ? width : 0,
                     width > 0 && width <= 0x7FFF && height > 0 && height <= 0x7FFF ? height : 0,
                     PixelFormat::createFormatABGR8888()) {
	if (w == 0) {
		warning("SVGBitmap: cannot render at %d x %d", width, height);
		return;
	}
	if (!in) {
		warning("Cannot parse SVG image");
		free();
		return;
	}

	const int64 length = in->size() - in->pos();
	byte *text = length > 0 && length < 0x7FFFFFFF ? (byte *)malloc((size_t)length + 1) : nullptr;
	Result result = kNotParsed;
	if (text) {
		const uint32 got = in->read(text, (uint32)length);
		text[got] = 0;
		result = renderer().render(text, got, w, h, (byte *)getPixels(), pitch);
		::free(text);
	}
	switch (result) {
		case kRendered:
			unpremultiply((byte *)getPixels(), w, h, pitch);
			return;
		case kNotParsed:
			warning("Cannot parse SVG image");
			break;
		case kNoSize:
			warning("SVGBitmap: the image has no size");
			break;
		case kNotRendered:
			warning("Cannot render SVG image");
			break;
	}
	free();
}

SVGBitmap::~SVGBitmap() {}

Common::Array<ManagedSurface *> renderSVGBatch(const Common::Array<Common::SeekableReadStream *> &streams, int width,
                                               int height) {
	Common::Array<ManagedSurface *> out(streams.size(), nullptr);
	for (uint i = 0; i < streams.size(); ++i) {
		if (!streams[i])
			continue;
		SVGBitmap *picture = new SVGBitmap(streams[i], width, height);
		if (picture->w > 0 && picture->h > 0)
			out[i] = picture;
		else
			delete picture;
	}
	return out;
}

} // namespace Graphics
