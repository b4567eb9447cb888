#ifndef ENGINES_QUARN_MACGUI_MACGUI_VARIANTS_H
#define ENGINES_QUARN_MACGUI_MACGUI_VARIANTS_H

// The four interface variants over the shared base. Indy3 and Loom give the engine its text
// fonts; the variants' own dialogs, cursors and text areas come with their own work: until
// then each answers with the least form (the arrow cursor, nothing drawn) and records its
// dialogs.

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

class MacLoomGui : public MacGuiImpl {
public:
	using MacGuiImpl::MacGuiImpl;
	void runAboutDialog() override;
	bool runOptionsDialog() override;
	int getNumColors() const override { return 16; }
	const Common::String name() const override { return "Loom"; }
	bool getFontParams(int fontNumber, int &fontId, int &size, int &slant) const override;
	const Graphics::Font *getFontByQuarnId(int id) override;
	void resetAfterLoad() override { reset(); }
	void update(int delta) override;
	void setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) override;
	void runDraftsInventory();
};

class MacV5Gui : public MacGuiImpl {
public:
	using MacGuiImpl::MacGuiImpl;
	void runAboutDialog() override;
	bool runOptionsDialog() override;
	int getNumColors() const override { return 256; }
	const Common::String name() const override;
	const Graphics::Font *getFontByQuarnId(int /*id*/) override { return nullptr; }
	void resetAfterLoad() override;
	void update(int delta) override;
	void setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) override;
};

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
