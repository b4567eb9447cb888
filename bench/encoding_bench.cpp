// Code-page conversions against glibc's iconv over the same text: UTF-8 both ways, and
// decoding Windows-1252 and Shift JIS.
#include "common/encoding.h"
#include "common/memstream.h"
#include "common/str.h"
#include "common/ustr.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iconv.h>
#include <string>
#include <vector>

namespace {

const size_t kTextBytes = 64 * 1024;

// Adds whole copies only, so no multi-byte character is cut at the end: a piece of 100 bytes gives
// 655 copies, 65500 bytes. The piece must not be empty, or the loop would never end.
std::string repeatTo(const std::string &piece) {
	std::string out;
	while (out.size() + piece.size() <= kTextBytes)
		out += piece;
	return out;
}

const std::string &utf8Text() {
	static const std::string text =
	    repeatTo("The quick brown fox jumps over the lazy dog. Caf\xc3\xa9 cr\xc3\xa8me \xe2\x82\xac 5, "
	             "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0, \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e. ");
	return text;
}

// The bytes 0x80, 0x93 and 0x94 lie in the range where Windows-1252 differs from Latin-1, so a
// plain widening of bytes would not decode them.
const std::string &cp1252Text() {
	static const std::string text = repeatTo("Game text with accents: caf\xe9, na\xefve, \x80 20, \x93quoted\x94. ");
	return text;
}

// The byte 0xb1 occurs both as the second half of a kana (0x82 0xb1) and alone as half-width
// katakana, so the decoder has to keep track of lead bytes.
const std::string &sjisText() {
	// Kana, kanji, ASCII and half-width katakana, as Japanese game text mixes them.
	static const std::string text =
	    repeatTo("\x82\xb1\x82\xea\x82\xcd\x93\xfa\x96\x7b\x8c\xea\x82\xc5\x82\xb7 ABC \xb1\xb2\xb3 ");
	return text;
}

void loadTables() {
	static bool loaded = false;
	if (loaded)
		return;
	// Set before the file is opened, so a missing file is not tried again.
	loaded = true;
	// The data file is found from this source's own path: /src/bench/x.cpp leads to
	// /src/bench/../dists/encoding.dat.
	std::string path = __FILE__;
	path = path.substr(0, path.rfind('/')) + "/../dists/encoding.dat";
	FILE *f = fopen(path.c_str(), "rb");
	if (!f)
		return;
	// At most 1 MiB of the table file is read.
	std::vector<byte> data(1 << 20);
	size_t n = fread(data.data(), 1, data.size(), f);
	fclose(f);
	Common::MemoryReadStream stream(data.data(), (uint32)n);
	Common::loadEncodingData(stream);
}

void decodeOurs(benchmark::State &state, const std::string &text, Common::CodePage page) {
	loadTables();
	for (auto _ : state) {
		// Building the string is the conversion, so its allocation is timed too.
		Common::U32String s(text.data(), (uint32)text.size(), page);
		benchmark::DoNotOptimize(s.c_str());
	}
	state.SetBytesProcessed(state.iterations() * text.size());
}

void convertPeer(benchmark::State &state, const std::string &text, const char *from, const char *to) {
	iconv_t cd = iconv_open(to, from);
	// Four bytes per input byte are enough in every direction used here, since a decoded character
	// takes four bytes and comes from at least one.
	std::vector<char> out(text.size() * 4 + 16);
	for (auto _ : state) {
		// Null arguments put the converter back in its initial state for the next pass.
		iconv(cd, nullptr, nullptr, nullptr, nullptr);
		// iconv moves the pointers and counts down the sizes, so all four are set afresh;
		// otherwise the second pass would find no input left.
		char *in = const_cast<char *>(text.data());
		size_t inLeft = text.size();
		char *op = out.data();
		size_t outLeft = out.size();
		iconv(cd, &in, &inLeft, &op, &outLeft);
		benchmark::DoNotOptimize(out.data());
	}
	iconv_close(cd);
	state.SetBytesProcessed(state.iterations() * text.size());
}

void Utf8DecodeOurs(benchmark::State &state) {
	decodeOurs(state, utf8Text(), Common::kUtf8);
}
void Utf8DecodePeer(benchmark::State &state) {
	convertPeer(state, utf8Text(), "UTF-8", "UTF-32LE");
}

void Utf8EncodeOurs(benchmark::State &state) {
	// Decoded outside the loop, so only encoding is timed.
	Common::U32String s(utf8Text().c_str());
	for (auto _ : state) {
		Common::String out = s.encode();
		benchmark::DoNotOptimize(out.c_str());
	}
	state.SetBytesProcessed(state.iterations() * utf8Text().size());
}

void Utf8EncodePeer(benchmark::State &state) {
	Common::U32String s(utf8Text().c_str());
	// Takes the characters' memory as it stands, which is UTF-32LE on a little-endian machine.
	std::string utf32((const char *)s.c_str(), s.size() * 4);
	convertPeer(state, utf32, "UTF-32LE", "UTF-8");
	// Replaces the figure convertPeer set from the UTF-32 size, so both sides count UTF-8 bytes.
	state.SetBytesProcessed(state.iterations() * utf8Text().size());
}

void Cp1252DecodeOurs(benchmark::State &state) {
	decodeOurs(state, cp1252Text(), Common::kWindows1252);
}
void Cp1252DecodePeer(benchmark::State &state) {
	convertPeer(state, cp1252Text(), "CP1252", "UTF-32LE");
}
void SjisDecodeOurs(benchmark::State &state) {
	decodeOurs(state, sjisText(), Common::kWindows932);
}
void SjisDecodePeer(benchmark::State &state) {
	convertPeer(state, sjisText(), "CP932", "UTF-32LE");
}

BENCHMARK(Utf8DecodeOurs)->Name("utf8_to_utf32/ours");
BENCHMARK(Utf8DecodePeer)->Name("utf8_to_utf32/peer");
BENCHMARK(Utf8EncodeOurs)->Name("utf32_to_utf8/ours");
BENCHMARK(Utf8EncodePeer)->Name("utf32_to_utf8/peer");
BENCHMARK(Cp1252DecodeOurs)->Name("cp1252_decode/ours");
BENCHMARK(Cp1252DecodePeer)->Name("cp1252_decode/peer");
BENCHMARK(SjisDecodeOurs)->Name("sjis_decode/ours");
BENCHMARK(SjisDecodePeer)->Name("sjis_decode/peer");

} // namespace
