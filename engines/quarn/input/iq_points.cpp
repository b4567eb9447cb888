// The IQ-points file of Indiana Jones and the Last Crusade: the best points of each puzzle over
// every episode played, kept beside the saves.

#include "common/savefile.h"
#include "common/textconsole.h"
#include "engines/quarn/dialogs/dialogs.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v3.h"

#include <cstring>

namespace Quarn {

namespace {

Common::String iqPointsFileName(const Common::String &target) {
	return target + ".iq";
}

// Both 0x00 and 0x40 count as no score, so neither replaces a stored score nor adds to a sum.
bool scored(byte points) {
	return points != 0x00 && points != 0x40;
}

} // namespace

// dest changes only when a full kIQPointsSize bytes were read; a missing file leaves it alone
// without a warning. A length below kIQPointsSize therefore never fills it.
void QuarnEngine_v4::loadIQPoints(byte *dest, int length) {
	Common::InSaveFile *file = _saveFileMan ? _saveFileMan->openForLoading(iqPointsFileName(getTargetName())) : nullptr;
	if (!file)
		return;
	byte buffer[kIQPointsSize];
	const int want = MIN<int>(length, kIQPointsSize);
	const int got = want > 0 ? (int)file->read(buffer, (uint32)want) : 0;
	delete file;
	if (got > kIQPointsSize - 1)
		memcpy(dest, buffer, (size_t)got);
	else
		warning("QuarnEngine_v4::loadIQPoints(): read %d bytes, expected >= 73", got);
}

void QuarnEngine_v4::writeIQPointsFile(const byte *bytes, int length) {
	if (!bytes || length <= 0 || !_saveFileMan)
		return;
	Common::OutSaveFile *file = _saveFileMan->openForSaving(iqPointsFileName(getTargetName()), true);
	if (!file)
		return;
	file->write(bytes, (uint32)length);
	file->finalize();
	delete file;
}

void QuarnEngine_v4::updateIQPoints() {
	// Zeros count as unscored, so without a file the series starts from this episode alone.
	byte series[kIQPointsSize] = {};
	loadIQPoints(series, kIQPointsSize);
	byte *episode = getResourceAddress(rtString, 7);
	// The loop reads and writes the string in place, so it must hold at least kIQPointsSize bytes.
	if (!episode || getResourceSize(rtString, 7) <= kIQPointsSize - 1)
		return;
	const bool mac = _game.platform == Common::kPlatformMacintosh;
	int episodeSum = 0, seriesSum = 0;
	for (int i = 0; i < kIQPointsSize; ++i) {
		// A score in the episode goes into both sums, one found only in the file into the series
		// sum alone. Episode bytes 5 and 0 with file bytes 3 and 4 give 5 and 9.
		if (scored(episode[i])) {
			series[i] = episode[i];
			episodeSum += episode[i];
			seriesSum += episode[i];
		} else if (scored(series[i])) {
			seriesSum += series[i];
			// Once copied into the string, an old score looks like an episode score on the next
			// call. The Macintosh string is left alone, and only there is episodeSum stored.
			if (!mac)
				episode[i] = series[i];
		}
	}
	if (mac && _numVariables > 244)
		_quarnVars[244] = episodeSum;
	if (_numVariables > 245)
		_quarnVars[245] = seriesSum;
	writeIQPointsFile(series, kIQPointsSize);
}

// Overwrites the file with zeros, then updateIQPoints reads it back and merges string 7 in, so
// scores still held in that string return to the file at once.
void QuarnEngine_v4::zeroSeriesIQPoints() {
	if (!_saveFileMan || !getResourceAddress(rtString, 7))
		return;
	const int length = getResourceSize(rtString, 7);
	Common::OutSaveFile *file = _saveFileMan->openForSaving(iqPointsFileName(getTargetName()), true);
	if (!file)
		return;
	Common::Array<byte> zeros(length > 0 ? (uint)length : 0u, 0);
	if (length > 0)
		file->write(zeros.data(), (uint32)length);
	file->finalize();
	delete file;
	updateIQPoints();
}

void QuarnEngine_v3::processKeyboard(const Common::KeyState &key) {
	QuarnEngine::processKeyboard(key);
	if (isUsingOriginalGUI() || _game.id != GID_INDY3 || _game.platform == Common::kPlatformFMTowns ||
	    key.ascii != 'i' || (key.flags & 0x8F))
		return;
	// Must run before the variables are read, since it is what brings them up to date.
	updateIQPoints();
	const int episode = _numVariables > 244 ? _quarnVars[244] : 0;
	const int series = _numVariables > 245 ? _quarnVars[245] : 0;
	Common::String text = Common::String::format("IQ Points: Episode = %d, Series = %d", episode, series);
	if (text.size() > 50)
		text = Common::String(text.c_str(), 50);
	Indy3IQPointsDialog dialog(this, text.c_str());
	runDialog(dialog);
}

} // namespace Quarn
