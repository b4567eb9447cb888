// Parses the input as XML through a parser that declares a small recursive key tree,
// allows text, and accepts unknown keys on every second byte value of the input's first
// byte; error reports read back over the input.
#include "common/formats/xmlparser.h"

#include <cstdlib>

namespace {

class FuzzParser : public Common::XMLParser {
public:
	explicit FuzzParser(bool acceptUnknown) : _acceptUnknown(acceptUnknown) { _allowText = true; }

protected:
	void defineLayout() override {
		beginLayout();
		declareKey("theme", &FuzzParser::onKey);
		declareProperty("name", true);
		declareProperty("version", false);
		declareRecursiveKey("theme");
		declareKey("color", &FuzzParser::onKey);
		declareProperty("rgb", false);
		endKey();
		endKey();
		endLayout();
	}
	bool onKeyRead(ParserNode *node) override { return runLayoutCallback(node); }
	bool onUnknownKey(ParserNode *) override { return _acceptUnknown; }

private:
	bool onKey(ParserNode *node) {
		int a, b, c;
		if (node->values.contains("rgb"))
			parseIntegerList(node->values["rgb"], 3, &a, &b, &c);
		node->ignore = node->values.contains("version");
		return true;
	}
	bool _acceptUnknown;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	FuzzParser parser(size && (input[0] & 1));
	parser.loadBuffer(input, (uint32)size);
	parser.parse();
	parser.parse(); // a second run over the same input starts clean
	return 0;
}
