// The translation manager on a translations file made of the input: behind the file's magic
// and version unless the input brings its own, so every input reaches the language table.
// The manager reads it from a scratch folder on the theme path, as the program does, then
// lists its languages, selects each (and the system's), and looks up the input's own
// strings with and without contexts; one language is selected after the file was cut short.
#include "backends/fs/posix/posix-fs-factory.h"
#include "common/config-manager.h"
#include "common/translation.h"
#include "common/ustr.h"
#include "test/support/test_system.h"

#include "fuzz/support/fuzz_script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class FilesSystem : public TestSupport::TestSystem {
public:
	FilesSystem() { _fsFactory = new POSIXFilesystemFactory(); }
	void logMessage(LogMessageType::Type, const char *) override {}
};

// The scratch folder on the theme path.
const std::string &folder() {
	static const std::string dir = [] {
		g_system = new FilesSystem();
		char tmpl[] = "/tmp/vantrel-fuzz-translations-XXXXXX";
		FUZZ_CHECK(mkdtemp(tmpl));
		ConfMan.set("themepath", tmpl, Common::ConfigManager::kTransientDomain);
		return std::string(tmpl);
	}();
	return dir;
}

// While the manager works, the scratch folder is the working folder too, which has no "po"
// folder to turn to; the fuzzer's own folder comes back afterwards.
class InFolder {
public:
	InFolder() {
		FUZZ_CHECK(getcwd(_back, sizeof(_back)));
		FUZZ_CHECK(chdir(folder().c_str()) == 0);
	}
	~InFolder() { FUZZ_CHECK(chdir(_back) == 0); }

private:
	char _back[4096];
};

void writeFile(const std::string &bytes) {
	FILE *f = fopen((folder() + "/translations.dat").c_str(), "wb");
	FUZZ_CHECK(f);
	FUZZ_CHECK(fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
	fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	InFolder in;
	std::string file((const char *)data, size);
	if (file.compare(0, 12, "TRANSLATIONS") != 0)
		file = std::string("TRANSLATIONS\x04", 13) + file;
	writeFile(file);

	Common::TranslationManager tm("translations.dat");
	// The input's NUL-ended pieces stand for messages and contexts, also without their first
	// byte, where the file keeps the low byte of a string's length.
	std::vector<Common::String> pieces;
	for (size_t at = 13; at < file.size() && pieces.size() < 64;) {
		const size_t end = std::min(file.find('\0', at), file.size());
		if (end > at)
			pieces.push_back(Common::String(file.data() + at, end - at));
		if (end > at + 1)
			pieces.push_back(Common::String(file.data() + at + 1, end - at - 1));
		at = end + 1;
	}
	auto lookUp = [&]() {
		FUZZ_CHECK(tm.getTranslation("").empty());
		for (size_t i = 0; i < pieces.size(); ++i) {
			const Common::U32String plain = tm.getTranslation(pieces[i]);
			if (tm.isBuiltinLanguageActive())
				FUZZ_CHECK(plain == Common::U32String(pieces[i]));
			tm.getTranslation(pieces[i], i ? pieces[i - 1] : Common::String());
		}
		tm.getContextsOfCurrentMessages();
		tm.getTranslationByIndex(0);
		tm.getTranslationByIndex(-1);
		tm.currentLanguageCode();
	};
	lookUp();

	const Common::TLangArray languages = tm.listLanguages();
	for (size_t i = 0; i < languages.size() && i < 8; ++i) {
		const Common::String code = tm.getLangById(languages[i].id);
		const int id = tm.findLanguageId(code);
		FUZZ_CHECK(id >= 1 && id <= (int)languages.size() && tm.getLangById(id) == code);
		tm.setLanguage(code);
		lookUp();
	}
	FUZZ_CHECK(tm.getLangById(1000) == "en" && tm.getLangById(0).empty());
	tm.setLanguage("en");
	tm.setLanguage(Common::String());

	if (languages.size() > 1) {
		writeFile(file.substr(0, file.size() / 2));
		tm.setLanguage(tm.getLangById(languages[1].id));
		lookUp();
	}
	return 0;
}
