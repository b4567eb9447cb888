#ifndef COMMON_GUI_OPTIONS_H
#define COMMON_GUI_OPTIONS_H

#include "common/str.h"

// GUI-option codes: one byte below 0x80, or a lead byte 0xC0-0xDF and a second byte 0x80-0xBF.
// Platforms use 0xC0, 0x80 + platform id; languages appear only in descriptions ("lang_...").

#define GUIO_NONE ""
#define GUIO_NOSUBTITLES "\x01"           // "sndNoSubs"
#define GUIO_NOMUSIC "\x02"               // "sndNoMusic"
#define GUIO_NOSPEECH "\x03"              // "sndNoSpeech"
#define GUIO_NOSFX "\x04"                 // "sndNoSFX"
#define GUIO_NOMIDI "\x05"                // "sndNoMIDI"
#define GUIO_LINKSPEECHTOSFX "\x08"       // "sndLinkSpeechToSfx"
#define GUIO_LINKMUSICTOSFX "\x09"        // "sndLinkMusicToSfx"
#define GUIO_NOSPEECHVOLUME "\x0A"        // "sndNoSpchVolume"
#define GUIO_NOLANG "\x0B"                // "noLang"
#define GUIO_NOLAUNCHLOAD "\x06"          // "launchNoLoad"
#define GUIO_MIDIPCSPK "\xC2\x80"         // "midiPCSpk"
#define GUIO_MIDICMS "\xC2\x81"           // "midiCMS"
#define GUIO_MIDIPCJR "\xC2\x82"          // "midiPCJr"
#define GUIO_MIDIADLIB "\xC2\x83"         // "midiAdLib"
#define GUIO_MIDIC64 "\xC2\x84"           // "midiC64"
#define GUIO_MIDIAMIGA "\xC2\x85"         // "midiAmiga"
#define GUIO_MIDIAPPLEIIGS "\xC2\x86"     // "midiAppleIIgs"
#define GUIO_MIDITOWNS "\xC2\x87"         // "midiTowns"
#define GUIO_MIDIPC98 "\xC2\x88"          // "midiPC98"
#define GUIO_MIDISEGACD "\xC2\x89"        // "midiSegaCD"
#define GUIO_MIDIMT32 "\xC2\x8A"          // "midiMt32"
#define GUIO_MIDIGM "\xC2\x8B"            // "midiGM"
#define GUIO_MIDIMAC "\xC2\x8C"           // "midiMac"
#define GUIO_NOASPECT "\x07"              // "noAspect"
#define GUIO_RENDERHERCGREEN "\xC1\x80"   // "hercGreen"
#define GUIO_RENDERHERCAMBER "\xC1\x81"   // "hercAmber"
#define GUIO_RENDERCGA "\xC1\x82"         // "cga"
#define GUIO_RENDERCGACOMP "\xC1\x8D"     // "cgaComp"
#define GUIO_RENDERCGABW "\xC1\x8E"       // "cgaBW"
#define GUIO_RENDEREGA "\xC1\x83"         // "ega"
#define GUIO_RENDERVGA "\xC1\x84"         // "vga"
#define GUIO_RENDERAMIGA "\xC1\x85"       // "amiga"
#define GUIO_RENDERFMTOWNS "\xC1\x86"     // "fmtowns"
#define GUIO_RENDERPC98_256C "\xC1\x87"   // "pc98-256c"
#define GUIO_RENDERPC98_16C "\xC1\x88"    // "pc98-16c"
#define GUIO_RENDERAPPLE2GS "\xC1\x89"    // "2gs"
#define GUIO_RENDERATARIST "\xC1\x8A"     // "atari"
#define GUIO_RENDERMACINTOSH "\xC1\x8B"   // "macintosh"
#define GUIO_RENDERMACINTOSHBW "\xC1\x8C" // "macintoshbw"
#define GUIO_RENDERCPC "\xC1\x8F"         // "cpc"
#define GUIO_RENDERZX "\xC1\x90"          // "zx"
#define GUIO_RENDERC64 "\xC1\x91"         // "c64"
#define GUIO_RENDERVGAGREY "\xC1\x92"     // "vgaGray"
#define GUIO_RENDERPC98_8C "\xC1\x93"     // "pc98-8c"
#define GUIO_RENDERWIN256C "\xC1\x94"     // "win256c"
#define GUIO_RENDERWIN16C "\xC1\x95"      // "win16c"
#define GUIO_GAMEOPTIONS1 "\xDF\x80"      // "gameOption1"
#define GUIO_GAMEOPTIONS2 "\xDF\x81"      // "gameOption2"
#define GUIO_GAMEOPTIONS3 "\xDF\x82"      // "gameOption3"
#define GUIO_GAMEOPTIONS4 "\xDF\x83"      // "gameOption4"
#define GUIO_GAMEOPTIONS5 "\xDF\x84"      // "gameOption5"
#define GUIO_GAMEOPTIONS6 "\xDF\x85"      // "gameOption6"
#define GUIO_GAMEOPTIONS7 "\xDF\x86"      // "gameOption7"
#define GUIO_GAMEOPTIONS8 "\xDF\x87"      // "gameOption8"
#define GUIO_GAMEOPTIONS9 "\xDF\x88"      // "gameOption9"
#define GUIO_GAMEOPTIONSA "\xDF\x89"      // "gameOptionA"
#define GUIO_GAMEOPTIONSB "\xDF\x8A"      // "gameOptionB"
#define GUIO_GAMEOPTIONSC "\xDF\x8B"      // "gameOptionC"
#define GUIO_GAMEOPTIONSD "\xDF\x8C"      // "gameOptionD"
#define GUIO_GAMEOPTIONSE "\xDF\x8D"      // "gameOptionE"
#define GUIO_GAMEOPTIONSF "\xDF\x8E"      // "gameOptionF"
#define GUIO_GAMEOPTIONSG "\xDF\x8F"      // "gameOptionG"
#define GUIO_GAMEOPTIONSH "\xDF\x90"      // "gameOptionH"
#define GUIO_GAMEOPTIONSI "\xDF\x91"      // "gameOptionI"
#define GUIO_GAMEOPTIONSJ "\xDF\x92"      // "gameOptionJ"
#define GUIO_GAMEOPTIONSK "\xDF\x93"      // "gameOptionK"
#define GUIO_GAMEOPTIONSL "\xDF\x94"      // "gameOptionL"
#define GUIO_GAMEOPTIONSM "\xDF\x95"      // "gameOptionM"
#define GUIO_GAMEOPTIONSN "\xDF\x96"      // "gameOptionN"
#define GUIO_GAMEOPTIONSO "\xDF\x97"      // "gameOptionO"
#define GUIO_GAMEOPTIONSP "\xDF\x98"      // "gameOptionP"
#define GUIO_GAMEOPTIONSQ "\xDF\x99"      // "gameOptionQ"
#define GUIO_GAMEOPTIONSR "\xDF\x9A"      // "gameOptionR"
#define GUIO_GAMEOPTIONSS "\xDF\x9B"      // "gameOptionS"
#define GUIO_GAMEOPTIONST "\xDF\x9C"      // "gameOptionT"
#define GUIO_GAMEOPTIONSU "\xDF\x9D"      // "gameOptionU"
#define GUIO_GAMEOPTIONSV "\xDF\x9E"      // "gameOptionV"
#define GUIO_GAMEOPTIONSW "\xDF\x9F"      // "gameOptionW"

namespace Common {

struct GameOpt {
	const char *option;
	const char *desc;
};

// The 78 options in table order, ending with a row whose name is null.
extern const GameOpt g_gameOptions[];

// Codes of every option named (exactly, as a blank-separated word) in the text, then its platforms.
String parseGameGUIOptions(const String &str);
// The option words of a code string, platforms last, separated by single blanks.
String getGameGUIOptionsDescription(const String &options);
// Stores the description of the codes and two further texts under "guioptions".
void updateGameGUIOptions(const String &options, const String &langOption, const String &platOption);
// Whether the description holds the word of the option that the code names.
bool checkGameGUIOption(const String &option, const String &str);

} // namespace Common

#endif
