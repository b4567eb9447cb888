#ifndef ENGINES_QUARN_MACGUI_MACGUI_INDY3_H
#define ENGINES_QUARN_MACGUI_MACGUI_INDY3_H

// The Macintosh Last Crusade: its text fonts, cursor and dialogs.

#include "engines/quarn/macgui/macgui_impl.h"

namespace Quarn {

class MacIndy3Gui : public MacGuiImpl {
public:
	using MacGuiImpl::MacGuiImpl;
	void runAboutDialog() override;
	bool runOptionsDialog() override;
	int getNumColors() const override { return 16; }
	const Common::String name() const override { return "Indy"; }
	bool getFontParams(int fontNumber, int &fontId, int &size, int &slant) const override;
	const Graphics::Font *getFontByQuarnId(int id) override;
	void resetAfterLoad() override { reset(); }
	void update(int delta) override;
	void setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) override;
};

} // namespace Quarn

#endif
