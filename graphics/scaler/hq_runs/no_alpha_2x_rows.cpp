// The HQ blocks of 32-bit pixels without alpha at factor 2, for chains through one row.
#include "graphics/scaler/hq_walk.h"

VANTREL_HQ_DEFINE_TABLE(kHQLayoutNoAlpha, LayoutNoAlpha, 2, false)
