// The remastered editions' audio: wave-bank entries play exactly what sox, ffmpeg and mpg123 decode of
// the samples they were made from, names and patches map as the index files say, the speech
// lookup finds each line by text, room, script position and speaker, and damaged banks warn
// and index only what they hold.
#include "audio/audiostream.h"
#include "audio/decoders/mp3.h"
#include "common/memstream.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/sound/sound_se.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quarn;
using testing::Contains;
using testing::HasSubstr;

typedef std::map<std::string, std::vector<byte>> Files;

std::vector<byte> fixture(const std::string &name) {
	std::ifstream in(std::string(VANTREL_TEST_DATA_DIR "/fixtures/quarn/remastered/") + name, std::ios::binary);
	return std::vector<byte>(std::istreambuf_iterator<char>(in), {});
}

Files fixtures(std::initializer_list<const char *> names) {
	Files files;
	for (const char *n : names)
		files[n] = fixture(n);
	return files;
}

std::unique_ptr<SoundSE> bankOf(byte gameId, const Files &files) {
	return std::unique_ptr<SoundSE>(new SoundSE(gameId, nullptr, [files](const Common::String &name) {
		auto it = files.find(name.c_str());
		if (it == files.end())
			return (Common::SeekableReadStream *)nullptr;
		byte *copy = (byte *)malloc(it->second.size() + 1);
		if (!it->second.empty())
			memcpy(copy, it->second.data(), it->second.size());
		return (Common::SeekableReadStream *)new Common::MemoryReadStream(copy, (uint32)it->second.size(),
		                                                                  DisposeAfterUse::YES);
	}));
}

std::vector<int16> drain(Audio::AudioStream &s) {
	std::vector<int16> out, buf(1000);
	for (int got; (got = s.readBuffer(buf.data(), 1000)) > 0;)
		out.insert(out.end(), buf.begin(), buf.begin() + got);
	return out;
}

std::vector<int16> s16(const std::vector<byte> &raw) {
	std::vector<int16> out;
	for (size_t i = 0; i + 1 < raw.size(); i += 2)
		out.push_back((int16)(raw[i] | raw[i + 1] << 8));
	return out;
}

std::vector<int16> s8(const std::vector<byte> &raw) {
	std::vector<int16> out;
	for (byte b : raw)
		out.push_back((int16)((int8)b * 256));
	return out;
}

TEST(QuarnSoundSEBanks, XWBEntriesPlayExactlyWhatSoxAndFfmpegDecode) {
	std::unique_ptr<SoundSE> se = bankOf(GID_MONKEY, fixtures({"SFXOriginal.xwb"}));
	ASSERT_EQ(se->getAudioEntries(kSoundSETypeSFX).size(), 3u);
	const struct {
		int index;
		int rate;
		bool stereo;
		std::vector<int16> want;
	} rows[] = {
	    {0, 22050, false, s16(fixture("tone16.s16"))}, // 16-bit PCM
	    {1, 11025, true, s8(fixture("tone8.s8"))},     // 8-bit stereo PCM
	    {2, 11025, false, s16(fixture("adpcm.s16"))},  // Microsoft ADPCM
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.index);
		std::unique_ptr<Audio::SeekableAudioStream> s(se->getAudioStream(row.index, kSoundSETypeSFX));
		ASSERT_TRUE(s);
		EXPECT_EQ(s->getRate(), row.rate);
		EXPECT_EQ(s->isStereo(), row.stereo);
		ASSERT_FALSE(row.want.empty());
		const std::vector<int16> got = drain(*s);
		EXPECT_EQ(got.size(), row.want.size());
		EXPECT_EQ(got, row.want);
	}
	// Indices outside the bank have no stream.
	for (int index : {-1, 3})
		EXPECT_EQ(se->getAudioStream(index, kSoundSETypeSFX), nullptr) << index;
	// The Monkey Island editions know their sounds by index.
	EXPECT_EQ(se->getSoundIndexFromOffset(2), 2);
}

TEST(QuarnSoundSEBanks, EntriesSeekToWhereTheOracleIs) {
	// The CD music starts its tracks at a frame: a seek must give the decode's samples from there.
	std::unique_ptr<SoundSE> se = bankOf(GID_MONKEY, fixtures({"SFXOriginal.xwb"}));
	const struct {
		int index;
		int rate;
		std::vector<int16> want;
	} rows[] = {
	    {0, 22050, s16(fixture("tone16.s16"))},
	    {2, 11025, s16(fixture("adpcm.s16"))},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.index);
		std::unique_ptr<Audio::SeekableAudioStream> s(se->getAudioStream(row.index, kSoundSETypeSFX));
		ASSERT_TRUE(s);
		EXPECT_EQ(s->getLength(), Audio::Timestamp(0, (uint)row.want.size(), (uint)row.rate));
		// A block's start, inside the first and the last block, the last sample.
		for (uint at : {441u, 7u, 500u, 1001u, (uint)row.want.size() - 1}) {
			SCOPED_TRACE(at);
			ASSERT_TRUE(s->seek(Audio::Timestamp(0, at, (uint)row.rate)));
			EXPECT_EQ(drain(*s), std::vector<int16>(row.want.begin() + at, row.want.end()));
		}
	}
}

TEST(QuarnSoundSEBanks, FSBMP3EntriesPlayWhatMpg123DecodesAndMapTheirNames) {
	Audio::setDefaultMP3Decoder("generic");
	std::unique_ptr<SoundSE> se = bankOf(GID_TENTACLE, fixtures({"iMUSEClient_SFX.fsb", "audiomapping.info"}));
	const Common::Array<AudioEntry> &sfx = se->getAudioEntries(kSoundSETypeSFX);
	ASSERT_EQ(sfx.size(), 3u);
	// "en_hq_door" keeps what follows both prefixes; "ui_" and "-copy" names stay unnamed.
	EXPECT_EQ(sfx[0].name, "door");
	EXPECT_EQ(sfx[1].name, "");
	EXPECT_EQ(sfx[2].name, "");
	EXPECT_EQ(sfx[2].offset + sfx[2].length, (int64)fixture("iMUSEClient_SFX.fsb").size())
	    << "the last sample ends with the data";
	EXPECT_EQ(se->getSoundIndexFromOffset(1234), 0);
	EXPECT_EQ(se->getSoundIndexFromOffset(99), -1) << "the mapped name was skipped";
	{
		TestSupport::LogCapture log;
		EXPECT_EQ(se->getAudioStreamFromOffset(99, kSoundSETypeSFX), nullptr);
		EXPECT_THAT(log.warnings(), Contains("getAudioStreamFromOffset: sound index not found for offset 99"));
	}
	std::unique_ptr<Audio::SeekableAudioStream> s(se->getAudioStreamFromOffset(1234, kSoundSETypeSFX));
	ASSERT_TRUE(s);
	EXPECT_EQ(s->getRate(), 48000);
	EXPECT_TRUE(s->isStereo());
	const std::vector<int16> want = s16(fixture("door.s16"));
	ASSERT_FALSE(want.empty());
	EXPECT_EQ(drain(*s), want);
	EXPECT_TRUE(s->rewind());
	const std::vector<int16> again = drain(*s);
	EXPECT_EQ(again.size(), want.size());
	EXPECT_EQ(again, want) << "after a rewind";
	Audio::setDefaultMP3Decoder(nullptr);
}

TEST(QuarnSoundSEBanks, MonkeyIsland2NamesItsLinesByCuesAndPlaysPatchesInTheirPlace) {
	Files files = fixtures({"Speech.xwb", "patch.xwb", "speechcues.xsb", "speech.info"});
	std::unique_ptr<SoundSE> se = bankOf(GID_MONKEY2, files);
	const Common::Array<AudioEntry> &speech = se->getAudioEntries(kSoundSETypeSpeech);
	ASSERT_EQ(speech.size(), 2u);
	EXPECT_EQ(speech[0].name, "g_intro_01");
	EXPECT_EQ(speech[1].name, "g_monkey_03");
	EXPECT_FALSE(speech[0].isPatched);
	EXPECT_TRUE(speech[1].isPatched);
	// A patch that names no line marks nothing; a cue past the bank names nothing.
	EXPECT_FALSE(se->hasSpeechName("g_unknown_09"));
	EXPECT_FALSE(se->hasSpeechName("g_far_away"));
	std::unique_ptr<Audio::SeekableAudioStream> patched(se->getAudioStream(1, kSoundSETypeSpeech));
	ASSERT_TRUE(patched);
	EXPECT_EQ(drain(*patched), s16(fixture("patch16.s16")));
	std::unique_ptr<Audio::SeekableAudioStream> plain(se->getAudioStream(0, kSoundSETypeSpeech));
	ASSERT_TRUE(plain);
	EXPECT_EQ(drain(*plain), s16(fixture("tone16.s16")));

	// Without the names segment the names come from the cues alone.
	std::vector<byte> &bank = files["Speech.xwb"];
	memset(bank.data() + 12 + 3 * 8, 0, 4);
	std::unique_ptr<SoundSE> cued = bankOf(GID_MONKEY2, files);
	EXPECT_EQ(cued->getAudioEntries(kSoundSETypeSpeech)[1].name, "g_monkey_03");
	EXPECT_EQ(cued->getAudioEntries(kSoundSETypeSpeech)[0].name, "g_intro_01");
	std::unique_ptr<SoundSE> unnamed = bankOf(GID_MONKEY, files);
	EXPECT_EQ(unnamed->getAudioEntries(kSoundSETypeSpeech)[1].name, "");
}

TEST(QuarnSoundSEBanks, MissingBanksWarnAndLeaveTheirKindsEmpty) {
	TestSupport::LogCapture log;
	std::unique_ptr<SoundSE> se = bankOf(GID_MONKEY, {});
	for (const char *name : {"speech.info", "MusicOriginal.xwb", "SFXOriginal.xwb", "Speech.xwb", "Ambience.xwb"})
		EXPECT_THAT(log.warnings(), Contains(std::string("getAudioFile: failed to open ") + name));
	EXPECT_EQ(se->getAudioStream(0, kSoundSETypeSFX), nullptr);
	EXPECT_EQ(se->getSpeechIndexForMessage("Ahoy there", 10, 1, 0), -1);
}

// One record of "speech.info".
std::vector<byte> speechRecord(uint16 room, uint16 script, uint16 offset, uint16 part, uint16 ego, const char *name,
                               const char *text, uint32 hash = 0) {
	std::vector<byte> r(SoundSE::kSpeechInfoRecordSize, 0);
	const uint32 h = hash ? hash : SoundSE::messageHash(text);
	const uint16 words[] = {room, script, offset, part, ego, 0};
	for (int i = 0; i < 4; ++i)
		r[i] = (byte)(h >> (8 * i));
	for (int i = 0; i < 6; ++i) {
		r[4 + 2 * i] = (byte)words[i];
		r[5 + 2 * i] = (byte)(words[i] >> 8);
	}
	memcpy(r.data() + 16, text, strlen(text));
	memcpy(r.data() + 1296, name, strlen(name));
	return r;
}

std::unique_ptr<SoundSE> lookupOf(const std::vector<std::vector<byte>> &records) {
	Files files = fixtures({"Speech.xwb"});
	for (const auto &r : records)
		files["speech.info"].insert(files["speech.info"].end(), r.begin(), r.end());
	return bankOf(GID_MONKEY, files);
}

TEST(QuarnSoundSELookup, TheFixtureLinesAreFoundByRoom) {
	std::unique_ptr<SoundSE> se = bankOf(GID_MONKEY, fixtures({"Speech.xwb", "speech.info"}));
	ASSERT_EQ(se->speechIndex().size(), 3u);
	se->_currentScriptNumber = 200;
	se->_currentScriptOffset = 64;
	const char *line = "Look behind you, a three-headed monkey.";
	EXPECT_EQ(se->getSpeechIndexForMessage(line, 33, 2, 0), 1);
	EXPECT_EQ(se->getSpeechIndexForMessage(line, 34, 2, 0), 0);
	EXPECT_EQ(se->getSpeechIndexForMessage("Ahoy there", 10, 1, 0), 0);
	EXPECT_EQ(se->getSpeechIndexForMessage("Ahoy there", 10, 1, 1), -1) << "only records of that part";
}

TEST(QuarnSoundSELookup, ScoresPickTheLineAsTheRulesWeighThem) {
	const char *t = "Look behind you";
	// Each row: the lookup's room, speaker, script, position and part, the record it picks, and
	// the records.
	const struct {
		const char *what;
		uint16 room, actor, script, offset, part;
		int want;
		std::vector<std::vector<byte>> records;
	} rows[] = {
	    // clang-format off
	    {"the current room wins over another", 6, 2, 1, 17, 0, 1,
	     {speechRecord(5, 0, 10, 0, 0, "a", t), speechRecord(6, 0, 10, 0, 0, "b", t)}},
	    {"another script in the room ties a perfect line elsewhere; the first wins", 5, 2, 1, 17, 0, 0,
	     {speechRecord(5, 9, 10, 0, 0, "a", t), speechRecord(6, 0, 10, 0, 0, "b", t)}},
	    {"another script in the room scores 10000 whatever its position", 5, 2, 1, 18, 0, 1,
	     {speechRecord(6, 0, 10, 0, 0, "b", t), speechRecord(5, 9, 9999, 0, 0, "a", t)}},
	    {"the script position counts from seven past the record's", 5, 2, 1, 19, 0, 1,
	     {speechRecord(5, 0, 10, 0, 0, "a", t), speechRecord(5, 0, 12, 0, 0, "b", t)}},
	    {"with no speaker the player's line loses 2000", 5, 255, 1, 17, 0, 1,
	     {speechRecord(5, 0, 10, 0, 1, "a", t), speechRecord(5, 0, 10, 0, 0, "b", t)}},
	    {"the player's line for actor 1", 5, 1, 1, 17, 0, 1,
	     {speechRecord(5, 0, 10, 0, 0, "a", t), speechRecord(5, 0, 10, 0, 1, "b", t)}},
	    {"equal scores: the first record", 5, 2, 1, 17, 0, 0,
	     {speechRecord(5, 0, 10, 0, 0, "a", t), speechRecord(5, 0, 10, 0, 0, "b", t)}},
	    {"the second part matches only part 1", 9, 2, 1, 0, 1, 1,
	     {speechRecord(5, 0, 10, 0, 0, "a", t), speechRecord(5, 0, 10, 1, 0, "b", t)}},
	    {"a spelling closer to the text wins", 5, 2, 1, 17, 0, 1,
	     {speechRecord(5, 0, 10, 0, 0, "a", "Lo ok behind you", SoundSE::messageHash(t)),
	      speechRecord(5, 0, 10, 0, 0, "b", "Look behind you")}},
	    // clang-format on
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.what);
		std::unique_ptr<SoundSE> se = lookupOf(row.records);
		EXPECT_EQ(se->findSpeechEntryMI(t, row.room, row.actor, row.script, row.offset, row.part), row.want);
	}
}

TEST(QuarnSoundSELookup, MessagesAreNormalizedBeforeTheyAreHashed) {
	const struct {
		const char *message;
		const char *want;
	} rows[] = {
	    {"Look\xFF\x03 behind", "Look"},        // a wait ends the part
	    {"Look\xFE\x02more", "Look"},           // so does a keep-text code
	    {"Two\xFF\x01lines\r", "Two\nlines\n"}, // line feeds from both forms
	    {"a@b\x08"
	     "c",
	     "abc"}, // dropped bytes
	    {"x\xFF"
	     "Ay",
	     "xAy"}, // an unknown escape drops its byte alone
	    {"x\xFF", "x"},
	};
	for (const auto &row : rows)
		EXPECT_EQ(SoundSE::normalizeMessage(row.message), row.want) << row.want;
	const std::string longMessage(600, 'm');
	EXPECT_EQ(SoundSE::normalizeMessage(longMessage.c_str()).size(), 511u);
	// Escapes and punctuation alone hash to 0 and find nothing.
	EXPECT_EQ(SoundSE::messageHash(SoundSE::normalizeMessage("\xFF\x01...!?")), 0u);
	std::unique_ptr<SoundSE> se = lookupOf({speechRecord(5, 0, 10, 0, 0, "g_intro_01", "Look")});
	EXPECT_EQ(se->getSpeechIndexForMessage("\xFF\x01...!?", 5, 2, 0), -1);
	EXPECT_EQ(se->getSpeechIndexForMessage("Look\xFF\x03 behind you", 5, 2, 0), 0);
	// The letter code: the first four letters, four bits each.
	EXPECT_EQ(SoundSE::letterCode("1 Ab-cDe"), 0x1234u);
	EXPECT_EQ(SoundSE::letterCode("Ab"), 0x12u);
	// Upper case, digits counted, other bytes passed over: 'A' * 7902 then '1' * 7903.
	EXPECT_EQ(SoundSE::messageHash("a 1"), (uint32)(65 * 7902) ^ (uint32)(49 * 7903));
}

// Little-endian words into a byte vector at offset.
void put32(std::vector<byte> &v, size_t at, uint32 value) {
	if (v.size() < at + 4)
		v.resize(at + 4, 0);
	for (int i = 0; i < 4; ++i)
		v[at + i] = (byte)(value >> (8 * i));
}

TEST(QuarnSoundSEDamage, DamagedBanksWarnAndIndexOnlyWhatTheyHold) {
	TestSupport::LogCapture log;
	Files files = fixtures({"SFXOriginal.xwb", "Speech.xwb", "iMUSEClient_SFX.fsb"});
	// A count of 10^9 in the SFX bank, and entry 1 at rate 0.
	std::vector<byte> &xwb = files["SFXOriginal.xwb"];
	const uint32 bank = 52, meta = (uint32)(xwb[20] | xwb[21] << 8);
	put32(xwb, bank + 4, 1000000000);
	put32(xwb, meta + 24 + 4, 0x4 | 0u << 5 | 1u << 31);
	std::unique_ptr<SoundSE> se = bankOf(GID_MONKEY, files);
	const uint32 room = (uint32)((xwb.size() - meta) / 24);
	EXPECT_EQ(se->getAudioEntries(kSoundSETypeSFX).size(), room);
	for (const AudioEntry &e : se->getAudioEntries(kSoundSETypeSFX))
		EXPECT_LE(e.offset + e.length, (int64)xwb.size());
	EXPECT_EQ(se->getAudioStream(1, kSoundSETypeSFX), nullptr);
	EXPECT_TRUE(std::unique_ptr<Audio::SeekableAudioStream>(se->getAudioStream(0, kSoundSETypeSFX)));
	EXPECT_THAT(log.warnings(), Contains(HasSubstr("says it has 1000000000 entries")));

	// An FSB sample header whose chunk says 2^23 bytes stops the index there.
	std::vector<byte> &fsb = files["iMUSEClient_SFX.fsb"];
	put32(fsb, 60, fsb[60] | 1u);
	put32(fsb, 60 + 8, 0x7FFFFFu << 1);
	std::unique_ptr<SoundSE> dott = bankOf(GID_TENTACLE, files);
	EXPECT_TRUE(dott->getAudioEntries(kSoundSETypeSFX).empty());
	EXPECT_THAT(log.warnings(), Contains(HasSubstr("runs past the headers")));

	// A refused bank type and codec: warnings and no stream, never an end of the game.
	AudioEntry xma;
	xma.codec = AudioEntry::kXMA;
	xma.channels = 1;
	xma.rate = 22050;
	EXPECT_EQ(se->createSoundStream(new Common::MemoryReadStream((const byte *)"", 0), xma, true), nullptr);
	xma.codec = 7;
	EXPECT_EQ(se->createSoundStream(new Common::MemoryReadStream((const byte *)"", 0), xma, true), nullptr);
	EXPECT_THAT(log.warnings(), Contains("createSoundStream: XMA codec not supported"));
	EXPECT_THAT(log.warnings(), Contains("createSoundStream: Unknown XWB codec 7"));
}

TEST(QuarnSoundSEDamage, ShortAndUnendedIndexFilesReadWhatTheyHold) {
	TestSupport::LogCapture log;
	std::vector<byte> full = speechRecord(5, 0, 10, 0, 0, "g_intro_01", "Look");
	// Texts and names without a zero byte end with their fields.
	memset(full.data() + 16, 'A', 256);
	memset(full.data() + 1296, 'N', 32);
	Files files = fixtures({"Speech.xwb", "speechcues.xsb"});
	files["speech.info"] = full;
	files["speech.info"].insert(files["speech.info"].end(), full.begin(), full.begin() + 700);
	std::unique_ptr<SoundSE> se = bankOf(GID_MONKEY, files);
	ASSERT_EQ(se->speechIndex().size(), 1u);
	EXPECT_EQ(se->speechIndex()[0].texts[0].size(), 256u);
	EXPECT_EQ(se->speechIndex()[0].speechName, Common::String(std::string(32, 'n').c_str()));
	EXPECT_THAT(log.warnings(), Contains(HasSubstr("cut short")));

	// Cue and name offsets past the file name nothing.
	std::vector<byte> &xsb = files["speechcues.xsb"];
	put32(xsb, 42, 0xFFFFFF00);
	put32(xsb, 19, 1000000000);
	std::unique_ptr<SoundSE> mi2 = bankOf(GID_MONKEY2, files);
	EXPECT_EQ(mi2->getAudioEntries(kSoundSETypeSpeech).size(), 2u);

	// A mapping record whose name runs to the end of the file is dropped.
	Files mapping = fixtures({"iMUSEClient_SFX.fsb", "audiomapping.info"});
	mapping["audiomapping.info"].resize(72 + 60);
	std::unique_ptr<SoundSE> dott = bankOf(GID_TENTACLE, mapping);
	EXPECT_EQ(dott->getSoundIndexFromOffset(1234), 0);
	EXPECT_EQ(dott->getSoundIndexFromOffset(99), -1);
}

} // namespace
