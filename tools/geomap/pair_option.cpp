#include "pair_option.h"

#include "text_fields.h"

namespace geomap {

std::optional<std::pair<double, double>> ParseNumberPair(std::string_view text) {
  if (text.find(',') == std::string_view::npos) return std::nullopt;
  const auto numbers = ParseNumbers(text);
  if (!numbers || numbers->size() != 2) return std::nullopt;
  return std::pair{(*numbers)[0], (*numbers)[1]};
}

std::optional<std::pair<int32_t, int32_t>> ParseSize(std::string_view text, int32_t Max) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const auto width = ParseInteger(text.substr(0, x));
  const auto height = ParseInteger(text.substr(x + 1));
  if (!width || !height || *width < 1 || *height < 1 || *width > Max || *height > Max) {
    return std::nullopt;
  }
  return std::pair{*width, *height};
}

}  // namespace geomap
