// The input is a folder of files (a name length byte, the name, a 16-bit little-endian
// length and the bytes, repeated; '/' in a name makes folders) that the table-driven
// detector searches with a table of every checksum mode, archive rows included.
#include "common/config-manager.h"
#include "common/searchman.h"
#include "engines/advancedDetector.h"
#include "support/ad_test_engine.h"
#include "support/memory_fs.h"

#include <string>

namespace {

const PlainGameDescriptor kIds[] = {{"fz", "Fuzzed"}, {nullptr, nullptr}};

const ADGameEntry kTable[] = {
    {"fz",
     "plain",
     {{"a", 0, "0cc175b9c0f1b6a831c399e269772661", 1}, {"b", 0, nullptr, AD_NO_SIZE}},
     Common::kLangUnknown,
     Common::kPlatformUnknown,
     0,
     ""},
    {"fz",
     "tail",
     {{"a", 0, "t:0cc175b9c0f1b6a831c399e269772661", AD_NO_SIZE}},
     Common::kLangUnknown,
     Common::kPlatformUnknown,
     kADEntryTailMD5,
     ""},
    {"fz",
     "forks",
     {{"m", 0, "r:0cc175b9c0f1b6a831c399e269772661", AD_NO_SIZE},
      {"m", 0, "rd:0cc175b9c0f1b6a831c399e269772661", AD_NO_SIZE},
      {"m", 0, "d:0cc175b9c0f1b6a831c399e269772661", AD_NO_SIZE}},
     Common::kLangUnknown,
     Common::kPlatformUnknown,
     0,
     ""},
    {"fz",
     "archives",
     {{"is:data1.cab:a", 0, "A:0cc175b9c0f1b6a831c399e269772661", AD_NO_SIZE},
      {"is3:setup.z:a", 0, "A:0cc175b9c0f1b6a831c399e269772661", AD_NO_SIZE},
      {"clk:setup.exe:a", 0, "tA:0cc175b9c0f1b6a831c399e269772661", AD_NO_SIZE}},
     Common::kLangUnknown,
     Common::kPlatformUnknown,
     kADEntryAddOn,
     ""},
    {"fz", "deep", {{"d/e/f", 0, nullptr, 3}}, Common::kLangUnknown, Common::kPlatformUnknown, 0, ""},
    {nullptr, nullptr, {}, Common::kLangUnknown, Common::kPlatformUnknown, 0, nullptr}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	// One file system for the whole run: the search path keeps nodes of it between inputs.
	static TestSupport::MemoryFs fs;
	static TestSupport::MemoryFsSystem system(fs);
	fs.files.clear();
	fs.folders = {"/"};
	fs.addFolder("/g");
	size_t at = 0;
	while (at < size) {
		const size_t nameLen = data[at++];
		if (nameLen == 0 || at + nameLen + 2 > size)
			break;
		std::string name((const char *)data + at, nameLen);
		at += nameLen;
		size_t len = data[at] | (data[at + 1] << 8);
		at += 2;
		if (len > size - at)
			len = size - at;
		if (name.find('\0') == std::string::npos && name.find("//") == std::string::npos && name[0] != '/' &&
		    name.back() != '/')
			fs.add("/g/" + name, std::string((const char *)data + at, len));
		at += len;
	}
	TestSupport::TestADDetection detection(kTable, kIds, "fuzz");
	detection.setFlags(kADFlagMatchFullPaths);
	Common::FSList list;
	Common::FSNode("/g").getChildren(list, Common::FSNode::kListAll, true);
	ADCacheMan.clear();
	detection.detectGames(list);
	ConfMan.addGameDomain("t");
	ConfMan.setActiveDomain("t");
	ConfMan.set("path", "/g");
	ConfMan.set("gameid", "fz");
	DetectedGame game;
	const void *desc = nullptr;
	detection.identifyGame(game, &desc);
	ADCacheMan.clear();
	ADCacheMan.clearArchives();
	SearchMan.clear();
	Common::ConfigManager::destroy();
	return 0;
}
