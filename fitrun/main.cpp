// taven: fits surplus-production models to catch, effort and abundance-index series.
#include "common/console_program.hpp"
#include "fitrun/fitting_main.hpp"

int main(int argc, char** argv) { return taven::console_program_main(taven::run_taven, argc, argv); }
