#ifndef TEST_SUPPORT_MEMORY_WIN_RESOURCES_H
#define TEST_SUPPORT_MEMORY_WIN_RESOURCES_H

// An executable's resources held in memory, by numeric type and id: the cursor readers
// ask it as they would ask an NE or PE reader.

#include "common/formats/winexe.h"
#include "common/memstream.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace TestSupport {

class MemoryWinResources : public Common::WinResources {
public:
	// (type, id) to the resource's bytes.
	std::map<std::pair<uint32, uint32>, std::string> resources;

	void clear() override { resources.clear(); }
	bool loadFromEXE(Common::SeekableReadStream *, DisposeAfterUse::Flag) override { return false; }
	const Common::Array<Common::WinResourceID> listIds(const Common::WinResourceID &type) const override {
		Common::Array<Common::WinResourceID> ids;
		for (const auto &r : resources)
			if (r.first.first == type.getNumericId())
				ids.push_back(Common::WinResourceID(r.first.second));
		return ids;
	}
	Common::SeekableReadStream *getResource(const Common::WinResourceID &type,
	                                        const Common::WinResourceID &id) override {
		auto it = resources.find({type.getNumericId(), id.getNumericId()});
		if (it == resources.end())
			return nullptr;
		byte *copy = (byte *)malloc(it->second.size() + 1);
		memcpy(copy, it->second.data(), it->second.size());
		return new Common::MemoryReadStream(copy, (uint32)it->second.size(), DisposeAfterUse::YES);
	}
	Common::String loadString(uint32) override { return Common::String(); }
	VersionRecord *readVersionInfo(Common::SeekableReadStream *) override { return new VersionRecord(); }
};

} // namespace TestSupport

#endif
