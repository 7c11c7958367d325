#include "segmentation/segmenter/segmenter_boundary_model.h"

namespace vorlane {

const SegmenterBoundaryModel& SegmenterBoundaryModel::standard() {
  // Until the transformer engine is part of the library, the segmenter runs
  // with the model switched off.
  static const SegmenterBoundaryModel off;
  return off;
}

}  // namespace vorlane
