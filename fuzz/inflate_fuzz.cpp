// Decodes the input as gzip/zlib (through the recognising wrapper), as raw deflate and as
// Clickteam data, with reads and backward seeks, and compares the three ways of reading.
#include "common/compression/deflate.h"
#include "common/memstream.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool ok) {
	if (!ok)
		abort();
}

// Everything the stream gives in reads of `chunk` bytes, up to a bound.
std::vector<byte> drain(Common::SeekableReadStream *s, uint32 chunk) {
	std::vector<byte> out;
	std::vector<byte> buf(chunk);
	while (out.size() < (4u << 20)) {
		uint32 n = s->read(buf.data(), chunk);
		out.insert(out.end(), buf.begin(), buf.begin() + n);
		if (n < chunk)
			break;
	}
	return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	const byte mode = data[0];
	const byte *body = data + 1;
	const uint32 len = (uint32)(size - 1);

	Common::SeekableReadStream *s;
	if (mode & 1)
		s = Common::makeDecompressingStream(new Common::MemoryReadStream(body, len));
	else
		s = new Common::GzioReadStream(mode & 2 ? Common::GzioReadStream::kModeClickteam
		                                        : Common::GzioReadStream::kModeDeflate,
		                               new Common::MemoryReadStream(body, len), DisposeAfterUse::YES, 0);
	if (!s)
		return 0;
	std::vector<byte> whole = drain(s, 1 << 20);
	bool failed = s->err();
	s->clearErr();
	if (!failed && !whole.empty() && whole.size() <= (256u << 10)) {
		// Reading again in small pieces after a seek back gives the same bytes.
		check(s->seek(0));
		std::vector<byte> pieces = drain(s, 1 + (mode >> 2));
		check(!s->err());
		check(pieces == whole);
		uint32 at = (uint32)(whole.size() / 2);
		check(s->seek(at));
		byte b;
		check(s->read(&b, 1) == 1 && b == whole[at]);
	}
	if (!failed && whole.size() < (1u << 20)) {
		std::vector<byte> out(whole.size() + 1);
		uint32 outLen = (uint32)out.size();
		if (!(mode & 1) && !(mode & 2)) {
			check(Common::inflateRawDeflateBuffer(out.data(), outLen, body, len));
			check(outLen == whole.size() && (!outLen || !memcmp(out.data(), whole.data(), outLen)));
		}
	}
	delete s;
	return 0;
}
