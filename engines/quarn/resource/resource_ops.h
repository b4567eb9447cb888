// A part of QuarnEngine's class body, included by engines/quarn/quarn.h inside the class.
// The resources' operations of the engine object: resource access, the index, the data
// files and the sound resources.
//
// Its members are QuarnEngine's: it includes nothing and declares no type, so the order in which
// quarn.h includes the parts means nothing; what they name stands before the class.
#ifndef QUARN_ENGINE_CLASS_BODY
#error "a part of QuarnEngine's class body: only engines/quarn/quarn.h includes it"
#endif

// Resource access, the index and the data files.
byte *getResourceAddress(ResType type, int index);
void ensureResourceLoaded(ResType type, int index);
int getResourceSize(ResType type, int index);
int getResourceRoomNr(ResType type, int index);
virtual uint32 getResourceRoomOffset(ResType type, int index);
virtual byte *getStringAddress(int n);
byte *getStringAddressVar(int var);
virtual bool isResourceInUse(ResType type, int index) const;

void nukeCharset(int i);
void storeStringResource(ResType type, int index, const byte *source);
void dumpResource(const char *tag, int index, const byte *ptr, int length = -1);
// The bytes of the resource that holds p, from p on: the bounds of a block walk there.
// Memory that no resource holds has no bound but the sizes its blocks declare.
uint32 bytesHeldFrom(const byte *p) const;
const byte *findResource(uint32 tag, const byte *searchin);
const byte *findResourceData(uint32 tag, const byte *searchin);
int getResourceDataSize(const byte *ptr) const;
virtual void allocateArrays();
virtual void readIndexFile();
// Each handler reads the block's payload through in, which holds just that payload.
virtual void readIndexBlock(uint32 tag, uint32 size, Common::SeekableReadStream &in);
virtual int readResTypeList(ResType type, Common::SeekableReadStream &in);
virtual void readMAXS(int blockSize, Common::SeekableReadStream &in);
virtual void readGlobalObjects(Common::SeekableReadStream &in);
virtual void readArrayFromIndexFile(Common::SeekableReadStream &in);
virtual void readRoomOffsets();
void closeRoom();
void deleteRoomOffsets();
void openRoom(int room);
bool openResourceFile(const Common::Path &filename, byte encByte);
bool openFile(BaseQuarnFile &file, const Common::Path &filename, bool resourceFile = false);
BaseQuarnFile *instantiateFile(bool readDirectory = true);
Common::Error openDiskImages();
Common::Error openNESROM();
NORETURN_PRE void askForDisk(const Common::Path &filename) NORETURN_POST;
int loadResource(ResType type, int index);
virtual void loadCharset(int no);
void applyWorkaroundIfNeeded(ResType type, int index);
bool tryPatchMI1CannibalScript(byte *roomData, int size);
// Sound resources: the part for the chosen device, read at the file's current position.
bool readSoundResource(int index);
bool readSeparateMusicFile(int index, int64 start);
// The same for the games with 6-byte block headers and the old bundles.
bool readSoundResourceSmallHeader(int index);
bool loadSoundBytes(int index, int64 from, uint32 len, uint32 resSize, const byte *head = nullptr, uint32 headLen = 0);
// The sound is not looked for in the files again.
void markSoundAbsent(int index);
byte getEncByte(int room) const;
virtual Common::Path generateFilename(int room) const;
void freeResourceTables();
