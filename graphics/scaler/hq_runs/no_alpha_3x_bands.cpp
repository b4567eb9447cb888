// The HQ blocks of 32-bit pixels without alpha at factor 3, for chains through a band of rows.
#include "graphics/scaler/hq_walk.h"

VANTREL_HQ_DEFINE_TABLE(kHQLayoutNoAlpha, LayoutNoAlpha, 3, true)
