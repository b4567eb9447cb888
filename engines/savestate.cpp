/*
 * Fills in the list entry of a save. The constructors that take a slot settle the user's rights
 * over it, the setters turn numbers into fixed-width texts, and the autosave test falls back to
 * the description when no kind was set. A raw thumbnail goes into a shared pointer whose deleter
 * releases pixels and surface together.
 */
#include "engines/savestate.h"

#include "common/translation.h"
#include "engines/engine.h"
#include "engines/metaengine.h"
#include "graphics/surface.h"

void SaveThumbnailDeleter::operator()(Graphics::Surface *surface) const {
	// The pixels go first, since free() needs the surface that the delete ends.
	surface->free();
	delete surface;
}

SaveStateDescriptor::SaveStateDescriptor(const MetaEngine *metaEngine, int slot) : _slot(slot) {
	markAutosaveSlot(metaEngine);
}

SaveStateDescriptor::SaveStateDescriptor(const MetaEngine *metaEngine, int slot, const Common::U32String &d)
    : _slot(slot), _description(d.encode()) {
	markAutosaveSlot(metaEngine);
}

SaveStateDescriptor::SaveStateDescriptor(const MetaEngine *metaEngine, int slot, const Common::String &d)
    : _slot(slot), _description(d) {
	markAutosaveSlot(metaEngine);
}

void SaveStateDescriptor::markAutosaveSlot(const MetaEngine *metaEngine) {
	if (!metaEngine && g_engine)
		metaEngine = g_engine->getMetaEngine();
	// With neither a meta engine nor a running engine the slot is -1, which matches no save, so
	// the entry stays deletable and writable.
	const int autosaveSlot = metaEngine ? metaEngine->getAutosaveSlot() : -1;
	const bool isAutosaveSlot = autosaveSlot >= 0 && autosaveSlot == _slot;
	_deletable = !isAutosaveSlot;
	_writeProtected = isAutosaveSlot;
}

void SaveStateDescriptor::setThumbnail(Graphics::Surface *t) {
	// A second shared pointer around the surface already held would free it twice.
	if (_thumbnail.get() == t)
		return;
	_thumbnail = Common::SharedPtr<Graphics::Surface>(t, SaveThumbnailDeleter());
}

void SaveStateDescriptor::setSaveDate(int year, int month, int day) {
	_saveDate = Common::String::format("%.4d-%.2d-%.2d", year, month, day);
}

void SaveStateDescriptor::setSaveTime(int hour, int min) {
	_saveTime = Common::String::format("%.2d:%.2d", hour, min);
}

void SaveStateDescriptor::setPlayTime(int hours, int minutes) {
	_playTimeMillis = (uint32)(hours * 3600000u + minutes * 60000u);
	_playTime = Common::String::format("%.2d:%.2d", hours, minutes);
}

void SaveStateDescriptor::setPlayTime(uint32 msecs) {
	// Whole minutes only: 3725000 ms is kept as 3720000 and shown as 01:02.
	_playTimeMillis = msecs / 60000 * 60000;
	_playTime = Common::String::format("%.2d:%.2d", (int)(msecs / 3600000), (int)((msecs / 60000) % 60));
}

bool SaveStateDescriptor::isAutosave() const {
	if (_saveType != kSaveTypeUndetermined)
		return _saveType == kSaveTypeAutosave;
	return hasAutosaveName();
}

bool SaveStateDescriptor::hasAutosaveName() const {
	const Common::U32String autosave = _("Autosave");
	const Common::U32String desc = _description.decode();
	if (desc.size() >= autosave.size())
		return desc.substr(0, autosave.size()) == autosave;
	// A description cut short can still match a longer translated name, but only from 14
	// characters on, so that a few common first letters are not enough.
	if (desc.size() > 13)
		return autosave.substr(0, desc.size()) == desc;
	return false;
}
