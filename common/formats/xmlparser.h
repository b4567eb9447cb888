#ifndef COMMON_FORMATS_XMLPARSER_H
#define COMMON_FORMATS_XMLPARSER_H

// Common::XMLParser: the base of the XML readers (themes, game metadata). A subclass
// declares which keys may appear where, with their properties, in defineLayout; the parser
// checks every key against that tree and calls the subclass as keys open and close.
//
// The dialect is small: one "<?xml version="1.0"?>" header first, keys with name=value
// properties (double, single or no quotes; the entities quot, apos, amp, lt, gt), comments,
// and text between keys only where the subclass allows it. A NUL byte ends the input.
//
// Declaring a layout, in a subclass MyParser:
//   void defineLayout() override {
//       beginLayout();
//       declareKey("theme", &MyParser::parserCallback_theme);
//           declareProperty("name", true);
//           declareKey("color", &MyParser::parserCallback_color);
//               declareProperty("rgb", false);
//           endKey();
//           declareRecursiveKey("group"); // a key that may hold itself
//       endKey();
//       endLayout();
//   }
// A callback is a member bool (ParserNode *node); return parserError(...) to fail with a
// message of its own.

#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/list.h"
#include "common/memorypool.h"
#include "common/path.h"
#include "common/str.h"
#include "common/types.h"

namespace Common {

class FSNode;
class SeekableReadStream;

class XMLParser {
public:
	struct ParserNode;

	struct XMLKeyLayout {
		struct XMLKeyProperty {
			String name;
			bool required;
		};

		typedef HashMap<String, XMLKeyLayout *, IgnoreCase_Hash, IgnoreCase_EqualTo> ChildMap;

		List<XMLKeyProperty> properties;
		ChildMap children; // not owned

		virtual bool runCallback(XMLParser *parser, ParserNode *node) = 0;
		virtual ~XMLKeyLayout() {}
	};

	struct ParserNode {
		String name;
		StringMap values; // properties as read, entities decoded
		bool ignore;      // set in onKeyRead to skip the subtree's callbacks
		bool header;      // written as "<?name ...?>"
		int depth;        // open keys when this one opened
		XMLKeyLayout *layout;
	};

	enum ParserState {
		kNeedHeader = 0,
		kNeedKey = 1,
		kNeedKeyName = 2,
		kNeedPropertyName = 3,
		kNeedPropertyOperator = 4,
		kNeedPropertyValue = 5,
		kParseError = 6
	};

	XMLParser();
	virtual ~XMLParser();

	XMLParser(const XMLParser &) = delete;
	XMLParser &operator=(const XMLParser &) = delete;

	// Each replaces the input without deleting an earlier stream; close() deletes it.
	// Through the search path; false when the member cannot be opened.
	bool loadFile(const Path &filename);
	bool loadFile(const FSNode &node);
	bool loadBuffer(const byte *buffer, uint32 size, DisposeAfterUse::Flag disposable = DisposeAfterUse::NO);
	bool loadStream(SeekableReadStream *stream, const String &name = "File Stream");
	void close();

	// True when the whole document was read and matched the declaration.
	bool parse();

	// Logs the message with the source name, line and surrounding key; always false.
	bool parserError(const String &errStr);

	// Reads count comma-separated integers into the int pointers that follow.
	bool parseIntegerList(const String &keyValue, int count, ...);
	bool parseIntegerList(const char *keyValue, int count, ...);

	ParserState getState() const { return _state; }

protected:
	virtual void defineLayout() = 0;
	virtual bool onKeyRead(ParserNode *node) = 0;
	virtual bool onKeyClosed(ParserNode *) { return true; }
	virtual bool onText(String &) { return true; }
	virtual bool isValidNameChar(char c);
	virtual void cleanup() {}
	virtual bool onUnknownKey(ParserNode *) { return false; }

	// The key tree, built in defineLayout.
	void beginLayout();
	template<class P>
	void declareKey(const char *name, bool (P::*callback)(ParserNode *)) {
		addKeyLayout(name, new CallbackLayout<P>(callback));
	}
	void declareProperty(const char *name, bool required);
	void declareRecursiveKey(const char *name);
	void endKey();
	void endLayout();

	// Runs the callback stored in the node's layout.
	bool runLayoutCallback(ParserNode *node) { return node->layout->runCallback(this, node); }

	ParserNode *getParentNode(ParserNode *child) { return child->depth > 0 ? _activeKey[child->depth - 1] : nullptr; }
	ParserNode *getActiveNode() { return _activeKey.empty() ? nullptr : _activeKey.back(); }

	XMLKeyLayout *_XMLkeys; // the root layout: its children may stand at top level
	bool _allowText;

private:
	template<class P>
	struct CallbackLayout : XMLKeyLayout {
		typedef bool (P::*Callback)(ParserNode *);
		explicit CallbackLayout(Callback cb) : _callback(cb) {}
		bool runCallback(XMLParser *parser, ParserNode *node) override {
			return (static_cast<P *>(parser)->*_callback)(node);
		}
		Callback _callback;
	};
	struct RootLayout : XMLKeyLayout {
		bool runCallback(XMLParser *, ParserNode *) override { return true; }
	};

	void addKeyLayout(const char *name, XMLKeyLayout *layout);

	// Input, buffered: bytes come from _buffer, refilled from the stream.
	char readByte();
	void unreadByte();
	int64 position() const { return _bufferStart + _bufferPos; }

	void readNext() { _char = readByte(); }
	bool skipSpaces();
	bool skipComments();
	bool readToken();
	bool parseKeyValue(const String keyName); // a copy: the name is the token, which this reuses
	bool parseActiveKey(bool closed);
	bool parseXMLHeader(ParserNode *node);
	bool closeActiveKey();
	bool anyIgnored() const;
	void freeNode(ParserNode *node);
	void clearActiveKeys();
	bool parseIntegerListV(const char *keyValue, int count, va_list args);

	static String decodeEntities(const String &text);

	FixedSizeMemoryPool<sizeof(ParserNode), 8> _nodePool;
	List<XMLKeyLayout *> _layoutList;
	Array<XMLKeyLayout *> _layoutStack; // the declaration's open keys

	char _char;
	SeekableReadStream *_stream;
	Path _fileName;
	ParserState _state;
	String _token;
	Array<ParserNode *> _activeKey;

	enum { kBufferSize = 4096 };
	char _buffer[kBufferSize];
	uint32 _bufferPos;
	uint32 _bufferLen;
	int64 _bufferStart;
	bool _inputEnded;
	bool _lastConsumed; // the last read took a byte (unreadByte may give it back)
};

} // namespace Common

#endif
