#ifndef TEST_GUI_SUPPORT_TRANSLATION_FIXTURE_H
#define TEST_GUI_SUPPORT_TRANSLATION_FIXTURE_H

// A GUI language for one test: a catalogue of the given messages is compiled by the
// program's own tool into a temporary "translations.dat", found through "themepath", and
// selected. Everything goes back to English and the folder is removed at the end.
//
//   TestSupport::TranslationFixture ja("ja", {{"Hello", "Konnichiwa"}});
//   if (!ja.ready()) GTEST_SKIP() << "python3 not installed";

#include "common/config-manager.h"
#include "common/translation.h"
#include "support/outside_tool.h"

#include <stdlib.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

class TranslationFixture {
public:
	TranslationFixture(const char *lang, const std::vector<std::pair<std::string, std::string>> &messages) {
		if (!requireTool("python3"))
			return;
		char tmpl[] = "/tmp/vantrel-po-XXXXXX";
		if (!mkdtemp(tmpl))
			return;
		_dir = tmpl;
		std::ofstream po(_dir + "/" + lang + ".po");
		po << "msgid \"\"\nmsgstr \"\"\n\"Language: " << lang << "\\n\"\n"
		   << "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
		for (const auto &m : messages)
			po << "msgid \"" << quote(m.first) << "\"\nmsgstr \"" << quote(m.second) << "\"\n\n";
		po.close();
		if (runTool("python3 " + shellQuote(std::string(VANTREL_SOURCE_DIR) + "/devtools/create_translations.py") +
		            " -o " + shellQuote(_dir + "/translations.dat") + " " + shellQuote(_dir + "/" + lang + ".po")) != 0)
			return;
		ConfMan.set("themepath", _dir.c_str(), Common::ConfigManager::kTransientDomain);
		Common::MainTranslationManager::destroy();
		TransMan.setLanguage(lang);
		_ready = TransMan.currentLanguageCode() == lang;
	}
	~TranslationFixture() {
		if (_dir.empty())
			return;
		TransMan.setLanguage("en");
		Common::MainTranslationManager::destroy();
		ConfMan.removeKey("themepath", Common::ConfigManager::kTransientDomain);
		runTool("rm -rf " + shellQuote(_dir));
	}
	bool ready() const { return _ready; }

private:
	static std::string quote(const std::string &s) {
		std::string out;
		for (char c : s) {
			if (c == '\n')
				out += "\\n";
			else if (c == '"' || c == '\\')
				out += std::string("\\") + c;
			else
				out += c;
		}
		return out;
	}

	std::string _dir;
	bool _ready = false;
};

} // namespace TestSupport

#endif
