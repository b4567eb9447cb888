/*
 * Tests the reference-counted string template behind String and U32String: where text is stored,
 * when copies share an array, and what each edit, search and comparison returns. Probe reads the
 * protected storage state, so tests can tell inline text from a heap array and count its owners;
 * str turns a String into a std::string with zero characters kept. Sharing is proved by equal
 * c_str() pointers, separation by different ones. Two differential tests use std::string as the
 * reference, with toOurs translating its search results. Further tests cover threads, fatal errors
 * and the global system object, which is swapped out and must be put back.
 */
#include "common/str.h"
#include "common/ustr.h"

#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

using Common::String;
using Common::U32String;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Reads the storage state of any string through the template's protected members.
template<class T>
struct Probe : Common::BaseString<T> {
	typedef Common::BaseString<T> Base;
	// The member pointer is named through Probe because a derived class may form one to a
	// protected member only through itself; the pointer still applies to a plain Base object.
	static bool intern(const Base &s) { return (s.*(&Probe::isStorageIntern))(); }
	// Counts slots, the terminator's included: the 20 inline slots of a char string hold 19
	// characters.
	static uint32 capacity(const Base &s) {
		return intern(s) ? (uint32)Probe::kInlineCapacity : (s.*(&Probe::_extern))._capacity;
	}
	// 0 for inline text, 1 for a sole owner without a cell, else the cell's count.
	static int owners(const Base &s) {
		if (intern(s))
			return 0;
		// The cell pointer is null as long as the array has a single owner that was never copied,
		// hence the fallback to 1.
		const int *cell = (s.*(&Probe::_extern))._refCount;
		return cell ? *cell : 1;
	}
};
typedef Probe<char> P;

std::string str(const String &s) {
	return std::string(s.c_str(), s.size());
}

uint32 toOurs(size_t pos) {
	// The two npos values differ where size_t is 64 bits wide, so "not found" is translated
	// explicitly instead of relying on the cast.
	return pos == std::string::npos ? String::npos : (uint32)pos;
}

} // namespace

TEST(StringStorage, InlineUpToBMinusOneThenHeapRoundedTo32) {
	struct Row {
		uint32 len;
		bool intern;
		uint32 capacity;
	};
	// One slot goes to the terminator: 31 characters need 32 slots and fit, 32 need 33 and get 64,
	// and 100 need 101 and get 128.
	const Row rows[] = {{0, true, 20},   {1, true, 20},   {19, true, 20},   {20, false, 32},
	                    {31, false, 32}, {32, false, 64}, {100, false, 128}};
	for (const Row &r : rows) {
		String byChars(r.len ? r.len : 0, 'x');
		std::string text(r.len, 'y');
		String byText(text.c_str());
		// Filling with a character and copying terminated text must choose the same storage.
		for (const String *s : {&byChars, &byText}) {
			EXPECT_EQ(P::intern(*s), r.intern) << r.len;
			EXPECT_EQ(P::capacity(*s), r.capacity) << r.len;
			EXPECT_EQ(s->size(), r.len);
			EXPECT_EQ(s->c_str()[r.len], 0);
		}
	}
}

TEST(StringStorage, InlineThresholdsOfTheWideForms) {
	// 28 characters are the inline limit for char32_t; 29 need 30 slots, rounded up to 32.
	std::u32string text28(28, U'x'), text29(29, U'x');
	EXPECT_TRUE(Probe<char32_t>::intern(U32String(text28.c_str())));
	EXPECT_FALSE(Probe<char32_t>::intern(U32String(text29.c_str())));
	EXPECT_EQ(Probe<char32_t>::capacity(U32String(text29.c_str())), 32u);

	std::vector<uint16> wide(27, 'w');
	// The zero ends the text, so this is a string of 26 characters, one too many to stay inline.
	// Moving the zero to index 25 below leaves 25, which fit.
	wide[26] = 0;
	EXPECT_FALSE(Probe<uint16>::intern(Common::BaseString<uint16>(wide.data())));
	wide[25] = 0;
	EXPECT_TRUE(Probe<uint16>::intern(Common::BaseString<uint16>(wide.data())));
}

TEST(StringStorage, GrowthDoublesOrRoundsUpTheNeed) {
	String s(19, 'a');
	ASSERT_TRUE(P::intern(s));
	s += 'b';
	EXPECT_FALSE(P::intern(s));
	EXPECT_EQ(P::capacity(s), 40u); // twice 20 beats 21 rounded up to 32
	// The text grows to 40 characters and needs 41 slots, one more than the 40 there are, so the
	// array doubles to 80.
	s.appendChars(20, 'c');
	EXPECT_EQ(P::capacity(s), 80u);
	s.appendChars(100, 'd'); // 141 rounded up beats twice 80
	EXPECT_EQ(P::capacity(s), 160u);
	EXPECT_EQ(s.size(), 140u);
}

TEST(StringSharing, CopiesShareUntilOneWrites) {
	String a(30, 'a');
	String b(a);
	EXPECT_EQ(a.c_str(), b.c_str());
	EXPECT_EQ(P::owners(a), 2);

	// Writing to a shared string first gives it an array of its own; a keeps the old one and is
	// its sole owner again.
	b += 'z';
	EXPECT_NE(a.c_str(), b.c_str());
	EXPECT_EQ(str(a), std::string(30, 'a'));
	EXPECT_EQ(str(b), std::string(30, 'a') + "z");
	EXPECT_EQ(P::owners(a), 1);
	EXPECT_EQ(P::owners(b), 1);

	// A short new value of a shared string goes inline.
	String c(a);
	// c drops its part in the array of a and does not write into it, so the 30 characters of a
	// survive.
	c = "short";
	EXPECT_TRUE(P::intern(c));
	EXPECT_EQ(str(a), std::string(30, 'a'));

	// Assignment shares too, and self-assignment changes nothing.
	String d;
	d = a;
	// Must not release the array before taking it again; the count stays at 2, for a and d.
	d = d;
	EXPECT_EQ(d.c_str(), a.c_str());
	EXPECT_EQ(P::owners(a), 2);
}

TEST(StringSharing, OperationsThatChangeNothingKeepTheSharing) {
	String a("lower case text with no capitals");
	struct Row {
		const char *what;
		void (*op)(String &);
	};
	// The lambdas capture nothing, so they convert to plain function pointers. The last row casts
	// to const because the writable index operator would unshare even for a read.
	const Row rows[] = {
	    {"toLowercase", [](String &s) { s.toLowercase(); }},
	    {"trim", [](String &s) { s.trim(); }},
	    {"replace absent char", [](String &s) { s.replace('Z', 'Y'); }},
	    {"replace char 0", [](String &s) { s.replace('\0', 'Y'); }},
	    {"erase length 0", [](String &s) { s.erase(3, 0); }},
	    {"wordWrap long enough", [](String &s) { s.wordWrap(100); }},
	    {"const read", [](String &s) { (void)static_cast<const String &>(s)[2]; }},
	};
	for (const Row &r : rows) {
		// A new copy for each row, destroyed at its end, so the expected count is 2 each time: a
		// and this b.
		String b(a);
		r.op(b);
		// The same pointer shows that no private array was made, which equal text alone would not
		// show.
		EXPECT_EQ(b.c_str(), a.c_str()) << r.what;
		EXPECT_EQ(P::owners(a), 2) << r.what;
	}
	String b(a);
	b[0] = 'L'; // writable access unshares first
	EXPECT_EQ(str(a), "lower case text with no capitals");
	EXPECT_EQ(str(b), "Lower case text with no capitals");
}

TEST(StringSharing, MoveTakesTheArrayAndLeavesTheSourceEmptyInline) {
	String a(40, 'm');
	const char *array = a.c_str();
	String b(std::move(a));
	EXPECT_EQ(b.c_str(), array);
	// Reading the moved-from string is intended: it must be a usable empty string, not one still
	// pointing at the array b now owns.
	EXPECT_TRUE(P::intern(a));
	EXPECT_TRUE(a.empty());
	String c("x");
	c = std::move(b);
	EXPECT_EQ(c.c_str(), array);
	EXPECT_TRUE(b.empty());
}

// Strings travel between threads: copies made and dropped at once must keep the count exact.
TEST(StringSharing, CountsStayExactUnderConcurrentCopies) {
	String shared(64, 's');
	// Makes the count cell exist before the threads start, so this test exercises only counting up
	// and down. Creating the cell under contention is tested separately below.
	String keep(shared);
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; ++t)
		threads.emplace_back([&shared] {
			for (int i = 0; i < 20000; ++i) {
				String copy(shared);
				// A failed ASSERT here returns from the lambda only, ending this thread's loop and
				// not the test.
				ASSERT_EQ(copy.size(), 64u);
			}
		});
	for (std::thread &t : threads)
		t.join();
	// The copies made in the threads are gone after the joins; shared and keep remain.
	EXPECT_EQ(P::owners(shared), 2);
}

// The first copies of a string, taken by two threads at once, must share one count cell:
// two cells would count one owner too few and free the array under the other.
TEST(StringSharing, FirstCopiesFromTwoThreadsShareOneCount) {
	for (int round = 0; round < 2000; ++round) {
		// Made anew in each round, because only a string that was never copied has no count cell
		// yet.
		const String source(64, 's');
		String a, b;
		std::atomic<int> arrived(0);
		auto copyInto = [&source, &arrived](String *dst) {
			// Each thread reports its arrival and spins until both are there, so that the two
			// assignments start as close together as possible.
			arrived.fetch_add(1);
			while (arrived.load() < 2)
				std::this_thread::yield();
			*dst = source;
		};
		std::thread first(copyInto, &a), second(copyInto, &b);
		first.join();
		second.join();
		// The source and the two copies; two separate cells would show 2 here.
		ASSERT_EQ(P::owners(source), 3) << "round " << round;
		ASSERT_EQ(a.c_str(), source.c_str());
		ASSERT_EQ(b.c_str(), source.c_str());
	}
}

TEST(StringStorage, AppendsStayInlineUpToNineteenCharacters) {
	// Each way of appending, ending at 19 characters (inline) and at 20 (heap, twice 20).
	for (int way = 0; way < 3; ++way) {
		for (uint32 target : {19u, 20u}) {
			String s("0123456789abcdef"); // 16
			// Takes "xyz" for a target of 19 and "xyzw" for 20.
			const std::string tail = std::string("xyzw").substr(0, target - 16);
			if (way == 0) {
				s += tail.c_str();
			} else if (way == 1) {
				for (char c : tail)
					s += c;
			} else {
				s += String(tail.c_str());
			}
			EXPECT_EQ(str(s), "0123456789abcdef" + tail) << way;
			EXPECT_EQ(P::intern(s), target == 19) << way;
			// 20 characters need 21 slots; twice the inline 20 is 40, more than 21 rounded up to
			// 32.
			EXPECT_EQ(P::capacity(s), target == 19 ? 20u : 40u) << way;
		}
	}
	// A heap string, shared or not, appends as before.
	String heap(25, 'h');
	String copy(heap);
	heap += "!";
	EXPECT_EQ(P::owners(copy), 1);
	EXPECT_EQ(str(copy), std::string(25, 'h'));
	EXPECT_EQ(str(heap), std::string(25, 'h') + "!");
}

TEST(StringSelfReference, AppendAndInsertOfTheOwnText) {
	// A 19-character string grows at once, so an argument inside it would dangle.
	const std::string base19 = "abcdefghijklmnopqrs";
	const std::string base32 = base19 + "tuvwxyz012345"; // exactly fills a 32-slot array
	// The three bases cover text that stays inline when doubled, inline text that must move to the
	// heap, and text that is on the heap from the start.
	for (const std::string &base : {std::string("ab"), base19, base32}) {
		String s(base.c_str());
		s += s;
		EXPECT_EQ(str(s), base + base);

		String t(base.c_str());
		t.append(t.c_str() + 1);
		EXPECT_EQ(str(t), base + base.substr(1));

		String u(base.c_str());
		// With "ab" this gives "a" + "ab" + "b". The inserted text is the very text being shifted,
		// so it has to be read as it was before the edit.
		u.insertString(u, 1);
		EXPECT_EQ(str(u), base.substr(0, 1) + base + base.substr(1));

		String v(base.c_str());
		// The source starts one character into the string and the insertion is at the front, so
		// shifting the text would move the source before it is copied.
		v.insertString(v.c_str() + 1, 0);
		EXPECT_EQ(str(v), base.substr(1) + base);

		String w(base.c_str());
		// The first character gives way to the whole old text: "ab" becomes "abb".
		w.replace(0, 1, w);
		EXPECT_EQ(str(w), base + base.substr(1));

		String x(base.c_str());
		// Source and destination overlap by all but one character, so the copy must cope with
		// overlap.
		x = x.c_str() + 1;
		EXPECT_EQ(str(x), base.substr(1));
	}
}

// Random edits on our string and std::string side by side, keeping old copies: every copy
// must still hold what it held when it was taken.
TEST(StringDifferential, RandomEditsMatchStdStringAndSparePreviousCopies) {
	// The fixed seed makes a failing step repeatable with the same build.
	std::mt19937 rng(1234);
	String ours;
	std::string ref;
	std::vector<std::pair<String, std::string>> snapshots;
	// Yields 0 to n - 1. n must not be 0, which is why callers add 1 to a size that may be 0 or
	// check for empty text first.
	auto pick = [&rng](uint32 n) { return (uint32)(rng() % n); };
	for (int step = 0; step < 3000; ++step) {
		std::string piece(pick(30), (char)('a' + pick(26)));
		switch (pick(7)) {
			case 0:
				ours += piece.c_str();
				ref += piece;
				break;
			case 1: {
				uint32 p = pick((uint32)ref.size() + 1);
				ours.insertString(piece.c_str(), p);
				ref.insert(p, piece);
				break;
			}
			case 2:
				// Erasing a nonzero length needs a position inside the text, and an empty string
				// has none.
				if (!ref.empty()) {
					uint32 p = pick((uint32)ref.size()), n = pick(40);
					ours.erase(p, n);
					ref.erase(p, n);
				}
				break;
			case 3: {
				// Unlike for erase, the position may equal the size; the replacement is then
				// appended.
				uint32 p = pick((uint32)ref.size() + 1), n = pick(10);
				ours.replace(p, n, piece.c_str());
				ref.replace(p, n, piece);
				break;
			}
			case 4:
				// The stored copy shares the array of ours where the text is on the heap, so a
				// later edit that failed to unshare would corrupt the snapshot.
				snapshots.emplace_back(ours, ref);
				break;
			case 5: {
				uint32 n = pick(20);
				ours.chop(n);
				// chop empties the string when n is at least its length, and resize needs a length
				// that cannot go below zero.
				ref.resize(n >= ref.size() ? 0 : ref.size() - n);
				break;
			}
			case 6:
				// Replaces long text by a short piece, which keeps the strings from growing
				// without limit and also tests assigning over text that may be shared.
				if (ref.size() > 200) {
					ours = piece.c_str();
					ref = piece;
				}
				break;
		}
		ASSERT_EQ(str(ours), ref) << "step " << step;
		ASSERT_EQ(ours.c_str()[ours.size()], 0);
	}
	// Checked only at the end, after the later edits have had their chance to damage a shared
	// array.
	for (const auto &snap : snapshots)
		EXPECT_EQ(str(snap.first), snap.second);
}

TEST(StringDifferential, SearchesMatchStdString) {
	const std::vector<std::string> hays = {
	    "", "a", "abcabc", std::string("ab\0ab", 5), "mississippi", std::string(25, 'x') + "yx"};
	const std::vector<std::string> needles = {"", "a", "b", "ab", "ss", "issi", "x", "yx", "zz", "ip"};
	for (const std::string &h : hays) {
		// The length is passed because one of the texts contains a zero character, where a
		// terminated read would stop.
		String s(h.c_str(), (uint32)h.size());
		for (const std::string &n : needles) {
			// Goes one past the size, so that start positions at the end and beyond it are covered
			// too.
			for (uint32 pos = 0; pos <= h.size() + 1; ++pos) {
				const std::string ctx = "'" + h + "' '" + n + "' " + std::to_string(pos);
				if (!(n.empty() && pos >= h.size())) { // ours finds nothing from the end on
					EXPECT_EQ(s.find(n.c_str(), pos), toOurs(h.find(n, pos))) << ctx;
				}
				EXPECT_EQ(s.findFirstOf(n.c_str(), pos), toOurs(h.find_first_of(n, pos))) << ctx;
				EXPECT_EQ(s.findLastOf(n.c_str(), pos), toOurs(h.find_last_of(n, pos))) << ctx;
				EXPECT_EQ(s.findFirstNotOf(n.c_str(), pos), toOurs(h.find_first_not_of(n, pos))) << ctx;
				if (!n.empty()) {
					EXPECT_EQ(s.find(n[0], pos), toOurs(h.find(n[0], pos))) << ctx;
					EXPECT_EQ(s.rfind(n[0], pos), toOurs(h.rfind(n[0], pos))) << ctx;
				}
			}
			// An empty needle is found at the end here: for "a" both sides give 1. That differs
			// from the forward search, which finds nothing from the end on.
			EXPECT_EQ(s.rfind(n.c_str()), toOurs(h.rfind(n))) << h << " " << n;
			EXPECT_EQ(s.findLastNotOf(n.c_str()), toOurs(h.find_last_not_of(n))) << h << " " << n;
			if (!n.empty()) {
				// Starting at npos must mean searching from the last character, the same as giving
				// std::string no position.
				EXPECT_EQ(s.rfind(n[0], String::npos), toOurs(h.rfind(n[0]))) << h << " " << n;
			}
		}
	}
}

TEST(StringCompare, OrderAndEqualityMatchStdStringBytesUnsigned) {
	const std::vector<std::string> texts = {
	    "", "a", "ab", "abc", "b", "\xC4", "A", std::string("a\0b", 3), std::string("a\0", 2)};
	for (const std::string &x : texts) {
		for (const std::string &y : texts) {
			String a(x.c_str(), (uint32)x.size()), b(y.c_str(), (uint32)y.size());
			// std::string promises only the sign of compare, so the signs are compared and not the
			// values.
			int expected = x.compare(y);
			int got = a.compareTo(b);
			EXPECT_EQ(got < 0, expected < 0) << x << " vs " << y;
			EXPECT_EQ(got > 0, expected > 0) << x << " vs " << y;
			EXPECT_EQ(a == b, x == y);
			EXPECT_EQ(a < b, x < y);
			EXPECT_EQ(a >= b, x >= y);
		}
	}
	// Against terminated text: exactly -1, 0 or 1, and the text must end where the string does.
	EXPECT_EQ(String("ab").compareTo("abc"), -1);
	EXPECT_EQ(String("b").compareTo("abc"), 1);
	EXPECT_EQ(String("abc").compareTo("abc"), 0);
	EXPECT_FALSE(String("ab") == "abc");
	EXPECT_TRUE(String("ab") == "ab");
	// The terminated text ends where the string has its embedded zero; comparing must go on to the
	// length, or the two would seem equal.
	EXPECT_FALSE(String("a\0b", 3) == "a");
	EXPECT_FALSE(String("a") == "ab");
}

TEST(StringEdit, EraseChopAndDropLastChar) {
	struct Row {
		const char *text;
		uint32 p, n;
		const char *expected;
	};
	const Row rows[] = {
	    {"ab", 3, 0, "ab"}, // length 0 does nothing, whatever the position
	    {"abcdef", 2, 2, "abef"}, {"abcdef", 2, String::npos, "ab"}, {"abcdef", 4, 100, "abcd"}, {"abcdef", 0, 6, ""},
	};
	for (const Row &r : rows) {
		String s(r.text);
		s.erase(r.p, r.n);
		EXPECT_EQ(str(s), r.expected) << r.text << " " << r.p << " " << r.n;
	}
	String heap(40, 'h');
	// Without a length, erase removes the rest of the text; an emptied heap string returns to
	// inline storage.
	heap.erase(0);
	EXPECT_TRUE(P::intern(heap));
	EXPECT_TRUE(heap.empty());

	String c(30, 'c');
	c.chop(29);
	EXPECT_EQ(str(c), "c");
	// Only one character is left, and chopping more than there is empties the string instead of
	// wrapping the size.
	c.chop(5);
	EXPECT_TRUE(c.empty());
	EXPECT_TRUE(P::intern(c));

	String d("xy");
	d.dropLastChar();
	d.dropLastChar();
	// The third call meets an empty string and must do nothing.
	d.dropLastChar();
	EXPECT_TRUE(d.empty());

	String e("abc");
	// The returned iterator points at the character that moved into the gap, 'c' at index 1.
	String::iterator it = e.erase(e.begin() + 1);
	EXPECT_EQ(*it, 'c');
	EXPECT_EQ(str(e), "ac");
}

TEST(StringEdit, ReplaceFormsMatchStdString) {
	std::string ref = "hello world";
	String s(ref.c_str());
	s.replace(6, 5, String("there"));
	ref.replace(6, 5, "there");
	EXPECT_EQ(str(s), ref);
	// The last two arguments choose the part of the source to use: five characters from offset 0,
	// "HELLO".
	s.replace(0, 5, "HELLO WIDE", 0, 5);
	EXPECT_EQ(str(s), "HELLO there");
	s.replace(s.begin() + 5, s.end(), "!");
	EXPECT_EQ(str(s), "HELLO!");
	s.replace('L', 'l');
	EXPECT_EQ(str(s), "HEllO!");
}

TEST(StringEdit, TrimCaseAndNumbers) {
	String t(" \t\n ab c \r\v\f");
	t.trim();
	EXPECT_EQ(str(t), "ab c");
	String spaces("   ");
	spaces.trim();
	EXPECT_TRUE(spaces.empty());

	// A code point whose low byte is a space is no space.
	const char32_t wide[] = {U' ', U' ', U'a', U'b', U' ', 0};
	U32String u(wide);
	u.trim();
	EXPECT_EQ(u, U32String(U"ab"));
	// 0x10020 would look like a space after a cut to 16 bits as well, so the comparison must use
	// the full code point.
	const char32_t odd[] = {0x120, U'a', 0x10020, 0};
	U32String v(odd);
	v.trim();
	EXPECT_EQ(v.size(), 3u);

	// Case changes touch ASCII letters only; the byte 0xC4 passes through both conversions
	// unchanged.
	String mixed("AbC\xC4z");
	mixed.toLowercase();
	EXPECT_EQ(str(mixed), "abc\xC4z");
	mixed.toUppercase();
	EXPECT_EQ(str(mixed), "ABC\xC4Z");

	struct Row {
		const char *text;
		uint64 numeric, decimal;
	};
	// numericValue picks the base from the prefix: "0x" for 16, a leading 0 for 8, otherwise 10.
	// It stops at the first character that is no digit of that base, so "017a" is 1 * 8 + 7 = 15
	// and "09" is 0. decimalValue reads base 10 throughout and stops at the x of "0x1F" with 0.
	// The last row is the largest 64-bit value.
	const Row rows[] = {{"0x1F", 31, 0},
	                    {"017", 15, 17},
	                    {"19", 19, 19},
	                    {"09", 0, 9},
	                    {"017a", 15, 17},
	                    {"", 0, 0},
	                    {"0x", 0, 0},
	                    {"0", 0, 0},
	                    {"12ab", 12, 12},
	                    {"0xfFz", 255, 0},
	                    {"18446744073709551615", 18446744073709551615ull, 18446744073709551615ull}};
	for (const Row &r : rows) {
		EXPECT_EQ(String(r.text).numericValue(), r.numeric) << r.text;
		EXPECT_EQ(String(r.text).decimalValue(), r.decimal) << r.text;
	}
}

TEST(StringEdit, WordWrap) {
	struct Row {
		const char *text;
		uint32 width;
		const char *expected;
	};
	// A line that grows too long breaks at its last space, which becomes the newline; in the first
	// row that is the space at index 9. Without a space a newline is inserted after the width, so
	// the text gets longer. A newline already present starts the count again.
	const Row rows[] = {
	    {"aaaa bbbb cccc", 10, "aaaa bbbb\ncccc"},
	    {"abcdefghijkl", 10, "abcdefghij\nkl"},
	    {"abcdefghijklmnopqrstuvwxy", 10, "abcdefghij\nklmnopqrst\nuvwxy"},
	    {"short", 10, "short"},
	    {"ab\ncdefgh ij", 5, "ab\ncdefg\nh ij"},
	    {"abcde fgh", 5, "abcde\nfgh"}, // the space that overflows is the break
	    {"a b c d e f", 3, "a b\nc d\ne f"},
	    {"anything at all", 0, "anything at all"}, // 0: no wrapping
	};
	for (const Row &r : rows) {
		String s(r.text);
		s.wordWrap(r.width);
		EXPECT_EQ(str(s), r.expected) << r.text << " / " << r.width;
	}
}

TEST(StringHash, SameRuleForAllWidths) {
	EXPECT_EQ(String().hash(), 0u);
	EXPECT_EQ(String("a").hash(), 3826102752u);
	EXPECT_EQ(U32String(U"a").hash(), 3826102752u);
	// A byte read as signed would be negative and differ from the code point 0xE9.
	EXPECT_EQ(String("\xE9").hash(), U32String(U"\u00E9").hash()); // bytes count unsigned
	EXPECT_NE(String("ab").hash(), String("ba").hash());
}

TEST(StringZeroCharacters, StoredWithAWarning) {
	TestSupport::LogCapture log;
	String s("ab");
	s += '\0';
	s.insertChar('\0', 0);
	EXPECT_EQ(s.size(), 4u);
	EXPECT_EQ(str(s), std::string("\0ab\0", 4));
	EXPECT_THAT(log.warnings(), ElementsAre("Adding \\0 to String. This is permitted, but can have unwanted "
	                                        "consequences. (This warning will be removed later.)",
	                                        "Inserting \\0 into String. This is permitted, but can have unwanted "
	                                        "consequences. (This warning will be removed later.)"));

	// Drops the two warnings expected above, so that the final check covers only the constructors,
	// which must stay silent.
	log.clear();
	// A zero character given to the constructor means no text, whereas appending one stores it.
	String fromChar('\0');
	EXPECT_TRUE(fromChar.empty());
	String withZeros("a\0b\0", 4);
	EXPECT_EQ(withZeros.size(), 4u);
	EXPECT_EQ(withZeros.find('b'), 2u);
	EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST(StringDeathTest, BadIndexesAndPointersAreAssertions) {
	String s("abc");
	const String &cs = s;
	// Index 3 is where the terminator sits, but the index operator does not reach it.
	EXPECT_DEATH((void)cs[3], "idx < _size");
	EXPECT_DEATH((void)s[7], "idx < _size");
	EXPECT_DEATH(s.setChar('x', 3), "p < _size");
	EXPECT_DEATH(s.deleteChar(3), "p < _size");
	EXPECT_DEATH(s.erase(3, 1), "p < _size");
	EXPECT_DEATH(s.insertChar('x', 4), "p <= _size");
	EXPECT_DEATH(String(s.c_str() + 2, s.c_str()), "endP >= beginP");
	// The dots match the quote characters around the expression in the assertion message.
	EXPECT_DEATH(String((const char *)nullptr, 3), "Assertion .str. failed");
	EXPECT_DEATH(String(3, '\0'), "Assertion .c. failed");
	EXPECT_DEATH(s.append(s.c_str() + 2, s.c_str()), "endP >= beginP");
}

// Sizes that no 32-bit length can hold end with an allocation error, never a wrapped size.
TEST(StringDeathTest, ImpossibleSizesAreFatal) {
	String s("ab");
	// In 32 bits 2 + 0xFFFFFFFF wraps to 1, which would seem to fit the inline storage.
	EXPECT_DEATH(s.appendChars(0xFFFFFFFF, 'x'), "Common::BaseString: failure to allocate");
	// The sum is 0xFFFFFFFF and still fits 32 bits; only the slot for the terminator takes it past
	// the limit.
	EXPECT_DEATH(s.appendChars(0xFFFFFFFD, 'x'), "Common::BaseString: failure to allocate");
	EXPECT_DEATH(String("x", 0xFFFFFFFF), "Common::BaseString: failure to allocate");
	EXPECT_DEATH(String(0xFFFFFFFF, 'x'), "Common::BaseString: failure to allocate");
	String null;
	// A null pointer without a length is an empty string, while null with a length is the
	// assertion tested above.
	EXPECT_EQ(String((const char *)nullptr).size(), 0u);
}

namespace {
// Counts the mutexes made through the system object.
class CountingSystem : public TestSupport::TestSystem {
public:
	Common::MutexInternal *createMutex() override {
		// Counts first and then hands over to the base class, so a request for a mutex would still
		// be served and show up only in the count.
		++_made;
		return TestSupport::TestSystem::createMutex();
	}
	int _made = 0;
};
} // namespace

// The pool's lock is a plain mutex: sharing works the same before, during and after the
// system object's life, and never asks the system for a mutex.
TEST(StringSharing, PoolLockNeedsNoSystemObject) {
	// Kept so that the global can be restored before the two local system objects go out of scope.
	OSystem *previous = g_system;
	CountingSystem system;
	g_system = &system;
	{
		String a(40, 'a'), b(40, 'b');
		String c(a), d(b);
		EXPECT_EQ(P::owners(a), 2);
		// Making the copies above has created the pool, which shows that the counting really went
		// through it.
		ASSERT_NE(Common::g_refCountPool, nullptr);
	}
	g_system = nullptr;
	{
		String a(40, 'a');
		String c(a);
		EXPECT_EQ(P::owners(a), 2);
	}
	CountingSystem starting;
	// The system object exists here but reports that its backend is not ready yet, as during
	// startup.
	starting.setBackendInitialized(false);
	g_system = &starting;
	{
		String a(40, 'a');
		String c(a);
		EXPECT_EQ(P::owners(a), 2);
	}
	g_system = previous;
	// Zero for both systems: the copies above, made with each of them installed, did not ask for a
	// mutex.
	EXPECT_EQ(system._made, 0);
	EXPECT_EQ(starting._made, 0);
}
