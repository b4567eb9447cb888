#ifndef COMMON_PRINTMAN_H
#define COMMON_PRINTMAN_H

#include "common/array.h"
#include "common/str.h"
#include "common/stream.h"

namespace Graphics {
class ManagedSurface;
struct Surface;
} // namespace Graphics

namespace Common {

// The printing service. This base has no printer: a print request only warns, but a page
// can be kept as a BMP file among the saved games. A platform with a printer overrides the
// virtual operations.
class PrintingManager {
public:
	PrintingManager() : _copies(1) {}
	virtual ~PrintingManager();

	// The page size in pixels and the printer's resolution in dots per inch; 0 when unknown.
	virtual int getPageWidth() const { return 0; }
	virtual int getPageHeight() const { return 0; }
	virtual int getResolution() const { return 0; }

	virtual void doPrint(const Graphics::ManagedSurface &page);

	virtual Array<String> listPrinterNames() const { return Array<String>(); }
	virtual String getDefaultPrinterName() const { return String(); }

	// Writes the page as a BMP with the surface's 256 palette colours (an empty page as a
	// 0x0 picture). Without a name the first free "<target>-printout-NNNNN.bmp" is taken.
	// False, with a warning, when the file could not be made or written; a file that could not
	// be written whole is not kept. Beside the BMP writer (image/print-page.cpp): the core
	// library links neither the graphics nor the image library, the callers of this do.
	bool saveAsImage(Graphics::ManagedSurface &surf, const String &fileName = String());

	int copies() const { return _copies; }
	const String &jobName() const { return _jobName; }
	void setJobName(const String &name) { _jobName = name; }
	const String &jobComment() const { return _jobComment; }

protected:
	typedef bool (*PageWriter)(WriteStream &out, const Graphics::Surface &page, const byte *palette, uint colours);
	// Writes the page with its 256 colours through the writer into a save file.
	bool savePage(const Graphics::Surface &page, const byte *palette, const String &fileName, PageWriter writer);

	int _copies;
	String _jobName;
	String _jobComment;
};

} // namespace Common

#endif
