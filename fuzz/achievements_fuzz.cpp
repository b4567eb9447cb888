// The input is an achievements pack ("achievements.dat") when its first byte is even, else
// the state file of the active target; the manager is activated over it and used.
#include "common/config-manager.h"
#include "engines/achievements.h"
#include "support/memory_fs.h"
#include "support/memory_savefile_manager.h"

#include <string>

namespace {

class FuzzSystem : public TestSupport::MemoryFsSystem {
public:
	explicit FuzzSystem(const TestSupport::MemoryFs &fs) : MemoryFsSystem(fs) {
		saves = new TestSupport::MemorySaveFileManager();
		_savefileManager = saves;
	}
	TestSupport::MemorySaveFileManager *saves;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size == 0)
		return 0;
	const std::string body((const char *)data + 1, size - 1);
	// One file system for the whole run: the search path keeps nodes of it between inputs.
	static TestSupport::MemoryFs fs;
	static FuzzSystem system(fs);
	fs.files.clear();
	fs.folders = {"/"};
	system.saves->removeSavefile("galaxy-42.dat");
	system.saves->removeSavefile("galaxy-42.dat.bak");
	const bool pack = (data[0] & 1) == 0;
	if (pack)
		fs.add("/extra/achievements.dat", body);
	else
		system.saves->put("galaxy-42.dat", body);
	ConfMan.set("extrapath", "/extra");

	AchievementsGameInfo info;
	info.platform = 1;
	info.appId = "42";
	AchMan.setActiveDomain(info);
	for (uint16 i = 0; i < AchMan.getAchievementCount(); ++i) {
		const Common::AchievementDescription *d = AchMan.getAchievementDescription(i);
		if (!d)
			abort();
		AchMan.setAchievement(d->id);
	}
	for (uint16 i = 0; i < AchMan.getStatCount(); ++i)
		AchMan.getIntStat(AchMan.getStatDescription(i)->id);
	AchMan.addToRateStat("rate", 1, 2);
	AchMan.getRateStatAverage("rate");
	Common::AchievementsManager::destroy();
	Common::ConfigManager::destroy();
	return 0;
}
