#ifndef ENGINES_QUARN_MACGUI_MACGUI_VARIANTS_H
#define ENGINES_QUARN_MACGUI_MACGUI_VARIANTS_H

// The four interface variants over the shared base.

#include "engines/quarn/macgui/macgui_indy3.h"
#include "engines/quarn/macgui/macgui_loom.h"
#include "engines/quarn/macgui/macgui_v5.h"
#include "engines/quarn/macgui/macgui_v6.h"

#endif
