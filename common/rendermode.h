#ifndef COMMON_RENDERMODE_H
#define COMMON_RENDERMODE_H

#include "common/str.h"

namespace Common {

// Graphics variants of a game; the numbers are stored in configuration and detection tables.
enum RenderMode {
	kRenderDefault = 0,
	kRenderVGA = 1,
	kRenderEGA = 2,
	kRenderCGA = 3,
	kRenderHercG = 4,
	kRenderHercA = 5,
	kRenderAmiga = 6,
	kRenderFMTowns = 7,
	kRenderPC98_256c = 8,
	kRenderPC98_16c = 9,
	kRenderApple2GS = 10,
	kRenderAtariST = 11,
	kRenderMacintosh = 12,
	kRenderMacintoshBW = 13,
	kRenderCGAComp = 14,
	kRenderCGA_BW = 15,
	kRenderCPC = 16,
	kRenderZX = 17,
	kRenderC64 = 18,
	kRenderVGAGrey = 19,
	kRenderPC98_8c = 20,
	kRenderWin256c = 21,
	kRenderWin16c = 22
};

struct RenderModeDescription {
	const char *code;
	const char *description;
	RenderMode id;
};

// Ends with {null, null, kRenderDefault}.
extern const RenderModeDescription g_renderModes[];

RenderMode parseRenderMode(const String &str);
const char *getRenderModeCode(RenderMode id);
const char *getRenderModeDescription(RenderMode id);

// The GUI-option code that stands for a mode (empty for the default and unknown modes).
String getRenderModeGUIO(RenderMode id);
String allRenderModesGUIOs();

} // namespace Common

#endif
