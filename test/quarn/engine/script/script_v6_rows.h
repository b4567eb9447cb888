#ifndef TEST_QUARN_ENGINE_SCRIPT_V6_ROWS_H
#define TEST_QUARN_ENGINE_SCRIPT_V6_ROWS_H

// What the version-6 instruction tests share: code run as script 1 followed by a mark that shows
// it took exactly its own operands, and the pushes of operands.

#include "script_rig.h"

#include <initializer_list>
#include <string>

namespace QuarnTest {

// Runs the code as script 1 and then a store of 1 into V100: the store runs and the stack is
// empty only when the code took exactly what it pushed.
inline std::string runThenMarkV6(ScriptRig &rig, const std::string &code) {
	Quarn::QuarnEngine &vm = rig.vm();
	vm._quarnVars[100] = 0;
	vm._quarnStackPos = 0;
	const std::string err = rig.runAs(1, code + "\npushByte 1\nwriteWordVar V100\nstopObjectCode");
	if (!err.empty())
		return err;
	if (vm._quarnVars[100] != 1)
		return "the next instruction did not run";
	if (vm._quarnStackPos != 0)
		return "the stack keeps " + std::to_string(vm._quarnStackPos) + " values";
	return "";
}

// The pushes of the values, in order, as the stack instructions want them.
inline std::string pushes(std::initializer_list<int> values) {
	std::string s;
	for (int v : values)
		s += "pushWord " + std::to_string(v) + "\n";
	return s;
}

} // namespace QuarnTest

#endif
