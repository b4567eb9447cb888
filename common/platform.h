#ifndef COMMON_PLATFORM_H
#define COMMON_PLATFORM_H

#include "common/list.h"
#include "common/str.h"

namespace Common {

// The platforms games were made for; the numbers are stored in configuration and detection tables.
enum Platform : int8 {
	kPlatformApple2GS = 0,
	kPlatformApple2 = 1,
	kPlatform3DO = 2,
	kPlatformAcorn = 3,
	kPlatformAmiga = 4,
	kPlatformAtari8Bit = 5,
	kPlatformAtariST = 6,
	kPlatformC64 = 7,
	kPlatformAmstradCPC = 8,
	kPlatformDOS = 9,
	kPlatformPC98 = 10,
	kPlatformWii = 11,
	kPlatformCoCo = 12,
	kPlatformCoCo3 = 13,
	kPlatformFMTowns = 14,
	kPlatformLinux = 15,
	kPlatformMacintosh = 16,
	kPlatformPCEngine = 17,
	kPlatformNES = 18,
	kPlatformSegaCD = 19,
	kPlatformWindows = 20,
	kPlatformPSX = 21,
	kPlatformPS2 = 22,
	kPlatformPS3 = 23,
	kPlatformXbox = 24,
	kPlatformCDi = 25,
	kPlatformIOS = 26,
	kPlatformAndroid = 27,
	kPlatformOS2 = 28,
	kPlatformBeOS = 29,
	kPlatformPocketPC = 30,
	kPlatformMegaDrive = 31,
	kPlatformSaturn = 32,
	kPlatformPippin = 33,
	kPlatformMacintoshII = 34,
	kPlatformShockwave = 35,
	kPlatformZX = 36,
	kPlatformTI994 = 37,
	kPlatformNintendoSwitch = 38,
	kPlatformUnknown = -1
};

struct PlatformDescription {
	const char *code;
	const char *code2;
	const char *abbrev;
	const char *description;
	Platform id;
};

// Ends with {null, null, null, "Default", kPlatformUnknown}.
extern const PlatformDescription g_platforms[];

Platform parsePlatform(const String &str);
const char *getPlatformCode(Platform id);
const char *getPlatformAbbrev(Platform id);
const char *getPlatformDescription(Platform id);
List<String> getPlatformList();

String getGameGUIOptionsDescriptionPlatform(Platform plat);
bool checkGameGUIOptionPlatform(Platform plat, const String &str);
// Appends the two-byte option code (0xC0, 0x80 + id) of every platform named in the text.
String parsePlatformGUIOptions(const String &str);
String platformGUIOptionsDescription(const String &codes);

} // namespace Common

#endif
