// Parsing a 200 KB theme-like document 100 times: our XML parser base with callbacks that
// do nothing, against expat with empty handlers. Both see the same bytes.
#include "common/formats/xmlparser.h"

#include <benchmark/benchmark.h>

#include <string>

#ifdef HAVE_PEER_EXPAT
#include <expat.h>
#endif

namespace {

const int kRepeats = 100;

// Keys, properties of every quoting form, entities and comments, about 200 KB.
const std::string &document() {
	// Filled on the first call and returned by reference from then on, so both benchmarks read one
	// buffer and building it stays outside the timed loops.
	static std::string doc;
	if (doc.empty()) {
		doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<render_info>\n";
		// The size is checked between whole entries, so the text passes 204800 bytes by less than
		// one entry plus the closing tag, and no element is cut off.
		for (int i = 0; doc.size() < 200 * 1024; ++i) {
			doc += "  <!-- palette entry " + std::to_string(i) + " -->\n";
			doc += "  <palette name=\"set_" + std::to_string(i) + "\">\n";
			// The remainder keeps the first rgb number within 0 to 255: entry 300 gets 300 % 256 =
			// 44.
			doc +=
			    "    <color name='text_" + std::to_string(i) + "' rgb=\"" + std::to_string(i % 256) + ", 32, 64\"/>\n";
			doc += "    <drawdata id=\"dialog_" + std::to_string(i) + "\" cache=\"false\">\n";
			doc += "      <drawstep func=\"roundedsq\" radius=\"4\" fill=\"gradient\" shadow=\"3\" "
			       "label=\"a &amp; b &lt;c&gt;\"/>\n";
			doc += "    </drawdata>\n  </palette>\n";
		}
		doc += "</render_info>\n";
	}
	return doc;
}

class ThemeParser : public Common::XMLParser {
protected:
	// Keys nest as in document(): a property belongs to the key still open, and endKey closes the
	// innermost one. The four in a row at the end close drawstep, drawdata, palette and
	// render_info.
	void defineLayout() override {
		beginLayout();
		declareKey("render_info", &ThemeParser::onKey);
		declareKey("palette", &ThemeParser::onKey);
		declareProperty("name", true);
		declareKey("color", &ThemeParser::onKey);
		declareProperty("name", true);
		declareProperty("rgb", true);
		endKey();
		declareKey("drawdata", &ThemeParser::onKey);
		declareProperty("id", true);
		declareProperty("cache", false);
		declareKey("drawstep", &ThemeParser::onKey);
		declareProperty("func", true);
		declareProperty("radius", false);
		declareProperty("fill", false);
		declareProperty("shadow", false);
		declareProperty("label", false);
		endKey();
		endKey();
		endKey();
		endKey();
		endLayout();
	}
	bool onKeyRead(ParserNode *node) override { return runLayoutCallback(node); }

private:
	bool onKey(ParserNode *) { return true; }
};

void xmlParseOurs(benchmark::State &state) {
	const std::string &doc = document();
	ThemeParser parser;
	// Loaded once, before timing starts; each parse() below runs over this same buffer.
	parser.loadBuffer((const byte *)doc.data(), (uint32)doc.size());
	for (auto _ : state) {
		for (int i = 0; i < kRepeats; ++i) {
			if (!parser.parse())
				state.SkipWithError("parse failed");
		}
	}
	// One iteration is kRepeats parses, hence the extra factor.
	state.SetBytesProcessed(state.iterations() * kRepeats * (int64_t)doc.size());
}
BENCHMARK(xmlParseOurs)->Name("xml_200KB_x100/ours")->Unit(benchmark::kMillisecond);

#ifdef HAVE_PEER_EXPAT
void XMLCALL startElement(void *, const XML_Char *, const XML_Char **) {}
void XMLCALL endElement(void *, const XML_Char *) {}

void xmlParsePeer(benchmark::State &state) {
	const std::string &doc = document();
	for (auto _ : state) {
		for (int i = 0; i < kRepeats; ++i) {
			// expat takes no more input after its final buffer unless it is reset, so each pass
			// makes a new parser; creating and freeing it count towards the measured time.
			XML_Parser parser = XML_ParserCreate(nullptr);
			XML_SetElementHandler(parser, startElement, endElement);
			// The 1 marks the final piece, which lets expat check that the document is complete.
			if (XML_Parse(parser, doc.data(), (int)doc.size(), 1) != XML_STATUS_OK)
				state.SkipWithError("expat failed");
			XML_ParserFree(parser);
		}
	}
	state.SetBytesProcessed(state.iterations() * kRepeats * (int64_t)doc.size());
}
BENCHMARK(xmlParsePeer)->Name("xml_200KB_x100/peer")->Unit(benchmark::kMillisecond);
#endif

} // namespace
