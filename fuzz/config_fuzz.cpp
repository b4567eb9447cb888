// The configuration file reader on arbitrary bytes: it must never crash, and whatever it
// keeps must be something the writer can put back.
#include "common/config-manager.h"
#include "common/memstream.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	Common::ConfigManager cfg;
	Common::MemoryReadStream stream(data, (uint32)size);
	cfg.parseFromStream(stream);

	const Common::ConfigManager::DomainMap *maps[] = {&cfg.getGameDomains(), &cfg.getMiscDomains()};
	for (const Common::ConfigManager::DomainMap *map : maps) {
		for (Common::ConfigManager::DomainMap::const_iterator d = map->begin(); d != map->end(); ++d) {
			if (d->_key.empty() || !Common::ConfigManager::isValidDomainName(d->_key))
				__builtin_trap();
			Common::ConfigManager::Domain *domain = cfg.getDomain(d->_key);
			if (!domain)
				__builtin_trap();
			for (Common::ConfigManager::Domain::const_iterator e = domain->begin(); e != domain->end(); ++e) {
				if (strpbrk(e->_key.c_str(), "\r\n") || strpbrk(e->_value.c_str(), "\r\n"))
					__builtin_trap();
				cfg.get(e->_key, d->_key);
			}
		}
	}
	cfg.get("gameid");
	cfg.hasKey("path");
	return 0;
}
