#ifndef TEST_SUPPORT_MEMORY_SAVEFILE_MANAGER_H
#define TEST_SUPPORT_MEMORY_SAVEFILE_MANAGER_H

// A save-file manager over memory, for tests: names are found ignoring case (an existing
// save is overwritten under its own name), locked names can be neither loaded nor listed,
// and a save is stored when its stream is deleted. Saves are kept as written; whether
// compression was asked for is recorded per name.

#include "common/savefile.h"

#include <map>
#include <string>
#include <vector>

namespace TestSupport {

class MemorySaveFileManager : public Common::SaveFileManager {
public:
	Common::OutSaveFile *openForSaving(const Common::String &name, bool compress = true) override;
	Common::InSaveFile *openForLoading(const Common::String &name) override;
	Common::InSaveFile *openRawFile(const Common::String &name) override;
	bool removeSavefile(const Common::String &name) override;
	Common::StringArray listSavefiles(const Common::String &pattern) override;
	void updateSavefilesList(Common::StringArray &lockedFiles) override;
	bool exists(const Common::String &name) override;

	// Direct access for the test.
	void put(const std::string &name, const std::string &bytes);
	bool has(const std::string &name) const;
	std::string get(const std::string &name) const;
	bool savedCompressed(const std::string &name) const;
	// How many times each name (as asked for) was opened for loading.
	std::map<std::string, int> loadsOpened;
	// While set, openForSaving fails.
	bool refuseSaving = false;
	// While set, saves open but every write fails, and a failed save is not stored.
	bool failWriting = false;

private:
	struct Entry {
		std::string name; // as first stored
		std::string bytes;
		bool compressed = false;
	};
	static std::string fold(const std::string &name);
	bool isLocked(const Common::String &name) const;
	void store(const std::string &name, const std::string &bytes, bool compressed);

	std::map<std::string, Entry> _files; // by folded name
	std::vector<std::string> _locked;

	friend class MemorySaveStream;
};

} // namespace TestSupport

#endif
