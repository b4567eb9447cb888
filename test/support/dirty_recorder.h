#ifndef TEST_SUPPORT_DIRTY_RECORDER_H
#define TEST_SUPPORT_DIRTY_RECORDER_H

// A managed surface at the top of a chain that keeps every dirty rectangle reaching it:
//   TestSupport::DirtyRecorder top(100, 100, format);
//   sub.clear(0);
//   EXPECT_EQ(top.dirty, (std::vector<TestSupport::RectValue>{{10, 20, 50, 60}}));

#include "graphics/managed_surface.h"

#include <ostream>
#include <vector>

namespace TestSupport {

struct RectValue {
	int left, top, right, bottom;
	bool operator==(const RectValue &o) const {
		return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
	}
};

inline std::ostream &operator<<(std::ostream &os, const RectValue &r) {
	return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

class DirtyRecorder : public Graphics::ManagedSurface {
public:
	std::vector<RectValue> dirty;

	DirtyRecorder() {}
	// Created, with the report of its own creation dropped.
	DirtyRecorder(int16 width, int16 height, const Graphics::PixelFormat &f) {
		create(width, height, f);
		dirty.clear();
	}
	void addDirtyRect(const Common::Rect &r) override { dirty.push_back({r.left, r.top, r.right, r.bottom}); }
};

} // namespace TestSupport

#endif
