#ifndef ENGINES_QUARN_MACGUI_MACGUI_V6_H
#define ENGINES_QUARN_MACGUI_MACGUI_V6_H

// The version-6 releases and Fate of Atlantis for the PowerPC.

#include "engines/quarn/macgui/macgui_impl.h"

namespace Quarn {

class MacV6Gui : public MacGuiImpl {
public:
	MacV6Gui(QuarnEngine *vm, const Common::Path &resourceFile);
	void runAboutDialog() override;
	bool runOptionsDialog() override;
	bool readStrings() override;
	int getNumColors() const override { return 256; }
	uint32 getBlack() const override { return 255; }
	uint32 getWhite() const override { return 254; }
	const Common::String name() const override { return _gameName; }
	bool getFontParams(int, int &, int &, int &) const override { return false; }
	const Graphics::Font *getFontByQuarnId(int /*id*/) override { return nullptr; }
	void resetAfterLoad() override { reset(); }
	void update(int /*delta*/) override {}
	void setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) override;

private:
	Common::String _gameName;
};

} // namespace Quarn

#endif
