#ifndef GUI_SAVELOAD_DIALOG_H
#define GUI_SAVELOAD_DIALOG_H

// The two forms of the save/load chooser, a list of every slot with a details pane and pages
// of thumbnail buttons, on a base that fetches a target's saves, ends a run with a chosen
// entry and switches between the forms; and the dialog that asks for a save's name.

#include "common/str-array.h"
#include "common/str.h"
#include "common/ustr.h"
#include "engines/savestate.h"
#include "gui/dialog.h"
#include "gui/widget.h"

class MetaEngine;

namespace GUI {

class EditTextWidget;
class ListWidget;

enum SaveLoadChooserType { kChooserList = 0, kChooserGrid = 1 };

// A run that closed so that the other form opens; never reaches the front end's caller.
constexpr int kResultSwitchChooser = -2;

constexpr uint32 kSwitchToListCmd = fourCC("LIST");
constexpr uint32 kSwitchToGridCmd = fourCC("GRID");

// The form the user's setting, the GUI's size and the engine's save features allow.
SaveLoadChooserType requestedChooserType(const MetaEngine *metaEngine);

// A picture button when the theme asks for pictures, else a text button.
ButtonWidget *createViewSwitchButton(GuiObject *boss, const Common::String &name, const Common::U32String &label,
                                     const Common::U32String &tooltip, const char *image, uint32 cmd);

// The thumbnail of a save as the GUI shows it: scaled by the GUI's factor, then made smaller
// (keeping its proportions) until it fits maxW by maxH. Null for no picture or a paletted one.
SharedSurface fitThumbnail(const Graphics::Surface *thumbnail, int maxW, int maxH);

// The list form's lines: one a slot from 0 to the highest slot or the last save, the saves'
// descriptions in their colours and empty lines for free slots, for which placeholders enter
// the list so that the line number is the slot. A save whose slot already has a line is dropped.
Common::U32StringArray buildSaveLines(SaveStateList &saves, const MetaEngine *metaEngine, int maximumSlot);

class SaveLoadChooserDialog : public Dialog {
public:
	SaveLoadChooserDialog(const Common::String &dialogName, bool saveMode);
	SaveLoadChooserDialog(int x, int y, int w, int h, bool saveMode);
	~SaveLoadChooserDialog() override;

	void open() override;
	void reflowLayout() override;
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;

	virtual SaveLoadChooserType getChooserType() const = 0;
	// UTF-8.
	virtual Common::String getResultString() const = 0;

	int runForTarget(const Common::String &target, const MetaEngine *metaEngine);

	bool isSaveMode() const { return _saveMode; }
	// While set, the list is the form asked for whatever the setting says.
	void setListOnly(bool listOnly) { _listOnly = listOnly; }
	const SaveStateList &saveList() const { return _saveList; }
	ButtonWidget *listViewButton() const { return _listViewButton; }
	ButtonWidget *gridViewButton() const { return _gridViewButton; }

protected:
	virtual int runChooser() = 0;
	virtual void updateSaveList();
	void fetchSaveList();
	// Ends the run with _saveList[index]; an index outside the list closes without a result.
	void finishWithEntry(int index, const Common::String &description);
	void createViewSwitchButtons();
	// The meta information of an entry: a locked one as it is, else the engine's answer, which
	// replaces the entry when it is readable.
	SaveStateDescriptor refreshEntry(int index);

	SaveLoadChooserType requestedType() const;

	bool _saveMode;
	bool _listOnly = false;
	const MetaEngine *_metaEngine;
	bool _deleteSupported;
	bool _metaInfoSupported;
	bool _thumbnailSupported;
	bool _saveDateSupported;
	bool _playTimeSupported;
	Common::String _target;
	SaveStateList _saveList;
	Common::String _resultString;
	ButtonWidget *_listViewButton;
	ButtonWidget *_gridViewButton;
};

class SaveLoadChooserSimple : public SaveLoadChooserDialog {
public:
	SaveLoadChooserSimple(const Common::U32String &title, const Common::U32String &buttonLabel, bool saveMode);

	SaveLoadChooserType getChooserType() const override { return kChooserList; }
	Common::String getResultString() const override;

	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void reflowLayout() override;
	void open() override;
	void close() override;

	ListWidget *list() const { return _list; }
	ButtonWidget *chooseButton() const { return _chooseButton; }
	ButtonWidget *deleteButton() const { return _deleteButton; }
	GraphicsWidget *thumbnailWidget() const { return _thumbnailWidget; }
	ContainerWidget *detailsContainer() const { return _detailsContainer; }
	StaticTextWidget *dateLabel() const { return _dateLabel; }
	StaticTextWidget *timeLabel() const { return _timeLabel; }
	StaticTextWidget *playTimeLabel() const { return _playTimeLabel; }

protected:
	int runChooser() override;
	void updateSaveList() override { updateSaveList(false); }

private:
	void updateSaveList(bool fullRedraw);
	void updateSelection(bool redraw);
	void updateDetailsContainer();
	void choose(bool fromButton);
	void deleteSelected();
	Common::U32String selectedText() const;

	ListWidget *_list;
	ButtonWidget *_chooseButton;
	ButtonWidget *_deleteButton;
	GraphicsWidget *_thumbnailWidget;
	ContainerWidget *_detailsContainer;
	StaticTextWidget *_dateLabel;
	StaticTextWidget *_timeLabel;
	StaticTextWidget *_playTimeLabel;
	StaticTextWidget *_titleLabel;
};

class SavenameDialog : public Dialog {
public:
	SavenameDialog();

	// UTF-8 in and out.
	void setDescriptionText(const Common::String &text);
	Common::String getDescriptionText() const;
	void setSlotNumber(int slot) { _slotNumber = slot; }

	void open() override;
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;

	StaticTextWidget *promptLabel() const { return _promptLabel; }
	EditTextWidget *descriptionEdit() const { return _descriptionEdit; }

private:
	int _slotNumber;
	StaticTextWidget *_promptLabel;
	EditTextWidget *_descriptionEdit;
};

class SaveLoadChooserGrid : public SaveLoadChooserDialog {
public:
	SaveLoadChooserGrid(const Common::U32String &title, bool saveMode);
	~SaveLoadChooserGrid() override;

	SaveLoadChooserType getChooserType() const override { return kChooserGrid; }
	Common::String getResultString() const override { return _resultString; }

	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void reflowLayout() override;
	void open() override;
	void close() override;
	void handleMouseWheel(int x, int y, int direction) override;

	struct SlotButton {
		ContainerWidget *container;
		PicButtonWidget *button;
		StaticTextWidget *label;
	};
	uint32 entriesPerRow() const { return _entriesPerRow; }
	uint32 entriesPerColumn() const { return _entriesPerColumn; }
	uint32 entriesPerPage() const { return _entriesPerPage; }
	uint32 currentPage() const { return _curPage; }
	int nextFreeSaveSlot() const { return _nextFreeSaveSlot; }
	const Common::Array<SlotButton> &slotButtons() const { return _buttons; }
	ContainerWidget *newSaveContainer() const { return _newSaveContainer; }
	ButtonWidget *nextButton() const { return _nextButton; }
	ButtonWidget *prevButton() const { return _prevButton; }
	StaticTextWidget *pageDisplay() const { return _pageDisplay; }
	SavenameDialog &savenameDialog() { return _savenameDialog; }
	// A layout with no position for a save: the grid cannot page and the list must serve.
	bool lacksRoom() const { return _entriesPerPage == 0; }

protected:
	int runChooser() override;
	void updateSaveList() override { updateSaveList(false); }

private:
	void updateSaveList(bool fullRedraw);
	void updateSaves();
	bool askDescription();
	void removeSlotButtons();
	void hideSlotButtons();
	void turnPage(int delta);
	void findNextFreeSlot();

	uint32 _entriesPerRow;
	uint32 _entriesPerColumn;
	uint32 _entriesPerPage;
	uint32 _curPage;
	ButtonWidget *_nextButton;
	ButtonWidget *_prevButton;
	StaticTextWidget *_pageTitle;
	StaticTextWidget *_pageDisplay;
	ContainerWidget *_newSaveContainer;
	int _nextFreeSaveSlot;
	SavenameDialog _savenameDialog;
	Common::Array<SlotButton> _buttons;
};

} // namespace GUI

#endif
