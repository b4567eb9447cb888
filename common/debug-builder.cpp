/*
 * Gathers the pieces of one message in a heap record that all copies of a builder share. Each
 * operator<< turns its value into text and passes it to append(), which adds a space after it
 * while autoSpace is on. The level is tested only when the last copy lets go of the record, so the
 * text is built even if nothing prints.
 */
#include "common/debug-builder.h"

#include "common/debug.h"

namespace Common {

Debug::Debug(int level) : _record(new Record{String(), 1, true, level}) {}

Debug::Debug(const Debug &other) : _record(other._record) {
	++_record->refCount;
}

Debug &Debug::operator=(const Debug &other) {
	// Without this test, self-assignment at a count of 1 would print and delete the record still
	// in use.
	if (_record != other._record) {
		release();
		_record = other._record;
		++_record->refCount;
	}
	return *this;
}

Debug::~Debug() {
	release();
}

void Debug::release() {
	if (--_record->refCount == 0) {
		debug(_record->level, "%s", _record->text.c_str());
		delete _record;
	}
	_record = nullptr;
}

Debug &Debug::space() {
	if (!_record->autoSpace) {
		_record->text += ' ';
		_record->autoSpace = true;
	}
	return *this;
}

Debug &Debug::nospace() {
	_record->autoSpace = false;
	return *this;
}

// The space follows each item: "x" then 5 gives "x 5 ", with one at the end.
Debug &Debug::maybeSpace() {
	if (_record->autoSpace)
		_record->text += ' ';
	return *this;
}

Debug &Debug::append(const String &s) {
	_record->text += s;
	return maybeSpace();
}

Debug &Debug::operator<<(const String &s) {
	return append(s);
}

Debug &Debug::operator<<(const char *s) {
	return append(String(s));
}

Debug &Debug::operator<<(char c) {
	return append(String(c));
}

Debug &Debug::operator<<(int32 n) {
	return append(String::format("%d", n));
}

Debug &Debug::operator<<(uint32 n) {
	return append(String::format("%d", (int)n));
}

Debug &Debug::operator<<(float f) {
	return append(String::format("%g", (double)f));
}

Debug &Debug::operator<<(double d) {
	return append(String::format("%g", d));
}

Debug &Debug::operator<<(bool b) {
	return append(b ? "true" : "false");
}

Debug &Debug::operator<<(const void *p) {
	return append(String::format("%p", p));
}

} // End of namespace Common
