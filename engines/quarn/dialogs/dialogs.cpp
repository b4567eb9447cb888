#include "engines/quarn/dialogs/dialogs.h"

#include "engines/quarn/quarn.h"

namespace Quarn {

void QuarnEngine::showMessageDialog(const Common::U32String &message) {
	// The dialog arrives with the in-game menus; the text is kept for whoever asks.
	_callLog.record("dialogs.message");
	_lastMessageDialogText = message;
}

Common::CodePage QuarnEngine::getDialogCodePage() const {
	switch (_language) {
		case Common::kLangHebrew:
			return (_game.id == GID_LOOM || _game.id == GID_ZAK) ? Common::kDos862 : Common::kWindows1255;
		case Common::kLangJapanese:
			return Common::kWindows932;
		case Common::kLangKorean:
			return Common::kWindows949;
		case Common::kLangRussian:
			return Common::kDos866;
		case Common::kLangChineseSimplified:
			return Common::kWindows936;
		case Common::kLangChineseTraditional:
			return Common::kWindows950;
		default:
			return Common::kDos850;
	}
}

} // namespace Quarn
