#ifndef GRAPHICS_MACGUI_IMAGE_ARCHIVE_H
#define GRAPHICS_MACGUI_IMAGE_ARCHIVE_H

// Where styled text fetches the pictures of its image lines: a ZIP archive of images. The
// program has no PNG decoder, so every fetch yields nothing, with one warning per path.

#include "common/path.h"

#include <set>
#include <string>

#include <memory>

namespace Common {
class Archive;
}

namespace Graphics {

struct Surface;

class ImageArchive {
public:
	ImageArchive();
	~ImageArchive();
	ImageArchive(ImageArchive &&) noexcept;
	ImageArchive &operator=(ImageArchive &&) noexcept;

	// Whether an archive is set afterwards; the previous one is closed in any case.
	bool setImageArchive(const Common::Path &name);
	bool hasArchive() const { return _imageArchive != nullptr; }
	const Surface *getImageSurface(const Common::Path &fname, int w = 0, int h = 0);

private:
	std::unique_ptr<Common::Archive> _imageArchive;
	// A line is measured and drawn many times: each path is warned about once.
	std::set<std::string> _warned;
};

} // namespace Graphics

#endif
