/*
 * Appends a block of date, play time, description, autosave flag and thumbnail to a save, and
 * finds it again from the end of the file. The last four bytes hold the offset where the block
 * starts, so reading goes from there back to the magic and then forward. Without a readable block
 * the header gets a fixed date and no play time. Thumbnails pass through one replaceable codec
 * shared by both directions, so its load must understand what its save wrote.
 */
#include "engines/save_header.h"

#include "common/stream.h"
#include "common/substream.h"
#include "common/system.h"
#include "engines/metaengine.h"
#include "engines/savestate.h"
#include "graphics/surface.h"
#include "graphics/thumbnail.h"

#include <cstring>

const char kExtendedSaveMagic[6] = {'Q', 'L', 'T', 'R', 'X', 0};

namespace {

// 20 September 2016, 09:56: what a save without a readable block shows.
const uint32 kDefaultSaveDate = 0x140907E0;
const uint16 kDefaultSaveTime = 0x0938;

bool defaultLoad(Common::SeekableReadStream &in, Graphics::Surface *&thumbnail, bool skip) {
	return Graphics::loadThumbnail(in, thumbnail, skip);
}

bool defaultSave(Common::WriteStream &out, const Graphics::Surface &thumb) {
	return Graphics::saveThumbnail(out, thumb);
}

const SaveThumbnailCodec kDefaultCodec = {defaultLoad, defaultSave};
SaveThumbnailCodec g_thumbnailCodec = kDefaultCodec;

} // namespace

void setSaveThumbnailCodec(const SaveThumbnailCodec &codec) {
	g_thumbnailCodec = codec;
}

const SaveThumbnailCodec &getSaveThumbnailCodec() {
	return g_thumbnailCodec;
}

const SaveThumbnailCodec &defaultSaveThumbnailCodec() {
	return kDefaultCodec;
}

void MetaEngine::writeExtendedHeader(Common::WriteStream *out, uint32 playtime, const Common::String &desc,
                                     bool isAutosave) {
	// The base offset is 0 because positions in this stream already count from the start of the
	// save. The other method leaves finalizing to its caller.
	writeExtendedHeaderAt(out, playtime, desc, isAutosave, 0);
	out->finalize();
}

void MetaEngine::writeExtendedHeaderAt(Common::WriteStream *out, uint32 playtime, const Common::String &desc,
                                       bool isAutosave, uint32 baseOffset) {
	// Taken before anything is written, since it must point at the magic. With the stream at 100
	// and a base offset of 40, the trailer says 140.
	const uint32 trailer = (uint32)out->pos() + baseOffset;

	TimeDate td;
	memset(&td, 0, sizeof(td));
	g_system->getTimeAndDate(td);
	// Day, month and year share one number. tm_mon counts from 0 and tm_year from 1900, so 20, 8
	// and 116 are stored as 20, 9 and 2016.
	const uint32 date = ((uint32)td.tm_mday << 24) | ((((uint32)td.tm_mon + 1) << 16) & 0x00FF0000) |
	                    ((uint32)(td.tm_year + 1900) & 0xFFFF);
	const uint16 time = (uint16)(((td.tm_hour & 0xFF) << 8) | (td.tm_min & 0xFF));

	out->write(kExtendedSaveMagic, sizeof(kExtendedSaveMagic));
	// The description and flag below are written unconditionally, but readBlock expects the flag
	// only above version 3, so this constant must be higher than that.
	out->writeByte(kExtendedSaveVersion);
	out->writeUint32LE(date);
	out->writeUint16LE(time);
	out->writeUint32LE(playtime);

	// The length has to fit in one byte, so longer text is cut to 255.
	const uint32 len = desc.size() > 255 ? 255 : desc.size();
	out->writeByte((byte)len);
	out->write(desc.c_str(), len);
	out->writeByte(isAutosave ? 1 : 0);

	Graphics::Surface thumb;
	if (createThumbnail(thumb))
		g_thumbnailCodec.save(*out, thumb);
	thumb.free();

	// Must stay the last thing written, because the reader looks for it in the final four bytes.
	out->writeUint32LE(trailer);
}

namespace {

// Reads the block that starts the window; false when it is not a whole block of ours.
bool readBlock(Common::SeekableReadStream &block, ExtendedSaveHeader &header, bool skipThumbnail) {
	char id[6];
	if (block.read(id, sizeof(id)) != sizeof(id) || memcmp(id, kExtendedSaveMagic, sizeof(id)) != 0)
		return false;

	// Version at 0, date at 1, time at 5 and play time at 7: 1 + 4 + 2 + 4 bytes.
	byte fixed[11];
	if (block.read(fixed, sizeof(fixed)) != sizeof(fixed))
		return false;
	const uint8 version = fixed[0];

	Common::String description;
	if (version > 1) {
		byte len;
		if (block.read(&len, 1) != 1)
			return false;
		// Large enough for any length a byte can hold; the stored text has no terminator.
		char text[255];
		if (block.read(text, len) != len)
			return false;
		for (uint i = 0; i < len; ++i)
			description += text[i] == '\r' ? '\n' : text[i];
	}

	bool isAutosave = false;
	if (version > 3) {
		byte flag;
		if (block.read(&flag, 1) != 1)
			return false;
		isAutosave = flag != 0;
	}

	// The header is filled only once all required fields are read, so a block cut short leaves it
	// untouched.
	memcpy(header.id, id, sizeof(id));
	header.version = version;
	header.date = READ_LE_UINT32(fixed + 1);
	header.time = READ_LE_UINT16(fixed + 5);
	header.playtime = READ_LE_UINT32(fixed + 7);
	header.description = description;
	header.isAutosave = isAutosave;

	SaveStateDescriptor desc;
	MetaEngine::applyExtendedHeader(header, desc);
	header.saveName = Common::String::format("%s %s", desc.getSaveDate().c_str(), desc.getSaveTime().c_str());
	// Covers version 1, which has no description, as well as an empty one.
	if (header.description.empty())
		header.description = header.saveName;

	// A thumbnail that is missing or cannot be read leaves the header without one.
	Graphics::Surface *thumbnail = nullptr;
	header.thumbnail.reset();
	// The shared pointer takes over a loaded surface; one handed back despite a skip or a failed
	// load is freed here. Neither case makes the block invalid.
	if (g_thumbnailCodec.load(block, thumbnail, skipThumbnail) && thumbnail && !skipThumbnail)
		header.thumbnail = Common::SharedPtr<Graphics::Surface>(thumbnail, SaveThumbnailDeleter());
	else if (thumbnail)
		SaveThumbnailDeleter()(thumbnail);
	return true;
}

} // namespace

bool MetaEngine::readExtendedHeader(Common::SeekableReadStream *in, ExtendedSaveHeader *header, bool skipThumbnail) {
	const int64 start = in->pos();
	const int64 size = in->size();
	bool found = false;

	// The block lies between the offset the trailer gives and the trailer itself.
	if (size >= 4 && size - 4 <= 0xFFFFFFFFLL && in->seek(size - 4)) {
		byte trailer[4];
		if (in->read(trailer, 4) == 4) {
			// In a save without a block these bytes are arbitrary. Read as signed, 0x80000000 and
			// above turn negative and are refused.
			const int64 offset = (int32)READ_LE_UINT32(trailer);
			if (offset >= 0 && offset < size - 4) {
				// The window ends before the trailer, so a thumbnail loader cannot take the offset
				// for image data.
				Common::SeekableSubReadStream block(in, (uint32)offset, (uint32)(size - 4));
				found = readBlock(block, *header, skipThumbnail);
			}
		}
	}

	// Reading up to the end may leave the stream's error or end flag set, so it is cleared before
	// the caller's position is restored.
	in->clearErr();
	in->seek(start);
	if (!found)
		setDefaultExtendedHeader(*header);
	return found;
}

void MetaEngine::applyExtendedHeader(const ExtendedSaveHeader &header, SaveStateDescriptor &desc) {
	uint16 year;
	uint8 month, day, hour, minutes;
	getExtendedHeaderDate(header.date, year, month, day);
	getExtendedHeaderTime(header.time, hour, minutes);
	desc.setSaveDate(year, month, day);
	desc.setSaveTime(hour, minutes);
	desc.setPlayTime(header.playtime);
	desc.setDescription(header.description);
}

// Leaves the other fields, such as description and thumbnail, as the caller had them.
void MetaEngine::setDefaultExtendedHeader(ExtendedSaveHeader &header) {
	header.date = kDefaultSaveDate;
	header.time = kDefaultSaveTime;
	header.playtime = 0;
}

// 0x140907E0 gives year 0x07E0 = 2016, month 9 and day 0x14 = 20.
void MetaEngine::getExtendedHeaderDate(uint32 date, uint16 &year, uint8 &month, uint8 &day) {
	year = (uint16)(date & 0xFFFF);
	month = (uint8)((date >> 16) & 0xFF);
	day = (uint8)((date >> 24) & 0xFF);
}

// 0x0938 gives hour 9 and minute 0x38 = 56.
void MetaEngine::getExtendedHeaderTime(uint16 time, uint8 &hour, uint8 &minutes) {
	hour = (uint8)((time >> 8) & 0xFF);
	minutes = (uint8)(time & 0xFF);
}
