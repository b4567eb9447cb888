// The language of translated releases, from marker files that translations add or change.
#include "engines/quarn/detection/detection_internal.h"

#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/punycode.h"
#include "engines/quarn/detection/detection_tables.h"

#include <cstring>

namespace Quarn {

namespace {

// A marker file's exact byte size and the language it stands for; a negative size ends a table.
struct SizeLanguage {
	int64 size;
	Common::Language language;
};

// Sizes of GAME.TRS in the SYSTM folder.
const SizeLanguage kRebel2Sizes[] = {{46294, Common::kLangJapanese}, {46746, Common::kLangEnglish},
                                     {48097, Common::kLangItalian},  {49750, Common::kLangSpanish},
                                     {50094, Common::kLangGerman},   {58883, Common::kLangPortugueseBrazil},
                                     {60976, Common::kLangFrench},   {-1, Common::kLangUnknown}};

const SizeLanguage kDigSizes[] = {{180730, Common::kLangChineseTraditional},
                                  {223107, Common::kLangJapanese},
                                  {228772, Common::kLangPortugueseBrazil},
                                  {229884, Common::kLangSpanish},
                                  {231402, Common::kLangItalian},
                                  {248627, Common::kLangGerman},
                                  {257460, Common::kLangFrench},
                                  {-1, Common::kLangUnknown}};

// Two sizes may name one language, as the Russian rows do. The lookup is linear, so the order of
// the rows is free as long as the -1 row stays last.
const SizeLanguage kComiSizes[] = {{322602, Common::kLangChineseTraditional},
                                   {394083, Common::kLangRussian},
                                   {454457, Common::kLangRussian},
                                   {398613, Common::kLangKorean},
                                   {439080, Common::kLangEnglish},
                                   {440586, Common::kLangPortugueseBrazil},
                                   {443439, Common::kLangItalian},
                                   {449787, Common::kLangSpanish},
                                   {461746, Common::kLangFrench},
                                   {493252, Common::kLangGerman},
                                   {-1, Common::kLangUnknown}};

// Only an exact size counts: with kComiSizes, 398613 passes three rows and gives Korean, while
// 398614 runs on to the -1 row and gives the fallback.
Common::Language bySize(int64 size, const SizeLanguage *table, Common::Language fallback) {
	for (; table->size >= 0; ++table) {
		if (table->size == size)
			return table->language;
	}
	return fallback;
}

// The files of the list's folder of that name; false when it is missing, not a folder or
// cannot be listed.
bool listSubFolder(const Common::FSList &fslist, const char *name, Common::FSList &files) {
	Common::FSNode folder;
	if (!searchFileList(fslist, name, folder) || !folder.isDirectory())
		return false;
	return folder.getChildren(files, Common::FSNode::kListFilesOnly, true);
}

// The size of the first file of that name that opens, or -1.
int64 openedSize(const Common::FSList &fslist, const char *name) {
	// An empty file yields 0, not -1, so callers that test for a negative size still treat it as
	// found.
	Common::FSNode node;
	if (!searchFileList(fslist, name, node) || !isPlainFile(node))
		return -1;
	Common::File f;
	if (!f.open(node))
		return -1;
	return f.size();
}

} // namespace

// The first marker that matches decides: the Chinese font, then a Russian executable, then the
// files belonging to the game id. The fallback comes back when no marker is there or its size is
// in no table.
Common::Language detectLanguage(const Common::FSList &fslist, byte id, const char *variant, Common::Language fallback) {
	Common::FSNode node;
	if (searchFileList(fslist, "chinese_gb16x12.fnt", node)) {
		debugChannel(0, Common::kDebugGlobalDetection, "Chinese detected");
		return Common::kLangChineseSimplified;
	}
	// The list search does not enter sub-folders, so the font inside the video folder has to be
	// asked for through the folder's node.
	if (searchFileList(fslist, "video", node) && node.isDirectory() && node.getChild("chinese_gb16x12.fnt").exists()) {
		debugChannel(0, Common::kDebugGlobalDetection, "Chinese detected");
		return Common::kLangChineseSimplified;
	}

	for (const RussianExecutableRow *row = russianExecutables; row->fileName; ++row) {
		// A null variant accepts each row of the id; otherwise the row's variant must be the same
		// string, case included.
		if (row->id != id || (variant && strcmp(row->variant, variant)))
			continue;
		// The table may hold names in Punycode, so the name is decoded before it is compared with
		// those on disk.
		const Common::String name = Common::punycode_decode(row->fileName).encode();
		if (searchFileList(fslist, name, node)) {
			debugChannel(0, Common::kDebugGlobalDetection, "Russian detected");
			return Common::kLangRussian;
		}
	}

	// Relies on GID_COMI and GID_DIG being the two lowest ids: every higher id returns inside this
	// block, and the language bundle below is left to those two.
	if (id > GID_DIG) {
		if (searchFileList(fslist, "korean.trs", node)) {
			debugChannel(0, Common::kDebugGlobalDetection, "Korean fan translation detected");
			return Common::kLangKorean;
		}
		if (id == GID_REBEL2) {
			Common::FSList files;
			if (listSubFolder(fslist, "SYSTM", files)) {
				const int64 size = openedSize(files, "GAME.TRS");
				if (size >= 0)
					return bySize(size, kRebel2Sizes, fallback);
			}
		}
		return fallback;
	}

	const bool dig = id == GID_DIG;
	const char *bundle = dig ? "LANGUAGE.BND" : "LANGUAGE.TAB";
	int64 size = openedSize(fslist, bundle);
	// The null entries shorten the list: GID_DIG tries RESOURCE, DIG and VIDEO, the other game
	// RESOURCE alone.
	const char *const folders[] = {"RESOURCE", dig ? "DIG" : nullptr, dig ? "VIDEO" : nullptr};
	for (const char *folder : folders) {
		// A bundle beside the game files wins over those in folders, and the first folder with one
		// that opens ends the search, even if its size turns out to be unlisted.
		if (size >= 0 || !folder)
			break;
		Common::FSList files;
		if (listSubFolder(fslist, folder, files))
			size = openedSize(files, bundle);
	}
	if (size < 0)
		return fallback;
	return bySize(size, dig ? kDigSizes : kComiSizes, fallback);
}

} // namespace Quarn
