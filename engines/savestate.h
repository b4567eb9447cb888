#ifndef ENGINES_SAVESTATE_H
#define ENGINES_SAVESTATE_H

// One saved game in a list of saves: its slot, description, the user's rights over it, the
// texts of its date, time and play time, a thumbnail shared between copies, and its kind.

#include "common/array.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/types.h"
#include "common/ustr.h"

class MetaEngine;

namespace Graphics {
struct Surface;
} // namespace Graphics

// Frees a thumbnail's pixels with the surface, for the shared pointers that own one.
struct SaveThumbnailDeleter {
	void operator()(Graphics::Surface *surface) const;
};

class SaveStateDescriptor {
public:
	enum SaveType { kSaveTypeUndetermined = 0, kSaveTypeRegular = 1, kSaveTypeAutosave = 2 };

	SaveStateDescriptor() {}
	// A null meta engine means that of the running engine.
	SaveStateDescriptor(const MetaEngine *metaEngine, int slot);
	SaveStateDescriptor(const MetaEngine *metaEngine, int slot, const Common::U32String &d);
	SaveStateDescriptor(const MetaEngine *metaEngine, int slot, const Common::String &d);

	void setSaveSlot(int slot) { _slot = slot; }
	int getSaveSlot() const { return _slot; }

	void setDescription(const Common::U32String &desc) { _description = desc.encode(); }
	void setDescription(const Common::String &desc) { _description = desc; }
	// UTF-8.
	const Common::String &getDescription() const { return _description; }

	void setDeletableFlag(bool state) { _deletable = state; }
	bool getDeletableFlag() const { return _deletable; }
	void setWriteProtectedFlag(bool state) { _writeProtected = state; }
	bool getWriteProtectedFlag() const { return _writeProtected; }
	void setLocked(bool state) { _locked = state; }
	bool getLocked() const { return _locked; }

	// Takes the surface over; null drops the thumbnail.
	void setThumbnail(Graphics::Surface *t);
	void setThumbnail(const Common::SharedPtr<Graphics::Surface> &t) { _thumbnail = t; }
	const Graphics::Surface *getThumbnail() const { return _thumbnail.get(); }
	Common::SharedPtr<Graphics::Surface> getThumbnailSharedPtr() const { return _thumbnail; }

	void setSaveDate(int year, int month, int day);
	void setSaveTime(int hour, int min);
	void setPlayTime(int hours, int minutes);
	void setPlayTime(uint32 msecs);
	const Common::String &getSaveDate() const { return _saveDate; }
	const Common::String &getSaveTime() const { return _saveTime; }
	const Common::String &getPlayTime() const { return _playTime; }
	uint32 getPlayTimeMillis() const { return _playTimeMillis; }

	void setAutosave(bool autosave) { _saveType = autosave ? kSaveTypeAutosave : kSaveTypeRegular; }
	SaveType getSaveType() const { return _saveType; }
	// A save's own kind wins; only a save of unknown kind is judged by its name.
	bool isAutosave() const;
	bool hasAutosaveName() const;

	bool isValid() const { return _slot >= 0 && !_description.empty(); }

private:
	// The autosave slot is neither deletable nor overwritable by the user.
	void markAutosaveSlot(const MetaEngine *metaEngine);

	int _slot = -1;
	Common::String _description;
	bool _deletable = true;
	bool _writeProtected = false;
	bool _locked = false;
	Common::String _saveDate;
	Common::String _saveTime;
	Common::String _playTime;
	uint32 _playTimeMillis = 0;
	Common::SharedPtr<Graphics::Surface> _thumbnail;
	SaveType _saveType = kSaveTypeUndetermined;
};

typedef Common::Array<SaveStateDescriptor> SaveStateList;

#endif
