/*
 * Opens the macgui.dat archive and serves files from it, window border pictures among them. A
 * window type number is looked up in a table that gives both the border's measurements and the
 * stem of its picture's file name, and the flags supply the rest of the name. loadDataBundle must
 * come before the file getters, which return null while no archive is open; the measurements need
 * no archive.
 */
#include "common/archive.h"
#include "common/formats/zip-archive.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "graphics/macgui/window_manager.h"

namespace Graphics {

namespace {

// One row per window type. Several ids can share a name, and with it the same pictures.
struct BorderType {
	uint32 id;
	const char *name;
	BorderOffsets offsets;
};

// Offsets in their declaration order: frame left, right, top, bottom; title top, bottom;
// dark; title position; close box top, left, width; resize box top, height; scroll heights
// upper, lower; title padding.
const BorderType kBorderTypes[] = {
    {0, "StandardClose", {1, 2, 19, 2, 2, 2, false, 25, 15, 8, 11, -1, 0, 0, 0, 0}},
    {1, "ThickNoTitle", {5, 5, 5, 5, -1, -1, false, 0, -1, -1, 0, -1, 0, 0, 0, 0}},
    {2, "ThinNoTitle", {1, 1, 1, 1, -1, -1, false, 0, -1, -1, 0, -1, 0, 0, 0, 0}},
    {3, "ThinNoTitleShadow", {1, 3, 1, 3, -1, -1, false, 0, -1, -1, 0, -1, 0, 0, 0, 0}},
    {4, "StandardClose", {1, 2, 19, 2, 2, 2, false, 25, 15, 8, 11, -1, 0, 0, 0, 0}},
    {5, "Thick", {5, 5, 20, 5, 2, 3, false, 13, -1, -1, 0, -1, 0, 0, 0, 0}},
    {6, "ThinNoTitle", {1, 1, 1, 1, -1, -1, false, 0, -1, -1, 0, -1, 0, 0, 0, 0}},
    {7, "ThinNoTitleShadow", {1, 3, 1, 3, -1, -1, false, 0, -1, -1, 0, -1, 0, 0, 0, 0}},
    {8, "StandardCloseZoom", {1, 2, 19, 2, 2, 2, false, 25, 15, 8, 11, -1, 0, 0, 0, 0}},
    {9, "ThickZoom", {5, 5, 20, 5, 2, 3, false, 13, -1, -1, 0, -1, 0, 0, 0, 0}},
    {10, "ThinNoTitle", {1, 1, 1, 1, -1, -1, false, 0, -1, -1, 0, -1, 0, 0, 0, 0}},
    {11, "ThinNoTitleShadow", {1, 3, 1, 3, -1, -1, false, 0, -1, -1, 0, -1, 0, 0, 0, 0}},
    {12, "StandardCloseZoom", {1, 2, 19, 2, 2, 2, false, 25, 15, 8, 11, -1, 0, 0, 0, 0}},
    {13, "ThickZoom", {5, 5, 20, 5, 2, 3, false, 13, -1, -1, 0, -1, 0, 0, 0, 0}},
    {14, "ThinNoTitle", {1, 1, 1, 1, -1, -1, false, 0, -1, -1, 0, -1, 0, 0, 0, 0}},
    {15, "ThinNoTitleShadow", {1, 3, 1, 3, -1, -1, false, 0, -1, -1, 0, -1, 0, 0, 0, 0}},
    {16, "RoundClose", {1, 1, 19, 6, 1, 1, true, 25, 15, 8, 11, -1, 0, 0, 0, 0}},
    {1000, "Win95BorderScrollbar", {1, 17, 1, 1, 1, 1, true, 25, -1, -1, 0, -1, 0, 15, 17, 8}},
    {1001, "Win95NoBorderScrollbar", {1, 17, 1, 1, 1, 1, true, 25, -1, -1, 0, -1, 0, 15, 17, 8}},
    {1002, "MacOSNoBorderScrollbar", {1, 17, 1, 1, 1, 1, true, 25, -1, -1, 0, -1, 0, 17, 17, 8}},
    {255, "No type", {-1, -1, -1, -1, -1, -1, false, 0, -1, -1, 0, -1, 0, 0, 0, 0}}, // ends the table
};

const size_t kBorderTypeCount = sizeof(kBorderTypes) / sizeof(kBorderTypes[0]);

// An id that matches no row, such as 17, gets the end row, so there is a valid reference to return
// for any number. The loop stops short of that row.
const BorderType &findBorderType(uint32 id) {
	if (id == 0)
		return kBorderTypes[0];
	for (size_t i = 1; i < kBorderTypeCount - 1; i++)
		if (kBorderTypes[i].id == id)
			return kBorderTypes[i];
	return kBorderTypes[kBorderTypeCount - 1];
}

} // namespace

// The pointer is simply overwritten, so cleanupDataBundle has to come first if a bundle is already
// open.
void MacWindowManager::loadDataBundle() {
	_dataBundle = Common::openZipArchive(Common::Path("macgui.dat"));
	if (!_dataBundle)
		warning("MACGUI: Couldn't load data bundle '%s'.", "macgui.dat");
}

void MacWindowManager::cleanupDataBundle() {
	delete _dataBundle;
	// Cleared so that the file getters return null instead of using the deleted archive.
	_dataBundle = nullptr;
}

const BorderOffsets &MacWindowManager::getBorderOffsets(uint32 windowType) const {
	return findBorderType(windowType).offsets;
}

// The caller deletes the returned stream. Type 0 with both flags set gives
// "StandardClose_act_title.bmp"; an unknown type with neither gives "ThinNoTitle_inac.bmp".
Common::SeekableReadStream *MacWindowManager::getBorderFile(uint32 windowType, uint32 flags) const {
	if (!_dataBundle)
		return nullptr;
	const BorderType &type = findBorderType(windowType);
	// The table's end row has no pictures of its own.
	Common::String name = type.id == 255 ? "ThinNoTitle" : type.name;
	name += (flags & MacGUIConstants::kWindowBorderActive) ? "_act" : "_inac";
	if (flags & MacGUIConstants::kWindowBorderTitle)
		name += "_title";
	name += ".bmp";
	const Common::Path path(name);
	if (!_dataBundle->hasFile(path)) {
		warning("Missing border file '%s' in data bundle", name.c_str());
		return nullptr;
	}
	return _dataBundle->createReadStreamForMember(path);
}

// The caller deletes the stream. A missing member gives a warning and null, a missing bundle just
// null.
Common::SeekableReadStream *MacWindowManager::getFile(const Common::Path &path) const {
	if (!_dataBundle)
		return nullptr;
	if (!_dataBundle->hasFile(path)) {
		warning("Missing file '%s' in data bundle", path.toString('/').c_str());
		return nullptr;
	}
	return _dataBundle->createReadStreamForMember(path);
}

} // namespace Graphics
