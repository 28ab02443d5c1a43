// Input text quoted into a message: a line of any length gives a message of bounded length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest quoted text, in bytes, before it is cut.
inline constexpr std::size_t kExcerptBytes = 40;

// Text between double quotes; a text longer than kExcerptBytes is cut at the character boundary
// before that length and marked with "..." after the closing quote.
std::string QuotedExcerpt(std::string_view Text);
