#ifndef COMMON_SEARCHMAN_H
#define COMMON_SEARCHMAN_H

#include "common/archive.h"
#include "common/list.h"
#include "common/singleton.h"
#include "common/str.h"

namespace Common {

class FSNode;

// A member found in a search set, with the name of the archive that holds it.
struct ArchiveMemberDetails {
	ArchiveMemberPtr member;
	String archiveName;

	ArchiveMemberDetails(const ArchiveMemberPtr &m, const String &name) : member(m), archiveName(name) {}
};
typedef List<ArchiveMemberDetails> ArchiveMemberDetailsList;

// An ordered set of named archives: higher priorities are asked first, equal ones in
// the order they were added.
class SearchSet : public Archive {
	struct Node {
		int priority;
		String name;
		Archive *archive;
		bool autoFree;
		Node(int priority_, const String &name_, Archive *archive_, bool autoFree_)
		    : priority(priority_), name(name_), archive(archive_), autoFree(autoFree_) {}
	};
	typedef List<Node> ArchiveNodeList;
	ArchiveNodeList _list;

	ArchiveNodeList::iterator find(const String &name);
	ArchiveNodeList::const_iterator find(const String &name) const;

	void insert(const Node &node);

	bool _ignoreClashes;

public:
	SearchSet() : _ignoreClashes(false) {}
	~SearchSet() override { clear(); }

	// Fails with a warning when the name is taken; then an autoFree archive is deleted
	// at once, so the caller must not use it afterwards.
	void add(const String &name, Archive *arch, int priority = 0, bool autoFree = true);

	void addDirectory(const String &name, const Path &directory, int priority = 0, int depth = 1, bool flat = false);
	void addDirectory(const Path &directory, int priority = 0, int depth = 1, bool flat = false);
	void addDirectory(const String &name, const FSNode &directory, int priority = 0, int depth = 1, bool flat = false);
	void addDirectory(const FSNode &directory, int priority = 0, int depth = 1, bool flat = false);

	// Adds the sub-directories of directory that match pattern (one level per '/').
	void addSubDirectoryMatching(const FSNode &directory, const String &origPattern, bool ignoreCase = false,
	                             int priority = 0, int depth = 1, bool flat = false);

	void remove(const String &name);
	bool hasArchive(const String &name) const;
	Archive *getArchive(const String &name) const;
	virtual void clear();

	void setPriority(const String &name, int priority);
	void setIgnoreClashes(bool ignoreClashes) { _ignoreClashes = ignoreClashes; }

	bool hasFile(const Path &path) const override;
	bool isPathDirectory(const Path &path) const override;
	int listMatchingMembers(ArchiveMemberList &list, const Path &pattern, bool crossSeparators = false) const override;
	int listMatchingMembers(ArchiveMemberDetailsList &list, const Path &pattern, bool crossSeparators = false) const;
	int listMembers(ArchiveMemberList &list) const override;

	const ArchiveMemberPtr getMember(const Path &path) const override;
	// The member, and through container the direct child of this set that holds it.
	const ArchiveMemberPtr getMember(const Path &path, Archive **container) const;

	SeekableReadStream *createReadStreamForMember(const Path &path) const override;
	SeekableReadStream *createReadStreamForMemberAltStream(const Path &path,
	                                                       AltStreamType altStreamType) const override;
	SeekableReadStream *createReadStreamForMemberAfter(const Path &path, Archive *starter) const override;

	char getPathSeparator() const override { return '/'; }
	bool getChildren(const Path &path, StringArray &list, ListMode mode = kListAll, bool hidden = true) const override;
};

// The global search path through which files are opened by name.
class SearchManager : public Singleton<SearchManager>, public SearchSet {
public:
	// Empties the set and adds the system's archives again.
	void clear() override;

private:
	friend class Singleton<SearchManager>;
	SearchManager();
	~SearchManager() override;
};

} // namespace Common

// The global search path.
#define SearchMan Common::SearchManager::instance()

#endif
