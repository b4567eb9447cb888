// Two halves. The input as compressed data: gzip/zlib (through the recognising wrapper), raw
// deflate and Clickteam data, with reads and backward seeks, the three ways of reading
// compared. Then the input as the plain bytes: compressed by the targets' own deflate writer
// (stored and fixed-Huffman blocks, deflate and Clickteam, with a preset dictionary) and by
// zlib when the build has it (every level and strategy, dynamic blocks), in raw, zlib and
// gzip framing; every way of inflating must give the input back exactly.
#include "common/compression/deflate.h"
#include "common/memstream.h"

#include "fuzz/support/deflate_writer.h"
#include "fuzz/support/fuzz_script.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#ifdef VANTREL_FUZZ_ZLIB
#include <zlib.h>
#endif

namespace {

// Everything the stream gives in reads of `chunk` bytes, up to a bound.
std::string drain(Common::SeekableReadStream *s, uint32 chunk, size_t bound = 4u << 20) {
	std::string out;
	std::vector<char> buf(chunk);
	while (out.size() < bound) {
		uint32 n = s->read(buf.data(), chunk);
		out.append(buf.data(), n);
		if (n < chunk)
			break;
	}
	return out;
}

Common::MemoryReadStream *memory(const std::string &s) {
	return new Common::MemoryReadStream((const byte *)s.data(), (uint32)s.size());
}

void decodeJunk(const uint8_t *data, size_t size) {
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
		return;
	std::string whole = drain(s, 1 << 16);
	bool failed = s->err();
	s->clearErr();
	if (!failed && !whole.empty() && whole.size() <= (256u << 10)) {
		// Reading again in small pieces after a seek back gives the same bytes.
		FUZZ_CHECK(s->seek(0));
		std::string pieces = drain(s, 1 + (mode >> 2));
		FUZZ_CHECK(!s->err());
		FUZZ_CHECK(pieces == whole);
		uint32 at = (uint32)(whole.size() / 2);
		FUZZ_CHECK(s->seek(at));
		byte b;
		FUZZ_CHECK(s->read(&b, 1) == 1 && b == (byte)whole[at]);
	}
	if (!failed && whole.size() < (1u << 20) && !(mode & 1) && !(mode & 2)) {
		std::vector<byte> out(whole.size() + 1);
		uint32 outLen = (uint32)out.size();
		FUZZ_CHECK(Common::inflateRawDeflateBuffer(out.data(), outLen, body, len));
		FUZZ_CHECK(outLen == whole.size() && (!outLen || !memcmp(out.data(), whole.data(), outLen)));
	}
	delete s;
}

// Raw data (deflate or Clickteam) must decode to plain through the stream, in pieces and
// after seeks, and through the buffer function.
void checkRaw(const std::string &raw, const std::string &plain, bool clickteam, uint32 chunk,
              const std::string &dictionary = std::string()) {
	std::unique_ptr<Common::GzioReadStream> s(
	    dictionary.empty() ? new Common::GzioReadStream(clickteam ? Common::GzioReadStream::kModeClickteam
	                                                              : Common::GzioReadStream::kModeDeflate,
	                                                    memory(raw), DisposeAfterUse::YES, 0)
	                       : new Common::GzioReadStream(memory(raw), DisposeAfterUse::YES, 0,
	                                                    (const byte *)dictionary.data(), (uint32)dictionary.size()));
	FUZZ_CHECK(drain(s.get(), (uint32)plain.size() + 1) == plain);
	FUZZ_CHECK(!s->err() && s->eos());
	FUZZ_CHECK(s->seek(0));
	FUZZ_CHECK(drain(s.get(), chunk) == plain);
	if (!plain.empty()) {
		const uint32 at = (uint32)(plain.size() * 2 / 3);
		FUZZ_CHECK(s->seek(at));
		FUZZ_CHECK(drain(s.get(), chunk) == plain.substr(at));
	}
	if (dictionary.empty()) {
		std::vector<byte> out(plain.size() + 1);
		uint32 outLen = (uint32)out.size();
		FUZZ_CHECK(
		    clickteam
		        ? Common::inflateClickteamBuffer(out.data(), outLen, (const byte *)raw.data(), (uint32)raw.size())
		        : Common::inflateRawDeflateBuffer(out.data(), outLen, (const byte *)raw.data(), (uint32)raw.size()));
		FUZZ_CHECK(outLen == plain.size() && !memcmp(out.data(), plain.data(), outLen));
	}
}

void checkZlib(const std::string &framed, const std::string &plain, uint32 chunk) {
	std::unique_ptr<Common::SeekableReadStream> s(
	    Common::makeDecompressingStream(memory(framed), DisposeAfterUse::YES, plain.size()));
	FUZZ_CHECK(s && s->size() == (int64)plain.size());
	FUZZ_CHECK(drain(s.get(), chunk) == plain);
	FUZZ_CHECK(!s->err());
	std::vector<byte> out(plain.size() + 1);
	uint64 outLen = plain.size();
	FUZZ_CHECK(Common::inflateZlibBuffer(out.data(), outLen, (const byte *)framed.data(), (uint32)framed.size()));
	FUZZ_CHECK(outLen == plain.size() && !memcmp(out.data(), plain.data(), plain.size()));
	if (!plain.empty()) {
		// One byte short of the data is no success.
		outLen = plain.size() - 1;
		FUZZ_CHECK(!Common::inflateZlibBuffer(out.data(), outLen, (const byte *)framed.data(), (uint32)framed.size()));
	}
}

void checkGzip(const std::string &framed, const std::string &plain, uint32 chunk) {
	std::unique_ptr<Common::SeekableReadStream> s(Common::makeDecompressingStream(memory(framed)));
	FUZZ_CHECK(s && s->size() == (int64)plain.size());
	FUZZ_CHECK(drain(s.get(), chunk) == plain);
	FUZZ_CHECK(!s->err());
	if (!plain.empty()) {
		FUZZ_CHECK(s->seek(-1, SEEK_END));
		byte b;
		FUZZ_CHECK(s->read(&b, 1) == 1 && b == (byte)plain.back());
	}
}

#ifdef VANTREL_FUZZ_ZLIB
// zlib's deflate at a level and strategy, with windowBits choosing the framing.
std::string zlibCompress(const std::string &plain, int level, int strategy, int windowBits,
                         const std::string &dictionary = std::string()) {
	z_stream z;
	memset(&z, 0, sizeof(z));
	FUZZ_CHECK(deflateInit2(&z, level, Z_DEFLATED, windowBits, 8, strategy) == Z_OK);
	if (!dictionary.empty())
		FUZZ_CHECK(deflateSetDictionary(&z, (const Bytef *)dictionary.data(), (uInt)dictionary.size()) == Z_OK);
	std::string out(deflateBound(&z, plain.size()) + 64, '\0');
	z.next_in = (Bytef *)plain.data();
	z.avail_in = (uInt)plain.size();
	z.next_out = (Bytef *)&out[0];
	z.avail_out = (uInt)out.size();
	FUZZ_CHECK(deflate(&z, Z_FINISH) == Z_STREAM_END);
	out.resize(z.total_out);
	deflateEnd(&z);
	return out;
}
#endif

void roundTrip(const uint8_t *data, size_t size) {
	const byte opts = data[0];
	const std::string plain((const char *)data + 1, size - 1);
	const uint32 chunk = 1 + opts * 37;

	FuzzSupport::DeflateWriter own;
	// Each fixed block builds its tables anew: no fewer than 97 bytes a block.
	const size_t blockSize = 97 + ((opts & 0xF0) << 4);
	const std::string kinds(plain.begin(), plain.begin() + std::min<size_t>(plain.size(), 64));
	const size_t window = opts & 8 ? 1 + opts : 32768;
	const std::string raw = own.compress(plain, blockSize, kinds, window);
	checkRaw(raw, plain, false, chunk);
	checkZlib(FuzzSupport::DeflateWriter::zlibFrame(raw, plain), plain, chunk);
	checkGzip(FuzzSupport::DeflateWriter::gzipFrame(raw, plain), plain, chunk);
	FuzzSupport::DeflateWriter clickteam(true);
	checkRaw(clickteam.compress(plain, blockSize, kinds, window), plain, true, chunk);
	// The first bytes as a preset dictionary that the rest refers back to.
	const size_t split = plain.size() / 3;
	const std::string history = plain.substr(0, split), rest = plain.substr(split);
	if (!history.empty())
		checkRaw(own.compress(rest, blockSize, kinds, 32768, history), rest, false, chunk, history);

#ifdef VANTREL_FUZZ_ZLIB
	static const int kStrategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
	const int level = opts % 10;
	const int strategy = kStrategies[(opts >> 4) % 5];
	const std::string zraw = zlibCompress(plain, level, strategy, -15);
	checkRaw(zraw, plain, false, chunk);
	checkZlib(zlibCompress(plain, level, strategy, 15), plain, chunk);
	checkGzip(zlibCompress(plain, level, strategy, 31), plain, chunk);
	if (!history.empty())
		checkRaw(zlibCompress(rest, level, strategy, -15, history), rest, false, chunk, history);
#endif
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	decodeJunk(data, size);
	roundTrip(data, size);
	return 0;
}
