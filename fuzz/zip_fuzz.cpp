// Opens the input as a ZIP file twice, keeping folders and flattening them: each archive
// is listed, its folders walked, every member read by its own name and, flattened, also
// under a folder in front (which mapping drops). Both must open alike, and a flattened
// name is one safe component.
#include "common/formats/zip-archive.h"
#include "common/memstream.h"
#include "common/stream.h"

#include "fuzz/support/fuzz_script.h"

#include <memory>
#include <string>

namespace {

// The member's bytes, up to a bound; "<null>" when it does not open.
std::string contents(const Common::Archive &zip, const Common::Path &path) {
	std::unique_ptr<Common::SeekableReadStream> s(zip.createReadStreamForMember(path));
	if (!s)
		return "<null>";
	std::string out;
	char buf[4096];
	for (uint32 n; out.size() < (1u << 20) && (n = s->read(buf, sizeof(buf))) > 0;)
		out.append(buf, n);
	return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	std::unique_ptr<Common::ZipArchive> tree(
	    Common::openZipArchive(new Common::MemoryReadStream(data, (uint32)size), false));
	std::unique_ptr<Common::ZipArchive> flat(
	    Common::openZipArchive(new Common::MemoryReadStream(data, (uint32)size), true));
	FUZZ_CHECK(!tree == !flat);
	if (!tree)
		return 0;

	Common::ArchiveMemberList list;
	tree->listMembers(list);
	for (const Common::ArchiveMemberPtr &m : list) {
		const Common::Path path = m->getPathInArchive();
		FUZZ_CHECK(tree->hasFile(path) && tree->getMember(path));
		FUZZ_CHECK(tree->mapPath(path) == path);
		tree->isPathDirectory(path);
		contents(*tree, path);
	}
	Common::StringArray children;
	tree->getChildren(Common::Path(""), children);
	Common::ArchiveMemberList matching;
	tree->listMatchingMembers(matching, Common::Path("*"));

	Common::ArchiveMemberList flatList;
	flat->listMembers(flatList);
	for (const Common::ArchiveMemberPtr &m : flatList) {
		const Common::Path path = m->getPathInArchive();
		FUZZ_CHECK(path.isSafeRelative() && path.getParent().empty());
		FUZZ_CHECK(flat->hasFile(path) && flat->getMember(path));
		FUZZ_CHECK(flat->mapPath(Common::Path("some/folder").join(path)) == flat->mapPath(path));
		flat->isPathDirectory(path);
		FUZZ_CHECK(contents(*flat, Common::Path("some/folder").join(path)) == contents(*flat, path));
	}
	flat->getChildren(Common::Path(""), children);
	return 0;
}
