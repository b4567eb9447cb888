// The SVG renderer, a helper program the program starts when it first needs an SVG picture:
// the SVG library and its graphics stack stay out of the program itself (which starts
// faster for it), and the library's aborts on some damaged documents, which cannot be
// caught, end only this process. It answers requests on its standard input (a stream
// socket) until the program closes it.
#include "graphics/svg-renderer/svg_render_protocol.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

using namespace Graphics::SvgRender;

namespace {

const double kDpi = 96.0;
// A rendering that takes longer has hung: the default action of the alarm ends the helper.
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

// Renders the document into premultiplied cairo pixels of width x height, scaled uniformly
// to fit, anchored top-left.
Result render(const byte *text, uint32 size, int width, int height, byte *pixels, int pitch) {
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

} // namespace

int main() {
	const int fd = 0;
	Request request;
	// The program closing its end is the normal way out. _exit: nothing of the library's
	// is worth tearing down (nor reporting as a leak in a sanitizer build).
	while (receiveAll(fd, &request, sizeof(request))) {
		if (!isValid(request))
			_exit(2);
		byte *text = (byte *)malloc((size_t)request.length + 1);
		const size_t bytes = (size_t)request.pitch * request.height;
		byte *pixels = (byte *)calloc(bytes, 1);
		if (!text || !pixels || !receiveAll(fd, text, request.length))
			_exit(3);
		text[request.length] = 0;
		alarm(kRenderSeconds);
		const Result result =
		    render(text, request.length, (int)request.width, (int)request.height, pixels, (int)request.pitch);
		alarm(0);
		const uint32 code = result;
		if (!sendAll(fd, &code, sizeof(code)) || (result == kRendered && !sendAll(fd, pixels, bytes)))
			_exit(4);
		free(text);
		free(pixels);
	}
	_exit(0);
}
