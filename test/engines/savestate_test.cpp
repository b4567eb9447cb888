// Save-state descriptors: validity, the autosave slot's rights, the text forms of date, time
// and play time, the autosave judgement and the shared thumbnail.
#include "engines/metaengine.h"
#include "engines/savestate.h"
#include "graphics/surface.h"
#include "test/base/startup_support.h"

#include <gtest/gtest.h>

namespace {

// Descriptors are built directly, without a save file, and checked through their getters. A meta
// engine passed to the constructor supplies the autosave slot, which decides the delete and
// write-protect flags; a null one protects nothing. The later tests set play time, autosave kind
// and thumbnail on a descriptor and check which value wins or is kept.
class SlotMetaEngine : public MetaEngine {
public:
	explicit SlotMetaEngine(int autosaveSlot) : _autosaveSlot(autosaveSlot) {}
	const char *getName() const override { return "slots"; }
	Common::Error createInstance(OSystem *, Engine **, const DetectedGame &, const void *) override {
		return Common::kNoError;
	}
	int getAutosaveSlot() const override { return _autosaveSlot; }

private:
	int _autosaveSlot;
};

// Slot 0 counts as a real slot, while -1 marks none; an empty description makes even slot 5
// invalid.
TEST(SaveStateDescriptor, IsValidOnlyWithSlotAndDescription) {
	EXPECT_FALSE(SaveStateDescriptor().isValid());
	EXPECT_EQ(SaveStateDescriptor().getSaveSlot(), -1);
	EXPECT_TRUE(SaveStateDescriptor(nullptr, 0, Common::String("a")).isValid());
	EXPECT_FALSE(SaveStateDescriptor(nullptr, 5, Common::String("")).isValid());
}

// Protection follows the slot the engine names, not slot 0 as such: with autosave slot -1, slot 0
// is an ordinary save.
TEST(SaveStateDescriptor, TheAutosaveSlotIsProtected) {
	const SlotMetaEngine byDefault(0), none(-1), third(3);
	struct Row {
		const MetaEngine *me;
		int slot;
		bool deletable, writeProtected;
	} rows[] = {
	    {&byDefault, 0, false, true}, {&byDefault, 1, true, false}, {&none, 0, true, false},
	    {&none, 7, true, false},      {&third, 3, false, true},     {nullptr, 0, true, false}, // no engine running
	};
	for (const Row &r : rows) {
		SaveStateDescriptor d(r.me, r.slot, Common::String("x"));
		EXPECT_EQ(d.getDeletableFlag(), r.deletable) << r.slot;
		EXPECT_EQ(d.getWriteProtectedFlag(), r.writeProtected) << r.slot;
	}
}

TEST(SaveStateDescriptor, TextForms) {
	SaveStateDescriptor d;
	d.setSaveDate(2024, 3, 7);
	d.setSaveTime(9, 5);
	EXPECT_EQ(d.getSaveDate(), "2024-03-07");
	EXPECT_EQ(d.getSaveTime(), "09:05");

	// 3725000 ms is 1 h 2 min 5 s; the seconds are dropped, so the getter returns 3720000.
	d.setPlayTime(3600000u + 2 * 60000u + 5000u);
	EXPECT_EQ(d.getPlayTime(), "01:02");
	EXPECT_EQ(d.getPlayTimeMillis(), 3600000u + 2 * 60000u);
	d.setPlayTime(59999u);
	EXPECT_EQ(d.getPlayTime(), "00:00");
	EXPECT_EQ(d.getPlayTimeMillis(), 0u);
	// This overload takes hours and minutes; hours are padded to two digits but not cut, so 100
	// stays whole.
	d.setPlayTime(100, 5);
	EXPECT_EQ(d.getPlayTime(), "100:05");
	EXPECT_EQ(d.getPlayTimeMillis(), 100u * 3600000u + 5u * 60000u);
}

TEST(SaveStateDescriptor, AutosaveByKindFirstThenByName) {
	// The autosave's name is translated, through a system with a file system.
	StartupTest::StartupSystem system;
	StartupTest::SystemScope scope(&system);
	struct Row {
		const char *desc;
		int kind; // -1 unset, 0 regular, 1 autosave
		bool autosave;
	} rows[] = {
	    {"Autosave", -1, true},   {"Autosave 3", -1, true}, {"Auto", -1, false},
	    {"autosave", -1, false},  {"Chapter 2", 1, true},   {"Autosave", 0, false}, // a user's save so named
	    {"Autosave 3", 0, false},
	};
	// An explicit kind overrides the name, and only an unset one falls back to it. The name test
	// is case-sensitive and accepts a suffix, so "Autosave 3" passes but "Auto" does not.
	for (const Row &r : rows) {
		SaveStateDescriptor d(nullptr, 2, Common::String(r.desc));
		if (r.kind >= 0)
			d.setAutosave(r.kind == 1);
		EXPECT_EQ(d.isAutosave(), r.autosave) << r.desc << " " << r.kind;
	}
	EXPECT_TRUE(SaveStateDescriptor(nullptr, 2, Common::String("Autosave 3")).hasAutosaveName());
}

// Each U+00E9 becomes the two bytes C3 A9, so three characters are stored as five bytes.
TEST(SaveStateDescriptor, U32DescriptionIsStoredAsUtf8) {
	const Common::U32String text(U"\u00e9t\u00e9");
	SaveStateDescriptor d(nullptr, 1, text);
	EXPECT_EQ(d.getDescription(), "\xc3\xa9t\xc3\xa9");
}

TEST(SaveStateDescriptor, ThumbnailIsSharedAndReplaced) {
	Graphics::Surface *first = new Graphics::Surface();
	first->create(4, 2, Graphics::PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0));
	SaveStateDescriptor a;
	a.setThumbnail(first);
	// The descriptor owns the surface, so setting the same pointer again must neither free it nor
	// take a second ownership.
	a.setThumbnail(first); // the same surface again keeps it
	EXPECT_EQ(a.getThumbnail(), first);
	SaveStateDescriptor b = a;
	EXPECT_EQ(b.getThumbnail(), first);

	Graphics::Surface *second = new Graphics::Surface();
	second->create(2, 2, Graphics::PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0));
	// Replacing the thumbnail in one descriptor gives up only its own share; the copy keeps the
	// first surface alive.
	a.setThumbnail(second);
	EXPECT_EQ(a.getThumbnail(), second);
	EXPECT_EQ(b.getThumbnail(), first);
	EXPECT_NE(b.getThumbnail()->getPixels(), nullptr); // still shared by b
	a.setThumbnail(nullptr);
	EXPECT_EQ(a.getThumbnail(), nullptr);
}

} // namespace
