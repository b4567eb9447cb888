// The HQ blocks of 32-bit pixels with the alpha in the low byte at factor 2, for chains through one row.
#include "graphics/scaler/hq_walk.h"

VANTREL_HQ_DEFINE_TABLE(kHQLayoutAlphaLow, LayoutAlphaLow, 2, false)
