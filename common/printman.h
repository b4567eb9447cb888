#ifndef COMMON_PRINTMAN_H
#define COMMON_PRINTMAN_H

#include "common/str.h"

namespace Common {

// The printing service: one copy by default, and the job name the backend gives it.
class PrintingManager {
public:
	PrintingManager() : _copies(1) {}
	virtual ~PrintingManager() {}

	int copies() const { return _copies; }
	const String &jobName() const { return _jobName; }
	void setJobName(const String &name) { _jobName = name; }

protected:
	int _copies;
	String _jobName;
};

} // namespace Common

#endif
