/*
 * The process-wide stage that the header's functions read and set; starts as unchanged.
 */
#include "common/run_files_stage.hpp"

namespace taven::run_files_detail {

std::atomic<int> stage{0};

}  // namespace taven::run_files_detail
