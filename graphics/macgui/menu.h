#ifndef GRAPHICS_MACGUI_MENU_H
#define GRAPHICS_MACGUI_MENU_H

// The menu bar, in the least form the window manager needs until menus are built: it has
// bounds, an id and a shown flag, consumes no events and draws nothing.

#include "graphics/macgui/widget.h"

namespace Graphics {

class MacMenu : public BaseMacWindow {
public:
	MacMenu(int id, const Common::Rect &bounds, MacWindowManager *wm);

	void setVisible(bool visible, bool silent = false) override;
	bool draw(ManagedSurface *g, bool forceRedraw = false) override;
	bool draw(bool forceRedraw = false) override;
	bool processEvent(Common::Event &event) override;
	bool intersectsRect(const Common::Rect &r) const;
	bool runModalLoop() { return false; }
	bool isMenuVisible() const { return _menuVisible; }

	bool _menuVisible;
	Common::Rect _bbox;
};

} // namespace Graphics

#endif
