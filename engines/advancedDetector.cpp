/*
 * Finds which games of an engine's static detection table lie in a folder, and starts the chosen
 * one. preprocessDescriptions() derives folder names and scan depth from the table,
 * composeFileMap() lists the folder, detectGame() hashes the files the table names and keeps the
 * best rows, and toDetectedGame() turns a row into a DetectedGame. detectGames() runs this chain
 * for a folder, identifyGame() for a configured game, and createInstance() then asks or warns by
 * support level. Hashes and opened archives go through ADCacheMan, whose hash keys hold no game
 * folder, so it must be cleared when the folder changes.
 */
#include "engines/advancedDetector.h"

#include "common/algorithm.h"
#include "common/chartype.h"
#include "common/config-manager.h"
#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/formats/clickteam.h"
#include "common/formats/installshield_cab.h"
#include "common/formats/installshieldv3_archive.h"
#include "common/formats/macresman.h"
#include "common/gui_options.h"
#include "common/md5.h"
#include "common/ptr.h"
#include "common/punycode.h"
#include "common/searchman.h"
#include "common/textconsole.h"
#include "engines/engine.h"

#include <sys/stat.h>

namespace {

// Names too common to tell one game from another. An entry made up of such names alone is not
// offered as an unknown variant, though a full match of its checksums still counts.
const char *const kBlacklist[] = {"bonus.exe", "game.exe",        "demo.exe",   "game",        "gamedata",
                                  "demo",      "demo.ini",        "data",       "data.z",      "data.cab",
                                  "data1.hdr", "data1.cab",       "data2.cab",  "data3.cab",   "data4.cab",
                                  "data5.cab", "Double-click me", "engine.exe", "install.exe", "net.exe",
                                  "play.exe",  "start.exe",       "item.dat",   "abc.exe",     "ppc",
                                  "www.exe",   "shared.dir",      "shared.dxr", "SHARDCST.MMM"};

// Folder descent stops here whatever the tables ask, so a damaged tree cannot run away.
const int kMaxDescent = 16;

// Table texts may be null, while "%s" and the string class need a real pointer.
const char *str(const char *s) {
	return s ? s : "";
}

// Whether detection's trace lines of a level print, as debugChannel decides: a line whose
// arguments cost a look-up or a node per row is made only then.
bool detectionTraces(int level) {
	// Level 11 prints whatever channels are enabled; below it, both the level and the detection
	// channel must allow the line.
	return g_debugLevel == 11 ||
	       (g_debugLevel >= level && DebugMan.isDebugChannelEnabled(Common::kDebugGlobalDetection));
}

// Stops at the first null name, or at kADMaxFiles when the array is full and has no end mark.
// detectGame() relies on this count agreeing with its own loops over the rows.
uint fileRowCount(const ADGameEntry &entry) {
	uint n = 0;
	while (n < kADMaxFiles && entry.files[n].fileName)
		++n;
	return n;
}

// The row's checksum without its mode letters.
const char *md5Digits(const char *md5) {
	// "r:0a1b" gives "0a1b"; a checksum without a colon comes back whole.
	const char *colon = strchr(md5, ':');
	return colon ? colon + 1 : md5;
}

// The order of the tests is the rule: an entry carrying several of these flags gets the level of
// the first one tested.
SupportLevel supportLevelOf(uint32 flags) {
	if (flags & kADEntryUnstable)
		return kSupportUnstable;
	if (flags & kADEntryTesting)
		return kSupportTesting;
	if (flags & kADEntryUnsupported)
		return kSupportUnsupported;
	if (flags & kADEntryUnstableWithReason)
		return kSupportUnstableWithReason;
	return kSupportStable;
}

// Splits at ':' up to the first empty part.
Common::StringArray splitArchiveRow(const char *name) {
	// "is:data1.cab:game.dat" gives three parts, the form checkDetectionTables() expects;
	// "is::game.dat" gives one, as the empty part ends the split.
	Common::StringArray parts;
	const char *p = name;
	while (true) {
		const char *colon = strchr(p, ':');
		Common::String part = colon ? Common::String(p, colon - p) : Common::String(p);
		if (part.empty())
			break;
		parts.push_back(part);
		if (!colon)
			break;
		p = colon + 1;
	}
	return parts;
}

// With full paths on, "intro.dat" inside "video" becomes "video/intro.dat"; without them, or in
// the top folder, it stays "intro.dat".
Common::Path keyOf(const Common::String &name, bool fullPaths, const Common::Path &parentPath) {
	const Common::Path bare(name, Common::Path::kNoSeparator);
	return fullPaths && !parentPath.empty() ? parentPath.join(bare) : bare;
}

// Returns the size of the whole stream, not of the hashed part. For a tail hash of 5000 bytes on a
// 12000-byte file it seeks to 7000 first; a file no longer than the limit is hashed from its
// start.
int64 hashStream(Common::SeekableReadStream &stream, uint32 md5Bytes, bool tail, Common::String &md5) {
	const int64 size = stream.size();
	if (tail && md5Bytes && size > (int64)md5Bytes)
		stream.seek(size - md5Bytes);
	md5 = Common::computeStreamMD5AsString(stream, md5Bytes);
	return size;
}

} // namespace

// Device and inode together name a folder whichever path led to it. False means a symbolic link,
// which the caller skips; the pair (0, 0) means no identity is known, and the caller then leaves
// out its loop check.
bool folderIdentity(const Common::FSNode &node, std::pair<uint64, uint64> &id) {
	struct stat st;
	const Common::String path = node.getPath().toString('/');
	if (lstat(path.c_str(), &st) != 0) {
		// Not a file of the host's file system: no link, and no loop to guard against.
		id = std::make_pair(0, 0);
		return true;
	}
	if (S_ISLNK(st.st_mode))
		return false;
	id = std::make_pair((uint64)st.st_dev, (uint64)st.st_ino);
	return true;
}

// The letters come in a fixed order, fork, tail, archive, so a resource fork hashed from its tail
// gives "rt". md5ModeOfFile() reads the same letters back.
Common::String md5ModePrefix(uint32 mode) {
	Common::String s;
	if ((mode & kMD5ModeForkMask) == kMD5ModeResourceFork)
		s += 'r';
	else if ((mode & kMD5ModeForkMask) == kMD5ModeDataFork)
		s += 'd';
	if (mode & kMD5ModeTail)
		s += 't';
	if (mode & kMD5ModeArchive)
		s += 'A';
	return s;
}

// Builds a short lower-case name from the words of a description. With a budget of 15, "The Lost
// Isle" gives "lostisle": "the" is dropped, "lost" leaves a budget of 11, and "isle" still fits.
Common::String shortNameFromExtra(const char *extra, int budget) {
	Common::String result;
	Common::String word;
	Common::String lastWord;
	const char *p = extra ? extra : "";
	for (;; ++p) {
		const char c = *p;
		if (c && Common::isAlnum(c)) {
			word += (char)tolower((unsigned char)c);
			continue;
		}
		bool counts = false;
		// Words of three letters or more count, except "the". Shorter ones count when they start
		// with a digit, so the "2" of a sequel is kept while "of" is not.
		if (word.size() > 2)
			counts = word != "the";
		else if (!word.empty())
			counts = Common::isDigit(word[0]);
		if (counts) {
			// The first counting word is taken however long it is, so the name does not end up
			// empty. Later ones must be strictly shorter than what is left of the budget.
			if (result.empty() || (int)word.size() < budget)
				result += word;
			// A word that was too long is charged as well: after "collectors" leaves 5 of 15,
			// "edition" is dropped and takes the budget to -2, which ends the loop.
			budget -= word.size();
		}
		// True also on the last character when that is a separator, as in "(Demo)", so the closing
		// bracket ends the work.
		const bool atEnd = !c || !p[1];
		if (!word.empty())
			lastWord = word;
		// When no word counted, the last one seen is used after all: "The" alone gives "the".
		if (atEnd && result.empty())
			result = !word.empty() ? word : lastWord;
		word.clear();
		if (!c || budget <= 0 || atEnd)
			break;
	}
	// Reached for a text without letters or digits, for example; error() does not return.
	if (result.empty())
		error("AdvancedDetector: Incorrect extra in game: \"%s\"", str(extra));
	return result;
}

// ---------------------------------------------------------------------------------------
// Caches

AdvancedDetectorCacheManager::AdvancedDetectorCacheManager() : _enabled(true) {}

// The manager owns the archives stored in it, so they are deleted along with it.
AdvancedDetectorCacheManager::~AdvancedDetectorCacheManager() {
	clearArchives();
}

// Open archives are left alone; they have their own clearArchives(), as identifyGame() also needs
// to drop them without the hashes.
void AdvancedDetectorCacheManager::clear() {
	_md5Cache.clear(true);
	_sizeCache.clear(true);
}

void AdvancedDetectorCacheManager::clearArchives() {
	for (ArchiveMap::iterator it = _archiveCache.begin(); it != _archiveCache.end(); ++it)
		delete it->_value;
	_archiveCache.clear(true);
}

// A hit needs both the checksum and the size. On a miss the output arguments keep what they held.
bool AdvancedDetectorCacheManager::lookup(const Common::String &key, Common::String &md5, int64 &size) const {
	if (!_enabled)
		return false;
	MD5Map::const_iterator m = _md5Cache.find(key);
	SizeMap::const_iterator s = _sizeCache.find(key);
	if (m == _md5Cache.end() || s == _sizeCache.end())
		return false;
	md5 = m->_value;
	size = s->_value;
	return true;
}

void AdvancedDetectorCacheManager::store(const Common::String &key, const Common::String &md5, int64 size) {
	if (!_enabled)
		return;
	_md5Cache.setVal(key, md5);
	_sizeCache.setVal(key, size);
}

// The archive still belongs to the manager, so a caller must not delete it.
Common::Archive *AdvancedDetectorCacheManager::findArchive(const Common::Path &path) const {
	if (!_enabled)
		return nullptr;
	ArchiveMap::const_iterator it = _archiveCache.find(path);
	return it == _archiveCache.end() ? nullptr : it->_value;
}

// Takes over ownership of the archive. It does not look at the enabled switch, so the caller has
// to, or findArchive() would not hand the archive out again.
void AdvancedDetectorCacheManager::storeArchive(const Common::Path &path, Common::Archive *archive) {
	ArchiveMap::iterator it = _archiveCache.find(path);
	if (it != _archiveCache.end()) {
		// Storing the same pointer twice must not delete the archive that is about to be kept.
		if (it->_value != archive)
			delete it->_value;
		it->_value = archive;
		return;
	}
	_archiveCache.setVal(path, archive);
}

// These methods present the scanned file map as an archive, which lets the Macintosh resource code
// look up a file and its companions by name.
bool FileMapArchive::hasFile(const Common::Path &path) const {
	return _fileMap.contains(path);
}

int FileMapArchive::listMembers(Common::ArchiveMemberList &list) const {
	int n = 0;
	for (FileMap::const_iterator it = _fileMap.begin(); it != _fileMap.end(); ++it) {
		list.push_back(Common::ArchiveMemberPtr(new Common::FSDirectoryFile(it->_key, it->_value)));
		++n;
	}
	return n;
}

const Common::ArchiveMemberPtr FileMapArchive::getMember(const Common::Path &path) const {
	FileMap::const_iterator it = _fileMap.find(path);
	if (it == _fileMap.end())
		return Common::ArchiveMemberPtr();
	return Common::ArchiveMemberPtr(new Common::FSDirectoryFile(path, it->_value));
}

// A folder, or a file gone since the scan, gives null just as an unknown name does.
Common::SeekableReadStream *FileMapArchive::createReadStreamForMember(const Common::Path &path) const {
	FileMap::const_iterator it = _fileMap.find(path);
	if (it == _fileMap.end() || !it->_value.exists() || it->_value.isDirectory())
		return nullptr;
	return it->_value.createReadStream();
}

// The cache key joins mode, name and byte limit, because each of them changes the checksum. The
// game folder is not part of it, so entries hold for one folder at a time.
bool AdvancedMetaEngineDetectionBase::getFileProperties(const FileMap &allFiles, uint32 mode,
                                                        const Common::Path &fileName, FileProperties &fileProps) const {
	const Common::String key =
	    Common::String::format("%s:%s:%u", md5PrefixForKey(mode).c_str(), fileName.toString('/').c_str(), _md5Bytes);
	if (ADCacheMan.lookup(key, fileProps.md5, fileProps.size))
		return true;
	// A failure is not cached, so the next call tries the file again.
	if (!getFilePropertiesExtern(_md5Bytes, allFiles, mode, fileName, fileProps))
		return false;
	ADCacheMan.store(key, fileProps.md5, fileProps.size);
	return true;
}

// Takes one of three ways by mode: a fork of a Macintosh file, a member of an archive, or a plain
// file from the map. It returns false when the file cannot be found or opened.
bool AdvancedMetaEngineDetectionBase::getFilePropertiesExtern(uint md5Bytes, const FileMap &allFiles, uint32 mode,
                                                              const Common::Path &fileName, FileProperties &fileProps) {
	const bool tail = (mode & kMD5ModeTail) != 0;
	if (mode & kMD5ModeForkMask) {
		FileMapArchive fileMapArchive(allFiles);
		if (mode & kMD5ModeResourceFork) {
			Common::MacResManager macResMan;
			if (!macResMan.open(fileName, fileMapArchive))
				return false;
			// A missing fork and an empty one are treated alike: both have size 0 and lead on to
			// the data fork, if the mode allows it.
			const uint32 dataSize = macResMan.hasResFork() ? macResMan.getResourceDataSize() : 0;
			if (dataSize != 0) {
				fileProps.md5 = macResMan.computeResourceForkMD5(md5Bytes, tail);
				fileProps.size = dataSize;
				// Records the fork that was really used, which matters when the mode allowed both.
				fileProps.md5Mode = kMD5ModeResourceFork | (mode & kMD5ModeTail);
				return true;
			}
			if (!(mode & kMD5ModeDataFork))
				return false;
		}
		Common::SeekableReadStream *dataFork = Common::MacResManager::openDataFork(fileName, fileMapArchive);
		if (!dataFork)
			return false;
		fileProps.size = hashStream(*dataFork, md5Bytes, tail, fileProps.md5);
		fileProps.md5Mode = kMD5ModeDataFork | (mode & kMD5ModeTail);
		delete dataFork;
		return true;
	}

	Common::SeekableReadStream *stream = nullptr;
	Common::ScopedPtr<Common::Archive> uncached; // with the caches off, kept only while its member is read
	if (mode & kMD5ModeArchive) {
		// "is:data1.cab:game.dat" splits at its first two colons into type "is" and archive
		// "data1.cab"; p is then left at the member "game.dat".
		const Common::String text = fileName.toString('/');
		Common::StringArray parts;
		const char *p = text.c_str();
		for (int i = 0; i < 2; ++i) {
			const char *colon = strchr(p, ':');
			if (!colon)
				break;
			parts.push_back(Common::String(p, colon - p));
			p = colon + 1;
		}
		// Without both colons there is no telling archive from member, so the row counts as
		// absent.
		if (parts.size() != 2)
			return false;
		const Common::String &type = parts[0];
		const Common::Path archivePath = Common::Path::fromString(parts[1]);
		const Common::Path memberPath = Common::Path::fromString(p);
		FileMap::const_iterator node = allFiles.find(archivePath);
		if (node == allFiles.end())
			return false;
		// The node's own path, not the name in the table, is the key: archives of the same name in
		// different folders stay apart.
		const Common::Path cacheKey = node->_value.getPath();
		if (type != "is" && type != "is3" && type != "clk") {
			// Also when the archive is open already: a row must not match through a type it lacks.
			debugChannel(3, Common::kDebugGlobalDetection, "WARNING: Archive type string '%s' not recognized",
			             type.c_str());
			return false;
		}
		Common::Archive *archive = ADCacheMan.findArchive(cacheKey);
		if (!archive) {
			if (type == "is") {
				archive = Common::openInstallShieldCabinet(node->_value);
			} else if (type == "is3") {
				Common::InstallShieldV3 *v3 = new Common::InstallShieldV3();
				if (v3->open(node->_value))
					archive = v3;
				else
					delete v3;
			} else {
				Common::FSDirectoryFile member(archivePath, node->_value);
				archive = Common::ClickteamInstaller::openFromMember(member);
			}
			if (!archive)
				return false;
			// Exactly one owner takes the new archive: the cache, which keeps it open for further
			// rows, or the local pointer, which closes it on return.
			if (ADCacheMan.enabled())
				ADCacheMan.storeArchive(cacheKey, archive);
			else
				uncached.reset(archive);
		}
		stream = archive->createReadStreamForMember(memberPath);
		if (!stream)
			return false;
	} else {
		FileMap::const_iterator node = allFiles.find(fileName);
		if (node == allFiles.end())
			return false;
		Common::File *file = new Common::File();
		if (!file->open(node->_value)) {
			delete file;
			return false;
		}
		stream = file;
	}
	fileProps.size = hashStream(*stream, md5Bytes, tail, fileProps.md5);
	fileProps.md5Mode = mode & kMD5ModeTail;
	// Deleted before the function returns, and so before an uncached archive that the stream may
	// still read from is closed.
	delete stream;
	return true;
}

// ---------------------------------------------------------------------------------------
// Detection

AdvancedMetaEngineDetectionBase::AdvancedMetaEngineDetectionBase(const void *descs, uint descItemSize,
                                                                 const PlainGameDescriptor *gameIds)
    : _gameEntries(static_cast<const byte *>(descs)), _entrySize(descItemSize), _gameIds(gameIds), _md5Bytes(5000),
      _flags(0), _maxScanDepth(1), _directoryGlobs(nullptr), _maxTargetNameLength(15), _fullPathSearchDepth(5),
      _preprocessed(false) {
	for (const char *name : kBlacklist)
		_blacklist.setVal(name, true);
}

PlainGameList AdvancedMetaEngineDetectionBase::getSupportedGames() const {
	PlainGameList list;
	for (const PlainGameDescriptor *g = _gameIds; g && g->gameId; ++g)
		list.push_back(*g);
	return list;
}

PlainGameDescriptor AdvancedMetaEngineDetectionBase::findGame(const char *gameId) const {
	const PlainGameDescriptor *g = findPlainGameDescriptor(gameId, _gameIds);
	return g ? *g : PlainGameDescriptor::empty();
}

// The table has no stored length; an entry with a null gameId ends it. The loops over entryAt()
// elsewhere rely on that too.
int AdvancedMetaEngineDetectionBase::getGameVariantCount() const {
	int n = 0;
	while (entryAt(n).gameId)
		++n;
	return n;
}

// Letters before the colon replace the entry's flags altogether: "t:0a1b" in an entry flagged for
// the resource fork means the tail of the plain file. Without a colon, or without a checksum, the
// entry's flags decide.
uint32 AdvancedMetaEngineDetectionBase::md5ModeOfFile(const ADGameEntry &entry, const ADFileEntry &file) const {
	uint32 mode = kMD5Head;
	if (!file.md5 || !strchr(file.md5, ':')) {
		if (entry.flags & kADEntryResourceForkMD5)
			mode |= kMD5ModeResourceFork;
		if (entry.flags & kADEntryTailMD5)
			mode |= kMD5ModeTail;
		return mode;
	}
	// Ends at the colon, which the test above has shown to exist. Unknown letters are passed over.
	for (const char *p = file.md5; *p != ':'; ++p) {
		switch (*p) {
			case 'r':
				mode |= kMD5ModeResourceFork;
				break;
			case 'd':
				mode |= kMD5ModeDataFork;
				break;
			case 't':
				mode |= kMD5ModeTail;
				break;
			case 'A':
				mode |= kMD5ModeArchive;
				break;
			default:
				break;
		}
	}
	return mode;
}

// One name outside the list is enough to clear the entry, and an entry without files is not
// gray-listed.
bool AdvancedMetaEngineDetectionBase::isEntryGrayListed(const ADGameEntry &entry) const {
	const uint n = fileRowCount(entry);
	if (n == 0)
		return false;
	for (uint i = 0; i < n; ++i) {
		if (!_blacklist.contains(entry.files[i].fileName))
			return false;
	}
	return true;
}

// Must run before composeFileMap(), which enters only the folders collected in _globs and only as
// deep as _maxScanDepth. The callers run it once and _preprocessed remembers that.
void AdvancedMetaEngineDetectionBase::preprocessDescriptions() {
	_preprocessed = true;
	for (const char *const *glob = _directoryGlobs; glob && *glob; ++glob)
		_globs.setVal(*glob, true);

	for (uint i = 0; entryAt(i).gameId; ++i) {
		const ADGameEntry &g = entryAt(i);
		for (uint f = 0; f < kADMaxFiles && g.files[f].fileName; ++f) {
			const char *name = g.files[f].fileName;
			if (!strchr(name, '/'))
				continue;
			if (!(_flags & kADFlagMatchFullPaths))
				warning("Path component detected in entry for '%s:%s' but no kADFlagMatchFullPaths is set", getName(),
				        g.gameId);
			// "a/b/file.dat" gives three parts: the folders "a" and "b" go into _globs, and the
			// scan depth rises to 3, one level for each folder and one for the file.
			Common::StringArray parts;
			const char *p = name;
			for (const char *slash; (slash = strchr(p, '/')); p = slash + 1)
				parts.push_back(Common::String(p, slash - p));
			parts.push_back(p);
			for (uint k = 0; k + 1 < parts.size(); ++k) {
				if (!_globs.contains(parts[k])) {
					_globs.setVal(parts[k], true);
					debugChannel(4, Common::kDebugGlobalDetection, "  Added '%s' to globs", parts[k].c_str());
				}
			}
			if ((int)parts.size() > _maxScanDepth) {
				_maxScanDepth = MIN<int>(parts.size(), kMaxDescent);
				debugChannel(4, Common::kDebugGlobalDetection, "  Increased scan depth to %d", _maxScanDepth);
			}
		}
		if (isEntryGrayListed(g))
			debug(0,
			      "WARNING: Detection entry for '%s:%s' contains only blacklisted names. Add more files to the entry "
			      "(%s)",
			      getName(), g.gameId, str(g.files[0].md5));
	}
	checkDetectionTables();
}

// Starts the walk with an empty list of visited folders, so nothing carries over from one scan to
// the next.
void AdvancedMetaEngineDetectionBase::composeFileMap(FileMap &allFiles, const Common::FSList &fslist, int depth,
                                                     const Common::Path &parentPath) const {
	Common::Array<std::pair<uint64, uint64>> visited;
	composeFileMapIn(allFiles, fslist, MIN(depth, kMaxDescent), parentPath, visited);
}

// A depth of 1 lists the given files without entering a folder. Nodes that cannot be listed are
// skipped, so one unreadable folder does not spoil the rest of the scan.
void AdvancedMetaEngineDetectionBase::composeFileMapIn(FileMap &allFiles, const Common::FSList &fslist, int depth,
                                                       const Common::Path &parentPath,
                                                       Common::Array<std::pair<uint64, uint64>> &visited) const {
	if (depth < 1 || fslist.empty())
		return;
	const bool fullPaths = (_flags & kADFlagMatchFullPaths) != 0;
	for (Common::FSList::const_iterator file = fslist.begin(); file != fslist.end(); ++file) {
		Common::String name = Common::punycode_encodefilename(file->getName().decode());
		Common::Path key = keyOf(name, fullPaths, parentPath);
		if (file->isDirectory()) {
			// The name is compared in its escaped form, and only folders the engine or its table
			// asked for are entered.
			if (!_globs.contains(name))
				continue;
			std::pair<uint64, uint64> id;
			if (!folderIdentity(*file, id))
				continue;
			// The list covers the whole walk, not just the current branch, so a folder reached by
			// two paths is scanned the first time only. That also ends loops.
			if (id.first || id.second) {
				bool seen = false;
				for (uint v = 0; v < visited.size() && !seen; ++v)
					seen = visited[v] == id;
				if (seen)
					continue;
				visited.push_back(id);
			}
			Common::FSList files;
			if (!file->getChildren(files, Common::FSNode::kListAll, true))
				continue;
			composeFileMapIn(allFiles, files, depth - 1, key, visited);
			continue;
		}
		// Some file systems keep a trailing dot that the original media did not show; the
		// escaped form would keep it too, so it goes before escaping.
		Common::String raw = file->getName();
		if (raw.lastChar() == '.') {
			raw.deleteChar(raw.size() - 1);
			name = Common::punycode_encodefilename(raw.decode());
			key = keyOf(name, fullPaths, parentPath);
		}
		// The folder's name costs a node per file: only made when the line prints.
		if (detectionTraces(9))
			debugChannel(9, Common::kDebugGlobalDetection, "$$ ['%s'] ['%s'] in '%s", key.toString('/').c_str(),
			             name.c_str(), fslist.begin()->getParent().getPath().toString('/').c_str());
		// Each file is entered under its key and again under its bare name, so a row without a
		// path finds it in a subfolder. When bare names collide, the file scanned last holds the
		// entry.
		allFiles.setVal(key, *file);
		allFiles.setVal(Common::Path(name, Common::Path::kNoSeparator), *file);
	}
}

// Works in two passes: first the properties of all files the table names, then the comparison of
// each row. Rows whose contents all match beat those that merely have the right file names. An
// unknown language or platform, or an empty extra, means no filter.
ADDetectedGames AdvancedMetaEngineDetectionBase::detectGame(const Common::FSNode &parent, const FileMap &allFiles,
                                                            Common::Language language, Common::Platform platform,
                                                            const Common::String &extra, uint32 skipADFlags,
                                                            bool skipIncomplete) {
	debugChannel(3, Common::kDebugGlobalDetection, "Starting detection for engine '%s' in dir '%s'", getName(),
	             parent.getPath().toString('/').c_str());
	if (!_preprocessed)
		preprocessDescriptions();

	typedef Common::HashMap<Common::String, FileProperties, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo>
	    PropsMap;
	PropsMap filesProps;
	// The properties of every file row, in table order, for the matching below: the map's
	// values, which stay in place as it grows (nothing is erased from it).
	Common::Array<const FileProperties *> rowProps;
	for (uint i = 0; entryAt(i).gameId; ++i) {
		const ADGameEntry &g = entryAt(i);
		for (uint f = 0; f < kADMaxFiles && g.files[f].fileName; ++f) {
			const uint32 mode = md5ModeOfFile(g, g.files[f]);
			// The mode belongs in the key because one file may be hashed in several ways, say by
			// its head in one row and its tail in another.
			Common::String key = md5PrefixForKey(mode);
			key += ':';
			key += g.files[f].fileName;
			PropsMap::const_iterator found = filesProps.find(key);
			if (found == filesProps.end()) {
				FileProperties props;
				if (getFileProperties(allFiles, mode, Common::Path::fromString(g.files[f].fileName), props))
					debugChannel(3, Common::kDebugGlobalDetection, "> '%s': '%s' %ld", key.c_str(), props.md5.c_str(),
					             (long)props.size);
				// Stored on failure too, with the size still -1, so a file named by many rows is
				// looked for once.
				filesProps.setVal(key, props);
				found = filesProps.find(key);
			}
			rowProps.push_back(&found->_value);
		}
	}
	uint nextRowKey = 0;

	ADDetectedGames matched;
	int maxFilesMatched = 0;
	uint maxCandidateFiles = 0;
	bool gotAnyMatchesWithAllFiles = false;
	for (uint i = 0; entryAt(i).gameId; ++i) {
		const ADGameEntry &g = entryAt(i);
		const uint rowBase = nextRowKey;
		// Advances before any of the skips below, or the rows after a skipped entry would read
		// another entry's properties. Entries with 2, 0 and 3 files start at 0, 2 and 2.
		nextRowKey += fileRowCount(g);
		// An entry of unknown language passes any request. Two exceptions widen the match: entries
		// flagged as also English answer to English, and Traditional Chinese ones answer to
		// Simplified when the engine's flag allows it.
		if (language != Common::kLangUnknown && g.language != Common::kLangUnknown && g.language != language &&
		    !(language == Common::kLangEnglish && (g.flags & kADEntryAlsoEnglish)) &&
		    !(language == Common::kLangChineseSimplified && g.language == Common::kLangChineseTraditional &&
		      (_flags & kADFlagMatchTraditionalChinese)))
			continue;
		if (platform != Common::kPlatformUnknown && g.platform != Common::kPlatformUnknown && g.platform != platform)
			continue;
		if ((_flags & kADFlagMatchExtra) && !extra.empty() && extra != str(g.extra))
			continue;
		if (g.flags & skipADFlags) {
			debugChannel(3, Common::kDebugGlobalDetection,
			             "Skipping unsupported target for engine '%s' for the following reasons:\n\t'%s'", g.gameId,
			             str(g.extra));
			continue;
		}

		bool hasUnknownFiles = false, allFilesPresent = true;
		int numMatchedFiles = 0;
		uint fileCount = 0;
		// The game with its files is made only where the row is kept: most rows are not.
		const auto kept = [&] {
			ADDetectedGame game(&g);
			game.hasUnknownFiles = hasUnknownFiles;
			for (uint f = 0; f < fileCount; ++f)
				game.matchedFiles.setVal(Common::Path::fromString(g.files[f].fileName), *rowProps[rowBase + f]);
			return game;
		};
		for (uint f = 0; f < kADMaxFiles && g.files[f].fileName; ++f) {
			const ADFileEntry &row = g.files[f];
			++fileCount;
			const FileProperties &props = *rowProps[rowBase + f];
			// Size -1 marks a file that was not found or not readable. One such file rules the
			// whole entry out.
			if (props.size == -1) {
				allFilesPresent = false;
				break;
			}
			// After the first difference the contents no longer matter, but the loop goes on
			// because the remaining files must still be present.
			if (hasUnknownFiles)
				continue;
			// A row without a checksum is judged by its size, and one without either by the file's
			// presence alone.
			if (row.md5 && props.md5 != md5Digits(row.md5)) {
				debugChannel(3, Common::kDebugGlobalDetection, "MD5 Mismatch. Skipping (%s) (%s)", row.md5,
				             props.md5.c_str());
				hasUnknownFiles = true;
				continue;
			}
			if (row.fileSize != AD_NO_SIZE && (int64)row.fileSize != props.size) {
				debugChannel(3, Common::kDebugGlobalDetection, "Size Mismatch. Skipping (%u) (%ld)", row.fileSize,
				             (long)props.size);
				hasUnknownFiles = true;
				continue;
			}
			debugChannel(3, Common::kDebugGlobalDetection, "Matched file: %s", row.fileName);
			++numMatchedFiles;
		}

		if (!allFilesPresent) {
			debugChannel(5, Common::kDebugGlobalDetection,
			             "Game '%s' matched %d files all files present: %d has unknown files: %d, total files: %d",
			             g.gameId, numMatchedFiles, 0, hasUnknownFiles, fileCount);
			if (detectionTraces(7))
				debugChannel(7, Common::kDebugGlobalDetection, "Skipping game: %s (%s %s/%s) (%d)", g.gameId,
				             str(g.extra), str(Common::getPlatformDescription(g.platform)),
				             str(Common::getLanguageDescription(g.language)), i);
			continue;
		}
		debugChannel(5, Common::kDebugGlobalDetection,
		             "Game '%s' matched %d files all files present: %d has unknown files: %d, total files: %d",
		             g.gameId, numMatchedFiles, 1, hasUnknownFiles, fileCount);

		bool addedAsCandidate = false;
		// Until some entry matches completely, entries whose files are all there are collected as
		// possible unknown variants. After the first complete match no more of them are taken.
		if (!gotAnyMatchesWithAllFiles) {
			const bool grayListed = isEntryGrayListed(g);
			// Applies to inexact entries alone; a complete match goes on even when its names are
			// all common ones.
			if (hasUnknownFiles && (skipIncomplete || grayListed)) {
				if (detectionTraces(3))
					debugChannel(3, Common::kDebugGlobalDetection, "Skipping game: %s (%s %s/%s) (%d), %s %s", g.gameId,
					             str(g.extra), str(Common::getPlatformDescription(g.platform)),
					             str(Common::getLanguageDescription(g.language)), i,
					             skipIncomplete ? "(ignore incomplete matches)" : "",
					             grayListed ? "(didn't pass sanity test)" : "");
				continue;
			}
			if (!matched.empty() && !strcmp(matched.back().desc->gameId, g.gameId) && fileCount <= maxCandidateFiles) {
				// The same game as the last candidate, named by no more files: nothing new.
			} else {
				// More named files make stronger evidence, so a candidate with 4 files drops those
				// collected with 2.
				if (fileCount > maxCandidateFiles) {
					debugChannel(2, Common::kDebugGlobalDetection,
					             " ... new best candidate match, removing all previous candidates");
					matched.clear();
					maxCandidateFiles = fileCount;
				}
				matched.push_back(kept());
				addedAsCandidate = true;
				debugChannel(2, Common::kDebugGlobalDetection, " ... adding candidate match");
			}
		}

		if (hasUnknownFiles) {
			if (detectionTraces(7))
				debugChannel(7, Common::kDebugGlobalDetection, "Skipping game: %s (%s %s/%s) (%d)", g.gameId,
				             str(g.extra), str(Common::getPlatformDescription(g.platform)),
				             str(Common::getLanguageDescription(g.language)), i);
			continue;
		}
		debugChannel(2, Common::kDebugGlobalDetection, "Found game: %s (%s %s/%s) (%d)", g.gameId, str(g.extra),
		             str(Common::getPlatformDescription(g.platform)), str(Common::getLanguageDescription(g.language)),
		             i);
		// Complete matches compete by number of files: rows matching 2, 3, 3 and 1 files leave the
		// two rows with 3. The clear also removes any variants collected earlier.
		if (numMatchedFiles > maxFilesMatched) {
			debugChannel(2, Common::kDebugGlobalDetection, " ... new best match, removing all previous candidates");
			maxFilesMatched = numMatchedFiles;
			matched.clear();
			matched.push_back(kept());
		} else if (numMatchedFiles == maxFilesMatched) {
			debugChannel(2, Common::kDebugGlobalDetection,
			             " ... same number of files matched as the current best match, adding to candidates");
			// A row without files was just added as a candidate; it must not be listed twice.
			if (!addedAsCandidate)
				matched.push_back(kept());
		} else {
			debugChannel(2, Common::kDebugGlobalDetection, " ... skipped");
		}
		gotAnyMatchesWithAllFiles = true;
	}
	debugChannel(2, Common::kDebugGlobalDetection, "Totally found %d matches", matched.size());
	return matched;
}

// The parts are joined in a fixed order, so "quest" as a German Amiga demo becomes
// "quest-demo-amiga-de". A wanted name replaces the first part but still gets the suffixes.
Common::String AdvancedMetaEngineDetectionBase::generateTargetName(const ADGameEntry &entry,
                                                                   const Common::String &wanted) const {
	Common::String res;
	if (!wanted.empty())
		res = wanted;
	else if ((entry.flags & kADEntryTargetFromExtra) && entry.extra && *entry.extra)
		res = shortNameFromExtra(entry.extra, _maxTargetNameLength);
	else
		res = entry.gameId;
	if (entry.flags & kADEntryDemo)
		res += "-demo";
	if (entry.flags & kADEntryCD)
		res += "-cd";
	if (entry.flags & kADEntryDVD)
		res += "-dvd";
	if (entry.flags & kADEntryRemastered)
		res += "-remastered";
	// DOS counts as the usual platform and adds nothing, as English does for the language below.
	if (entry.platform != Common::kPlatformUnknown && entry.platform != Common::kPlatformDOS &&
	    !(entry.flags & kADEntryNoPlatformSuffix))
		res = res + "-" + str(Common::getPlatformAbbrev(entry.platform));
	if (entry.language != Common::kLangUnknown && entry.language != Common::kLangEnglish &&
	    !(entry.flags & kADEntryNoLanguageSuffix))
		res = res + "-" + str(Common::getLanguageCode(entry.language));
	if (entry.flags & kADEntryAddOn)
		res += "-addon";
	return res;
}

// A title or target name in extraInfo, as a fallback detection may supply, goes before what the
// table gives.
DetectedGame AdvancedMetaEngineDetectionBase::toDetectedGame(const ADDetectedGame &adGame,
                                                             ADExtraInfo *extraInfo) const {
	const ADGameEntry &desc = *adGame.desc;
	Common::String title;
	Common::String extra;
	// Here the extra text serves as the title and is not repeated in the extra field.
	if (desc.flags & kADEntryExtraAsTitle) {
		title = str(desc.extra);
	} else {
		const PlainGameDescriptor *pgd = findPlainGameDescriptor(desc.gameId, _gameIds);
		title = pgd ? str(pgd->description) : "";
		extra = str(desc.extra);
	}
	if (extraInfo && !extraInfo->gameName.empty())
		title = extraInfo->gameName;

	DetectedGame game(getName(), desc.gameId, title, desc.language, desc.platform, extra,
	                  (desc.flags & (kADEntryUnsupported | kADEntryUnstableWithReason)) != 0);
	game.hasUnknownFiles = adGame.hasUnknownFiles;
	game.matchedFiles = adGame.matchedFiles;
	game.suggestedTarget = generateTargetName(desc, extraInfo ? extraInfo->targetId : Common::String());
	game.supportLevel = supportLevelOf(desc.flags);
	game.isAddOn = (desc.flags & kADEntryAddOn) != 0;

	// The row's own options come first, then the engine-wide ones, then words for language and
	// platform. getExtraGuiOptions() later tests this kind of list to choose which settings to
	// show.
	game.setGUIOptions(Common::String(str(desc.guiOptions)) + _guiOptions);
	const Common::String langWord = Common::getGameGUIOptionsDescriptionLanguage(desc.language);
	if (!langWord.empty())
		game.appendGUIOptions(langWord);
	const Common::String platWord = Common::getGameGUIOptionsDescriptionPlatform(desc.platform);
	if (!platWord.empty())
		game.appendGUIOptions(platWord);
	if (desc.flags & kADEntryAlsoEnglish)
		game.appendGUIOptions(Common::getGameGUIOptionsDescriptionLanguage(Common::kLangEnglish));

	// detectGame() filters by the row's extra under this flag, so the text is kept in the result
	// even where it was used as the title.
	if (_flags & kADFlagMatchExtra)
		game.extra = str(desc.extra);
	return game;
}

// Lists what a folder holds, with no filter by language, platform or extra. The fallback detection
// has its turn when no entry matched completely, even if unknown variants were found.
DetectedGames AdvancedMetaEngineDetectionBase::detectGames(const Common::FSList &fslist, uint32 skipADFlags,
                                                           bool skipIncomplete) {
	DetectedGames detected;
	if (fslist.empty())
		return detected;
	// The scan below needs the folder names and the depth that this sets.
	if (!_preprocessed)
		preprocessDescriptions();
	FileMap allFiles;
	composeFileMap(allFiles, fslist, MAX(_maxScanDepth, 1));

	ADDetectedGames matches = detectGame(fslist.begin()->getParent(), allFiles, Common::kLangUnknown,
	                                     Common::kPlatformUnknown, Common::String(), skipADFlags, skipIncomplete);
	bool foundKnown = false;
	for (uint i = 0; i < matches.size(); ++i) {
		DetectedGame game = toDetectedGame(matches[i]);
		// An unknown variant is still reported, but cannot be added unless the engine allows such
		// variants.
		if (game.hasUnknownFiles && !(_flags & kADFlagAllowUnknownVariants))
			game.canBeAdded = false;
		if (!game.hasUnknownFiles)
			foundKnown = true;
		detected.push_back(game);
	}

	if (!foundKnown && hasFallbackDetect()) {
		ADExtraInfo *extraInfo = nullptr;
		ADDetectedGame fallback = fallbackDetect(allFiles, fslist, &extraInfo);
		if (fallback.desc) {
			DetectedGame game = toDetectedGame(fallback, extraInfo);
			// Without a name supplied by the engine, the suffix marks the target as one found by
			// fallback.
			if (!extraInfo)
				game.suggestedTarget += "-fallback";
			// With this flag the fallback result takes the place of the unknown variants;
			// otherwise it joins them.
			if (_flags & kADFlagFallbackReplaces)
				detected.clear();
			detected.push_back(game);
		}
		// An override of fallbackDetect() may allocate this and hands over its ownership. It is
		// read by toDetectedGame() above, so it goes last; null is fine to delete.
		delete extraInfo;
	}
	return detected;
}

// The default finds nothing: a result with a null desc is how callers recognise a failed fallback.
ADDetectedGame AdvancedMetaEngineDetectionBase::fallbackDetect(const FileMap &, const Common::FSList &,
                                                               ADExtraInfo **) const {
	return ADDetectedGame();
}

// Repeats the detection for the active configuration domain and picks the first match with the
// configured game id. On success it fills in the game and the table entry that createInstance() is
// given later; the failures return before either is written.
Common::Error AdvancedMetaEngineDetectionBase::identifyGame(DetectedGame &game, const void **descriptor) {
	Common::Language language = Common::kLangUnknown;
	Common::Platform platform = Common::kPlatformUnknown;
	Common::String extra;
	if (ConfMan.hasKey(Settings::kLanguage))
		language = Common::parseLanguage(ConfMan.get(Settings::kLanguage));
	if (ConfMan.hasKey(Settings::kPlatform))
		platform = Common::parsePlatform(ConfMan.get(Settings::kPlatform));
	if ((_flags & kADFlagMatchExtra) && ConfMan.hasKey(Settings::kExtra))
		extra = ConfMan.get(Settings::kExtra);
	const Common::String gameid = ConfMan.get(Settings::kGameid);

	Common::Path path;
	if (ConfMan.hasKey(Settings::kPath)) {
		path = ConfMan.getPath(Settings::kPath);
	} else {
		path = Common::Path(".");
		warning("No path was provided. Assuming the data files are in the current directory");
	}
	Common::FSNode dir(path);
	Common::FSList files;
	if (!dir.isDirectory() || !dir.getChildren(files, Common::FSNode::kListAll, true)) {
		warning("Game data path does not exist or is not a directory (%s)", path.toString('/').c_str());
		return Common::kNoGameDataFoundError;
	}
	if (files.empty())
		return Common::kNoGameDataFoundError;

	if (!_preprocessed)
		preprocessDescriptions();
	FileMap allFiles;
	composeFileMap(allFiles, files, MAX(_maxScanDepth, 1));
	// Hash keys carry no game folder, so leftovers of another game with equal file names would
	// otherwise be taken for this one's.
	ADCacheMan.clear();
	ADCacheMan.clearArchives();

	ADDetectedGames matches = detectGame(files.begin()->getParent(), allFiles, language, platform, extra, 0, false);
	ADDetectedGame agdDesc;
	for (uint i = 0; i < matches.size(); ++i) {
		// An unknown variant is accepted only if the engine allows it, the same rule by which
		// detectGames() sets canBeAdded.
		if (matches[i].desc->gameId == gameid &&
		    (!matches[i].hasUnknownFiles || (_flags & kADFlagAllowUnknownVariants))) {
			agdDesc = matches[i];
			break;
		}
	}
	if (!agdDesc.desc && hasFallbackDetect()) {
		ADDetectedGame fallback = fallbackDetect(allFiles, files);
		// The fallback may recognise a different game in the folder; it counts only when it agrees
		// with the configured id.
		if (fallback.desc && gameid == fallback.desc->gameId)
			agdDesc = fallback;
	}
	if (!agdDesc.desc)
		return Common::kNoGameDataFoundError;

	// Detection is over, so the archives it opened need not stay open while the game runs. The
	// hashes remain cached.
	ADCacheMan.clearArchives();
	if (_flags & kADFlagMatchFullPaths) {
		// Remembers the folder names already handed to SearchMan, because several files of the
		// entry may share one. For "a/b/file.dat" both "a" and "b" are added.
		NameSet folders;
		for (uint f = 0; f < kADMaxFiles && agdDesc.desc->files[f].fileName; ++f) {
			const char *p = agdDesc.desc->files[f].fileName;
			for (const char *slash; (slash = strchr(p, '/')); p = slash + 1) {
				const Common::String part(p, slash - p);
				if (folders.contains(part))
					continue;
				folders.setVal(part, true);
				SearchMan.addSubDirectoryMatching(dir, part, true, 0, _fullPathSearchDepth);
			}
		}
	}
	game = toDetectedGame(agdDesc);
	*descriptor = agdDesc.desc;
	return Common::kNoError;
}

// Helper for fallbacks that go by file names alone. A row qualifies when all its names are in the
// map, and the one with the most names wins.
ADDetectedGame
AdvancedMetaEngineDetectionBase::detectGameFilebased(const FileMap &allFiles,
                                                     const ADFileBasedFallbackRow *fileBasedFallback) const {
	const ADFileBasedFallbackRow *best = nullptr;
	int maxNumMatchedFiles = 0;
	for (const ADFileBasedFallbackRow *row = fileBasedFallback; row && row->desc; ++row) {
		bool fileMissing = false;
		int numMatchedFiles = 0;
		for (int i = 0; i < kADMaxFallbackFiles && row->filenames[i]; ++i) {
			debugChannel(3, Common::kDebugGlobalDetection, "++ %s", row->filenames[i]);
			if (!allFiles.contains(Common::Path::fromString(row->filenames[i]))) {
				fileMissing = true;
				break;
			}
			++numMatchedFiles;
		}
		if (fileMissing)
			continue;
		debugChannel(4, Common::kDebugGlobalDetection, "Matched: %s", row->desc->gameId);
		// Strictly greater, so the earlier row wins a tie, and a row without file names, with a
		// count of 0, is never chosen.
		if (numMatchedFiles > maxNumMatchedFiles) {
			debugChannel(4, Common::kDebugGlobalDetection, "and overridden");
			maxNumMatchedFiles = numMatchedFiles;
			best = row;
		}
	}
	ADDetectedGame result;
	if (!best)
		return result;
	result.desc = best->desc;
	// Names alone prove no known version, so the result is always marked as having unknown files.
	result.hasUnknownFiles = true;
	for (int i = 0; i < kADMaxFallbackFiles && best->filenames[i]; ++i) {
		const Common::Path name = Common::Path::fromString(best->filenames[i]);
		FileProperties props;
		// The empty file row has no checksum, so the hashing mode comes from the entry's flags. A
		// file that cannot be hashed is left out of the list without undoing the match.
		if (getFileProperties(allFiles, md5ModeOfFile(*best->desc, ADFileEntry{nullptr, 0, nullptr, 0}), name, props))
			result.matchedFiles.setVal(name, props);
	}
	return result;
}

// The active domain is switched just for the one read and then put back, so the caller's settings
// stay in force.
Common::String AdvancedMetaEngineDetectionBase::getGameIdOfTarget(const Common::String &target) {
	const Common::String previous = ConfMan.getActiveDomainName();
	ConfMan.setActiveDomain(target);
	const Common::String gameId = ConfMan.get(Settings::kGameid);
	ConfMan.setActiveDomain(previous);
	return gameId;
}

// ---------------------------------------------------------------------------------------
// Table checks and dump

void AdvancedMetaEngineDetectionBase::checkDetectionTables() const {
	// Counts table entries for each game id, ignoring case, while the separate list keeps the ids
	// in declared order for the last loop. Findings are printed as warnings and do not change
	// detection.
	typedef Common::HashMap<Common::String, int, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> CountMap;
	CountMap counts;
	Common::StringArray order;
	for (const PlainGameDescriptor *g = _gameIds; g && g->gameId; ++g) {
		if (counts.contains(g->gameId)) {
			debug(0, "WARNING: Detection gameId for '%s:%s' has duplicates", getName(), g->gameId);
			continue;
		}
		counts.setVal(g->gameId, 0);
		order.push_back(g->gameId);
	}
	for (uint i = 0; entryAt(i).gameId; ++i) {
		const ADGameEntry &g = entryAt(i);
		CountMap::iterator it = counts.find(g.gameId);
		if (it != counts.end())
			++it->_value;
		else
			debug(0, "WARNING: Detection gameId for '%s:%s' is not present in gameids", getName(), g.gameId);
		// Also visits rows that have a checksum but no name, so an archive row lacking its name is
		// reported too.
		for (uint f = 0; f < kADMaxFiles && (g.files[f].fileName || g.files[f].md5); ++f) {
			if (!(md5ModeOfFile(g, g.files[f]) & kMD5ModeArchive))
				continue;
			if (splitArchiveRow(str(g.files[f].fileName)).size() != 3)
				debug(0, "WARNING: Detection entry '%s' for gameId '%s:%s' is invalid", str(g.files[f].fileName),
				      getName(), g.gameId);
		}
	}
	for (uint i = 0; i < order.size(); ++i) {
		// An id equal to the engine's own name is let off, as it need not have entries of its own.
		if (counts.getVal(order[i]) == 0 && order[i] != getName())
			debug(0, "WARNING: Detection gameId for '%s:%s' has no games in the detection table", getName(),
			      order[i].c_str());
	}
}

// Prints the table as text blocks to standard output, one per entry. Texts pass through
// escapeQuotedString() so that a quote inside them does not end the field early.
void AdvancedMetaEngineDetectionBase::dumpDetectionEntries() const {
	const Common::String engine = escapeQuotedString(getName());
	for (uint i = 0; entryAt(i).gameId; ++i) {
		const ADGameEntry &g = entryAt(i);
		const PlainGameDescriptor *pgd = findPlainGameDescriptor(g.gameId, _gameIds);
		printf("game (\n");
		printf("\tname \"%s\"\n", escapeQuotedString(g.gameId).c_str());
		printf("\ttitle \"%s\"\n", escapeQuotedString(pgd ? pgd->description : nullptr).c_str());
		printf("\textra \"%s\"\n", escapeQuotedString(g.extra).c_str());
		printf("\tlanguage \"%s\"\n", escapeQuotedString(Common::getLanguageLocale(g.language)).c_str());
		printf("\tplatform \"%s\"\n", escapeQuotedString(Common::getPlatformCode(g.platform)).c_str());
		printf("\tsourcefile \"%s\"\n", engine.c_str());
		printf("\tengine \"%s\"\n", engine.c_str());
		for (uint f = 0; f < kADMaxFiles && g.files[f].fileName; ++f) {
			const ADFileEntry &row = g.files[f];
			const uint32 mode = md5ModeOfFile(g, row);
			Common::String md5 = str(row.md5);
			const Common::String prefix = md5ModePrefix(mode);
			// A mode that came from the entry's flags is written out as letters, so the printed
			// checksum carries its mode by itself. One that has a prefix already is left as it is.
			if (!prefix.empty() && !md5.contains(':'))
				md5 = prefix + ":" + md5;
			// An unstated size is printed as -1.
			const long long size = row.fileSize == AD_NO_SIZE ? -1LL : (long long)row.fileSize;
			printf("\trom ( name \"%s\" size%s %lld md5-%d %s )\n", escapeQuotedString(row.fileName).c_str(),
			       (mode & kMD5ModeResourceFork) ? "-rd" : "", size, (int)_md5Bytes,
			       escapeQuotedString(md5.c_str()).c_str());
		}
		printf(")\n\n");
	}
}

// ---------------------------------------------------------------------------------------
// Creation side

Common::Error AdvancedMetaEngineBase::createInstance(OSystem *syst, Engine **engine, const DetectedGame &gameDescriptor,
                                                     const void *meDescriptor) {
	// The options are stored before the questions below are asked, so they are saved even if the
	// user then declines to start.
	assert(engine);
	ConfMan.setAndFlush(Settings::kGuioptions, gameDescriptor.getGUIOptions());

	// Two levels ask and may be declined, the testing level just warns, and an unsupported game is
	// refused after its message. A refusal reaches the caller as kUserCanceled, with no engine
	// created.
	switch (gameDescriptor.supportLevel) {
		case kSupportUnstable:
			if (!Engine::confirmUnsupportedGameStart(Common::String()))
				return Common::kUserCanceled;
			break;
		case kSupportTesting:
			Engine::warnTestingGame();
			break;
		case kSupportUnstableWithReason:
			if (!Engine::confirmUnsupportedGameStart(gameDescriptor.extra))
				return Common::kUserCanceled;
			break;
		case kSupportUnsupported:
			Engine::showUnsupportedGameError(gameDescriptor.extra);
			return Common::kUserCanceled;
		case kSupportStable:
			break;
	}

	debug(0, "Running %s", gameDescriptor.description.c_str());
	Common::Array<Common::Path> paths;
	for (FilePropertiesMap::const_iterator it = gameDescriptor.matchedFiles.begin();
	     it != gameDescriptor.matchedFiles.end(); ++it)
		paths.push_back(it->_key);
	// The map has no useful order of its own; sorting makes the log of the same game come out the
	// same each time.
	Common::sort(paths.begin(), paths.end());
	for (uint i = 0; i < paths.size(); ++i) {
		const FileProperties &props = gameDescriptor.matchedFiles.getVal(paths[i]);
		debug(0, "%s: %s, %llu bytes.", paths[i].toString('/').c_str(), props.md5.c_str(),
		      (unsigned long long)props.size);
	}
	// Goes on to the engine's own overload, which receives the table entry found by
	// identifyGame().
	return createInstance(syst, engine, meDescriptor);
}

// Chooses the engine's extra settings to show for a target. The rows end at one with a null
// guioFlag, and an engine without such a table offers none.
ExtraGuiOptions AdvancedMetaEngineBase::getExtraGuiOptions(const Common::String &target) const {
	ExtraGuiOptions options;
	const ADExtraGuiOptionRow *rows = getAdvancedExtraGuiOptions();
	if (!rows)
		return options;
	// No target means no game to filter by, so all the settings are listed.
	if (target.empty()) {
		for (const ADExtraGuiOptionRow *row = rows; row->guioFlag; ++row)
			options.push_back(row->option);
		return options;
	}
	if (!ConfMan.hasGameDomain(target))
		return options;
	const Common::String guiOptions = Common::parseGameGUIOptions(ConfMan.get(Settings::kGuioptions, target));
	for (const ADExtraGuiOptionRow *row = rows; row->guioFlag; ++row) {
		// A setting is shown when its flag is among the options stored for the target, which
		// createInstance() refreshes at each start.
		if (guiOptions.contains(row->guioFlag))
			options.push_back(row->option);
	}
	return options;
}
