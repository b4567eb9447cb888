/*
 * Feeds PO text from memory to Common::parsePoCatalogue and checks the catalogue and the key list
 * it fills. Entries come out sorted by msgid, not in file order, and a key's number is the index
 * of its entry. The cases also cover header fields, contexts and input that is cut or too long.
 */
#include "common/formats/po_parser.h"
#include "common/memstream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Owns the catalogue through a raw pointer, so a copy would delete it twice; pass it by reference.
struct Parsed {
	Common::PoKeyList keys;
	Common::PoCatalogue *po = nullptr;
	~Parsed() { delete po; }
};

// Returns void because ASSERT_TRUE needs that, so the result goes out through a parameter.
void parse(Parsed &out, const std::string &text) {
	Common::MemoryReadStream stream(reinterpret_cast<const byte *>(text.data()), (uint32)text.size());
	out.po = Common::parsePoCatalogue(stream, "fr", out.keys);
	ASSERT_TRUE(out.po);
}

// The literal is split after \xA7 because a hex escape takes in every hex digit that follows, and
// "a" is one.
const char kHeader[] = "msgid \"\"\n"
                       "msgstr \"\"\n"
                       "\"Language: fr_FR\\n\"\n"
                       "\"X-Language-name: Fran\xC3\xA7"
                       "ais\\n\"\n"
                       "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

TEST(PoCatalogue, ReadsEntriesInOrderAndSkipsUntranslatedAndFuzzy) {
	Parsed p;
	parse(p, std::string(kHeader) + "msgid \"Zebra\"\nmsgstr \"Z\\u00e8bre\"\n\n" // unknown escape: drops '\' and 'u'
	                                "msgid \"Apple\"\nmsgstr \"\"\n\n"            // untranslated
	                                "#, fuzzy\nmsgid \"Fuzzy\"\nmsgstr \"Flou\"\n\n" // fuzzy
	                                "msgid \"After\"\nmsgstr \"Apr\\\"es\"\n\n"
	                                "msgid \"Multi\"\n\"line\"\n\"text\"\nmsgstr \"Plusieurs\"\r\n");
	EXPECT_EQ(p.po->getLanguageCode(), "fr_FR");
	EXPECT_EQ(p.po->getLanguageName(), "Fran\xC3\xA7"
	                                   "ais");
	EXPECT_TRUE(p.po->useUTF8());
	ASSERT_EQ(p.po->size(), 3);
	// The file gives Zebra, After, Multi; sorting makes them 2, 0 and 1.
	EXPECT_EQ(p.po->entry(0)->msgid, "After");
	EXPECT_EQ(p.po->entry(0)->msgstr, "Apr\"es");
	EXPECT_EQ(p.po->entry(1)->msgid, "Multilinetext");
	EXPECT_EQ(p.po->entry(2)->msgstr, "Z00e8bre");
	EXPECT_EQ(p.po->entry(3), nullptr);
	EXPECT_EQ(p.po->entry(-1), nullptr);
	EXPECT_EQ(p.keys.size(), 3u);
	EXPECT_EQ(p.keys.find("Zebra"), 2);
	EXPECT_EQ(p.keys.find("Apple"), -1);
	EXPECT_EQ(p.keys.find(""), -1);
}

TEST(PoCatalogue, ContextsSortAfterThePlainEntryAndRedundantOnesAreDropped) {
	// Both file orders must give the same result: "menu" repeats the plain translation and goes,
	// even when read before it, while "door" differs and stays.
	for (bool contextFirst : {false, true}) {
		Parsed p;
		const std::string plain = "msgid \"Open\"\nmsgstr \"Ouvrir\"\n\n";
		const std::string same = "msgctxt \"menu\"\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n\n";
		const std::string other = "msgctxt \"door\"\nmsgid \"Open\"\nmsgstr \"Ouvert\"\n\n";
		parse(p, std::string(kHeader) + (contextFirst ? same + other + plain : plain + same + other));
		ASSERT_EQ(p.po->size(), 2) << contextFirst;
		EXPECT_TRUE(p.po->entry(0)->msgctxt.empty());
		EXPECT_EQ(p.po->entry(1)->msgctxt, "door");
	}
}

TEST(PoCatalogue, HeaderOnlyAndOtherCharsets) {
	Parsed p;
	parse(p, "msgid \"\"\nmsgstr \"Language: de\\n\"\n\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n");
	EXPECT_EQ(p.po->size(), 0);
	EXPECT_EQ(p.po->getLanguageCode(), "de");
	// Without an X-Language-name field the name equals the code.
	EXPECT_EQ(p.po->getLanguageName(), "de");
	EXPECT_FALSE(p.po->useUTF8());

	Parsed q;
	parse(q, "msgid \"\"\nmsgstr \"Language: de\\n\"\n");
	EXPECT_TRUE(q.po->useUTF8()); // no charset keeps UTF-8
}

TEST(PoCatalogue, BadInputStaysBounded) {
	// An unterminated quote ends at the line's end; a field longer than its buffer is cut.
	Parsed p;
	std::string text = "msgid \"open\nmsgstr \"\"\n";
	// Offers 30 * 1000 = 30000 characters, of which 20479 are kept.
	for (int i = 0; i < 30; ++i)
		text += "\"" + std::string(1000, 'x') + "\"\n";
	parse(p, text);
	ASSERT_EQ(p.po->size(), 1);
	EXPECT_EQ(p.po->entry(0)->msgid, "open");
	EXPECT_EQ(p.po->entry(0)->msgstr.size(), 20479u);

	// A line longer than the line buffer arrives in pieces; pieces without a quote add nothing.
	Parsed q;
	parse(q, "msgid \"long\"\nmsgstr \"" + std::string(5000, 'y') + "\"\n");
	ASSERT_EQ(q.po->size(), 1);
	EXPECT_LT(q.po->entry(0)->msgstr.size(), 1024u);
}

} // namespace
