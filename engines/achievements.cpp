/*
 * Keeps the unlocked achievements and the statistics of one active game in an INI state file, and
 * shows a notice when an achievement is newly unlocked. setActiveDomain() comes first: it names
 * the state file from store and game id, reads it, loads titles and start values from
 * achievements.dat and writes the file back. The setters then change _iniFile in memory and call
 * save() at once, so nothing waits for a later flush. Without an active game _iniFile is null, and
 * calls answer with false, zero, null or an empty string. The definitions are optional: unlocking
 * works without them.
 */
#include "engines/achievements.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/formats/ini-file.h"
#include "common/formats/zip-archive.h"
#include "common/fs.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/text-util.h"
#include "common/textconsole.h"
#include "common/translation.h"

#include <cstdlib>

namespace Common {

namespace {

// Bounds the numbered loops of loadDefinitions(): items 0 to 255 are read for a language or for
// the statistics, however long the file goes on.
const int kMaxItems = 256;
// Titles and comments come from a file anyone can edit; a notice is no place for a novel.
const uint kMaxText = 4096;

// Text of exactly 4096 bytes passes whole; a longer one keeps its first 4096.
String capped(const String &text) {
	return text.size() > kMaxText ? String(text.c_str(), kMaxText) : text;
}

// The result of getKey() is ignored, so a missing key reads as an empty string. loadDefinitions()
// uses that to find the end of a numbered list.
String keyValue(const INIFile &ini, const String &section, const String &key) {
	String value;
	ini.getKey(key, section, value);
	return value;
}

} // namespace

// _iniFile must be null before the body runs, because unsetActiveDomain() deletes whatever it
// points to.
AchievementsManager::AchievementsManager() : _iniFile(nullptr), _unreadableStateRead(false), _backupPending(false) {
	unsetActiveDomain();
}

// Writes nothing: the setters have called save() themselves.
AchievementsManager::~AchievementsManager() {
	delete _iniFile;
}

// The word becomes the first part of both the state file's name and the definitions member's name,
// so changing one cuts players off from their existing state files.
String AchievementsManager::platformName(int platform) {
	switch (platform) {
		case 0:
			return "steam";
		case 1:
			return "galaxy";
		default:
			return "achman";
	}
}

// An empty appId leaves no game active and gives false. Asking again for the active game returns
// true without reading anything anew. Missing definitions do not make it fail, as the result of
// loadDefinitions() is not looked at.
bool AchievementsManager::setActiveDomain(const AchievementsGameInfo &info) {
	if (info.appId.empty()) {
		unsetActiveDomain();
		return false;
	}
	const String platform = platformName(info.platform);
	// Platform 0 with appId "1234" gives "steam-1234.dat".
	const String name = String::format("%s-%s.dat", platform.c_str(), info.appId.c_str());
	if (name == _iniFileName)
		return true;
	if (_iniFile)
		unsetActiveDomain();
	debug(2, "AchievementsManager::setActiveDomain(): '%s'", name.c_str());

	_iniFileName = name;
	_iniFile = new INIFile();
	SaveFileManager *saveFileMan = g_system->getSavefileManager();
	SeekableReadStream *in = saveFileMan ? saveFileMan->openForLoading(name) : nullptr;
	if (in) {
		if (!_iniFile->loadFromStream(*in)) {
			warning("AchievementsManager: '%s' is damaged; a copy is kept as '%s.bak'", name.c_str(), name.c_str());
			// Until a copy is made the file is not written again, even when its bytes cannot be had.
			_backupPending = true;
			// The bytes are fetched now because the setSpecialValue() calls below already save
			// over this file.
			ScopedPtr<SeekableReadStream> raw(saveFileMan->openRawFile(name));
			const int64 size = raw ? raw->size() : -1;
			// The length must fit the uint32 given to resize(). A file of zero bytes counts as
			// read, with an empty buffer to back up; a short read turns the flag off again.
			_unreadableStateRead = size >= 0 && size <= 0xFFFFFFFF;
			if (_unreadableStateRead) {
				_unreadableState.resize((uint32)size);
				if (!_unreadableState.empty())
					_unreadableStateRead = raw->read(_unreadableState.begin(), _unreadableState.size()) == size;
			}
		}
		delete in;
	}

	// Has to run before the loop below, which takes the start values from _stats.
	loadDefinitions(platform, info.appId);

	// A stored value is left alone, so progress from earlier sessions survives. The start values
	// sit in memory until the setSpecialValue() calls below save them.
	for (uint i = 0; i < _stats.size(); ++i) {
		if (!_iniFile->hasKey(_stats[i].id, "statistics"))
			_iniFile->setKey(_stats[i].id, "statistics", _stats[i].start);
	}
	setSpecialValue("platform", platform);
	setSpecialValue("gameId", info.appId);
	return true;
}

// The cleared name matters as much as the null pointer: with the old name left in place,
// setActiveDomain() would take the same game for active and return early. Works also when no game
// was active.
bool AchievementsManager::unsetActiveDomain() {
	debug(2, "AchievementsManager::unsetActiveDomain()");
	_iniFileName.clear();
	delete _iniFile;
	_iniFile = nullptr;
	_descriptions.clear();
	_stats.clear();
	_unreadableState.clear();
	_unreadableStateRead = false;
	_backupPending = false;
	return true;
}

// The copy in the configured extra path wins over one found by plain name. Each failure warns and
// returns false before _descriptions and _stats are touched.
bool AchievementsManager::loadDefinitions(const String &platform, const String &appId) {
	ScopedPtr<Archive> archive;
	if (ConfMan.hasKey(Settings::kExtrapath)) {
		FSDirectory dir(ConfMan.getPath(Settings::kExtrapath), 1);
		SeekableReadStream *stream = dir.createReadStreamForMember(Path("achievements.dat"));
		if (stream)
			archive.reset(openZipArchive(stream, false, "achievements.dat"));
	}
	if (!archive)
		archive.reset(openZipArchive(Path("achievements.dat")));
	if (!archive) {
		warning("achievements.dat is not found. Achievements messages are unavailable");
		return false;
	}

	ScopedPtr<SeekableReadStream> version(archive->createReadStreamForMember(Path("VERSION")));
	if (!version) {
		warning("VERSION file is not found in achievements.dat. Achievements messages are unavailable");
		return false;
	}
	if (version->readLine(true) != "1") {
		warning("Incompatible VERSION file in achievements.dat. Achievements messages are unavailable");
		return false;
	}

	const String member = String::format("%s-%s.ini", platform.c_str(), appId.c_str());
	// kNoSeparator keeps a slash inside an appId as part of the member's name instead of splitting
	// it into folders.
	ScopedPtr<SeekableReadStream> stream(archive->createReadStreamForMember(Path(member, Path::kNoSeparator)));
	if (!stream) {
		warning("%s is not found in achievements.dat. Achievements messages are unavailable", member.c_str());
		return false;
	}
	INIFile ini;
	ini.allowRelaxedNames();
	if (!ini.loadFromStream(*stream)) {
		warning("%s is corrupted in achievements.dat. Achievements messages are unavailable", member.c_str());
		return false;
	}

	_descriptions.clear();
	const INIFile::SectionList sections = ini.getSections();
	for (INIFile::SectionList::const_iterator s = sections.begin(); s != sections.end(); ++s) {
		if (!s->name.hasPrefix("achievements:"))
			continue;
		// 13 is the length of "achievements:", so the section "achievements:de" gives "de".
		const String lang = s->name.substr(13);
		for (int n = 0; n < kMaxItems; ++n) {
			const String prefix = String::format("item_%d", n);
			AchievementDescription desc;
			desc.id = keyValue(ini, s->name, prefix + "_id");
			// The first missing id ends the list: with item_0, item_1 and item_3 present, item_3
			// is not read.
			if (desc.id.empty())
				break;
			desc.title = capped(keyValue(ini, s->name, prefix + "_title"));
			desc.comment = capped(keyValue(ini, s->name, prefix + "_comment"));
			// "false" is a value too: read it as one rather than as "present".
			const String hidden = keyValue(ini, s->name, prefix + "_hidden");
			bool hiddenValue = false;
			// A missing or empty value means visible, "false" means visible, and text that
			// parseBool() does not understand counts as hidden.
			desc.hidden = !hidden.empty() && (!parseBool(hidden, hiddenValue) || hiddenValue);
			_descriptions[lang].push_back(desc);
		}
	}

	_stats.clear();
	for (int n = 0; n < kMaxItems; ++n) {
		const String prefix = String::format("item_%d", n);
		StatDescription desc;
		// Statistics are read from the English section whatever the interface language is.
		desc.id = keyValue(ini, "stats:en", prefix + "_id");
		if (desc.id.empty())
			break;
		desc.comment = capped(keyValue(ini, "stats:en", prefix + "_comment"));
		desc.start = capped(keyValue(ini, "stats:en", prefix + "_start"));
		_stats.push_back(desc);
	}
	return true;
}

// While a backup is pending, the copy must be complete before the state file is overwritten. If it
// cannot be made, changes stay in memory and the damaged file stays as it was.
void AchievementsManager::save() {
	if (!_iniFile)
		return;
	SaveFileManager *saveFileMan = g_system->getSavefileManager();
	if (_backupPending) {
		const String backup = _iniFileName + ".bak";
		ScopedPtr<OutSaveFile> out(saveFileMan && _unreadableStateRead ? saveFileMan->openForSaving(backup, false)
		                                                               : nullptr);
		if (out) {
			if (!_unreadableState.empty())
				out->write(_unreadableState.begin(), _unreadableState.size());
			// Comes before err() is asked, so that a failure while flushing the last bytes is seen
			// too.
			out->finalize();
		}
		// _backupPending stays set on this path, so the next save() tries the copy again before it
		// writes.
		if (!out || out->err()) {
			warning("AchievementsManager: cannot keep a copy of '%s'; it is left as it is", _iniFileName.c_str());
			return;
		}
		_backupPending = false;
		_unreadableState.clear();
	}
	if (!_iniFile->saveToSaveFile(_iniFileName))
		warning("AchievementsManager: cannot save '%s'", _iniFileName.c_str());
}

// "en" may itself be absent from _descriptions, so callers test contains() before they read the
// list.
String AchievementsManager::pickDescriptionLanguage() const {
	const String lang = TransMan.currentLanguageCode();
	return _descriptions.contains(lang) ? lang : String("en");
}

// An id already unlocked returns true with no second save or notice. The id need not appear in the
// definitions.
bool AchievementsManager::setAchievement(const String &id) {
	if (!_iniFile) {
		warning("AchievementsManager::setAchievement('%s'): AchMan not ready, did you forget to call "
		        "setActiveDomain()?",
		        id.c_str());
		return false;
	}
	if (isAchieved(id))
		return true;

	// The id stands in for the title when no definition is found. A definition with an empty title
	// leaves this empty, and then no notice is shown.
	String displayed = id;
	const String lang = pickDescriptionLanguage();
	if (_descriptions.contains(lang)) {
		const Array<AchievementDescription> &descs = _descriptions.getVal(lang);
		for (uint i = 0; i < descs.size(); ++i) {
			if (descs[i].id == id) {
				displayed = descs[i].title;
				break;
			}
		}
	}
	debug(2, "AchievementsManager::setAchievement('%s'): '%s'", id.c_str(), displayed.c_str());

	_iniFile->setKey(id, "achievements", "true");
	save();

	const bool quiet = ConfMan.getBool(Settings::kDisableAchievementUnlockedOsd);
	if (!quiet && !displayed.empty()) {
		U32String text = _("Achievement unlocked!");
		text += U32String("\n");
		text += displayed.decode();
		g_system->displayMessageOnOSD(text);
	}
	return true;
}

// The key's presence decides; its value is not read. Removing the key is therefore how an
// achievement is reset.
bool AchievementsManager::isAchieved(const String &id) const {
	return _iniFile && _iniFile->hasKey(id, "achievements");
}

bool AchievementsManager::resetAchievement(const String &id) {
	if (!_iniFile)
		return false;
	_iniFile->removeKey(id, "achievements");
	save();
	return true;
}

bool AchievementsManager::resetAllAchievements() {
	if (!_iniFile)
		return false;
	_iniFile->removeSection("achievements");
	save();
	return true;
}

bool AchievementsManager::setIntStat(const String &id, int value) {
	if (!_iniFile)
		return false;
	_iniFile->setKey(id, "statistics", String::format("%d", value));
	save();
	return true;
}

// strtol() stops at the first character that is not part of the number, so "2.50000000" stored by
// setFloatStat() reads as 2, and a missing statistic as 0.
int AchievementsManager::getIntStat(const String &id) const {
	if (!_iniFile)
		return 0;
	return (int)strtol(getStatRaw(id).c_str(), nullptr, 10);
}

bool AchievementsManager::setFloatStat(const String &id, float value) {
	return setFloatInSection("statistics", id, value);
}

float AchievementsManager::getFloatStat(const String &id) const {
	return getFloatInSection("statistics", id);
}

// The value is stored as text with eight decimals: 0.5 becomes "0.50000000".
bool AchievementsManager::setFloatInSection(const String &section, const String &id, float value) {
	if (!_iniFile)
		return false;
	_iniFile->setKey(id, section, String::format("%8.8f", value));
	save();
	return true;
}

float AchievementsManager::getFloatInSection(const String &section, const String &id) const {
	if (!_iniFile)
		return 0;
	String value;
	_iniFile->getKey(id, section, value);
	// A value beyond float range reads as infinity; narrowing a double would be undefined.
	return strtof(value.c_str(), nullptr);
}

String AchievementsManager::getStatRaw(const String &id) const {
	if (!_iniFile)
		return String();
	String value;
	_iniFile->getKey(id, "statistics", value);
	return value;
}

// Keeps two running sums under "rates". Adding 3 over 2 and then 5 over 2 leaves a count of 8 and
// times of 4, which getRateStatAverage() turns into 2.
bool AchievementsManager::addToRateStat(const String &id, float count, float times) {
	if (!_iniFile)
		return false;
	setFloatInSection("rates", id + "_count", getFloatInSection("rates", id + "_count") + count);
	setFloatInSection("rates", id + "_times", getFloatInSection("rates", id + "_times") + times);
	return true;
}

float AchievementsManager::getRateStatAverage(const String &id) const {
	if (!_iniFile)
		return 0;
	const float times = getFloatInSection("rates", id + "_times");
	// Guards the division when nothing was recorded yet.
	return times == 0 ? 0 : getFloatInSection("rates", id + "_count") / times;
}

// The sums behind the averages live in their own section, so both sections must go.
bool AchievementsManager::resetAllStatistics() {
	if (!_iniFile)
		return false;
	_iniFile->removeSection("statistics");
	_iniFile->removeSection("rates");
	save();
	return true;
}

bool AchievementsManager::setSpecialValue(const String &key, const String &value) {
	if (!_iniFile)
		return false;
	_iniFile->setKey(key, "special", value);
	save();
	return true;
}

uint16 AchievementsManager::getAchievementCount() const {
	const String lang = pickDescriptionLanguage();
	return _descriptions.contains(lang) ? _descriptions.getVal(lang).size() : 0;
}

// The index counts within the language picked at this moment. The pointer leads into
// _descriptions, so it must not be kept across a change of the active game.
const AchievementDescription *AchievementsManager::getAchievementDescription(uint16 index) const {
	const String lang = pickDescriptionLanguage();
	if (!_descriptions.contains(lang) || index >= _descriptions.getVal(lang).size())
		return nullptr;
	return &_descriptions.getVal(lang)[index];
}

const StatDescription *AchievementsManager::getStatDescription(uint16 index) const {
	return index < _stats.size() ? &_stats[index] : nullptr;
}

} // namespace Common
