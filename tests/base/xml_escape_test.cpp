// The one escaping rule of the files' quoted texts, and how block identifiers are matched: new
// files hold entities, older ones "?" for a double quote, "<" and ">".
#include <gtest/gtest.h>

#include <string>

#include "KVL_streams.h"
#include "KVL_xmlescape.h"
#include "xml_sources.h"

namespace {

TEST(XmlEscape, EntitiesAndReferencesRoundTrip) {
  const struct {
    std::string Text;
    std::string Escaped;
  } cases[] = {
      {"plain", "plain"},
      {"say \"hi\" <b> & 'c'", "say &quot;hi&quot; &lt;b&gt; &amp; 'c'"},
      {"Zürich € 5", "Zürich € 5"},              // Windows-1252 holds these
      {"tab\there\r\n", "tab&#9;here&#13;&#10;"},  // would break the one-line layout
      {"Ω Ā", "&#937; &#256;"},                    // beyond Windows-1252
      {"&amp;", "&amp;amp;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(XmlEscaped(c.Text), c.Escaped) << c.Text;
    EXPECT_EQ(XmlUnescaped(c.Escaped), c.Text) << c.Escaped;
  }
}

TEST(XmlEscape, UnknownReferencesStayAsWritten) {
  EXPECT_EQ(XmlUnescaped("AT&T &nbsp; &#xD800; &#1234567890; &#; &amp"),
            "AT&T &nbsp; &#xD800; &#1234567890; &#; &amp");
  EXPECT_EQ(XmlUnescaped("&#x41;&#66;&apos;&QUOT;"), "AB'&QUOT;");
}

// Identifiers with each special character: found under the same identifier in the file written
// now, and in the form that files written before escaping hold.
TEST(XmlEscape, BlockIdentifiersOldAndNewAreFound) {
  const struct {
    std::string Id;
    std::string OldForm;
  } cases[] = {
      {"Say \"Hi\"", "say ?hi?"}, {"<Town>", "?town?"}, {"R&D", "R&D"},
      {"Tab\there", "tab\there"}};
  for (const auto& c : cases) {
    const std::string written = XmlBlockStartLine("gmlandmarks", c.Id);
    EXPECT_EQ(XmlHeaderValue(written, "id"), XmlEscaped(c.Id));
    EXPECT_TRUE(IsDataBlockStartLine(written, "gmlandmarks", c.Id)) << written;
    const std::string old = "<gmlandmarks sig=\"DURERodov\" vers=\"1.0\" id=\"" + c.OldForm + "\">";
    TMemoryStream stream = StreamOf("\r\n" + old + "\r\n</gmlandmarks>\r\n");
    std::string startLine;
    ASSERT_TRUE(FindDataBlock(stream, "GMLandmarks", c.Id, startLine)) << old;
    EXPECT_EQ(startLine, old);
  }
  // Another identifier is not found.
  EXPECT_FALSE(IsDataBlockStartLine(XmlBlockStartLine("m", "a\"b"), "m", "a<b"));
  EXPECT_FALSE(IsDataBlockStartLine(XmlBlockStartLine("m", "Ω"), "m", "?"));
}

}  // namespace
