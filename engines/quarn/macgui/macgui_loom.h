#ifndef ENGINES_QUARN_MACGUI_MACGUI_LOOM_H
#define ENGINES_QUARN_MACGUI_MACGUI_LOOM_H

// The Macintosh Loom: its text fonts, cursor, the practice box, the drafts inventory, the
// Options dialog and the animated About box.

#include "common/rect.h"
#include "engines/quarn/macgui/macgui_impl.h"

namespace Graphics {
struct Surface;
}

namespace Quarn {

class MacLoomGui : public MacGuiImpl {
public:
	// What the Options dialog shows and writes.
	struct Options {
		bool sound = true;
		bool music = true;
		bool smoothScrolling = true;
		bool animation = true;
		int textSpeed = 0;    // 0..9
		int qualityGroup = 2; // 0..2, kept as it is
		int qualityLevel = 1; // 0..2, the slider
	};

	// One line of an About page: where, in which style and alignment, and which text.
	struct AboutLine {
		int x, y, style;
		bool centred;
		int string; // an interface string; -1 is the version text
	};
	struct AboutPage {
		int ticks; // 0: until a click
		Common::Array<AboutLine> lines;
	};

	MacLoomGui(QuarnEngine *vm, const Common::Path &resourceFile);
	~MacLoomGui() override;

	bool getFontParams(int fontNumber, int &fontId, int &size, int &slant) const override;
	bool handleMenu(int id, const Common::String &name) override;
	void runAboutDialog() override;
	bool runOptionsDialog() override;
	int getNumColors() const override { return 16; }
	const Common::String name() const override { return "Loom"; }
	bool handleEvent(Common::Event event) override;
	void updateMenus() override;
	const Graphics::Font *getFontByQuarnId(int id) override;
	void resetAfterLoad() override;
	void update(int delta) override;
	void setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) override;
	void runDraftsInventory();

	// The name and notes shown for one draft's variable value.
	static Common::String draftName(int draft, int value);
	static Common::String draftNotes(int value);

	Options readOptions() const;
	void applyOptions(const Options &options);

	// The pages of the About box; the version text goes where a line's string is -1.
	static const Common::Array<AboutPage> &aboutPages();
	// The version line: interface string 10 filled with string resource 5 and "516".
	Common::String aboutVersionText();

	const Graphics::Surface *practiceBox() const { return _practiceBox; }
	Common::Point practiceBoxPos() const { return _practiceBoxPos; }
	int practiceBoxNotes() const { return _practiceBoxNotes; }

private:
	int gameVar(int var) const;
	void copyBoxToScreen(const Common::Point &at) const;
	void restoreUnderBox(const Common::Point &at) const;
	bool dragPracticeBox(const Common::Event &press);

	Graphics::Surface *_practiceBox = nullptr;
	Common::Point _practiceBoxPos;
	int _practiceBoxNotes = 0;
};

} // namespace Quarn

#endif
