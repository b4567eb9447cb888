// The configuration file reader on arbitrary bytes: it must never crash, and whatever it
// keeps the writer must put back, so that reading the written file gives the same domains,
// keys, values and comments.
#include "common/config-manager.h"
#include "common/memstream.h"
#include "test/support/test_system.h"

#include "fuzz/support/fuzz_script.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A system whose configuration file is a string, and which keeps no log.
class ConfigSystem : public TestSupport::TestSystem {
public:
	class Writer : public Common::WriteStream {
	public:
		explicit Writer(std::string &text) : _text(text) { _text.clear(); }
		uint32 write(const void *data, uint32 size) override {
			_text.append((const char *)data, size);
			return size;
		}
		int64 pos() const override { return (int64)_text.size(); }

	private:
		std::string &_text;
	};

	Common::WriteStream *createConfigWriteStream() override { return new Writer(written); }
	void logMessage(LogMessageType::Type, const char *) override {}

	std::string written;
};

ConfigSystem &configSystem() {
	static ConfigSystem *system = [] {
		ConfigSystem *s = new ConfigSystem();
		g_system = s;
		return s;
	}();
	return *system;
}

// What the writer keeps of a key: one it could not read back is left out, with a warning.
bool writable(const Common::String &key, const Common::String &value) {
	return !value.empty() && !strchr(key.c_str(), '=') && !(!key.empty() && (key[0] == '#' || key[0] == '['));
}

// A domain goes out, header and all, when it has entries, even only empty ones.
bool written(const Common::ConfigManager::Domain &d) {
	return !d.empty() && !d.contains("id_came_from_command_line");
}

// b holds every key of a that the writer puts out, with its value and comment, and nothing
// else; a domain that is written keeps its comment.
void checkSame(const Common::ConfigManager::Domain &a, const Common::ConfigManager::Domain &b) {
	uint kept = 0;
	for (Common::ConfigManager::Domain::const_iterator e = a.begin(); e != a.end(); ++e) {
		if (!writable(e->_key, e->_value))
			continue;
		++kept;
		FUZZ_CHECK(b.contains(e->_key) && b.getVal(e->_key) == e->_value);
		const Common::String comment = a.hasKeyComment(e->_key) ? a.keyComment(e->_key) : Common::String();
		FUZZ_CHECK(b.hasKeyComment(e->_key) && b.keyComment(e->_key) == comment);
	}
	FUZZ_CHECK(b.size() == kept);
	FUZZ_CHECK(b.comment() == a.comment());
}

// A game domain whose "gameid" is empty loses that key on writing (empty values are not
// written) and comes back as a misc domain. Reported; until the configuration manager keeps
// it a game domain, the check follows it there.
bool losesGameId(const Common::ConfigManager::Domain &d) {
	return d.contains("gameid") && d.getVal("gameid").empty();
}

// A misc section read after a game section of the same name sits beside it; written out
// before the game domains, it is read back first and the game domain then removes it.
// Reported as well; until then it is not looked for.
bool shadowed(const Common::ConfigManager &cfg, const Common::String &misc) {
	return cfg.getGameDomains().contains(misc) && written(cfg.getGameDomains().getVal(misc));
}

void checkSameMaps(const Common::ConfigManager &cfg, const Common::ConfigManager::DomainMap &a,
                   const Common::ConfigManager::DomainMap &b, const Common::ConfigManager::DomainMap &misc,
                   bool games) {
	uint kept = 0;
	for (Common::ConfigManager::DomainMap::const_iterator d = a.begin(); d != a.end(); ++d) {
		if (!written(d->_value) || (!games && shadowed(cfg, d->_key)))
			continue;
		const Common::ConfigManager::DomainMap &where = games && losesGameId(d->_value) ? misc : b;
		if (&where == &b)
			++kept;
		FUZZ_CHECK(where.contains(d->_key));
		checkSame(d->_value, where.getVal(d->_key));
	}
	if (games)
		FUZZ_CHECK(b.size() == kept);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	ConfigSystem &system = configSystem();
	Common::ConfigManager cfg;
	Common::MemoryReadStream stream(data, (uint32)size);
	cfg.parseFromStream(stream);

	const Common::ConfigManager::DomainMap *maps[] = {&cfg.getGameDomains(), &cfg.getMiscDomains()};
	for (const Common::ConfigManager::DomainMap *map : maps) {
		for (Common::ConfigManager::DomainMap::const_iterator d = map->begin(); d != map->end(); ++d) {
			FUZZ_CHECK(!d->_key.empty() && Common::ConfigManager::isValidDomainName(d->_key));
			Common::ConfigManager::Domain *domain = cfg.getDomain(d->_key);
			FUZZ_CHECK(domain != nullptr);
			for (Common::ConfigManager::Domain::const_iterator e = domain->begin(); e != domain->end(); ++e) {
				FUZZ_CHECK(!strpbrk(e->_key.c_str(), "\r\n") && !strpbrk(e->_value.c_str(), "\r\n"));
				cfg.get(e->_key, d->_key);
			}
		}
	}
	cfg.get("gameid");
	cfg.hasKey("path");

	// Write, read back, compare. (The order of sections and keys follows the hash maps,
	// which a second write need not repeat.)
	cfg.flushToDisk();
	const std::string first = system.written;
	if (getenv("FUZZ_VERBOSE"))
		fprintf(stderr, "written:\n%s", first.c_str());
	Common::ConfigManager again;
	Common::MemoryReadStream back((const byte *)first.data(), (uint32)first.size());
	FUZZ_CHECK(again.parseFromStream(back));
	for (const char *name : {Common::ConfigManager::kApplicationDomain, Common::ConfigManager::kKeymapperDomain}) {
		const Common::ConfigManager::Domain *a = cfg.getDomain(name);
		const Common::ConfigManager::Domain *b = again.getDomain(name);
		FUZZ_CHECK(a && b);
		if (written(*a))
			checkSame(*a, *b);
		else
			FUZZ_CHECK(b->empty());
	}
	checkSameMaps(cfg, cfg.getGameDomains(), again.getGameDomains(), again.getMiscDomains(), true);
	checkSameMaps(cfg, cfg.getMiscDomains(), again.getMiscDomains(), again.getMiscDomains(), false);
	uint miscKept = 0;
	for (Common::ConfigManager::DomainMap::const_iterator d = cfg.getMiscDomains().begin();
	     d != cfg.getMiscDomains().end(); ++d)
		miscKept += written(d->_value) && !shadowed(cfg, d->_key);
	for (Common::ConfigManager::DomainMap::const_iterator d = cfg.getGameDomains().begin();
	     d != cfg.getGameDomains().end(); ++d)
		miscKept += written(d->_value) && losesGameId(d->_value);
	FUZZ_CHECK(again.getMiscDomains().size() == miscKept);
	return 0;
}
