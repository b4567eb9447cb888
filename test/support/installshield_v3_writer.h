#ifndef TEST_SUPPORT_INSTALLSHIELD_V3_WRITER_H
#define TEST_SUPPORT_INSTALLSHIELD_V3_WRITER_H

// Writes InstallShield version 3 archives for tests, after the format's layout tables:
// no tool on Debian produces them. Members are packed with the DCL test writer.

#include "support/byte_builder.h"
#include "support/dcl_writer.h"

#include <string>
#include <vector>

namespace TestSupport {

class InstallShieldV3Writer {
public:
	struct File {
		std::string name;
		std::string contents;
		// Overrides for damaged archives; 0 keeps the real value.
		uint32_t declaredSize = 0;
		uint32_t declaredOffset = 0;
		uint32_t declaredPacked = 0;
	};
	struct Directory {
		std::string name;
		std::vector<File> files;
		uint32_t extraRecordBytes = 0; // unused bytes at the end of the directory record
	};

	std::vector<Directory> directories;

	// Packs a member: coded literals, and a match wherever the last 3 bytes repeat.
	static std::string pack(const std::string &s) {
		DclWriter w(1, 6);
		size_t i = 0;
		while (i < s.size()) {
			size_t best = 0, dist = 0;
			for (size_t d = 1; d <= i && d <= 4096; ++d) {
				size_t n = 0;
				while (i + n < s.size() && n < 518 && s[i + n] == s[i + n - d])
					++n;
				if (n > best) {
					best = n;
					dist = d;
				}
			}
			if (best >= 3) {
				w.match((uint32_t)best, (uint32_t)dist);
				i += best;
			} else {
				w.literal((uint8_t)s[i++]);
			}
		}
		return w.end().bytes();
	}

	std::string bytes() const {
		ByteBuilder b;
		b.u32(0, 0x8C655D13);
		const size_t dirTable = 59;
		b.u32(41, (uint32_t)dirTable).u16(49, (uint32_t)directories.size()).resize(dirTable);
		for (const Directory &d : directories) {
			std::string rec;
			ByteBuilder r;
			r.u16(0, (uint32_t)d.files.size())
			    .u16(2, (uint32_t)(6 + d.name.size() + d.extraRecordBytes))
			    .u16(4, (uint32_t)d.name.size())
			    .raw(6, d.name)
			    .resize(6 + d.name.size() + d.extraRecordBytes);
			b.append(r.str());
		}
		// File records first with placeholder offsets, data after them.
		std::vector<size_t> recordAt;
		for (const Directory &d : directories)
			for (const File &f : d.files) {
				ByteBuilder r;
				r.u8(29, (uint32_t)f.name.size()).raw(30, f.name).resize(30 + f.name.size() + 13);
				recordAt.push_back(b.append(r.str()));
			}
		size_t k = 0;
		for (const Directory &d : directories)
			for (const File &f : d.files) {
				const std::string packed = pack(f.contents);
				const size_t at = b.append(packed);
				const size_t rec = recordAt[k++];
				b.u32(rec + 3, f.declaredSize ? f.declaredSize : (uint32_t)f.contents.size());
				b.u32(rec + 7, f.declaredPacked ? f.declaredPacked : (uint32_t)packed.size());
				b.u32(rec + 11, f.declaredOffset ? f.declaredOffset : (uint32_t)at);
			}
		return b.str();
	}
};

} // namespace TestSupport

#endif
