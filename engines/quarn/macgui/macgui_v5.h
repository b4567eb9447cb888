#ifndef ENGINES_QUARN_MACGUI_MACGUI_V5_H
#define ENGINES_QUARN_MACGUI_MACGUI_V5_H

#include "engines/quarn/macgui/macgui_impl.h"

namespace Quarn {

// The version-5 releases: Monkey Island 1 and 2, Fate of Atlantis.
class MacV5Gui : public MacGuiImpl {
public:
	// What the Options dialog shows and writes.
	struct Options {
		bool sound = true;
		bool music = true;
		bool hasMusicBox = false; // Monkey Island only
		int textSpeed = 0;        // 0..9
		int qualityGroup = 2;     // 0..2
		int qualityLevel = 1;     // 0..2
	};

	// The four About boxes.
	enum AboutSequence { kAboutNone, kAboutMonkey, kAboutMonkey2, kAboutAtlantisA, kAboutAtlantisB };

	// A line of an About step: its place in the step's rectangle, its style, whether it is
	// centred and its interface string.
	struct AboutLine {
		int x, y, style;
		bool centred;
		int string;
	};

	// One step of an About sequence: the milliseconds it waits (0: until a click), the
	// rectangle it draws into and its lines.
	struct AboutStep {
		uint32 ms;
		int rect;
		Common::Array<AboutLine> lines;
	};

	using MacGuiImpl::MacGuiImpl;
	bool getFontParams(int fontNumber, int &fontId, int &size, int &slant) const override;
	bool handleMenu(int id, const Common::String &name) override;
	void runAboutDialog() override;
	bool runOptionsDialog() override;
	int getNumColors() const override { return 256; }
	const Common::String name() const override;
	bool handleEvent(Common::Event event) override;
	bool initialize() override;
	void updateMenus() override;
	const Graphics::Font *getFontByQuarnId(int /*id*/) override { return nullptr; }
	void resetAfterLoad() override;
	void update(int delta) override;
	void setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) override;

	// The settings as the dialog opens on them, and the dialog's OK.
	Options readOptions() const;
	void applyOptions(const Options &options);
	// The Options dialog from its resources, on these settings; null without them.
	MacDialogWindow *createOptionsWindow(const Options &o);
	AboutSequence aboutSequence() const;
	// The steps of this game's About box; empty for other games.
	Common::Array<AboutStep> aboutSteps() const;
	// Runs the steps with their waits, drawing them into the window when there is one; the
	// number of steps that ran to their end.
	int runAboutSteps(const Common::Array<AboutStep> &steps, MacDialogWindow *window = nullptr);
	// The About box's window, as the box opens it.
	static Common::Rect aboutBounds() { return Common::Rect(112, 117, 528, 283); }

private:
	struct AboutBox;
	void runRoughCommand();
	void drawAboutStep(AboutBox &box, uint step);

	uint _roughProgress = 0;
	bool _roughWarningShown = false;
};

} // namespace Quarn

#endif
