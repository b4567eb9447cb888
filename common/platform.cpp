/*
 * Translates platform ids to and from their short codes, display names and GUI option codes. It
 * all rests on one constant table, walked from the top until the row whose code is null, so
 * nothing here changes shared state and a lookup is a linear scan. An id without a row,
 * kPlatformUnknown among them, yields a null code or the text "Default". Options come in two
 * forms, words such as "plat_amiga" and compact two-byte codes, and the last two functions convert
 * between them.
 */
#include "common/platform.h"

#include "common/algorithm.h"
#include "common/array.h"

namespace Common {

// The null code in the last row ends every scan, so a new platform goes above it. Lookups compare
// the id field and never index by it, so the order of rows matters only for the order of converted
// option lists.
const PlatformDescription g_platforms[] = {{"2gs", "2gs", "2gs", "Apple IIgs", kPlatformApple2GS},
                                           {"apple2", "apple2", "apple2", "Apple II", kPlatformApple2},
                                           {"3do", "3do", "3do", "3DO", kPlatform3DO},
                                           {"acorn", "acorn", "acorn", "Acorn", kPlatformAcorn},
                                           {"amiga", "ami", "amiga", "Amiga", kPlatformAmiga},
                                           {"atari8", "atari8", "atari8", "Atari 8-bit", kPlatformAtari8Bit},
                                           {"atari", "atari-st", "st", "Atari ST", kPlatformAtariST},
                                           {"c64", "c64", "c64", "Commodore 64", kPlatformC64},
                                           {"cpc", "cpc", "cpc", "Amstrad CPC", kPlatformAmstradCPC},
                                           {"pc", "dos", "ibm", "DOS", kPlatformDOS},
                                           {"pc98", "pc98", "pc98", "PC-98", kPlatformPC98},
                                           {"wii", "wii", "wii", "Nintendo Wii", kPlatformWii},
                                           {"coco", "coco", "coco", "CoCo", kPlatformCoCo},
                                           {"coco3", "coco3", "coco3", "CoCo3", kPlatformCoCo3},
                                           {"fmtowns", "towns", "fm", "FM-TOWNS", kPlatformFMTowns},
                                           {"linux", "linux", "linux", "Linux", kPlatformLinux},
                                           {"macintosh", "mac", "mac", "Macintosh", kPlatformMacintosh},
                                           {"pce", "pce", "pce", "PC-Engine", kPlatformPCEngine},
                                           {"nes", "nes", "nes", "NES", kPlatformNES},
                                           {"segacd", "segacd", "sega", "SegaCD", kPlatformSegaCD},
                                           {"windows", "win", "win", "Windows", kPlatformWindows},
                                           {"playstation", "psx", "psx", "Sony PlayStation", kPlatformPSX},
                                           {"playstation2", "ps2", "ps2", "Sony PlayStation 2", kPlatformPS2},
                                           {"playstation3", "ps3", "ps3", "Sony PlayStation 3", kPlatformPS3},
                                           {"xbox", "xbox", "xbox", "Microsoft Xbox", kPlatformXbox},
                                           {"cdi", "cdi", "cdi", "Philips CD-i", kPlatformCDi},
                                           {"ios", "ios", "ios", "Apple iOS", kPlatformIOS},
                                           {"android", "android", "android", "Android", kPlatformAndroid},
                                           {"os2", "os2", "os2", "OS/2", kPlatformOS2},
                                           {"beos", "beos", "beos", "BeOS", kPlatformBeOS},
                                           {"ppc", "ppc", "ppc", "PocketPC", kPlatformPocketPC},
                                           {"megadrive", "genesis", "md", "Mega Drive/Genesis", kPlatformMegaDrive},
                                           {"saturn", "saturn", "saturn", "Sega Saturn", kPlatformSaturn},
                                           {"pippin", "pippin", "pippin", "Pippin", kPlatformPippin},
                                           {"macintosh2", "macintosh2", "mac2", "Macintosh II", kPlatformMacintoshII},
                                           {"shockwave", "shockwave", "shock", "Shockwave", kPlatformShockwave},
                                           {"zx", "zx", "zx", "ZX Spectrum", kPlatformZX},
                                           {"ti994", "ti994", "ti994", "TI-99/4A", kPlatformTI994},
                                           {"switch", "switch", "switch", "Nintendo Switch", kPlatformNintendoSwitch},
                                           {nullptr, nullptr, nullptr, "Default", kPlatformUnknown}};

namespace {

// Null for kPlatformUnknown too: the loop stops before it looks at the closing row, although that
// row carries this id.
const PlatformDescription *findPlatform(Platform id) {
	for (const PlatformDescription *p = g_platforms; p->code; ++p) {
		if (p->id == id)
			return p;
	}
	return nullptr;
}

// DOS has id 9, which gives the bytes 0xC0 0x89. The ids in the table run from 0 to 38, so the
// second byte lies between 0x80 and 0xA6 and cannot equal the lead byte; a search in a chain of
// codes therefore never matches across the border of two.
String platformOptionCode(Platform id) {
	String code;
	code += (char)0xC0;
	code += (char)(0x80 + (int)id);
	return code;
}

} // namespace

Platform parsePlatform(const String &str) {
	if (str.empty())
		return kPlatformUnknown;
	// Numbers that old configurations stored.
	if (str == "1")
		return kPlatformAmiga;
	// This old numbering is not the enum's: "2" means Atari ST here, while kPlatformAtariST is 6.
	// The digits must not be cast to Platform.
	if (str == "2")
		return kPlatformAtariST;
	if (str == "3")
		return kPlatformMacintosh;
	for (const PlatformDescription *p = g_platforms; p->code; ++p) {
		// Any of the three short names will do, in any case: "pc", "DOS" and "ibm" all give
		// kPlatformDOS. The display name is not accepted.
		if (str.equalsIgnoreCase(p->code) || str.equalsIgnoreCase(p->code2) || str.equalsIgnoreCase(p->abbrev))
			return p->id;
	}
	return kPlatformUnknown;
}

// Null when the id has no row, so callers have to test the result before they build a string from
// it. The text belongs to the constant table and is not freed.
const char *getPlatformCode(Platform id) {
	const PlatformDescription *p = findPlatform(id);
	return p ? p->code : nullptr;
}

const char *getPlatformAbbrev(Platform id) {
	const PlatformDescription *p = findPlatform(id);
	return p ? p->abbrev : nullptr;
}

const char *getPlatformDescription(Platform id) {
	const PlatformDescription *p = findPlatform(id);
	return p ? p->description : "Default";
}

// Lists the second code of each row, such as "dos" rather than "pc", in sorted order;
// parsePlatform accepts these names as well.
List<String> getPlatformList() {
	Array<String> codes;
	for (const PlatformDescription *p = g_platforms; p->code; ++p)
		codes.push_back(p->code2);
	sort(codes.begin(), codes.end());
	List<String> list;
	for (const String &code : codes)
		list.push_back(code);
	return list;
}

// Built from the first code, so DOS becomes "plat_pc" and not "plat_dos". parsePlatformGUIOptions
// searches for the same spelling, and the two must stay in step.
String getGameGUIOptionsDescriptionPlatform(Platform plat) {
	if (plat == kPlatformUnknown)
		return String();
	const char *code = getPlatformCode(plat);
	return String("plat_") + (code ? code : "");
}

bool checkGameGUIOptionPlatform(Platform plat, const String &str) {
	// Options that name no platform at all apply to every platform.
	if (!str.contains("plat_"))
		return true;
	return str.contains(getGameGUIOptionsDescriptionPlatform(plat));
}

// The result follows the order of the table, not of the text, and holds a platform once even if
// the text repeats it.
String parsePlatformGUIOptions(const String &str) {
	String result;
	for (const PlatformDescription *p = g_platforms; p->code; ++p) {
		if (str.contains(String("plat_") + p->code))
			result += platformOptionCode(p->id);
	}
	return result;
}

// The reverse direction: the bytes 0xC0 0x84 0xC0 0x89 become "plat_amiga plat_pc".
String platformGUIOptionsDescription(const String &codes) {
	String result;
	for (const PlatformDescription *p = g_platforms; p->code; ++p) {
		if (codes.contains(platformOptionCode(p->id)))
			result += String("plat_") + p->code + " ";
	}
	// Each word was added with a space behind it; this removes the last one.
	result.trim();
	return result;
}

} // namespace Common
