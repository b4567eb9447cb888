// The HQ blocks of RGB565 pixels at factor 3, for chains through one row.
#include "graphics/scaler/hq_walk.h"

VANTREL_HQ_DEFINE_TABLE(kHQLayout565, Layout565, 3, false)
