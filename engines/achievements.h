#ifndef ENGINES_ACHIEVEMENTS_H
#define ENGINES_ACHIEVEMENTS_H

// The achievements and statistics of the game being played, kept per user in a state file of
// the save folder, with their titles and definitions from "achievements.dat".

#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/singleton.h"
#include "common/str.h"
#include "engines/metaengine.h"

namespace Common {

class INIFile;

struct AchievementDescription {
	String id;
	String title;
	String comment;
	bool hidden;
};

struct StatDescription {
	String id;
	String comment;
	String start; // the first value, as text
};

class AchievementsManager : public Singleton<AchievementsManager> {
public:
	AchievementsManager();
	~AchievementsManager() override;

	bool setActiveDomain(const AchievementsGameInfo &info);
	bool unsetActiveDomain();

	bool setAchievement(const String &id);
	bool isAchieved(const String &id) const;
	bool resetAchievement(const String &id);
	bool resetAllAchievements();

	bool setIntStat(const String &id, int value);
	int getIntStat(const String &id) const;
	bool setFloatStat(const String &id, float value);
	float getFloatStat(const String &id) const;
	bool setFloatInSection(const String &section, const String &id, float value);
	float getFloatInSection(const String &section, const String &id) const;
	String getStatRaw(const String &id) const;
	bool addToRateStat(const String &id, float count, float times);
	float getRateStatAverage(const String &id) const;
	bool resetAllStatistics();
	bool setSpecialValue(const String &key, const String &value);

	uint16 getAchievementCount() const;
	const AchievementDescription *getAchievementDescription(uint16 index) const;
	uint16 getStatCount() const { return _stats.size(); }
	const StatDescription *getStatDescription(uint16 index) const;

	// "steam", "galaxy" or "achman".
	static String platformName(int platform);

private:
	String pickDescriptionLanguage() const;
	bool loadDefinitions(const String &platform, const String &appId);
	// Writes the state file; an unreadable one met at activation is backed up first.
	void save();

	INIFile *_iniFile;
	String _iniFileName;
	Array<StatDescription> _stats;
	HashMap<String, Array<AchievementDescription>> _descriptions;
	// The bytes of a state file that did not read back, kept until they are backed up.
	Array<byte> _unreadableState;
	bool _unreadableStateRead; // whole: a copy of them may stand for the file
	bool _backupPending;
};

} // namespace Common

#define AchMan Common::AchievementsManager::instance()

#endif
