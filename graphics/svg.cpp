#include "graphics/svg.h"

#include "common/stream.h"
#include "common/textconsole.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdlib>

namespace Graphics {

namespace {

const double kDpi = 96.0;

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
	RsvgHandle *handle = nullptr;
	if (text) {
		const uint32 got = in->read(text, (uint32)length);
		text[got] = 0;
		GError *err = nullptr;
		handle = rsvg_handle_new_from_data(text, got, &err);
		if (err)
			g_error_free(err);
		::free(text);
	}
	double imageWidth = 0, imageHeight = 0;
	if (!handle) {
		warning("Cannot parse SVG image");
	} else {
		rsvg_handle_set_dpi(handle, kDpi);
		if (!intrinsicSize(handle, &imageWidth, &imageHeight)) {
			warning("SVGBitmap: the image has no size");
			imageWidth = 0;
		}
	}
	if (imageWidth == 0) {
		if (handle)
			g_object_unref(handle);
		free();
		return;
	}

	const float scale = std::min((float)width / (float)imageWidth, (float)height / (float)imageHeight);
	cairo_surface_t *target =
	    cairo_image_surface_create_for_data((unsigned char *)getPixels(), CAIRO_FORMAT_ARGB32, w, h, pitch);
	cairo_t *cr = cairo_create(target);
	const RsvgRectangle viewport = {0, 0, imageWidth * scale, imageHeight * scale};
	GError *err = nullptr;
	const bool rendered = rsvg_handle_render_document(handle, cr, &viewport, &err);
	if (err)
		g_error_free(err);
	cairo_destroy(cr);
	cairo_surface_flush(target);
	cairo_surface_destroy(target);
	g_object_unref(handle);
	if (!rendered) {
		warning("Cannot render SVG image");
		free();
		return;
	}
	unpremultiply((byte *)getPixels(), w, h, pitch);
}

SVGBitmap::~SVGBitmap() {}

} // namespace Graphics
