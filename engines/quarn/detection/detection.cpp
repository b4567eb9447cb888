// The adventure engine's candidate search: file map, checksums, the plausibility rules of
// the unknown copies, and the records handed to the engine manager.
#include "engines/quarn/detection/detection_internal.h"

#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/formats/macresman.h"
#include "common/gui_options.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/md5.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/searchman.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "engines/quarn/detection/detection_tables.h"
#include "engines/quarn/resource/file.h"
#include "engines/quarn/resource/resource.h"

#include <cstring>

namespace Quarn {

namespace {

const uint32 kMD5Bytes = 1024 * 1024;

struct DetectorDesc {
	Common::FSNode node;
	Common::String md5;
	const MD5Entry *md5Entry = nullptr;
	bool unusable = false; // unreadable, empty or not a regular file: warned once, never matched
	bool listed = false;   // one of the folder's own files, not of a Macintosh folder in it
};

typedef Common::HashMap<Common::String, DetectorDesc, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> DescMap;

bool equalsIgnoreCase(const char *a, const char *b) {
	return a && b && Common::stricmp(a, b) == 0;
}

void composeFileMap(DescMap &map, const Common::FSList &fslist, int depth, bool listed) {
	if (depth <= 0 || fslist.empty())
		return;
	for (const Common::FSNode &node : fslist) {
		const Common::String name = node.getName();
		if (node.isDirectory()) {
			for (const char *const *pat = macDirectoryPatterns; *pat; ++pat) {
				if (name.matchString(*pat, true)) {
					Common::FSList children;
					if (node.getChildren(children, Common::FSNode::kListAll, true))
						composeFileMap(map, children, depth - 1, false);
					break;
				}
			}
		} else {
			DetectorDesc d;
			d.node = node;
			d.listed = listed;
			map[name] = d;
		}
	}
}

bool endsWithIgnoreCase(const Common::String &s, const char *suffix) {
	const size_t n = strlen(suffix);
	return s.size() >= n && Common::String(s.c_str() + s.size() - n).equalsIgnoreCase(suffix);
}

const GameSettings *variantsTable() {
	return gameVariantsTable;
}

// Hashes the first MiB of the files a damaged release is known by.
bool isDamagedMonkeyRelease(const Common::FSList &fslist) {
	struct Known {
		const char *file;
		const char *md5;
	};
	static const Known kDamaged[] = {{"903.LFL", "54d4e17df08953b483d17416043345b9"},
	                                 {"DISK03.LEC", "a8ab7e8eaa322d825beb6c5dee28f17d"},
	                                 {"DISK04.LEC", "f338cc1d3117c1077a3a9d0c1d70b1e8"}};
	for (const Known &k : kDamaged) {
		Common::FSNode node;
		if (!searchFileList(fslist, k.file, node) || !isPlainFile(node))
			continue;
		Common::ScopedPtr<Common::SeekableReadStream> s(node.createReadStream());
		if (s && Common::computeStreamMD5AsString(*s, kMD5Bytes) == k.md5)
			return true;
	}
	return false;
}

void computeSettingsFromMD5(const Common::FSList &fslist, const PatternEntry &gfp, const MD5Entry &e,
                            DetectorResult &dr, DetectionNotes *notes) {
	dr.language = e.language;
	dr.extra = e.extra;
	for (const GameSettings *g = variantsTable(); g->gameid; ++g) {
		const bool idMatches = !*g->gameid || equalsIgnoreCase(g->gameid, e.gameid);
		const bool variantMatches = !g->variant || equalsIgnoreCase(g->variant, e.variant);
		if (!idMatches || !variantMatches)
			continue;
		if (g->id == GID_MONKEY_EGA && g->platform == Common::kPlatformDOS && isDamagedMonkeyRelease(fslist)) {
			if (notes)
				notes->damagedReleases.push_back(
				    _("This version of Monkey Island can't be played, because Limited Run Games provided corrupted "
				      "DISK03.LEC, DISK04.LEC and 903.LFL files.\n\nPlease contact their technical support for "
				      "replacement files, or look online for some guides which can help you recover valid files "
				      "from the KryoFlux dumps that Limited Run Games also provided.")
				        .encode());
			continue;
		}
		dr.game = *g;
		dr.game.gameid = e.gameid;
		if (e.platform != Common::kPlatformUnknown)
			dr.game.platform = e.platform;
		else if (gfp.platform != Common::kPlatformUnknown)
			dr.game.platform = gfp.platform;
		if (dr.game.id == GID_MANIAC && !strcmp(gfp.pattern, "%02d.MAN")) {
			dr.extra = "V1 Demo";
			dr.game.features = GF_DEMO;
		}
		if (dr.language == Common::kLangUnknown || dr.language == Common::kLangEnglish)
			dr.language = detectLanguage(fslist, dr.game.id, g->variant, dr.language);
		if (dr.game.platform == Common::kPlatformMacintosh && dr.game.version > 4 && dr.game.heversion == 0 &&
		    strstr(gfp.pattern, "Data"))
			dr.game.features |= GF_MAC_CONTAINER;
		return;
	}
}

bool hasSpeechFile(const Common::FSList &fslist, const char *gameid) {
	const Common::String own = Common::String(gameid) + ".sou";
	for (const Common::FSNode &node : fslist) {
		if (node.isDirectory())
			continue;
		const Common::String name = node.getName();
		if (name.equalsIgnoreCase(own) || name.equalsIgnoreCase("monster.sou"))
			return true;
	}
	return false;
}

// The index files of the plain-file releases of versions 1 to 4.
bool isPlainIndex(const Common::String &file) {
	return file.equalsIgnoreCase("00.LFL") || file.equalsIgnoreCase("000.LFL");
}

// Whether the index holds a directory that only the HE 70 reader knows. The index may be XOR'd
// with 0x69; its first tag, in capitals when plain, tells.
bool holdsHE70Directories(Common::File &f) {
	static const uint32 kHE70Only[] = {
	    makeTag('D', 'I', 'R', 'I'), // room images
	    makeTag('D', 'I', 'R', 'M'), // images
	    makeTag('D', 'I', 'R', 'T'), // talkies
	    makeTag('D', 'I', 'S', 'K'), // the rooms' disks
	    makeTag('D', 'L', 'F', 'L'), // room offsets
	    makeTag('I', 'N', 'I', 'B'), // start-up block
	    makeTag('S', 'V', 'E', 'R'), // version block
	};
	const int64 size = f.size();
	byte key = 0;
	int64 pos = 0;
	// An index holds some fifteen blocks; a damaged one is not walked without end.
	for (int block = 0; block < 64 && size - pos >= 8; ++block) {
		byte header[8];
		if (!f.seek(pos) || f.read(header, 8) != 8)
			break;
		if (block == 0 && !(header[0] >= 'A' && header[0] <= 'Z'))
			key = 0x69;
		for (byte &b : header)
			b ^= key;
		const uint32 tag = READ_BE_UINT32(header);
		for (uint32 only : kHE70Only)
			if (tag == only)
				return true;
		const uint32 blockSize = READ_BE_UINT32(header + 4);
		if (blockSize < 8)
			break;
		pos += blockSize;
	}
	return false;
}

// The plausibility rules of an unknown copy by its files' names and first bytes.
bool plausibleCopy(const GameSettings &g, const Common::String &file, const DetectorDesc &d, Common::File &f,
                   const DescMap &map) {
	auto has = [&map](const char *name) { return map.contains(name); };

	// The remastered releases keep their data in a container, never in plain files.
	if (isPlainIndex(file) && (g.features & GF_PAK_CONTAINER))
		return false;

	if (file.equalsIgnoreCase("maniac1.d64") || file.equalsIgnoreCase("maniac1.dsk") ||
	    file.equalsIgnoreCase("zak1.d64"))
		return true;

	if (file.equalsIgnoreCase("00.LFL")) {
		if (g.version > 3)
			return false;
		byte b[6];
		if (f.read(b, 6) != 6) {
			warning("QUARN testGame: '%s' is too short for an index file", d.node.getPath().toString('/').c_str());
			return false;
		}
		if (b[0] == 0xBC && b[1] == 0xB9)
			return true;
		if ((b[0] == 0xCE && b[1] == 0xF5) || (b[0] == 0xCD && b[1] == 0xFE)) {
			if (g.version > 1)
				return false;
			// CE F5 is the index of the plain version-1 files: the version-0 releases index with
			// CD FE or CD FF, the NES one is read from its ROM image and the version-1 demo's
			// files are named ".MAN", so none of them is such a copy.
			if (b[0] == 0xCE && (g.version == 0 || g.platform == Common::kPlatformNES || (g.features & GF_DEMO)))
				return false;
			if (g.id == GID_MANIAC)
				return !has("58.LFL");
			if (g.id == GID_ZAK)
				return has("58.LFL");
			return false;
		}
		if (b[0] == 0xFF && b[1] == 0xFE) {
			if (g.version < 2 || g.version > 3 || (g.features & GF_V3_256COLORS))
				return false;
			switch (g.id) {
				case GID_INDY3:
					return has("84.LFL") && has("98.LFL");
				case GID_ZAK:
					return has("58.LFL") && !has("84.LFL") && !has("86.LFL") && !has("98.LFL");
				case GID_MANIAC:
					return !has("58.LFL") && !has("84.LFL") && !has("86.LFL") && !has("98.LFL");
				case GID_LOOM:
					return !has("98.LFL") && has("84.LFL") != has("86.LFL");
				default:
					return false;
			}
		}
		if (b[4] != '0' || b[5] != 'R')
			return true;
		if (g.version != 3 || !(g.features & GF_V3_256COLORS))
			return false;
		if (g.id == GID_INDY3 && has("05.LFL"))
			return false;
		if (g.id != GID_INDY3 && has("93.LFL"))
			return false;
		if (g.id == GID_LOOM && has("48.LFL"))
			return false;
		if (g.id == GID_ZAK && has("60.LFL"))
			return false;
		if (g.id == GID_LOOM && g.platform != Common::kPlatformPCEngine && has("98.LFL"))
			return false;
		return true;
	}

	if (file.equalsIgnoreCase("000.LFL")) {
		if (g.version != 4)
			return false;
		switch (g.id) {
			case GID_PASS:
				return !has("903.LFL") && !has("DISK02.LEC");
			case GID_LOOM:
				return !has("DISK02.LEC") && has("903.LFL");
			// The files do not tell Monkey Island from the others: it is offered beside them and
			// the user picks.
			case GID_MONKEY_EGA:
			case GID_MONKEY_VGA:
				return true;
			default:
				return false;
		}
	}

	// The readers before HE 70 stop at its directories: such a copy is not theirs to play.
	if (g.heversion > 0 && g.heversion < 70 && holdsHE70Directories(f))
		return false;

	return g.version > 4;
}

// How the lowest-numbered room file of a 256-colour version-3 copy is drawn: the PC-Engine
// release draws its rooms from tiles, the others from strips.
RoomDrawing firstRoomDrawing(const DescMap &map) {
	// Files 97 to 99 hold the charsets.
	for (int room = 1; room < 97; ++room) {
		const DescMap::const_iterator it = map.find(Common::String::format("%02d.LFL", room));
		if (it == map.end())
			continue;
		Common::File f;
		return isPlainFile(it->_value.node) && f.open(it->_value.node) ? smallRoomDrawing(f) : kRoomUnknown;
	}
	return kRoomUnknown;
}

// The colours of the first room's image on the first disk of a version-4 copy.
VersionFourImage firstDiskImage(const DescMap &map) {
	const DescMap::const_iterator it = map.find("DISK01.LEC");
	Common::File f;
	if (it == map.end() || !isPlainFile(it->_value.node) || !f.open(it->_value.node))
		return kImageUnknown;
	return firstVersionFourImage(f);
}

// The plausibility rules of an unknown copy; of a plain index, its reader must take it too, and
// the first room must be drawn as the variant draws it, as the rules tell the games apart but
// not every variant's layout.
bool testGame(const GameSettings &g, const Common::String &file, const DetectorDesc &d, const DescMap &map) {
	Common::File f;
	if (!isPlainFile(d.node) || !f.open(d.node)) {
		warning("QUARN testGame: failed to open '%s' for read access", d.node.getPath().toString('/').c_str());
		return false;
	}
	if (!plausibleCopy(g, file, d, f, map))
		return false;
	if (!isPlainIndex(file))
		return true;
	if (!indexReaderTakes(g, f))
		return false;
	if (g.version == 3 && (g.features & GF_V3_256COLORS)) {
		const RoomDrawing drawing = firstRoomDrawing(map);
		return drawing == kRoomUnknown || (drawing == kRoomOfTiles) == (g.platform == Common::kPlatformPCEngine);
	}
	if (g.version == 4) {
		const VersionFourImage image = firstDiskImage(map);
		return image == kImageUnknown || (image == kImage16Colours) == ((g.features & GF_16COLORS) != 0);
	}
	return true;
}

// Appends the code unless the string holds it.
void appendOnce(Common::String &codes, const char *code) {
	const size_t n = strlen(code);
	for (size_t i = 0; i < codes.size();) {
		const size_t len = (byte)codes[i] >= 0xC0 && i + 1 < codes.size() ? 2 : 1;
		if (len == n && !memcmp(codes.c_str() + i, code, n))
			return;
		i += len;
	}
	codes += code;
}

// The codes without the given one; the codes themselves when they do not hold it.
Common::String removeCode(const Common::String &codes, const char *code) {
	const size_t n = strlen(code);
	const char *const s = codes.c_str();
	Common::String out;
	size_t kept = 0; // where the codes not yet copied begin
	for (size_t i = 0; i < codes.size();) {
		const size_t len = (byte)codes[i] >= 0xC0 && i + 1 < codes.size() ? 2 : 1;
		if (len == n && !memcmp(s + i, code, n)) {
			out.append(s + kept, s + i);
			kept = i + len;
		}
		i += len;
	}
	if (kept == 0)
		return codes;
	out.append(s + kept, s + codes.size());
	return out;
}

struct DetectionState {
	const Common::FSList &fslist;
	const MD5Table &table;
	DetectorResultList &results;
	DetectionNotes *notes;
	DescMap map;
};

// The files beside a detection file, served to the disk-image and ROM readers from the listing
// detection was given: a search-path directory would list the folder again, and look at each
// of its files, for every image opened.
class ListedFolder : public Common::Archive {
public:
	// With whole set, a file read once at its size comes in one read rather than in the
	// reader's small pieces.
	ListedFolder(const Common::FSList &fslist, const Common::FSNode &file, bool whole) : _whole(whole) {
		const Common::Path folder = file.getPath().getParent();
		for (const Common::FSNode &node : fslist) {
			if (!node.isDirectory() && node.getPath().getParent() == folder)
				_files.push_back(&node);
		}
	}

	bool hasFile(const Common::Path &path) const override { return find(path) != nullptr; }
	int listMembers(Common::ArchiveMemberList &list) const override {
		for (const Common::FSNode *node : _files)
			list.push_back(Common::ArchiveMemberPtr(new Common::FSNode(*node)));
		return (int)_files.size();
	}
	const Common::ArchiveMemberPtr getMember(const Common::Path &path) const override {
		const Common::FSNode *node = find(path);
		return node ? Common::ArchiveMemberPtr(new Common::FSNode(*node)) : Common::ArchiveMemberPtr();
	}
	Common::SeekableReadStream *createReadStreamForMember(const Common::Path &path) const override {
		const Common::FSNode *node = find(path);
		Common::SeekableReadStream *file = node ? node->createReadStream() : nullptr;
		return file && _whole ? readWhole(file) : file;
	}

private:
	// Names match as a folder's cache matches them: whatever their case, in their Macintosh
	// forms too; of names that clash, the first listed.
	const Common::FSNode *find(const Common::Path &path) const {
		for (const Common::FSNode *node : _files) {
			if (Common::Path().join(node->getName()).equalsIgnoreCaseAndMac(path))
				return node;
		}
		return nullptr;
	}

	// The file's bytes in memory, or the file itself, at its start, when it is larger than a
	// ROM may be or does not read whole: its reader then meets the size or the error itself.
	static Common::SeekableReadStream *readWhole(Common::SeekableReadStream *file) {
		const int64 size = file->size();
		if (size <= 0 || size > kMaxWholeBytes)
			return file;
		byte *bytes = (byte *)malloc((size_t)size);
		if (bytes && file->read(bytes, (uint32)size) == (uint32)size) {
			delete file;
			return new Common::MemoryReadStream(bytes, (uint32)size, DisposeAfterUse::YES);
		}
		free(bytes);
		file->clearErr();
		file->seek(0);
		return file;
	}

	static const int64 kMaxWholeBytes = 4 * 1024 * 1024; // the largest ROM the reader hashes

	Common::Array<const Common::FSNode *> _files;
	bool _whole;
};

// The folder of a detection file on the search path while its reader opens it. A file of a
// Macintosh folder inside the one listed has no listing of its own: its folder is looked at.
class ReaderFolder {
public:
	ReaderFolder(const DetectionState &st, const DetectorDesc &d, bool whole) : _listed(st.fslist, d.node, whole) {
		if (d.listed)
			SearchMan.add(kName, &_listed, 0, false);
		else
			SearchMan.addDirectory(kName, d.node.getParent(), 0, 1, false);
	}
	~ReaderFolder() { SearchMan.remove(kName); }

private:
	static constexpr const char *kName = "tmpDiskImgDir";
	ListedFolder _listed;
};

// The whole of a built index file, or null when it does not read back whole.
Common::SeekableReadStream *readBuiltIndex(BaseQuarnFile &file) {
	const uint32 size = (uint32)file.size();
	Common::SeekableReadStream *index = file.readStream(size);
	if (index && index->size() != (int64)size) {
		delete index;
		index = nullptr;
	}
	return index;
}

// The index extracted from a pair of disk images, whose checksum identifies the release; null
// when the images cannot be read (the reader has said why).
Common::SeekableReadStream *openDiskImageIndex(const DetectionState &st, const PatternEntry &gfp,
                                               const DetectorDesc &d) {
	const Common::String name = d.node.getName();
	Common::String second = name;
	for (uint i = 0; i < second.size(); ++i) {
		if (second[i] == '1') {
			second.setChar('2', i);
			break;
		}
	}
	GameSettings game;
	memset(&game, 0, sizeof(game));
	game.gameid = gfp.gameid;
	game.id = equalsIgnoreCase(gfp.gameid, "maniac") ? GID_MANIAC : GID_ZAK;
	game.platform = gfp.platform;
	game.features = !strcmp(gfp.pattern, "maniacdemo.d64") ? GF_DEMO : 0;

	const ReaderFolder folder(st, d, false);
	QuarnDiskImage image(name.c_str(), second.c_str(), game, QuarnDiskImage::kIndexOnly);
	Common::SeekableReadStream *index = nullptr;
	if (image.open(Common::Path(name)) && image.openSubFile(Common::Path("00.LFL"))) {
		debug(0, "Success");
		index = readBuiltIndex(image);
	}
	debugChannel(2, Common::kDebugGlobalDetection, "Falling back to disk-based detection");
	return index;
}

// The index built from an NES ROM, whose checksum identifies the release. Null with refused
// unset when the ROM is known but its tables are not, so that the release is still offered.
Common::SeekableReadStream *openROMIndex(const DetectionState &st, const DetectorDesc &d, bool &refused) {
	const Common::String name = d.node.getName();
	// The ROM is hashed whole.
	const ReaderFolder folder(st, d, true);
	QuarnNESFile rom;
	Common::SeekableReadStream *index = nullptr;
	refused = !rom.open(Common::Path(name));
	if (!refused && rom.hasTables()) {
		if (rom.openSubFile(Common::Path("00.LFL"))) {
			debug(0, "Success");
			index = readBuiltIndex(rom);
		}
		refused = !index;
	}
	debugChannel(2, Common::kDebugGlobalDetection, "Falling back to disk-based detection");
	return index;
}

// A file that cannot take part in detection: warned about once, and its reason kept for a
// start that finds no game to say why.
bool skipFile(DetectionState &st, DetectorDesc &d, const Common::String &reason) {
	warning("QUARN detector: %s, skipped", reason.c_str());
	if (st.notes)
		st.notes->unusableFiles.push_back(reason);
	d.unusable = true;
	return false;
}

// Hashes the detection file once; true when it can take part in detection at all.
bool checksumStep(DetectionState &st, const PatternEntry &gfp, const Common::String &file, DetectorDesc &d,
                  DetectorResult &dr, Common::Platform &plat, bool rebelMac) {
	const Common::String path = d.node.getPath().toString('/');
	if (!isPlainFile(d.node))
		return skipFile(st, d, Common::String::format("'%s' is not a regular file", path.c_str()));
	const bool diskImage = endsWithIgnoreCase(file, ".d64") || endsWithIgnoreCase(file, ".dsk");
	const bool rom = endsWithIgnoreCase(file, ".prg");
	bool refused = false;
	Common::ScopedPtr<Common::SeekableReadStream> stream(rom         ? openROMIndex(st, d, refused)
	                                                     : diskImage ? openDiskImageIndex(st, gfp, d)
	                                                                 : d.node.createReadStream());
	if (rom && refused)
		return skipFile(st, d, Common::String::format("the NES ROM image '%s' cannot be read", path.c_str()));
	// A known ROM without tables is offered by its name alone.
	if (rom && !stream)
		return true;
	if (!stream && diskImage)
		return skipFile(st, d, Common::String::format("the disk images of '%s' cannot be read", path.c_str()));
	if (!stream)
		return skipFile(st, d, Common::String::format("cannot read '%s'", path.c_str()));
	if (stream->size() <= 0)
		return skipFile(st, d, Common::String::format("'%s' is empty", path.c_str()));
	Common::String md5 = Common::computeStreamMD5AsString(*stream, kMD5Bytes);
	if (md5.empty() || stream->err())
		return skipFile(st, d, Common::String::format("reading '%s' failed", path.c_str()));
	int64 size = stream->size();
	d.md5 = md5;
	d.md5Entry = st.table.find(md5.c_str());

	if (!d.md5Entry && (plat == Common::kPlatformMacintosh || plat == Common::kPlatformUnknown)) {
		stream->seek(0);
		if (Common::MacResManager::isMacBinary(*stream)) {
			stream->seek(0);
			Common::ScopedPtr<Common::SeekableReadStream> fork(
			    Common::MacResManager::openMacBinaryDataFork(stream.get(), DisposeAfterUse::NO));
			if (fork) {
				Common::String forkMd5 = Common::computeStreamMD5AsString(*fork, kMD5Bytes);
				const MD5Entry *e = forkMd5.empty() ? nullptr : st.table.find(forkMd5.c_str());
				if (e) {
					d.md5 = forkMd5;
					d.md5Entry = e;
					plat = Common::kPlatformMacintosh;
					size = fork->size();
				}
			}
		}
	}

	if (!d.md5Entry && rebelMac) {
		Common::FSDirectory dir(d.node.getParent(), 1);
		Common::MacResManager res;
		if (res.open(Common::Path(file, Common::Path::kNoSeparator), dir) && res.hasResFork()) {
			Common::String forkMd5 = res.computeResourceForkMD5(kMD5Bytes, false);
			const MD5Entry *e = forkMd5.empty() ? nullptr : st.table.find(forkMd5.c_str());
			if (e) {
				d.md5 = forkMd5;
				d.md5Entry = e;
				plat = Common::kPlatformMacintosh;
				size = res.getResourceDataSize();
			}
		}
	}

	dr.md5 = d.md5;
	if (d.md5Entry) {
		computeSettingsFromMD5(st.fslist, gfp, *d.md5Entry, dr, st.notes);
		debugChannel(1, Common::kDebugGlobalDetection,
		             "QUARN detector found matching file '%s' with MD5 %s, size %ld\n", file.c_str(), d.md5.c_str(),
		             (long)size);
		if (dr.game.gameid)
			st.results.push_back(dr);
	}
	return true;
}

// A variant of no platform of its own that plays its music on the Macintosh alone is the
// Macintosh release: its application beside the data says that the copy is that release.
bool isMacintoshCopy(const GameSettings &g, const DescMap &map) {
	if (g.platform != Common::kPlatformUnknown || g.midi != MDT_MACINTOSH)
		return false;
	for (const Common::String &name : macApplicationNames(g.id)) {
		if (map.contains(name))
			return true;
	}
	return false;
}

void fuzzyMatch(DetectionState &st, const PatternEntry &gfp, const Common::String &file, const DetectorDesc &d,
                DetectorResult &dr, Common::Platform plat) {
	dr.md5 = d.md5;
	for (const GameSettings *g = variantsTable(); g->gameid; ++g) {
		if (!*g->gameid || !equalsIgnoreCase(g->gameid, gfp.gameid))
			continue;
		dr.game = *g;
		dr.extra = g->variant;
		if (plat != Common::kPlatformUnknown)
			dr.game.platform = plat;
		else if (isMacintoshCopy(*g, st.map))
			dr.game.platform = Common::kPlatformMacintosh;
		if (gfp.variant) {
			if (equalsIgnoreCase(gfp.variant, g->variant)) {
				// A row that names its variant still shares the plain index of the games beside
				// it ("000.LFL" of Loom's VGA release): the index's rules decide there too.
				if (!isPlainIndex(file) || testGame(*g, file, d, st.map))
					st.results.push_back(dr);
				return;
			}
			continue;
		}
		dr.language = detectLanguage(st.fslist, g->id, g->variant, Common::kLangUnknown);
		if ((g->id == GID_MONKEY || g->id == GID_MONKEY2) && g->platform != Common::kPlatformFMTowns &&
		    hasSpeechFile(st.fslist, g->gameid) && strstr(dr.game.guioptions, GUIO_NOSPEECH))
			dr.game.guioptions = "";
		if (testGame(*g, file, d, st.map))
			st.results.push_back(dr);
	}
}

} // namespace

Common::StringArray macApplicationNames(byte id) {
	static const struct {
		byte id;
		const char *names[11];
	} kApplications[] = {
	    {GID_MANIAC, {"Day of the Tentacle"}},
	    {GID_INDY3, {"Indy\xAA", "Indy\x99", "Indy\xE2\x84\xA2", "Indy"}},
	    {GID_LOOM, {"Loom\xAA", "Loom\x99", "Loom\xE2\x84\xA2", "Loom"}},
	    {GID_MONKEY, {"Monkey Island"}},
	    {GID_ATLANTIS,
	     {"Fate of Atlantis", "Fate of Atlantis 1.1", "Indy Fate", "fate v1.5", "Indy 12/15/92", "Indy 12-15-92",
	      "Fate of Atlantis v1.5", "Fate of Atlantis v.1.5", "Fate of Atlantis PowerPC", "Indy Demo"}},
	    {GID_MONKEY2, {"LeChuck's Revenge"}},
	    {GID_TENTACLE, {"Day of the Tentacle", "Day of the Tentacle Demo"}},
	    {GID_SAMNMAX, {"Sam & Max", "Sam & Max Demo"}},
	};
	Common::StringArray out;
	for (const auto &application : kApplications) {
		if (application.id != id)
			continue;
		for (const char *name : application.names) {
			if (!name)
				break;
			Common::String text(name);
			out.push_back(text);
			for (uint i = 0; i < text.size(); ++i)
				if (text[i] == ' ')
					text.setChar('_', i);
			if (text != name)
				out.push_back(text);
		}
	}
	return out;
}

const MD5Entry *MD5Table::find(const char *md5) const {
	uint lo = 0, hi = count;
	while (lo < hi) {
		const uint mid = lo + (hi - lo) / 2;
		const int c = strcmp(md5, rows[mid].md5);
		if (c == 0)
			return &rows[mid];
		if (c < 0)
			hi = mid;
		else
			lo = mid + 1;
	}
	return nullptr;
}

bool isPlainFile(const Common::FSNode &node) {
	return node.isRegularFile();
}

bool searchFileList(const Common::FSList &fslist, const Common::String &name, Common::FSNode &result) {
	for (const Common::FSNode &node : fslist) {
		if (node.getName().equalsIgnoreCase(name)) {
			result = node;
			return true;
		}
	}
	return false;
}

Common::String generateFilenameForDetection(const char *pattern, FileNameMethod genMethod, Common::Platform platform) {
	switch (genMethod) {
		case kGenDiskNumber:
		case kGenRoomNumber:
			return Common::String::format(pattern, 0);
		case kGenDiskNumberSteam:
		case kGenRoomNumberSteam:
			for (const SteamIndexEntry *s = steamIndexTable; s->len; ++s) {
				if (s->platform == platform && equalsIgnoreCase(s->pattern, pattern))
					return s->executableName;
			}
			error("Unable to find Steam executable from detection pattern");
		case kGenMacWithParens:
			return Common::String::format("%s (0)", pattern);
		case kGenMacNoParens:
			return Common::String::format("%s 0", pattern);
		case kGenHEPc:
		case kGenHEIos:
			return Common::String::format("%s.he0", pattern);
		case kGenUnchanged:
			return pattern;
	}
	error("generateFilenameForDetection: Unsupported genMethod");
}

namespace {

// What a walk needs of a row of the pattern table, made once, as it asks every folder for
// every row: the detection file name, and the hashes of it and of its ".bin" and ".rsrc"
// forms as the file map hashes its keys. Never freed: the names may share buffers counted in
// the string pool, which can go first at exit.
struct RowName {
	Common::String file;
	uint hashes[3];
};

const RowName &rowName(const PatternEntry &gfp) {
	static RowName *rows = nullptr;
	if (!rows) {
		size_t count = 0;
		while (gameFilenamesTable[count].gameid)
			++count;
		rows = new RowName[count];
	}
	RowName &row = rows[&gfp - gameFilenamesTable];
	if (row.file.empty()) {
		row.file = generateFilenameForDetection(gfp.pattern, gfp.genMethod, gfp.platform);
		row.hashes[0] = Common::hashIgnoreCase(row.file.c_str());
		row.hashes[1] = Common::hashIgnoreCase((row.file + ".bin").c_str());
		row.hashes[2] = Common::hashIgnoreCase((row.file + ".rsrc").c_str());
	}
	return row;
}

// One bit for the hash of every name in a file map: a name whose bit is clear is not in the
// map, so most rows are passed over without a lookup.
class NameBits {
public:
	explicit NameBits(const DescMap &map) {
		memset(_bits, 0, sizeof(_bits));
		for (DescMap::const_iterator it = map.begin(); it != map.end(); ++it) {
			const uint h = Common::hashIgnoreCase(it->_key.c_str()) & kMask;
			_bits[h / 64] |= uint64(1) << (h % 64);
		}
	}
	bool mayHold(uint hash) const {
		const uint h = hash & kMask;
		return (_bits[h / 64] >> (h % 64)) & 1;
	}

private:
	static const uint kMask = 1023;
	uint64 _bits[(kMask + 1) / 64];
};

} // namespace

void detectGames(const Common::FSList &fslist, DetectorResultList &results, const char *gameid, const MD5Table &table,
                 DetectionNotes *notes) {
	DetectionState st{fslist, table, results, notes, DescMap()};
	composeFileMap(st.map, fslist, 3, true);
	if (st.map.empty())
		return;

	const NameBits present(st.map);
	for (const PatternEntry *gfp = gameFilenamesTable; gfp->gameid; ++gfp) {
		if (gameid && !equalsIgnoreCase(gfp->gameid, gameid))
			continue;
		const RowName &row = rowName(*gfp);
		Common::Platform plat = gfp->platform;
		const bool rebelMac = plat == Common::kPlatformMacintosh && equalsIgnoreCase(gfp->gameid, "rebel1");
		if (!present.mayHold(row.hashes[0]) && !present.mayHold(row.hashes[1]) &&
		    !(rebelMac && present.mayHold(row.hashes[2])))
			continue;
		Common::String file = row.file;

		if (!st.map.contains(file)) {
			if (st.map.contains(file + ".bin")) {
				if (plat != Common::kPlatformMacintosh && plat != Common::kPlatformUnknown)
					continue;
				file += ".bin";
				plat = Common::kPlatformMacintosh;
			} else if (rebelMac && st.map.contains(file + ".rsrc")) {
				file += ".rsrc";
				plat = Common::kPlatformMacintosh;
			} else {
				continue;
			}
		}

		DetectorResult dr;
		dr.game = GameSettings();
		dr.extra = nullptr;
		dr.fp.pattern = gfp->pattern;
		dr.fp.genMethod = gfp->genMethod;
		dr.language = gfp->language;

		DetectorDesc &d = st.map[file];
		if (d.unusable)
			continue;
		if (d.md5.empty() && !checksumStep(st, *gfp, file, d, dr, plat, rebelMac))
			continue;

		if (d.md5Entry)
			continue;
		if (gfp->genMethod == kGenDiskNumberSteam || gfp->genMethod == kGenRoomNumberSteam)
			continue;
		if (equalsIgnoreCase(gfp->gameid, "rebel1") && file.equalsIgnoreCase("REBEL.EXE"))
			continue;
		if (equalsIgnoreCase(gfp->gameid, "rebel2") &&
		    (plat == Common::kPlatformMacintosh || file.equalsIgnoreCase("RA2.EXE")))
			continue;

		fuzzyMatch(st, *gfp, file, d, dr, plat);
	}
}

Common::String makePreferredTarget(const DetectorResult &dr) {
	Common::String res(dr.game.gameid);
	if (dr.game.preferredTag)
		res = res + "-" + dr.game.preferredTag;
	if (dr.game.features & GF_DEMO)
		res += "-demo";
	if (dr.game.platform != Common::kPlatformDOS && dr.game.platform != Common::kPlatformUnknown &&
	    dr.game.id != GID_COMI)
		res = res + "-" + Common::getPlatformAbbrev(dr.game.platform);
	if (dr.language != Common::kLangEnglish && dr.language != Common::kLangUnknown)
		res = res + "-" + Common::getLanguageCode(dr.language);
	return res;
}

Common::String buildGuiOptions(const DetectorResult &dr) {
	// Music types by bit of GameSettings::midi; bits 10 to 13 have none.
	static const char *const kMusicOptions[15] = {GUIO_MIDIPCSPK,
	                                              GUIO_MIDICMS,
	                                              GUIO_MIDIPCJR,
	                                              GUIO_MIDIADLIB,
	                                              GUIO_MIDIC64,
	                                              GUIO_MIDIAMIGA,
	                                              GUIO_MIDIAPPLEIIGS,
	                                              GUIO_MIDITOWNS,
	                                              GUIO_MIDIPC98,
	                                              GUIO_MIDISEGACD,
	                                              nullptr,
	                                              nullptr,
	                                              nullptr,
	                                              nullptr,
	                                              GUIO_MIDIMAC};
	const Common::Platform platform = dr.game.platform;
	const bool steam = dr.extra && !strcmp(dr.extra, "Steam");
	Common::String options(dr.game.guioptions ? dr.game.guioptions : "");

	if (platform == Common::kPlatformAmiga || platform == Common::kPlatformC64 ||
	    (platform == Common::kPlatformMacintosh && !steam)) {
		for (const char *code : kMusicOptions) {
			if (code)
				options = removeCode(options, code);
		}
	} else {
		for (int bit = 0; bit < 15; ++bit) {
			if ((dr.game.midi & (1u << bit)) && kMusicOptions[bit])
				options += kMusicOptions[bit];
		}
		if (dr.game.midi & MDT_MIDI) {
			options += GUIO_MIDIGM;
			options += GUIO_MIDIMT32;
		}
	}

	if (platform == Common::kPlatformAmiga) {
		for (const char *code :
		     {GUIO_RENDERHERCGREEN, GUIO_RENDERHERCAMBER, GUIO_RENDERCGABW, GUIO_RENDERCGACOMP, GUIO_RENDERCGA})
			options = removeCode(options, code);
	}

	const bool ega = dr.extra && (!strcmp(dr.extra, "EGA") || !strcmp(dr.extra, "V1") || !strcmp(dr.extra, "V2"));
	switch (platform) {
		case Common::kPlatformApple2GS:
			appendOnce(options, GUIO_RENDERAPPLE2GS);
			break;
		case Common::kPlatformAmiga:
			appendOnce(options, GUIO_RENDERAMIGA);
			appendOnce(options, GUIO_MIDIAMIGA);
			break;
		case Common::kPlatformAtariST:
			appendOnce(options, GUIO_RENDERATARIST);
			break;
		case Common::kPlatformC64:
			appendOnce(options, GUIO_RENDERC64);
			appendOnce(options, GUIO_MIDIC64);
			break;
		case Common::kPlatformDOS:
			appendOnce(options, ega ? GUIO_RENDEREGA : GUIO_RENDERVGA);
			break;
		case Common::kPlatformUnknown:
			appendOnce(options, GUIO_RENDERVGA);
			break;
		case Common::kPlatformFMTowns:
			appendOnce(options, GUIO_RENDERFMTOWNS);
			break;
		case Common::kPlatformMacintosh:
			if (steam) {
				appendOnce(options, GUIO_RENDERVGA);
			} else {
				appendOnce(options, GUIO_RENDERMACINTOSH);
				appendOnce(options, GUIO_MIDIMAC);
			}
			break;
		default:
			break;
	}
	return options;
}

DetectedGames toDetectedGames(const DetectorResultList &results, const char *engineId) {
	DetectedGames games;
	for (const DetectorResult &dr : results) {
		const PlainGameDescriptor *t = findPlainGameDescriptor(dr.game.gameid, gameTitles);
		if (!t) {
			warning("QUARN detector: no title for the game id '%s'", dr.game.gameid);
			continue;
		}
		DetectedGame game(engineId, dr.game.gameid, t->description, dr.language, dr.game.platform,
		                  dr.extra ? dr.extra : "", false);
		game.suggestedTarget = makePreferredTarget(dr);
		game.setGUIOptions(buildGuiOptions(dr));
		const Common::String lang = Common::getGameGUIOptionsDescriptionLanguage(dr.language);
		if (!lang.empty())
			game.appendGUIOptions(lang);
		const Common::String plat = Common::getGameGUIOptionsDescriptionPlatform(dr.game.platform);
		if (!plat.empty())
			game.appendGUIOptions(plat);
		if (dr.game.features & GF_SUPPORT_UNSTABLE)
			game.supportLevel = kSupportUnstable;
		else if (dr.game.features & GF_SUPPORT_TESTING)
			game.supportLevel = kSupportTesting;
		games.push_back(game);
	}
	return games;
}

} // namespace Quarn
