#include "graphics/macgui/menu.h"

#include "graphics/macgui/window_manager.h"

namespace Graphics {

MacMenu::MacMenu(int id, const Common::Rect &bounds, MacWindowManager *wm)
    : BaseMacWindow(id, false, wm), _menuVisible(false), _bbox(bounds) {
	_dims = bounds;
	_type = MacGUIConstants::kWindowMenu;
}

void MacMenu::setVisible(bool visible, bool /*silent*/) {
	_menuVisible = visible;
	_contentIsDirty = true;
}

bool MacMenu::draw(ManagedSurface * /*g*/, bool /*forceRedraw*/) {
	_contentIsDirty = false;
	return false;
}

bool MacMenu::draw(bool /*forceRedraw*/) {
	_contentIsDirty = false;
	return false;
}

bool MacMenu::processEvent(Common::Event & /*event*/) {
	return false;
}

bool MacMenu::intersectsRect(const Common::Rect &r) const {
	return _menuVisible && _bbox.intersects(r);
}

} // namespace Graphics
