#include "graphics/svg.h"

#include "common/stream.h"
#include "common/textconsole.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Graphics {

namespace {

const double kDpi = 96.0;
// A rendering that takes longer has hung.
const unsigned kRenderSeconds = 30;

// The intrinsic size in pixels: width and height, else the viewBox. False when neither gives
// a positive size.
bool intrinsicSize(RsvgHandle *handle, double *width, double *height) {
	if (rsvg_handle_get_intrinsic_size_in_pixels(handle, width, height) && *width > 0 && *height > 0)
		return true;
	gboolean hasWidth, hasHeight, hasViewBox;
	RsvgLength w, h;
	RsvgRectangle viewBox;
	rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &viewBox);
	if (hasViewBox && viewBox.width > 0 && viewBox.height > 0) {
		*width = viewBox.width;
		*height = viewBox.height;
		return true;
	}
	return false;
}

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

// How a rendering ended; the values are the exit codes of the rendering process.
enum RenderResult { kRendered = 0, kNotParsed = 10, kNoSize = 11, kNotRendered = 12 };

// Renders the document into premultiplied cairo pixels of width x height.
RenderResult renderHere(const byte *text, uint32 size, int width, int height, byte *pixels, int pitch) {
	GError *err = nullptr;
	RsvgHandle *handle = rsvg_handle_new_from_data(text, size, &err);
	if (err)
		g_error_free(err);
	if (!handle)
		return kNotParsed;
	rsvg_handle_set_dpi(handle, kDpi);
	double imageWidth = 0, imageHeight = 0;
	if (!intrinsicSize(handle, &imageWidth, &imageHeight)) {
		g_object_unref(handle);
		return kNoSize;
	}
	const float scale = std::min((float)width / (float)imageWidth, (float)height / (float)imageHeight);
	cairo_surface_t *target = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, pitch);
	cairo_t *cr = cairo_create(target);
	const RsvgRectangle viewport = {0, 0, imageWidth * scale, imageHeight * scale};
	err = nullptr;
	const bool rendered = rsvg_handle_render_document(handle, cr, &viewport, &err);
	if (err)
		g_error_free(err);
	cairo_destroy(cr);
	cairo_surface_flush(target);
	cairo_surface_destroy(target);
	g_object_unref(handle);
	return rendered ? kRendered : kNotRendered;
}

// Renders in a child process over shared pixels: the SVG library aborts the whole process on
// some damaged documents (its internal assertions cannot be caught), and a theme file must
// never end the program. Falls back to rendering here when no process can be made.
RenderResult renderApart(const byte *text, uint32 size, int width, int height, byte *pixels, int pitch) {
	const size_t bytes = (size_t)pitch * (size_t)height;
	void *shared = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
	if (shared == MAP_FAILED)
		return renderHere(text, size, width, height, pixels, pitch);
	const pid_t child = fork();
	if (child < 0) {
		munmap(shared, bytes);
		return renderHere(text, size, width, height, pixels, pitch);
	}
	if (child == 0) {
		// The parent's crash handlers (a sanitizer's, a fuzzer's) must not report the
		// library's abort as the program's; a renderer that hangs is stopped.
		for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP})
			signal(sig, SIG_DFL);
		alarm(kRenderSeconds);
		_exit(renderHere(text, size, width, height, (byte *)shared, pitch));
	}
	int status = 0;
	pid_t waited;
	do
		waited = waitpid(child, &status, 0);
	while (waited < 0 && errno == EINTR);
	RenderResult result = kNotRendered;
	if (waited == child && WIFEXITED(status)) {
		const int code = WEXITSTATUS(status);
		if (code == kRendered || code == kNotParsed || code == kNoSize)
			result = (RenderResult)code;
	}
	if (result == kRendered)
		memcpy(pixels, shared, bytes);
	munmap(shared, bytes);
	return result;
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
	RenderResult result = kNotParsed;
	if (text) {
		const uint32 got = in->read(text, (uint32)length);
		text[got] = 0;
		result = renderApart(text, got, w, h, (byte *)getPixels(), pitch);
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

} // namespace Graphics
