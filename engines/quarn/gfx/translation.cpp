// The Korean fan translation: "korean.trs" read at start-up, and each script text looked up
// first among the lines its own script prints, then among its room's, then everywhere.

#include "common/debug.h"
#include "common/str.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/translation_bundle.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/file.h"
#include "engines/quarn/script/script.h"

#include <memory>
#include <vector>

namespace Quarn {

// Drops the old bundle first, so each early return leaves no bundle and _existLanguageFile false,
// and translateLine then finds nothing. A missing, empty or oversized file, or one without the
// magic, is passed over quietly; a short read or a damaged bundle is fatal.
void QuarnEngine::loadLanguageBundle() {
	delete _languageBundle;
	_languageBundle = nullptr;
	_existLanguageFile = false;
	if (!_useCJKMode || _language != Common::kLangKorean)
		return;
	std::unique_ptr<TranslationBundle> bundle(new TranslationBundle());
	TranslationBundle::LoadResult result;
	{
		// The file and its bytes are gone before a damaged bundle ends the game.
		std::unique_ptr<BaseQuarnFile> file(instantiateFile());
		if (!file || !openFile(*file, Common::Path("korean.trs")))
			return;
		const int64 size = file->size();
		if (size <= 0 || size > 0x1000000) // far beyond any translation: not one
			return;
		std::vector<byte> data((size_t)size);
		result = file->read(data.data(), (uint32)size) == (uint32)size ? bundle->load(data.data(), (uint32)size)
		                                                               : TranslationBundle::kInvalid;
	}
	if (result == TranslationBundle::kNotABundle)
		return;
	if (result == TranslationBundle::kInvalid) {
		// error() does not return, so the unique_ptr would not get to free the bundle at the end
		// of its scope.
		bundle.reset();
		error("Invalid language bundle file");
	}
	_languageBundle = bundle.release();
	_existLanguageFile = true;
	debug(2, "loadLanguageBundle: Loaded %d entries", _languageBundle->numLines());
}

namespace {

// The translation of text in range, with the search's steps in the debug log.
const byte *searchTranslatedLine(const TranslationBundle &bundle, const byte *text, TranslationBundle::Range range,
                                 bool useIndex) {
	debug(8, "searchTranslatedLine: Range: %d - %d", range.min, range.max);
	int steps = 0;
	const byte *found = bundle.search(text, range, useIndex, &steps);
	if (found)
		debug(8, "searchTranslatedLine: Found in %d iteration", steps);
	else
		debug(8, "searchTranslatedLine: Not found in %d iteration", steps);
	return found;
}

} // namespace

// Leaves a terminated string in any usable buffer: the translation, else the original text, else
// an empty string for null, cut to trTextSize - 1 bytes.
void QuarnEngine::translateText(const byte *text, byte *trText, int trTextSize) {
	if (trText && trTextSize > 0 && !translateLine(text, trText, trTextSize))
		Common::strlcpy((char *)trText, text ? (const char *)text : "", (size_t)trTextSize);
}

// Tries the narrowest range first and widens only on a miss. trText is written only when a
// translation is found.
bool QuarnEngine::translateLine(const byte *text, byte *trText, int trTextSize) {
	if (!trText || trTextSize <= 0)
		return false;
	const byte *found = nullptr;
	if (text && _existLanguageFile && _languageBundle) {
		const TranslationBundle &bundle = *_languageBundle;
		TranslationBundle::Range range;
		if (_currentScript == 0xFF) {
			debug(7, "translateText: Room=%d, CurrentScript == 0xff", _currentRoom);
		} else {
			const ScriptSlot &slot = _slots[_currentScript];
			debug(7, "translateText: Room=%d, Script=%d, WIO=%d", _currentRoom, slot.number, slot.where);
			const bool global = slot.where == WIO_GLOBAL;
			// Global scripts are filed under room 0 whatever room is current, so global script 5
			// is looked up as 0x20005. Room scripts share the single key 0x10000; other scripts
			// carry where in the high half and their number in the low half.
			const uint32 key = global                   ? 0x20000 + slot.number
			                   : slot.where == WIO_ROOM ? 0x10000
			                                            : ((uint32)slot.where << 16) | slot.number;
			// range holds no value until rangeOf returns true, so the lookup has to come before
			// the search.
			if (bundle.rangeOf(global ? 0 : _currentRoom, key, range) &&
			    (found = searchTranslatedLine(bundle, text, range, true)))
				debug(7, "translateText: Found by heuristic #1");
		}
		if (!found && bundle.rangeOf(_currentRoom, 0x10000, range) &&
		    (found = searchTranslatedLine(bundle, text, range, true)))
			debug(7, "translateText: Found by heuristic #2");
		if (!found) {
			// Line numbers are bisected directly here, so this step depends on the lines
			// themselves ascending by source text, while the ranged steps depend on the order seen
			// through the index. An empty bundle gives 0 to -1 and no probe.
			const TranslationBundle::Range all = {0, bundle.numLines() - 1};
			if ((found = searchTranslatedLine(bundle, text, all, false)))
				debug(7, "translateText: Found by full search");
			else
				debug(7, "translateText: Not found");
		}
	}
	if (found)
		Common::strlcpy((char *)trText, (const char *)found, (size_t)trTextSize);
	return found != nullptr;
}

} // namespace Quarn
