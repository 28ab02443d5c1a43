// Texts inside the double quotes of a one-line XML tag: the one escaping rule of every file the
// library writes (calibrations, landmarks, matrices), and its reverse.
#pragma once

#include <string>
#include <string_view>

// Appends Text (UTF-8) escaped: "&", the double quote, "<" and ">" as their predefined entities;
// control characters (which would break the one-line layout) and characters that Windows-1252
// cannot hold (the files' code page) as numeric character references "&#N;". Everything else is
// copied as it is.
void AppendXmlEscaped(std::string& Out, const std::string& Text);
std::string XmlEscaped(const std::string& Text);

// The reverse: the five predefined entities and numeric references (decimal or "&#x" hex) to a
// Unicode scalar value become their character (UTF-8); any other "&" stays as written, as in
// files written before escaping.
std::string XmlUnescaped(std::string_view Text);
