/*
 * Opens the ZIP archive that picture requests name, and answers each request with null whatever
 * the path or size asked for, so callers must be ready to lay out and draw without an image.
 */
#include "graphics/macgui/image_archive.h"

#include "common/archive.h"
#include "common/formats/zip-archive.h"
#include "common/textconsole.h"

namespace Graphics {

// Defaulted here because std::unique_ptr needs the complete Common::Archive to delete it.
ImageArchive::ImageArchive() = default;
ImageArchive::~ImageArchive() = default;
ImageArchive::ImageArchive(ImageArchive &&) noexcept = default;
ImageArchive &ImageArchive::operator=(ImageArchive &&) noexcept = default;

bool ImageArchive::setImageArchive(const Common::Path &name) {
	_imageArchive.reset(Common::openZipArchive(name, false));
	if (!_imageArchive)
		warning("ImageArchive::setImageArchive(): Could not find %s. Images will not be rendered",
		        name.toString('/').c_str());
	return _imageArchive != nullptr;
}

const Surface *ImageArchive::getImageSurface(const Common::Path &fname, int, int) {
	const Common::String path = fname.toString('/');
	if (_warned.insert(path.c_str()).second)
		warning("ImageArchive::getImageSurface(): PNG support not compiled. Cannot load file %s", path.c_str());
	return nullptr;
}

} // namespace Graphics
