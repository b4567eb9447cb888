// The HQ blocks of RGB565 pixels at factor 2, for chains through a band of rows.
#include "graphics/scaler/hq_walk.h"

VANTREL_HQ_DEFINE_TABLE(kHQLayout565, Layout565, 2, true)
