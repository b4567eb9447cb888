#ifndef TEST_QUARN_ENGINE_SCRIPT_V5_ROWS_H
#define TEST_QUARN_ENGINE_SCRIPT_V5_ROWS_H

// What the version-5 instruction tests share: the mark that shows an instruction read exactly
// its operands, the row of a game correction, and the sweep over the opcode table.

#include "engines/quarn/quarn_v5.h"
#include "script_rig.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace QuarnTest {

inline bool contains(const std::string &text, const std::string &part) {
	return text.find(part) != std::string::npos;
}

// Runs the instruction as script `slot` and then a move of 1 into V100, which shows that the
// instruction read exactly its own operands.
inline std::string runThenMark(ScriptRig &rig, const std::string &instruction, int slot = 1) {
	rig.vm()._quarnVars[100] = 0;
	const std::string err = rig.runAs(slot, instruction + "\nmove V100, 1\nstopObjectCode");
	if (err.empty() && rig.vm()._quarnVars[100] != 1)
		return "the next instruction did not run";
	return err;
}

// n one-byte instructions that do nothing.
inline std::string dummies(int n) {
	std::string out;
	for (int i = 0; i < n; ++i)
		out += "dummy\n";
	return out;
}

// A game correction, run once with its conditions met and once without.
struct Correction {
	const char *name;
	int version;
	byte id;
	Common::Platform platform;
	uint32 features;
	int enhancements; // for the row with the conditions met
	int slot;
	std::string source;
	std::function<void(ScriptRig &, bool)> setup; // bool: the conditions are met
	std::function<void(ScriptRig &, bool, const std::string &)> check;
};

// Each row twice, with its conditions met and missed, on a rig that prepare readies; the row's
// code must run without a fatal error.
template<size_t N>
void runCorrections(const Correction (&rows)[N], const std::function<void(ScriptRig &)> &prepare) {
	for (const Correction &c : rows) {
		for (bool met : {true, false}) {
			SCOPED_TRACE(std::string(c.name) + (met ? ": conditions met" : ": conditions missed"));
			ScriptRig rig(c.version, c.features, c.id, c.platform, met ? c.enhancements : 0);
			prepare(rig);
			c.setup(rig, met);
			const std::string err = rig.runAs(c.slot, c.source + "\nstopObjectCode");
			EXPECT_EQ(err, "");
			c.check(rig, met, err);
		}
	}
}

// Every instruction of the family is in the version-5 table.
inline void expectFamilyBuilt(const std::set<std::string> &family) {
	ScriptRig rig(5);
	std::set<std::string> seen;
	for (int b = 0; b < 256; ++b) {
		const Quarn::OpcodeEntry &e = rig.vm()._opcodes[b];
		if (e.desc && family.count(e.desc))
			seen.insert(e.desc);
	}
	EXPECT_EQ(seen, family);
}

} // namespace QuarnTest

#endif
