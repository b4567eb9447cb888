// The exit question on the terminal: answers typed on a pseudo-terminal, and a run whose
// input is no terminal.
#include "backends/events/default/console-confirmation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

const Common::U32String kMessage("Do you really want to quit?\nAny unsaved progress will be lost.");
const Common::U32String kQuit("Quit");
const Common::U32String kCancel("Cancel");

std::string readAll(FILE *f) {
	fflush(f);
	rewind(f);
	std::string s;
	char buf[256];
	size_t n;
	while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
		s.append(buf, n);
	return s;
}

// The answer typed on a terminal; "\x04" alone is the end of input.
bool askOnTerminal(const std::string &typed, std::string *shown = nullptr) {
	const int master = posix_openpt(O_RDWR | O_NOCTTY);
	EXPECT_GE(master, 0);
	EXPECT_EQ(0, grantpt(master));
	EXPECT_EQ(0, unlockpt(master));
	const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
	EXPECT_GE(slave, 0);
	EXPECT_EQ((ssize_t)typed.size(), write(master, typed.data(), typed.size()));
	FILE *in = fdopen(slave, "r");
	FILE *out = tmpfile();
	ConsoleExitConfirmation console(in, out);
	const bool answer = console.confirm(kMessage, kQuit, kCancel);
	if (shown)
		*shown = readAll(out);
	fclose(out);
	fclose(in);
	close(master);
	return answer;
}

} // namespace

TEST(ConsoleExitConfirmation, TheDefaultButtonOrAnEmptyLineConfirmsAnythingElseCancels) {
	const struct {
		const char *typed;
		bool confirmed;
	} rows[] = {
	    {"\n", true},   {"q\n", true},  {"Q\n", true},   {"quit\n", true},    {"  Quit \n", true},
	    {"\x04", true}, // the input ends: nobody can answer, the window must close all the same
	    {"c\n", false}, {"n\n", false}, {"no\n", false}, {"Cancel\n", false}, {"qq\n", false},
	};
	for (const auto &row : rows)
		EXPECT_EQ(row.confirmed, askOnTerminal(row.typed)) << "typed: " << row.typed;
	std::string shown;
	askOnTerminal("\n", &shown);
	EXPECT_EQ("Do you really want to quit?\nAny unsaved progress will be lost. [Quit/Cancel] ", shown);
}

TEST(ConsoleExitConfirmation, WithoutATerminalTheQuestionIsTakenAsConfirmed) {
	FILE *in = fopen("/dev/null", "r");
	ASSERT_NE(nullptr, in);
	FILE *out = tmpfile();
	ConsoleExitConfirmation console(in, out);
	EXPECT_TRUE(console.confirm(kMessage, kQuit, kCancel));
	EXPECT_EQ("Do you really want to quit?\nAny unsaved progress will be lost. [Quit/Cancel] No console to answer on: "
	          "Quit.\n",
	          readAll(out));
	fclose(out);
	fclose(in);
}
