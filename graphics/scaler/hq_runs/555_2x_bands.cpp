// The HQ blocks of RGB555 pixels at factor 2, for chains through a band of rows.
#include "graphics/scaler/hq_walk.h"

VANTREL_HQ_DEFINE_TABLE(kHQLayout555, Layout555, 2, true)
