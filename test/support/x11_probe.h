#ifndef TEST_SUPPORT_X11_PROBE_H
#define TEST_SUPPORT_X11_PROBE_H

// What another program shows on an X server, seen through Xlib: its windows by class or
// name, their size, and their pixels. A window that goes while it is asked about answers as
// absent; X errors never end the test. Xlib's macros that clash with other headers (None,
// Bool, Status, True, False, Success) are undefined at the end: include this header last.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// Pixels as 0xRRGGBB, row by row.
struct XImageGrab {
	int width = 0, height = 0;
	std::vector<uint32_t> pixels;

	bool empty() const { return pixels.empty(); }
	uint32_t at(int x, int y) const { return pixels[(size_t)y * width + x]; }
};

// Whether two colours differ by at most the tolerance in each channel.
inline bool closeColour(uint32_t a, uint32_t b, int tolerance) {
	for (int shift = 0; shift <= 16; shift += 8) {
		const int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
		if (d > tolerance || d < -tolerance)
			return false;
	}
	return true;
}

class X11Probe {
public:
	explicit X11Probe(const std::string &display) {
		XSetErrorHandler(&X11Probe::ignoreError);
		_display = XOpenDisplay(display.c_str());
	}
	~X11Probe() {
		if (_display)
			XCloseDisplay(_display);
	}
	X11Probe(const X11Probe &) = delete;
	X11Probe &operator=(const X11Probe &) = delete;

	bool ok() const { return _display != nullptr; }

	// Asks the window's program to close it, as a window manager's close button does.
	bool close(Window w) {
		XEvent e = {};
		e.xclient.type = ClientMessage;
		e.xclient.window = w;
		e.xclient.message_type = XInternAtom(_display, "WM_PROTOCOLS", False);
		e.xclient.format = 32;
		e.xclient.data.l[0] = (long)XInternAtom(_display, "WM_DELETE_WINDOW", False);
		e.xclient.data.l[1] = CurrentTime;
		const bool sent = XSendEvent(_display, w, False, NoEventMask, &e) != 0;
		XSync(_display, False);
		return sent;
	}

	// Every window below the root whose class (the second WM_CLASS string) is the text.
	std::vector<Window> windowsOfClass(const std::string &cls) {
		std::vector<Window> found;
		walk(DefaultRootWindow(_display), [&](Window w) {
			if (classOf(w) == cls)
				found.push_back(w);
		});
		return found;
	}

	// The class (the second WM_CLASS string); empty when the window has none.
	std::string classOf(Window w) {
		std::string cls;
		XClassHint hint;
		if (XGetClassHint(_display, w, &hint)) {
			if (hint.res_class)
				cls = hint.res_class;
			XFree(hint.res_name);
			XFree(hint.res_class);
		}
		return cls;
	}

	// Every window below the root whose title is the text.
	std::vector<Window> windowsNamed(const std::string &name) {
		std::vector<Window> found;
		walk(DefaultRootWindow(_display), [&](Window w) {
			if (nameOf(w) == name)
				found.push_back(w);
		});
		return found;
	}

	// The title: the UTF-8 _NET_WM_NAME when the window has one, else WM_NAME.
	std::string nameOf(Window w) {
		std::string name;
		const Atom netName = XInternAtom(_display, "_NET_WM_NAME", False);
		const Atom utf8 = XInternAtom(_display, "UTF8_STRING", False);
		Atom type;
		int format;
		unsigned long count, after;
		unsigned char *data = nullptr;
		if (XGetWindowProperty(_display, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
		        Success &&
		    data) {
			name.assign((const char *)data, count);
			XFree(data);
			if (!name.empty())
				return name;
		}
		char *plain = nullptr;
		if (XFetchName(_display, w, &plain) && plain) {
			name = plain;
			XFree(plain);
		}
		return name;
	}

	bool size(Window w, int &width, int &height) {
		XWindowAttributes a;
		if (!XGetWindowAttributes(_display, w, &a))
			return false;
		width = a.width;
		height = a.height;
		return true;
	}

	// Whether the window is mapped and shown (it has been drawn once it is).
	bool viewable(Window w) {
		XWindowAttributes a;
		return XGetWindowAttributes(_display, w, &a) && a.map_state == IsViewable;
	}

	// The window's pixels; empty when it cannot be read (not mapped, or gone).
	XImageGrab grab(Window w) {
		XImageGrab out;
		int width, height;
		if (!size(w, width, height) || width <= 0 || height <= 0)
			return out;
		XImage *image = XGetImage(_display, w, 0, 0, width, height, AllPlanes, ZPixmap);
		if (!image)
			return out;
		out.width = width;
		out.height = height;
		out.pixels.resize((size_t)width * height);
		for (int y = 0; y < height; ++y)
			for (int x = 0; x < width; ++x) {
				const unsigned long p = XGetPixel(image, x, y);
				out.pixels[(size_t)y * width + x] =
				    (uint32_t)((channel(p, image->red_mask) << 16) | (channel(p, image->green_mask) << 8) |
				               channel(p, image->blue_mask));
			}
		XDestroyImage(image);
		return out;
	}

private:
	Display *_display = nullptr;

	static int ignoreError(Display *, XErrorEvent *) { return 0; }

	// A channel of the pixel widened to 8 bits.
	static uint32_t channel(unsigned long pixel, unsigned long mask) {
		if (!mask)
			return 0;
		int shift = 0;
		while (!((mask >> shift) & 1))
			++shift;
		int bits = 0;
		while ((mask >> (shift + bits)) & 1)
			++bits;
		const uint32_t v = (uint32_t)((pixel & mask) >> shift);
		return bits >= 8 ? v >> (bits - 8) : v << (8 - bits);
	}

	template<class F>
	void walk(Window w, const F &visit) {
		visit(w);
		Window root, parent, *children = nullptr;
		unsigned int count = 0;
		if (!XQueryTree(_display, w, &root, &parent, &children, &count))
			return;
		std::vector<Window> list(children, children + count);
		if (children)
			XFree(children);
		for (Window c : list)
			walk(c, visit);
	}
};

} // namespace TestSupport

#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Success

#endif
