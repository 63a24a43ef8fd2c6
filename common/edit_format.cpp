// placeholder until the formatting library lands
#include "common/edit_format.hpp"
namespace taven {
std::string format_i(std::int64_t v, int, int) { return std::to_string(v); }
std::string format_f(double v, int, int) { return std::to_string(v); }
std::string format_es(double v, int, int, int) { return std::to_string(v); }
std::string format_g(double v, int, int) { return std::to_string(v); }
std::string format_a(std::string_view t, int) { return std::string(t); }
}
