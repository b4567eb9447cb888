#include "steam.h"

#include "writer_internal.h"

#include <strings.h>

namespace testgame {

namespace {

const SteamExecutable kSteamExecutables[] = {
    {5, "windows", "%02d.LFL", "Indiana Jones and the Last Crusade.exe", 162056, 6295, "indy3/"},
    {5, "mac", "%02d.LFL", "Contents/MacOS/The Last Crusade", 150368, 6295, "Contents/Resources/"},
    {6, "windows", "atlantis.%03d", "Indiana Jones and the Fate of Atlantis.exe", 224336, 12035, "atlantis/"},
    {6, "mac", "atlantis.%03d", "Contents/MacOS/The Fate of Atlantis", 260224, 12035, "Contents/Resources/"},
    {7, "windows", "%03d.LFL", "Loom.exe", 187248, 8307, "loom/"},
    {7, "mac", "%03d.LFL", "Contents/MacOS/Loom", 170464, 8307, "Contents/Resources/"},
};

} // namespace

bool isSteamMethod(const std::string &method) {
	return method == "kGenDiskNumberSteam" || method == "kGenRoomNumberSteam";
}

const SteamExecutable *steamExecutable(const GameInfo &info) {
	for (const SteamExecutable &s : kSteamExecutables)
		if (s.id == info.id && info.platform == s.platform && !strcasecmp(info.pattern.c_str(), s.pattern))
			return &s;
	return nullptr;
}

bool Writer::padSteamIndex() {
	const SteamExecutable *s = steamExecutable(_info);
	OutFile *index = nullptr;
	for (OutFile &f : _out.files)
		if (f.name == _out.indexFile)
			index = &f;
	if (!s || !index || _out.layout == kLayoutOldBundle)
		return fail(_info.line, "a Steam copy is written for gid 5, 6 and 7 of versions 3 to 5");
	// The engine reads the whole window as the index: a room-name list that ends at once fills it.
	const bool big = _out.layout == kLayoutBig;
	// A block header takes 8 bytes in the big layout and 6 otherwise, and the list needs one more
	// byte for its end. With a 6-byte header, a window of 6295 leaves room for an index of up to
	// 6288 bytes.
	const size_t header = big ? 8 : 6;
	if (index->plain.size() + header + 1 > s->length)
		return fail(_info.line, "the index takes " + std::to_string(index->plain.size()) + " bytes; the executable " +
		                            "holds " + std::to_string(s->length) + " with its filler");
	Emitter e(_out, index->name, index->plain, _out.layout);
	e.begin(big ? "RNAM" : "RN", "index:filler");
	// Done between begin and end so that the zeros belong to the block; the first of them ends the
	// name list.
	index->plain.resize(s->length);
	e.end();
	return true;
}

void Writer::packSteamCopy() {
	const SteamExecutable &s = *steamExecutable(_info);
	OutFile exe;
	exe.name = s.executable;
	exe.plain.assign(s.start + s.length, 0);
	std::vector<OutFile> files;
	for (OutFile &f : _out.files) {
		if (f.name == _out.indexFile) {
			// The window is s.length bytes and ends the file, so the data copied here must not be
			// longer.
			std::copy(f.data.begin(), f.data.end(), exe.plain.begin() + s.start);
			// The index is no longer a file of its own, so it is kept here under its old name,
			// which the records below go on using.
			_out.inner.push_back(f);
			continue;
		}
		f.name = s.folder + f.name;
		files.push_back(f);
	}
	exe.data = exe.plain;
	files.insert(files.begin(), exe);
	_out.files = files;
	for (ResourceRecord &r : _out.resources)
		if (r.file != _out.indexFile)
			r.file = s.folder + r.file;
	for (BlockRecord &b : _out.blocks)
		if (b.file != _out.indexFile)
			b.file = s.folder + b.file;
	for (auto &r : _roomFile)
		r.second = s.folder + r.second;
	// Hashes the first 1048576 bytes at most.
	_out.indexMd5 = md5Hex(Bytes(exe.data.begin(), exe.data.begin() + std::min<size_t>(exe.data.size(), 1048576)));
}

} // namespace testgame
