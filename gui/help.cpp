#include "gui/help.h"

#include "common/path.h"
#include "common/str-array.h"
#include "common/system.h"
#include "common/translation.h"
#include "gui/widgets/richtext.h"
#include "gui/widgets/tab.h"

namespace GUI {

// The "General" page is this program's own text, dedicated to the public domain (CC0). Its
// headings are bold: the 16-point New York of a plain heading is the 8-point face doubled,
// whose wide 'W' and narrow spaces read "W elcometo"; the bold one is shrunk from 18 points.
const HelpMessage kHelpPages[] = {
    {_s("General"), "",
     _s("## **Welcome to Vantrel**\n"
        "\n"
        "Vantrel plays the point-and-click adventure games made with the Quarn adventure system, "
        "versions 0 to 6 and the HE 60 and 70 releases, from their own data files. It replaces the "
        "programs that shipped with the games, so that they run on a current desktop: you keep your "
        "saved games, the music plays through your sound card, and the screen scales to your window.\n"
        "\n"
        "Vantrel does not come with any game. To play, you need the data files of a game you own:\n"
        "\n"
        "1. Copy the game's files from its disks or its install folder into a folder of their own.\n"
        "2. In the launcher, press **Add Game...** and choose that folder.\n"
        "3. Vantrel recognises the game and adds it to the list; select it and press **Start**.\n"
        "\n"
        "A folder holding several games can be searched at once: open the menu beside "
        "**Add Game...** and choose **Mass Add...** to add every game found below it.\n"
        "\n"
        "## **Where to find help**\n"
        "\n"
        "The list of supported games, the files each of them needs and answers to common questions "
        "are on the [Vantrel web site](https://www.vantrel.org/). If a game is not recognised, the "
        "launcher shows the checksums of its files: please report them, with the game's name, "
        "version and language, so that the variant can be added.\n"
        "\n"
        "Faults are reported on the [bug tracker](https://bugs.vantrel.org/). Please say which game "
        "and which version of Vantrel you used, what you did, what you expected and what happened "
        "instead; a saved game from just before the problem helps a great deal.\n"
        "\n"
        "The **Keyboard** page lists the shortcuts that work in every game. Each game's own controls "
        "are described in the manual that came with it.\n")},
    {nullptr, nullptr, nullptr}};

namespace {

// A pack name beginning with '|' is a path in escaped form: "||" stands for '|' and "|\\"
// for a '/' inside a component; a bare '/' separates components.
Common::Path packPath(const char *name) {
	if (*name != '|')
		return Common::Path(name);
	Common::StringArray components;
	components.push_back(Common::String());
	for (const char *p = name + 1; *p; ++p) {
		if (*p == '|' && (p[1] == '|' || p[1] == '\\'))
			components.back() += *++p == '|' ? '|' : '/';
		else if (*p == '/')
			components.push_back(Common::String());
		else
			components.back() += *p;
	}
	return Common::Path::joinComponents(components);
}

} // namespace

HelpDialog::HelpDialog() : Dialog("HelpDialog") {
	_tab = new TabWidget(this, "HelpDialog.TabWidget");
	addTabs(kHelpPages);
	// The platform's flat (title, image pack, text) triples end with a null title.
	if (const char *const *extra = g_system->getBackendHelpPages()) {
		for (; extra[0]; extra += 3) {
			const HelpMessage page[] = {{extra[0], extra[1], extra[2]}, {nullptr, nullptr, nullptr}};
			addTabs(page);
		}
	}
	_tab->setActiveTab(0);
	new ButtonWidget(this, "HelpDialog.Close", _("Close"), Common::U32String(), kCloseCmd);
}

void HelpDialog::addTabs(const HelpMessage *pages) {
	for (; pages->title; ++pages) {
		_tab->addTab(_(pages->title), "HelpContentDialog");
		RichTextWidget *text = new RichTextWidget(_tab, "HelpContentDialog.RichTextWidget",
		                                          pages->text ? _(pages->text) : Common::U32String());
		if (pages->imagePack && *pages->imagePack)
			text->setImageArchive(packPath(pages->imagePack));
	}
}

void HelpDialog::handleCommand(CommandSender *, uint32 cmd, uint32) {
	if (cmd == kCloseCmd)
		close();
}

} // namespace GUI
