#ifndef GUI_REMAP_WIDGET_H
#define GUI_REMAP_WIDGET_H

#include "backends/keymapper/keymap.h"
#include "common/hashmap.h"
#include "gui/widget.h"

namespace Common {

class InputWatcher;
class Keymapper;

// The key-remapping tab: every action of the keymaps with the inputs bound to it. A press on
// an action's button binds the next input the user presses; its drop-down clears the action
// or restores its defaults, and each keymap's title has a button restoring the whole keymap.
// Nothing reaches the configuration before save.
class RemapWidget : public GUI::OptionsContainerWidget {
public:
	struct ActionRow {
		Keymap *keymap;
		Action *action;
		GUI::StaticTextWidget *label;
		GUI::DropdownButtonWidget *mappingButton;

		ActionRow() : keymap(nullptr), action(nullptr), label(nullptr), mappingButton(nullptr) {}
	};

	struct KeymapTitleRow {
		GUI::StaticTextWidget *title;
		GUI::ButtonWidget *resetAllButton;

		KeymapTitleRow() : title(nullptr), resetAllButton(nullptr) {}
	};

	// The command codes of the rows' widgets, each plus the row index.
	enum : uint32 {
		kRemapCmd = 0x52454d50,       // 'REMP': capture an input for the row
		kClearCmd = 0x434c4552,       // 'CLER': clear the row's inputs
		kResetActionCmd = 0x52544143, // 'RTAC': restore the row's defaults
		kResetKeymapCmd = 0x52544b4d  // 'RTKM': restore the defaults of the keymap starting there
	};

	// Captures last at least this long.
	static const uint32 kMinRemapTimeoutMillis = 3000;

	// Takes the keymaps over: they are deleted with the widget.
	RemapWidget(GuiObject *boss, const String &name, const KeymapArray &keymaps);
	~RemapWidget() override;

	void load() override;
	bool save() override;
	void reflowLayout() override;
	void handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) override;
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleTickle() override;
	// Clicks between the rows reach the widget itself, so that they end a capture.
	GUI::Widget *findWidget(int x, int y) override;

	// The backend's hardware inputs changed: the keymaps bind to the new ones.
	void handleInputChanged();

	const Array<ActionRow> &rows() const { return _actions; }
	const KeymapTitleRow *titleRow(Keymap *keymap) const;
	bool isCapturing() const { return _pendingAction != nullptr; }
	uint32 remapDeadline() const { return _remapDeadline; }

private:
	typedef HashMap<Keymap *, KeymapTitleRow> KeymapTitleRowMap;

	void loadKeymap();
	void refreshRows();
	void layoutRows();
	void beginCapture(uint actionIndex);
	void endCapture();
	// After a row command: marks the change, ends a capture and shows the rows anew.
	void rowsChanged();
	void clearRowMapping(uint actionIndex);
	void resetRowMapping(uint actionIndex);
	void resetKeymapRows(uint actionIndex);
	static uint32 remapTimeout();

	KeymapArray _editedKeymaps;
	Keymapper *_keymapper;
	InputWatcher *_watcher;
	Keymap *_pendingKeymap;
	Action *_pendingAction;
	uint32 _remapDeadline;
	bool _modified;
	Array<ActionRow> _actions;
	KeymapTitleRowMap _titleRows;
};

} // namespace Common

#endif
