#ifndef TEST_QUARN_ENGINE_SAVE_BYTES_H
#define TEST_QUARN_ENGINE_SAVE_BYTES_H

// Save files of the adventure engine written byte by byte, as the format lays them out, so
// that the engine's readers are held to the format and not to its own writer.

#include "common/memstream.h"
#include "graphics/surface.h"
#include "graphics/thumbnail.h"

#include <gtest/gtest.h>

#include <string>

namespace QuarnTest {

inline std::string be32(uint32 v) {
	return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}

inline std::string le32(uint32 v) {
	return std::string{(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)};
}

// A 2x1 thumbnail block as the graphics library writes it; its right pixel is red.
inline std::string thumbnailBlock() {
	Graphics::Surface pic;
	pic.create(2, 1, Graphics::PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0));
	*(uint16 *)pic.getBasePtr(1, 0) = 0xF800;
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	EXPECT_TRUE(Graphics::saveThumbnail(out, pic));
	pic.free();
	return std::string((const char *)out.getData(), out.size());
}

// The 44-byte header: tag, size 0, the version and the description in 32 bytes.
inline std::string saveHeader(uint32 version, const std::string &description) {
	std::string desc = description.substr(0, 31);
	desc.resize(32, '\0');
	return "VNTR" + le32(0) + le32(version) + desc;
}

// Played 3 minutes; saved 2024-03-09 at 14:05.
inline std::string infoSection(uint32 version = 2, uint32 size = 26) {
	return "INFO" + be32(version) + be32(size) + be32(0) + be32(180) + be32(9u << 24 | 3u << 16 | 2024) + "\x0E\x05";
}

// A save of that version: header, a thumbnail block, an information section when given, and
// some state.
inline std::string saveBytes(uint32 version, const std::string &description, const std::string &info,
                             bool thumbnail = true) {
	return saveHeader(version, description) + (thumbnail ? thumbnailBlock() : std::string()) + info + "state";
}

} // namespace QuarnTest

#endif
