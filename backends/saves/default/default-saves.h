#ifndef BACKENDS_SAVES_DEFAULT_DEFAULT_SAVES_H
#define BACKENDS_SAVES_DEFAULT_DEFAULT_SAVES_H

#include "common/fs.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/path.h"
#include "common/savefile.h"
#include "common/str-array.h"

// Saves are plain files in one flat folder, the setting "savepath". The names of the folder
// are cached, compared ignoring case; names the caller declared locked are neither loaded,
// saved nor listed. A save is written under a temporary name and renamed over the old one
// only once it is complete.
class DefaultSaveFileManager : public Common::SaveFileManager {
public:
	DefaultSaveFileManager();
	// Registers the folder as the default of "savepath".
	explicit DefaultSaveFileManager(const Common::Path &defaultSavepath);

	void updateSavefilesList(Common::StringArray &lockedFiles) override;
	Common::StringArray listSavefiles(const Common::String &pattern) override;
	Common::InSaveFile *openRawFile(const Common::String &filename) override;
	Common::InSaveFile *openForLoading(const Common::String &filename) override;
	Common::OutSaveFile *openForSaving(const Common::String &filename, bool compress = true) override;
	bool removeSavefile(const Common::String &filename) override;
	bool renameSavefile(const Common::String &oldName, const Common::String &newName, bool compress = true) override;
	bool copySavefile(const Common::String &oldName, const Common::String &newName, bool compress = true) override;
	bool exists(const Common::String &filename) override;

	virtual Common::Path getSavePath() const;

protected:
	// Clears the error, then sets it when the folder is no directory or cannot be created.
	virtual void checkPath(const Common::FSNode &dir);
	// The error code of removing the file.
	virtual Common::ErrorCode removeFileNode(const Common::FSNode &fileNode);

	// Rebuilds the name cache when the folder changed.
	void assureCached(const Common::Path &savePathName);

	typedef Common::HashMap<Common::String, Common::FSNode, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo>
	    SaveFileCache;
	SaveFileCache _nameCache;

private:
	bool isLocked(const Common::String &name) const;

	Common::StringArray _lockedNames;
	Common::Path _cachedPath;
	bool _cacheValid;
};

// The save folder joined with the name.
Common::Path saveFilePathFor(const Common::String &name);

#endif
