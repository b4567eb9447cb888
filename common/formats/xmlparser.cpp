#include "common/formats/xmlparser.h"

#include "common/chartype.h"
#include "common/fs.h"
#include "common/memstream.h"
#include "common/searchman.h"
#include "common/stream.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <cassert>
#include <cstdarg>
#include <cstdlib>

namespace Common {

XMLParser::XMLParser()
    : _XMLkeys(nullptr), _allowText(false), _char(0), _stream(nullptr), _state(kNeedHeader), _bufferPos(0),
      _bufferLen(0), _bufferStart(0), _inputEnded(false), _lastConsumed(false) {}

XMLParser::~XMLParser() {
	clearActiveKeys();
	delete _XMLkeys;
	delete _stream;
	for (List<XMLKeyLayout *>::iterator i = _layoutList.begin(); i != _layoutList.end(); ++i)
		delete *i;
	_layoutList.clear();
}

bool XMLParser::loadFile(const Path &filename) {
	_stream = SearchMan.createReadStreamForMember(filename);
	if (!_stream)
		return false;
	_fileName = filename;
	return true;
}

bool XMLParser::loadFile(const FSNode &node) {
	_stream = node.createReadStream();
	if (!_stream)
		return false;
	_fileName = Path(node.getName(), '/');
	return true;
}

bool XMLParser::loadBuffer(const byte *buffer, uint32 size, DisposeAfterUse::Flag disposable) {
	_stream = new MemoryReadStream(buffer, size, disposable);
	_fileName = Path("Memory Stream");
	return true;
}

bool XMLParser::loadStream(SeekableReadStream *stream, const String &name) {
	_stream = stream;
	_fileName = Path(name, '/');
	return _stream != nullptr;
}

void XMLParser::close() {
	delete _stream;
	_stream = nullptr;
}

// --- declaration ---

void XMLParser::beginLayout() {
	assert(!_XMLkeys);
	_XMLkeys = new RootLayout();
	_layoutStack.clear();
	_layoutStack.push_back(_XMLkeys);
}

void XMLParser::addKeyLayout(const char *name, XMLKeyLayout *layout) {
	assert(!_layoutStack.empty());
	_layoutStack.back()->children[name] = layout;
	_layoutList.push_back(layout);
	_layoutStack.push_back(layout);
}

void XMLParser::declareProperty(const char *name, bool required) {
	assert(!_layoutStack.empty());
	XMLKeyLayout::XMLKeyProperty prop;
	prop.name = name;
	prop.required = required;
	_layoutStack.back()->properties.push_back(prop);
}

void XMLParser::declareRecursiveKey(const char *name) {
	assert(_layoutStack.size() > 1);
	_layoutStack.back()->children[name] = _layoutStack.back();
}

void XMLParser::endKey() {
	assert(_layoutStack.size() > 1);
	_layoutStack.pop_back();
}

void XMLParser::endLayout() {
	assert(_layoutStack.size() == 1);
	_layoutStack.clear();
}

// --- input ---

inline char XMLParser::readByte() {
	if (_bufferPos == _bufferLen) {
		_bufferStart += _bufferLen;
		_bufferPos = 0;
		_bufferLen = _inputEnded ? 0 : _stream->read(_buffer, kBufferSize);
		if (_bufferLen == 0) {
			_inputEnded = true;
			_lastConsumed = false;
			return 0;
		}
	}
	_lastConsumed = true;
	return _buffer[_bufferPos++];
}

// Steps back over the byte just read. At the end of the input there is nothing to give back:
// the next read answers the end again.
inline void XMLParser::unreadByte() {
	if (_lastConsumed && _bufferPos > 0)
		--_bufferPos;
	_lastConsumed = false;
}

bool XMLParser::isValidNameChar(char c) {
	return isAlnum((byte)c) || c == '_';
}

bool XMLParser::skipSpaces() {
	if (!isSpace((byte)_char))
		return false;
	while (_char && isSpace((byte)_char))
		readNext();
	return true;
}

bool XMLParser::skipComments() {
	if (_char != '<')
		return false;
	readNext();
	if (_char != '!') {
		unreadByte();
		_char = '<';
		return false;
	}
	if (readByte() != '-' || readByte() != '-')
		return parserError("Malformed comment syntax.");

	for (;;) {
		readNext();
		while (_char != '-') {
			if (!_char)
				return parserError("Comment has no closure.");
			readNext();
		}
		readNext();
		if (_char != '-') {
			if (!_char)
				return parserError("Comment has no closure.");
			continue;
		}
		if (readByte() != '>')
			return parserError("Malformed comment (double-hyphen inside comment body).");
		readNext();
		return true;
	}
}

bool XMLParser::readToken() {
	_token.clear();
	while (isValidNameChar(_char)) {
		_token += _char;
		readNext();
	}
	return isSpace((byte)_char) || _char == '>' || _char == '=' || _char == '/';
}

// --- keys ---

void XMLParser::freeNode(ParserNode *node) {
	node->~ParserNode();
	_nodePool.returnChunk(node);
}

void XMLParser::clearActiveKeys() {
	for (uint i = 0; i < _activeKey.size(); ++i)
		freeNode(_activeKey[i]);
	_activeKey.clear();
}

bool XMLParser::anyIgnored() const {
	for (uint i = 0; i < _activeKey.size(); ++i)
		if (_activeKey[i]->ignore)
			return true;
	return false;
}

bool XMLParser::closeActiveKey() {
	ParserNode *top = _activeKey.back();
	bool result = true;
	if (!anyIgnored())
		result = onKeyClosed(top);
	_activeKey.pop_back();
	freeNode(top);
	return result;
}

bool XMLParser::parseKeyValue(const String keyName) {
	assert(!_activeKey.empty());
	if (_activeKey.back()->values.contains(keyName))
		return false;

	_token.clear();
	if (_char == '"' || _char == '\'') {
		const char quote = _char;
		readNext();
		while (_char != quote) {
			if (!_char)
				return false;
			_token += _char;
			readNext();
		}
		readNext();
	} else if (!readToken()) {
		return false;
	}

	_activeKey.back()->values[keyName] = decodeEntities(_token);
	return true;
}

bool XMLParser::parseXMLHeader(ParserNode *node) {
	assert(node->header);
	if (_activeKey.size() != 1)
		return parserError("XML Header is expected in the global scope.");
	if (!node->values.contains("version"))
		return parserError("Missing XML version in XML header.");
	if (node->values["version"] != "1.0")
		return parserError("Unsupported XML version.");
	return true;
}

bool XMLParser::parseActiveKey(bool closed) {
	ParserNode *key = _activeKey.back();

	if (key->header && key->name == "xml") {
		if (!parseXMLHeader(key))
			return false;
		if (!closeActiveKey())
			return _state == kParseError ? false : parserError("Missing data when closing key 'xml'.");
		return true;
	}

	// A key under one that was accepted as unknown has no layout to be looked up in: it is
	// unknown too.
	XMLKeyLayout *scope = _activeKey.size() == 1 ? _XMLkeys : getParentNode(key)->layout;
	bool unknown = false;
	if (scope && scope->children.contains(key->name)) {
		key->layout = scope->children[key->name];

		// Count the declared properties present; whatever is left over is undeclared.
		int left = (int)key->values.size();
		const List<XMLKeyLayout::XMLKeyProperty> &props = key->layout->properties;
		for (List<XMLKeyLayout::XMLKeyProperty>::const_iterator p = props.begin(); p != props.end(); ++p) {
			if (key->values.contains(p->name))
				--left;
			else if (p->required)
				return parserError("Missing required property '" + p->name + "' inside key '" + key->name + "'");
		}
		if (left > 0) {
			String names;
			for (StringMap::const_iterator v = key->values.begin(); v != key->values.end(); ++v) {
				bool declared = false;
				for (List<XMLKeyLayout::XMLKeyProperty>::const_iterator p = props.begin(); p != props.end(); ++p) {
					if (p->name.equalsIgnoreCase(v->_key)) {
						declared = true;
						break;
					}
				}
				if (!declared) {
					names += v->_key;
					names += ' ';
				}
			}
			return parserError(String::format("Unhandled property inside key '%s' (%s, %d items).", key->name.c_str(),
			                                  names.c_str(), left));
		}
	} else {
		if (!onUnknownKey(key))
			return parserError("Unexpected key in the active scope ('" + key->name + "').");
		unknown = true;
	}

	if (!unknown && !anyIgnored()) {
		if (!onKeyRead(key)) {
			if (_state != kParseError)
				parserError("Unhandled exception when parsing '" + key->name + "' key.");
			return false;
		}
	}

	if (closed) {
		const String name = key->name;
		if (!closeActiveKey())
			return _state == kParseError ? false : parserError("Missing data when closing key '" + name + "'.");
	}
	return true;
}

// --- the document ---

bool XMLParser::parse() {
	if (!_stream)
		return false;
	_stream->seek(0);
	_bufferPos = _bufferLen = 0;
	_bufferStart = 0;
	_inputEnded = false;
	_lastConsumed = false;

	if (!_XMLkeys)
		defineLayout();

	clearActiveKeys();
	cleanup();

	_state = kNeedHeader;
	_activeKey.clear();
	readNext();

	bool activeClosure = false;
	bool activeHeader = false;

	while (_char && _state != kParseError) {
		if (skipSpaces())
			continue;
		if (skipComments())
			continue;

		switch (_state) {
			case kNeedHeader:
			case kNeedKey:
				if (_char != '<') {
					if (!_allowText) {
						parserError("Parser expecting key start.");
						break;
					}
					String text;
					while (_char && _char != '<') {
						text += _char;
						readNext();
					}
					if (!_char) {
						parserError("Unexpected end of file.");
						break;
					}
					text = decodeEntities(text);
					if (!onText(text))
						parserError("Failed to process text segment.");
					// The '<' may open a comment: let the next pass look at it.
					break;
				}

				readNext();
				if (!_char) {
					parserError("Unexpected end of file.");
					break;
				}
				if (_state == kNeedHeader) {
					if (_char != '?') {
						parserError("Expecting XML header.");
						break;
					}
					activeHeader = true;
					readNext();
				} else if (_char == '/') {
					activeClosure = true;
					readNext();
				} else if (_char == '?') {
					parserError("Unexpected header. There may only be one XML header per file.");
					break;
				}
				_state = kNeedKeyName;
				break;

			case kNeedKeyName:
				if (!readToken()) {
					parserError("Invalid key name.");
					break;
				}
				if (activeClosure) {
					if (_activeKey.empty() || _token != _activeKey.back()->name) {
						parserError("Unexpected closure.");
						break;
					}
				} else {
					ParserNode *node = new (_nodePool) ParserNode;
					node->name = _token;
					node->ignore = false;
					node->header = activeHeader;
					node->depth = (int)_activeKey.size();
					node->layout = nullptr;
					_activeKey.push_back(node);
				}
				_state = kNeedPropertyName;
				break;

			case kNeedPropertyName:
				if (activeClosure) {
					const String name = _activeKey.back()->name;
					if (!closeActiveKey()) {
						parserError("Missing data when closing key '" + name + "'.");
						break;
					}
					activeClosure = false;
					if (_char != '>')
						parserError("Invalid syntax in key closure.");
					else
						_state = kNeedKey;
					readNext();
					break;
				}

				if (_char == '/' || (_char == '?' && activeHeader)) {
					readNext();
					if (_char != '>') {
						parserError("Expecting key closure after '/' symbol.");
						break;
					}
					if (parseActiveKey(true)) {
						readNext();
						activeHeader = false;
						_state = kNeedKey;
					}
					break;
				}
				if (_char == '>') {
					if (activeHeader) {
						parserError("XML Header must be self-closed.");
						activeHeader = false;
						break;
					}
					if (parseActiveKey(false)) {
						readNext();
						activeHeader = false;
						_state = kNeedKey;
					}
					break;
				}
				if (!readToken())
					parserError("Error when parsing key value.");
				else
					_state = kNeedPropertyOperator;
				break;

			case kNeedPropertyOperator:
				if (_char != '=')
					parserError("Syntax error after key name.");
				else
					_state = kNeedPropertyValue;
				readNext();
				break;

			case kNeedPropertyValue:
				if (!parseKeyValue(_token))
					parserError("Invalid key value.");
				else
					_state = kNeedPropertyName;
				break;

			default:
				break;
		}
	}

	if (_state == kParseError)
		return false;
	if (_state != kNeedKey || !_activeKey.empty())
		return parserError("Unexpected end of file.");
	return true;
}

bool XMLParser::parserError(const String &errStr) {
	_state = kParseError;
	if (!_stream)
		return false;

	const int64 errorPos = position();
	const uint32 prefixLen = errorPos > 0 ? (uint32)errorPos : 0;
	Array<char> prefix;
	prefix.resize(prefixLen);
	_stream->seek(0);
	const uint32 got = prefixLen ? _stream->read(prefix.begin(), prefixLen) : 0;

	// A CR LF pair ends one line, as does a lone CR or LF.
	int lineCount = 1;
	for (uint32 i = 0; i < got; ++i) {
		if (prefix[i] == '\n' || (prefix[i] == '\r' && (i + 1 >= got || prefix[i + 1] != '\n')))
			++lineCount;
	}

	String errorMessage = String::format("\n  File <%s>, line %d:\n", _fileName.toString('/').c_str(), lineCount);

	if (got >= 2) {
		int64 keyStart = 0, keyEnd = -1;
		bool stoppedAtOpen = false;
		for (int64 i = (int64)got - 2; i >= 0; --i) {
			if (prefix[(uint32)i] == '>')
				keyEnd = i + 1;
			else if (prefix[(uint32)i] == '<' && i >= 1) {
				keyStart = i;
				stoppedAtOpen = true;
				break;
			}
		}
		String keyText;
		if (keyEnd >= 0) {
			keyText = String(prefix.begin() + keyStart, prefix.begin() + keyEnd);
		} else if (stoppedAtOpen) {
			// Forward from the current character itself, which may be the key's '>'.
			keyText = String(prefix.begin() + keyStart, prefix.begin() + got);
			char c;
			bool closed = prefix[got - 1] == '>';
			while (!closed && _stream->read(&c, 1) == 1 && c) {
				keyText += c;
				if (c == '>') {
					closed = true;
					break;
				}
			}
			// No '>' before the end of the input: show nothing rather than half a key.
			if (!closed)
				keyText.clear();
		}
		errorMessage += keyText;
	}

	errorMessage += "\n\nParser error: ";
	errorMessage += errStr;
	errorMessage += "\n\n";

	if (g_system)
		g_system->logMessage(LogMessageType::kError, errorMessage.c_str());
	return false;
}

String XMLParser::decodeEntities(const String &text) {
	uint32 amp = text.find('&');
	if (amp == String::npos)
		return text;

	String result;
	uint32 pos = 0;
	while (amp != String::npos) {
		result += String(text.c_str() + pos, amp - pos);
		const uint32 semi = text.find(';', amp + 1);
		if (semi == String::npos) {
			pos = amp;
			break;
		}
		const String name(text.c_str() + amp + 1, semi - amp - 1);
		if (name == "quot")
			result += '"';
		else if (name == "apos")
			result += '\'';
		else if (name == "amp")
			result += '&';
		else if (name == "lt")
			result += '<';
		else if (name == "gt")
			result += '>';
		else
			result += String(text.c_str() + amp, semi - amp + 1);
		pos = semi + 1;
		amp = text.find('&', pos);
	}
	result += String(text.c_str() + pos, text.size() - pos);
	return result;
}

bool XMLParser::parseIntegerListV(const char *keyValue, int count, va_list args) {
	const char *p = keyValue;
	for (int i = 0; i < count; ++i) {
		while (isSpace((byte)*p))
			++p;
		char *end = nullptr;
		const long value = strtol(p, &end, 10);
		int *out = va_arg(args, int *);
		*out = (int)value;
		p = end;
		while (isSpace((byte)*p))
			++p;
		if (i + 1 < count) {
			if (*p != ',')
				return false;
			++p;
		}
	}
	return *p == 0;
}

bool XMLParser::parseIntegerList(const String &keyValue, int count, ...) {
	va_list args;
	va_start(args, count);
	const bool result = parseIntegerListV(keyValue.c_str(), count, args);
	va_end(args);
	return result;
}

bool XMLParser::parseIntegerList(const char *keyValue, int count, ...) {
	va_list args;
	va_start(args, count);
	const bool result = parseIntegerListV(keyValue, count, args);
	va_end(args);
	return result;
}

} // namespace Common
