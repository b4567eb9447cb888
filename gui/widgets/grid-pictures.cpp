/*
 * Loads, scales and caches the pictures of the grid: thumbnails, flags, platform icons, the demo
 * mark and the overlay for invalid entries. rebuildPictures() empties the caches and refills them
 * for the current sizes, while reloadThumbnails() adds what newly visible entries need. The
 * getters answer from these caches during drawing. An empty surface stands for a missing picture
 * throughout, so callers test for it before drawing.
 */
#include "common/debug.h"
#include "common/language.h"
#include "common/mutex.h"
#include "common/platform.h"
#include "common/stream.h"
#include "common/system.h"
#include "graphics/svg.h"
#include "gui/gui-manager.h"
#include "gui/widgets/grid.h"

#include <memory>

namespace GUI {

namespace {

// While set, this reader replaces the icon set in both loading functions; null means the built-in
// loading.
IconReader g_iconReader = nullptr;

void missing(const Common::String &name) {
	debug(5, "GridWidget: Cannot read file '%s'", name.c_str());
}

// Takes ownership of the surface. One without any area is freed and returned as empty, which
// leaves callers a single case for failure.
SharedSurface keepDrawn(Graphics::ManagedSurface *surface) {
	SharedSurface kept(surface);
	if (kept && (kept->w <= 0 || kept->h <= 0))
		kept.reset();
	return kept;
}

} // namespace

// The previous reader is returned so that a caller can put it back.
IconReader setIconReader(IconReader reader) {
	IconReader old = g_iconReader;
	g_iconReader = reader;
	return old;
}

SharedSurface loadIconSurface(const Common::String &name, int renderWidth, int renderHeight) {
	if (g_iconReader)
		return g_iconReader(name, renderWidth, renderHeight);
	// No PNG decoder here: such a picture is missing, and the cell shows its title.
	if (!name.hasSuffix(".svg")) {
		missing(name);
		return SharedSurface();
	}
	// The lock covers opening, reading and drawing, because the stream comes from the icon set
	// shared through the GUI manager.
	Common::StackLock hold(g_gui.getIconsMutex());
	const Common::Path path(name, '/');
	std::unique_ptr<Common::SeekableReadStream> in(
	    g_gui.getIconsSet().hasFile(path) ? g_gui.getIconsSet().createReadStreamForMember(path) : nullptr);
	if (!in) {
		missing(name);
		return SharedSurface();
	}
	return keepDrawn(new Graphics::SVGBitmap(in.get(), renderWidth, renderHeight));
}

// The result keeps the order and length of names: out[i] belongs to names[i] and is empty when
// that picture could not be loaded.
Common::Array<SharedSurface> loadIconSurfaces(const Common::StringArray &names, int renderWidth, int renderHeight) {
	Common::Array<SharedSurface> out(names.size());
	if (g_iconReader) {
		for (uint i = 0; i < names.size(); ++i)
			out[i] = g_iconReader(names[i], renderWidth, renderHeight);
		return out;
	}
	Common::StackLock hold(g_gui.getIconsMutex());
	// A name that cannot be opened keeps a null stream, so the indexes of the batch still match
	// the names.
	Common::Array<Common::SeekableReadStream *> streams(names.size(), nullptr);
	for (uint i = 0; i < names.size(); ++i) {
		const Common::Path path(names[i], '/');
		if (names[i].hasSuffix(".svg") && g_gui.getIconsSet().hasFile(path))
			streams[i] = g_gui.getIconsSet().createReadStreamForMember(path);
		if (!streams[i])
			missing(names[i]);
	}
	Common::Array<Graphics::ManagedSurface *> drawn = Graphics::renderSVGBatch(streams, renderWidth, renderHeight);
	for (uint i = 0; i < names.size(); ++i) {
		// The streams can go only now, after the whole batch has been drawn from them.
		delete streams[i];
		out[i] = keepDrawn(i < drawn.size() ? drawn[i] : nullptr);
	}
	return out;
}

SharedSurface scaleSurfaceToFit(const SharedSurface &surface, int maxW, int maxH, bool filtering) {
	if (!surface || surface->w <= 0 || surface->h <= 0)
		return surface;
	// The smaller ratio wins, which keeps the proportions: 200 by 100 into 50 by 50 has ratios
	// 0.25 and 0.5 and becomes 50 by 25. Small pictures are enlarged in the same way.
	const float rw = (float)maxW / surface->w, rh = (float)maxH / surface->h;
	int nw, nh;
	if (rh > rw) {
		nw = maxW;
		nh = (int)(surface->h * rw);
	} else {
		nw = (int)(surface->w * rh);
		nh = maxH;
	}
	if (nw == surface->w && nh == surface->h)
		return surface;
	// Truncation can leave nothing of a very flat picture: 1000 by 1 into 50 by 50 has a height of
	// 0.05, cut to 0.
	if (nw <= 0 || nh <= 0)
		return SharedSurface();
	return SharedSurface(surface->scale((int16)nw, (int16)nh, filtering));
}

void GridWidget::rebuildPictures() {
	_extraIcons.clear();
	_platformIcons.clear();
	_languageIcons.clear();
	// The thumbnails must be dropped here, since reloadThumbnails() skips known paths and would
	// keep pictures of the old size.
	_loadedSurfaces.clear();
	_extraIconsAlpha.clear();
	_platformIconsAlpha.clear();
	_languageIconsAlpha.clear();
	_disabledIconOverlay.reset();
	reloadThumbnails();
	loadFlagIcons();
	loadPlatformIcons();
	loadExtraIcons();

	const Graphics::PixelFormat format = g_system->getOverlayFormat();
	if (_thumbnailWidth > 0 && _thumbnailHeight > 0 && format.bytesPerPixel > 1) {
		_disabledIconOverlay = SharedSurface(new Graphics::ManagedSurface(_thumbnailWidth, _thumbnailHeight, format));
		// Black with an alpha of 153 out of 255, or 60 percent, fitted to the overlay's format.
		// With 4 alpha bits aLoss is 4 and 153 becomes 9 of 15.
		_disabledIconOverlay->clear((153u >> format.aLoss) << format.aShift);
	}
}

void GridWidget::reloadThumbnails() {
	const int boxW = MAX(0, _thumbnailWidth - 2 * _thumbnailMargin);
	const int boxH = MAX(0, _thumbnailHeight - 2 * _thumbnailMargin);
	for (const GridItemInfo *e : _visibleEntryList) {
		if (e->thumbPath.empty() || _loadedSurfaces.contains(e->thumbPath))
			continue;
		// The empty entry marks the path as tried, so a missing picture is not looked for again on
		// later scrolling.
		_loadedSurfaces[e->thumbPath] = SharedSurface();
		Common::String name = Common::String::format("icons/%s-%s.png", e->engineid.c_str(), e->gameid.c_str());
		SharedSurface picture = loadIconSurface(name, 0, 0);
		if (!picture) {
			name = Common::String::format("icons/%s.png", e->engineid.c_str());
			// A picture of the whole engine is cached under its own name as well. Once one game
			// has fallen back to it, the next game of that engine shares the scaled surface
			// without loading it again.
			if (_loadedSurfaces.contains(name)) {
				_loadedSurfaces[e->thumbPath] = _loadedSurfaces[name];
				continue;
			}
			picture = loadIconSurface(name, 0, 0);
		}
		if (!picture)
			continue;
		picture = scaleSurfaceToFit(picture, boxW, boxH, true);
		_loadedSurfaces[e->thumbPath] = picture;
		if (name != e->thumbPath)
			_loadedSurfaces[name] = picture;
	}
}

void GridWidget::loadFlagIcons() {
	// Every flag of a layout in one batch: one renderer pass rather than one per language.
	Common::StringArray names;
	for (const Common::LanguageDescription *l = Common::g_languages; l->code; ++l)
		names.push_back(Common::String::format("icons/flags/%s.svg", l->code));
	const Common::Array<SharedSurface> flags = loadIconSurfaces(names, _flagIconWidth, _flagIconHeight);
	uint i = 0;
	// This walk must follow the same table order as the one that built names, since i pairs each
	// language with its flag.
	for (const Common::LanguageDescription *l = Common::g_languages; l->code; ++l, ++i) {
		SharedSurface flag = flags[i];
		if (!flag)
			flag = scaleSurfaceToFit(loadIconSurface(Common::String::format("icons/flags/%s.png", l->code), 0, 0),
			                         _flagIconWidth, _flagIconHeight, true);
		_languageIcons[l->id] = flag;
		_languageIconsAlpha[l->id] = flag ? flag->rawSurface().detectAlpha() : Graphics::ALPHA_OPAQUE;
	}
}

void GridWidget::loadPlatformIcons() {
	// Missing icons are stored as empty surfaces too, with an opaque alpha type that is never used
	// for drawing.
	for (const Common::PlatformDescription *p = Common::g_platforms; p->code; ++p) {
		SharedSurface icon = loadIconSurface(Common::String::format("icons/platforms/%s.png", p->code), 0, 0);
		if (icon)
			icon = scaleSurfaceToFit(icon, _platformIconWidth, _platformIconHeight, true);
		_platformIcons[p->id] = icon;
		_platformIconsAlpha[p->id] = icon ? icon->rawSurface().detectAlpha() : Graphics::ALPHA_OPAQUE;
	}
}

void GridWidget::loadExtraIcons() {
	SharedSurface icon = loadIconSurface("icons/extra/demo.svg", _extraIconWidth, _extraIconHeight);
	if (!icon)
		icon =
		    scaleSurfaceToFit(loadIconSurface("icons/extra/demo.png", 0, 0), _extraIconWidth, _extraIconHeight, true);
	_extraIcons[0] = icon;
	_extraIconsAlpha[0] = icon ? icon->rawSurface().detectAlpha() : Graphics::ALPHA_OPAQUE;
}

SharedSurface GridWidget::getPlatformIcon(int8 platform, Graphics::AlphaType &alpha) {
	alpha = Graphics::ALPHA_OPAQUE;
	// The id -1 stands for no platform and must not reach the maps, where a lookup would add an
	// entry.
	if (platform == -1)
		return SharedSurface();
	alpha = _platformIconsAlpha[platform];
	return _platformIcons[platform];
}

SharedSurface GridWidget::getLanguageIcon(int8 language, Graphics::AlphaType &alpha) {
	alpha = Graphics::ALPHA_OPAQUE;
	if (language == -1)
		return SharedSurface();
	alpha = _languageIconsAlpha[language];
	return _languageIcons[language];
}

SharedSurface GridWidget::getExtraIcon(const Common::String &extra, Graphics::AlphaType &alpha) {
	alpha = Graphics::ALPHA_OPAQUE;
	// The match is case-sensitive and may be anywhere in the text: "CD Demo" gets the mark, "demo"
	// does not.
	if (!extra.contains("Demo"))
		return SharedSurface();
	alpha = _extraIconsAlpha[0];
	return _extraIcons[0];
}

SharedSurface GridWidget::getThumbnail(const Common::String &path) {
	if (path.empty())
		return SharedSurface();
	return _loadedSurfaces[path];
}

} // namespace GUI
