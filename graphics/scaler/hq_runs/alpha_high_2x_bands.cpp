// The HQ blocks of 32-bit pixels with the alpha in the high byte at factor 2, for chains through a band of rows.
#include "graphics/scaler/hq_walk.h"

VANTREL_HQ_DEFINE_TABLE(kHQLayoutAlphaHigh, LayoutAlphaHigh, 2, true)
