// The HQ blocks of 32-bit pixels with the alpha in the high byte at factor 3, for chains through one row.
#include "graphics/scaler/hq_walk.h"

VANTREL_HQ_DEFINE_TABLE(kHQLayoutAlphaHigh, LayoutAlphaHigh, 3, false)
