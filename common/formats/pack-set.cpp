#include "common/formats/pack-set.h"

#include "common/algorithm.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/formats/zip-archive.h"
#include "common/fs.h"
#include "common/searchman.h"
#include "common/textconsole.h"

namespace Common {

bool generateZipSet(SearchSet &searchSet, const char *defaultFile, const char *packsMask, const String &packsPathKey) {
	bool added = false;
	Path packsPath = ConfMan.getPath(packsPathKey);
	if (!packsPath.empty()) {
		FSDirectory dir(packsPath, 1, false);
		ArchiveMemberList found;
		dir.listMatchingMembers(found, Path(packsMask));
		Array<ArchiveMemberPtr> packs;
		// The default pack matches the mask too; it is added last so that packs override it.
		for (const ArchiveMemberPtr &m : found)
			if (!m->getName().equalsIgnoreCase(defaultFile))
				packs.push_back(m);
		// All packs share priority 0, so the order of adding decides: greatest name first.
		sort(packs.begin(), packs.end(),
		     [](const ArchiveMemberPtr &a, const ArchiveMemberPtr &b) { return a->getName() > b->getName(); });
		for (const ArchiveMemberPtr &m : packs) {
			ZipArchive *zip = openZipArchive(m->createReadStream());
			if (!zip)
				continue;
			searchSet.add(m->getName(), zip, 0, true);
			debug(2, "generateZipSet: Loaded pack file: %s", m->getName().c_str());
			added = true;
		}
	}

	if (ConfMan.hasKey(Settings::kThemepath)) {
		FSNode node(ConfMan.getPath(Settings::kThemepath).join(defaultFile).normalize());
		if (node.exists()) {
			ZipArchive *zip = openZipArchive(node);
			if (zip) {
				searchSet.add(defaultFile, zip, 0, true);
				debug(2, "generateZipSet: Loaded pack file: %s", defaultFile);
				return true;
			}
		}
	}

	// Opened from where it was found: the packs folder need not be on the search path.
	ZipArchive *zip = nullptr;
	bool foundFile = false;
	if (ConfMan.hasKey(packsPathKey)) {
		FSNode inPacks(ConfMan.getPath(packsPathKey).join(defaultFile).normalize());
		if (inPacks.exists()) {
			foundFile = true;
			zip = openZipArchive(inPacks);
		}
	}
	if (!foundFile && File::exists(defaultFile)) {
		foundFile = true;
		zip = openZipArchive(Path(defaultFile));
	}
	if (!zip) {
		warning("generateZipSet: Could not find '%s'", defaultFile);
		return added;
	}
	searchSet.add(defaultFile, zip, 0, true);
	debug(2, "generateZipSet: Loaded pack file: %s", defaultFile);
	return true;
}

} // namespace Common
