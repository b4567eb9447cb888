#ifndef GRAPHICS_SVG_RENDERER_SVG_RENDER_PROTOCOL_H
#define GRAPHICS_SVG_RENDERER_SVG_RENDER_PROTOCOL_H

#include "common/types.h"

#include <cerrno>
#include <sys/socket.h>

// What the program and its SVG renderer (the helper program "vantrel-svg") say over the
// stream socket the helper has as its standard input. A request is a header and the
// document's bytes; the answer is a result code and, for a rendered picture, pitch x height
// bytes of premultiplied, native-endian ARGB words. The helper answers requests one after
// another until the socket closes.
namespace Graphics {
namespace SvgRender {

struct Request {
	uint32 width;
	uint32 height;
	uint32 pitch;
	uint32 length;
};

// How a rendering ended.
enum Result : uint32 { kRendered = 0, kNotParsed = 10, kNoSize = 11, kNotRendered = 12 };

const uint32 kMaxSide = 0x7FFF;
const uint32 kMaxLength = 0x7FFFFFFE;

// A request the helper takes: sizes a surface can have, whole 4-byte pixels a row.
inline bool isValid(const Request &r) {
	return r.width > 0 && r.width <= kMaxSide && r.height > 0 && r.height <= kMaxSide && r.pitch % 4 == 0 &&
	       r.pitch / 4 >= r.width && r.pitch / 4 <= kMaxSide && r.length <= kMaxLength;
}

// Sends or receives all the bytes; false when the other side has gone (no SIGPIPE: the failed
// send says so) or the stream ends first.
inline bool transferAll(int fd, void *data, size_t bytes, bool sending) {
	byte *p = (byte *)data;
	while (bytes > 0) {
		const ssize_t done = sending ? send(fd, p, bytes, MSG_NOSIGNAL) : recv(fd, p, bytes, 0);
		if (done < 0 && errno == EINTR)
			continue;
		if (done <= 0)
			return false;
		p += done;
		bytes -= (size_t)done;
	}
	return true;
}

inline bool sendAll(int fd, const void *data, size_t bytes) {
	return transferAll(fd, const_cast<void *>(data), bytes, true);
}

inline bool receiveAll(int fd, void *data, size_t bytes) {
	return transferAll(fd, data, bytes, false);
}

} // namespace SvgRender
} // namespace Graphics

#endif
