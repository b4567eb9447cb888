// The credits of the about box, all centred: "C1" a section title, "C0" a name, "C2" a role
// or remark, an empty row a blank line between groups. Dedicated to the public domain (CC0).
#include "gui/about.h"

namespace GUI {

namespace {

const char *const kCredits[] = {
    "C1"
    "Credits",
    "",
    "C1"
    "The Vantrel Team",
    "C0"
    "The Vantrel developers",
    "C2"
    "Engine framework, adventure engine, graphics, sound and GUI",
    "",
    "C1"
    "Adventure engine",
    "C0"
    "The Vantrel developers",
    "C2"
    "Scripts, resources, actors, costumes, saved games",
    "C2"
    "Written from the documented behaviour of the games' data",
    "",
    "C1"
    "Sound",
    "C0"
    "The Vantrel developers",
    "C2"
    "Mixer, music drivers and chip emulators",
    "",
    "C1"
    "Graphics and GUI",
    "C0"
    "The Vantrel developers",
    "C2"
    "Theme engine, dialogs and the built-in theme",
    "",
    "C1"
    "Data sources",
    "C0"
    "Pictures, themes, about texts and the volleyball sprites",
    "C2"
    "Drawn for Vantrel and dedicated to the public domain (CC0)",
    "C0"
    "The GUI's fonts and the classic Macintosh fonts",
    "C2"
    "From the X Window System's bitmap fonts (Debian's xfonts-base, xfonts-75dpi, xfonts-100dpi)",
    "C0"
    "The 8 x 8 fonts of the oldest games and the Amiga font",
    "C2"
    "From the Linux console fonts of Debian's console-setup",
    "C0"
    "The Japanese font",
    "C2"
    "From the Shinonome fonts (Debian's xfonts-shinonome)",
    "C0"
    "Test games",
    "C2"
    "Written for Vantrel's tests",
    "",
    "C1"
    "Libraries",
    "C0"
    "SDL2",
    "C2"
    "Window, input and audio output",
    "C0"
    "GoogleTest",
    "C2"
    "Tests",
    "",
    "C1"
    "Special thanks to",
    "C0"
    "Everyone who keeps these games playable",
    "C2"
    "and the players who report what goes wrong",
    "",
};

} // namespace

const char *const *AboutDialog::credits(int &count) {
	count = (int)(sizeof(kCredits) / sizeof(kCredits[0]));
	return kCredits;
}

} // namespace GUI
