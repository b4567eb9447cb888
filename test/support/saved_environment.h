#ifndef TEST_SUPPORT_SAVED_ENVIRONMENT_H
#define TEST_SUPPORT_SAVED_ENVIRONMENT_H

// Unsets the named environment variables for a scope and gives them their old values back
// when it ends, so that the tests after it in the process see the machine's own.

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace TestSupport {

class SavedEnvironment {
public:
	explicit SavedEnvironment(std::initializer_list<const char *> names) {
		for (const char *name : names) {
			const char *old = getenv(name);
			_saved.push_back({name, old ? old : "", old != nullptr});
			unsetenv(name);
		}
	}
	~SavedEnvironment() {
		for (const Saved &s : _saved) {
			if (s.set)
				setenv(s.name, s.value.c_str(), 1);
			else
				unsetenv(s.name);
		}
	}
	SavedEnvironment(const SavedEnvironment &) = delete;
	SavedEnvironment &operator=(const SavedEnvironment &) = delete;

private:
	struct Saved {
		const char *name;
		std::string value;
		bool set;
	};
	std::vector<Saved> _saved;
};

} // namespace TestSupport

#endif
