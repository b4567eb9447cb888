// A part of QuarnEngine's class body, included by engines/quarn/quarn.h inside the class.
// The saves' operations of the engine object: the serialized state and its sections, the
// save files and the queue of saves and loads.
//
// Its members are QuarnEngine's: it includes nothing and declares no type, so the order in which
// quarn.h includes the parts means nothing; what they name stands before the class.
#ifndef QUARN_ENGINE_CLASS_BODY
#error "a part of QuarnEngine's class body: only engines/quarn/quarn.h includes it"
#endif

// The saved state: its first section, then the resources, tables and variables.
void saveLoadWithSerializer(Common::Serializer &s) override;
void saveLoadResourcesAndVariables(Common::Serializer &s);
// The engine's scalars and records up to the scale slots; the actors and the sound object
// bring their own.
void saveLoadFirstSection(Common::Serializer &s);
// Its parts, in the order they stand in the file.
void syncRoomAndLocals(Common::Serializer &s);
void syncCameraAndText(Common::Serializer &s, bool macV3Fix);
void syncCutscenesAndCursor(Common::Serializer &s);
void syncScreenEffects(Common::Serializer &s, bool macV3Fix);
void checkLoadedFirstSection(Common::Serializer &s, const byte *runningMD5);
void syncEngineTables(Common::Serializer &s);
// The room's list in saves: a record for every local-object slot, slot 0 included.
void syncRoomObjects(Common::Serializer &s);
// Parts of the second section (saveload_resources.cpp). A load of damaged data is refused
// through the serializer's error state: the reader stops, and the caller finds err() set.
void saveResource(Common::Serializer &s, ResType type, ResId index);
bool loadResource(Common::Serializer &s, ResType type, ResId index);
bool loadSavedPayload(Common::Serializer &s, ResType type, ResId index, uint32 size);
// Loading: the bytes left in the file less what the charset state and the version class's
// fields take at the save's version; 0 while saving.
virtual int saveLoadVersionExtras(Common::Serializer &s);
// The fields a version class appends after the charset state, with their load repairs.
virtual void saveLoadVersionFields(Common::Serializer & /*s*/) {}
void refuseLoad(Common::Serializer &s, const char *format, ...) GCC_PRINTF(3, 4);
bool saveLoadResourceSection(Common::Serializer &s);
bool loadResourcesOldForm(Common::Serializer &s);
bool saveLoadPalettes(Common::Serializer &s);
bool saveLoadLocks(Common::Serializer &s);
bool saveLoadSoundBlock(Common::Serializer &s);
void syncMusicState(Common::Serializer &s);
bool saveLoadCharsetState(Common::Serializer &s);

// Save files (saveload.cpp): slot names, the header, the information section, the
// listings and the renaming of a save, and the frame around the serialized state.
static Common::String makeSavegameName(const Common::String &target, int slot, bool temporary);
Common::String makeSavegameName(int slot, bool temporary) const {
	return makeSavegameName(_targetName, slot, temporary);
}
// The file of a slot, its name stored in fileName; null when it cannot be opened or the
// slot lies outside 0 to 255.
virtual Common::SeekableReadStream *openSaveFileForReading(int slot, bool temporary, Common::String &fileName);
virtual Common::WriteStream *openSaveFileForWriting(int slot, bool temporary, Common::String &fileName);
// Sets tag, size and version to those of this engine, then writes the 44 bytes.
static void writeSaveHeader(Common::WriteStream *out, SaveGameHeader &header);
// False when the 44 bytes are not all there, the stream failed or the tag is wrong.
static bool readSaveHeader(Common::SeekableReadStream *in, SaveGameHeader &header);
// Puts the description into the header: its first 31 bytes at most, cut before a UTF-8
// character that would not fit whole, and the terminating zero.
static void setSaveDescription(SaveGameHeader &header, const Common::String &description);
// The description of a save in a readable stream; false when it is not a save of a
// version this engine reads (the description then says why).
static bool readSavegameDescription(Common::SeekableReadStream *in, Common::String &desc, int heversion);
// The 26-byte section with the play time and the date and time of now.
void writeInfoSection(Common::WriteStream *out);
static bool readInfoSection(Common::SeekableReadStream *in, SaveStateMetaInfos &infos);
// Description, thumbnail (the caller's, or null) and information section of a target's
// save; infos becomes null for versions that have no section. False when unusable.
static bool querySaveMetaInfos(const char *target, int slot, int heversion, Common::String &desc,
                               Graphics::Surface *&thumbnail, SaveStateMetaInfos *&infos);
// The description of an ordinary save in the dialogs' code page; false when the slot holds
// no save of a version this engine reads.
bool getSavegameName(int slot, Common::String &desc);
// Sets marks[slot] for each slot below count that has an ordinary save file.
void listSavegames(bool *marks, int count);
// Gives an ordinary save another description; the save is rewritten only once all of it
// has been read.
bool changeSavegameName(int slot, const char *newDescription);

// The frame of a save: header, thumbnail and information section, then the state.
bool saveState(int slot, bool temporary, Common::String &fileName);
// The failed save's file with its folder and the reason, for the message box.
Common::String saveFailureText(const Common::String &fileName) const;
bool saveStateToStream(Common::WriteStream *out, bool writeHeader);
// Reads the frame, leaving the stream at the state; false, with the warning that says
// why, when the file is no save of a version this engine reads.
static bool readSaveFrame(Common::SeekableReadStream *in, const Common::String &fileName, SaveFrame &frame);
bool loadState(int slot, bool temporary);
// Replaces the running game by the save; a save refused while its state is read puts the
// running game back as it was taken just before. Before the game has started (the slot asked
// for at start), a refused save leaves it exactly as it was, to start as without one.
virtual bool loadStateWithDescription(int slot, bool temporary, Common::String &fileName, bool beforeStart = false);
// The queue of saves and loads that the frame loop performs (saveload.cpp); a second
// request before the next frame replaces the first.
void requestSave(int slot, const Common::String &description);
void requestLoad(int slot);
Common::Error saveGameState(int slot, const Common::String &desc, bool isAutosave = false) override;
Common::Error loadGameState(int slot) override;
void handleSaveLoad();
// What a load frees before the state is read, and rebuilds after.
void freeStateForLoad(bool temporary);
void rebuildAfterLoad();
// Reads the state after the frame; false with the reason when the save cannot be used.
bool readState(Common::SeekableReadStream *in, uint32 version, Common::String &why);
// A message that closes by itself after the duration (milliseconds).
void showTimedMessage(const Common::U32String &message, uint32 duration);
// Ends what a game's own save screen script would have ended (saveload_after.cpp).
virtual void terminateSaveMenuScript() {}
// Moves a manual save out of slot 0, which the autosave uses.
void correctSaveInSlotZero();
// Whether the menus may save or load now; a reason is appended to msg where the game has one.
bool canLoadGameStateCurrently(Common::U32String *msg = nullptr) override;
bool canSaveGameStateCurrently(Common::U32String *msg = nullptr) override;
bool menuMaySaveOrLoad(bool saving, Common::U32String *msg);
