#ifndef GUI_SHADERBROWSER_H
#define GUI_SHADERBROWSER_H

// The choice of the OpenGL output's shader preset: the presets of the shader packs in a list
// that a search field filters, or a file picked with the browser. runModal answers 1 when a
// path was chosen; getPath gives it (a member's path in the packs, or a file's).

#include "common/archive.h"
#include "common/path.h"
#include "gui/dialog.h"

namespace GUI {

class ButtonWidget;
class EditTextWidget;
class GraphicsWidget;
class ListWidget;
class PathWidget;
class StaticTextWidget;

constexpr uint32 kShaderSearchCmd = fourCC("SRCH");
constexpr uint32 kShaderSearchClearCmd = fourCC("SRCL");
constexpr uint32 kShaderPickFileCmd = fourCC("File");

class ShaderBrowserDialog : public Dialog {
public:
	explicit ShaderBrowserDialog(const Common::Path &currentPath);
	~ShaderBrowserDialog() override;

	void open() override;
	void reflowLayout() override;
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;

	Common::Path getPath() const;
	ListWidget *list() const { return _listWidget; }
	EditTextWidget *searchField() const { return _searchWidget; }
	// The file browser's answer for 'File'; a test stands in for the user with it.
	typedef bool (*FilePicker)(Common::Path &chosen);
	static FilePicker setFilePicker(FilePicker picker);

private:
	void updateListing();
	void finish();

	Common::SearchSet _shaderPacks;
	Common::String _search;
	PathWidget *_fileNameWidget;
	GraphicsWidget *_searchPicture;
	StaticTextWidget *_searchLabel;
	EditTextWidget *_searchWidget;
	ButtonWidget *_searchClearButton;
	ListWidget *_listWidget;
};

} // namespace GUI

#endif
