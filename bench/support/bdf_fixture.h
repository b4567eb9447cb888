#ifndef BENCH_SUPPORT_BDF_FIXTURE_H
#define BENCH_SUPPORT_BDF_FIXTURE_H

// The text benchmarks' line and their BDF fonts, read from the font tests' fixtures.

#include "common/memstream.h"
#include "graphics/fonts/bdf.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace BenchSupport {

constexpr char kTextLine[] = "The quick brown fox jumps over the lazy dog, 0123456789 ok!?";
static_assert(sizeof(kTextLine) - 1 == 60, "the line is 60 characters");

// Null when the file cannot be read or is no font.
inline std::unique_ptr<Graphics::BdfFont> loadBdfFont(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	std::ostringstream out;
	out << in.rdbuf();
	const std::string bytes = out.str();
	Common::MemoryReadStream stream((const byte *)bytes.data(), (uint32)bytes.size());
	return std::unique_ptr<Graphics::BdfFont>(Graphics::BdfFont::loadFont(stream));
}

} // namespace BenchSupport

#endif
