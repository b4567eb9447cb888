#ifndef TEST_QUARN_SUPPORT_MAC_RESOURCE_FILE_H
#define TEST_QUARN_SUPPORT_MAC_RESOURCE_FILE_H

// The resource forks of the tests: the test-game writer's, which writes the executables of
// written Macintosh games from the same code.

#include "mac_resources.h"

namespace QuarnTest {

using testgame::cicnResource;
using testgame::cntlResource;
using testgame::DitlItem;
using testgame::ditlResource;
using testgame::dlogResource;
using testgame::idData;
using testgame::MacResource;
using testgame::menuBarResource;
using testgame::menuResource;
using testgame::pictResource;
using testgame::putBE;
using testgame::resourceFork;
using testgame::strsResource;
using testgame::StrsRow;

} // namespace QuarnTest

#endif
