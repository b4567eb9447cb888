// The translation manager reads its language list through the file system when it is
// first used: make it once, for every test of this program, with the POSIX file system in
// place.
#include "backends/fs/temp_tree.h"
#include "common/translation.h"

#include <gtest/gtest.h>

namespace {

class TranslationsReady : public testing::Environment {
public:
	void SetUp() override {
		TestSupport::PosixFsSystem system;
		OSystem *previous = g_system;
		g_system = &system;
		(void)TransMan.isBuiltinLanguageActive();
		g_system = previous;
	}
};

const testing::Environment *const kTranslationsReady = testing::AddGlobalTestEnvironment(new TranslationsReady);

} // namespace
