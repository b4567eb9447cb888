#include "common/list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template<class T>
std::vector<T> toStd(const Common::List<T> &l) {
	std::vector<T> v;
	for (typename Common::List<T>::const_iterator it = l.begin(); it != l.end(); ++it)
		v.push_back(*it);
	return v;
}

TEST(List, InsertEraseAndOrder) {
	Common::List<int> l;
	EXPECT_TRUE(l.empty());
	l.push_back(2);
	l.push_back(3);
	l.push_front(1);
	auto it = l.begin();
	++it;
	l.insert(it, 9); // before the 2
	EXPECT_EQ(toStd(l), (std::vector<int>{1, 9, 2, 3}));
	EXPECT_EQ(l.size(), 4u);

	it = l.erase(it); // erasing the 2 gives the 3
	EXPECT_EQ(*it, 3);
	l.pop_front();
	l.pop_back();
	EXPECT_EQ(toStd(l), (std::vector<int>{9}));
	EXPECT_EQ(l.front(), 9);
	EXPECT_EQ(l.back(), 9);

	l.clear();
	EXPECT_TRUE(l.empty());
	EXPECT_TRUE(l.begin() == l.end());
}

TEST(List, AssignmentReusesAndTrims) {
	const struct {
		std::vector<std::string> target;
		std::vector<std::string> source;
	} cases[] = {
	    {{"a", "b", "c"}, {"x"}},
	    {{"a"}, {"x", "y", "z"}},
	    {{}, {"x"}},
	    {{"a"}, {}},
	};
	for (const auto &c : cases) {
		Common::List<std::string> target, source;
		for (const auto &s : c.target)
			target.push_back(s);
		for (const auto &s : c.source)
			source.push_back(s);
		target = source;
		EXPECT_EQ(toStd(target), c.source);
		Common::List<std::string> copy(source);
		EXPECT_EQ(toStd(copy), c.source);
	}
}

TEST(List, RemoveDropsEveryMatch) {
	Common::List<int> l{1, 2, 1, 3, 1};
	l.remove(1);
	EXPECT_EQ(toStd(l), (std::vector<int>{2, 3}));
}

TEST(List, EmptyListChecks) {
	Common::List<int> l;
	EXPECT_DEATH(l.pop_front(), "Assertion `!empty\\(\\)' failed");
	EXPECT_DEATH(l.pop_back(), "Assertion `!empty\\(\\)' failed");
	EXPECT_DEATH(l.erase(l.end()), "Assertion `pos != end\\(\\)' failed");
	Common::List<int>::iterator unset;
	EXPECT_DEATH(*unset, "Assertion `_node' failed");
}

} // namespace
