/*
 * Translates graphics modes between their enum value, their text code and description, and their
 * GUI option string. Each lookup scans one of two static tables from the start and takes the first
 * match. The first table is read up to its null code, the second over its whole array length. A
 * new mode needs a row in both tables to be known to all the lookups.
 */
#include "common/rendermode.h"

#include "common/gui_options.h"

namespace Common {

// New rows go before the last one, since the loops stop at its null code. kRenderDefault stands
// only in that last row, so the lookups never reach it and find no code or description for it.
const RenderModeDescription g_renderModes[] = {{"hercGreen", "Hercules Green", kRenderHercG},
                                               {"hercAmber", "Hercules Amber", kRenderHercA},
                                               {"cga", "CGA", kRenderCGA},
                                               {"cgaComp", "CGA Composite", kRenderCGAComp},
                                               {"cgaBW", "CGA b/w", kRenderCGA_BW},
                                               {"ega", "EGA", kRenderEGA},
                                               {"vga", "VGA", kRenderVGA},
                                               {"amiga", "Amiga", kRenderAmiga},
                                               {"fmtowns", "FM-TOWNS", kRenderFMTowns},
                                               {"pc98-256c", "PC-9821 (256 Colors)", kRenderPC98_256c},
                                               {"pc98-16c", "PC-9801 (16 Colors)", kRenderPC98_16c},
                                               {"pc98-8c", "PC-9801 (8 Colors)", kRenderPC98_8c},
                                               {"2gs", "Apple IIgs", kRenderApple2GS},
                                               {"atari", "Atari ST", kRenderAtariST},
                                               {"macintosh", "Macintosh", kRenderMacintosh},
                                               {"macintoshbw", "Macintosh b/w", kRenderMacintoshBW},
                                               {"cpc", "Amstrad CPC", kRenderCPC},
                                               {"zx", "ZX Spectrum", kRenderZX},
                                               {"c64", "Commodore 64", kRenderC64},
                                               {"vgaGrey", "VGA Grey Scale", kRenderVGAGrey},
                                               {"win256c", "Windows (256 Colors)", kRenderWin256c},
                                               {"win16c", "Windows (16 Colors)", kRenderWin16c},
                                               {nullptr, nullptr, kRenderDefault}};

namespace {

// Ties a mode to its GUI option string. The rows cannot be paired with g_renderModes by index,
// because the orders differ: kRenderCGAComp is fourth there and fourteenth here. Lookups therefore
// compare id.
struct RenderGUIOMapping {
	RenderMode id;
	const char *guio;
};

// In the order of the option codes.
const RenderGUIOMapping kRenderGUIOMapping[] = {
    {kRenderHercG, GUIO_RENDERHERCGREEN},
    {kRenderHercA, GUIO_RENDERHERCAMBER},
    {kRenderCGA, GUIO_RENDERCGA},
    {kRenderEGA, GUIO_RENDEREGA},
    {kRenderVGA, GUIO_RENDERVGA},
    {kRenderAmiga, GUIO_RENDERAMIGA},
    {kRenderFMTowns, GUIO_RENDERFMTOWNS},
    {kRenderPC98_256c, GUIO_RENDERPC98_256C},
    {kRenderPC98_16c, GUIO_RENDERPC98_16C},
    {kRenderApple2GS, GUIO_RENDERAPPLE2GS},
    {kRenderAtariST, GUIO_RENDERATARIST},
    {kRenderMacintosh, GUIO_RENDERMACINTOSH},
    {kRenderMacintoshBW, GUIO_RENDERMACINTOSHBW},
    {kRenderCGAComp, GUIO_RENDERCGACOMP},
    {kRenderCGA_BW, GUIO_RENDERCGABW},
    {kRenderCPC, GUIO_RENDERCPC},
    {kRenderZX, GUIO_RENDERZX},
    {kRenderC64, GUIO_RENDERC64},
    {kRenderVGAGrey, GUIO_RENDERVGAGREY},
    {kRenderPC98_8c, GUIO_RENDERPC98_8C},
    {kRenderWin256c, GUIO_RENDERWIN256C},
    {kRenderWin16c, GUIO_RENDERWIN16C},
};

} // namespace

// Case is ignored, so "CGABW" gives kRenderCGA_BW. Empty and unknown text both give
// kRenderDefault, so a caller cannot tell a missing setting from a misspelt one.
RenderMode parseRenderMode(const String &str) {
	if (str.empty())
		return kRenderDefault;
	for (const RenderModeDescription *r = g_renderModes; r->code; ++r) {
		if (str.equalsIgnoreCase(r->code))
			return r->id;
	}
	return kRenderDefault;
}

// The result points to static text that the caller must not free. It is null for kRenderDefault
// and for values without a row, so test it before using it as a string.
const char *getRenderModeCode(RenderMode id) {
	for (const RenderModeDescription *r = g_renderModes; r->code; ++r) {
		if (r->id == id)
			return r->code;
	}
	return nullptr;
}

// Gives the text meant for display, such as "CGA b/w" for kRenderCGA_BW, with the same null result
// as getRenderModeCode() when no row matches.
const char *getRenderModeDescription(RenderMode id) {
	for (const RenderModeDescription *r = g_renderModes; r->code; ++r) {
		if (r->id == id)
			return r->description;
	}
	return nullptr;
}

String getRenderModeGUIO(RenderMode id) {
	for (const RenderGUIOMapping &m : kRenderGUIOMapping) {
		if (m.id == id)
			return m.guio;
	}
	return String();
}

// Joins the option strings of all rows in table order with no separator, so moving a row changes
// the result. kRenderDefault has no row and adds nothing.
String allRenderModesGUIOs() {
	String result;
	for (const RenderGUIOMapping &m : kRenderGUIOMapping)
		result += m.guio;
	return result;
}

} // namespace Common
