// The plots' XML writer: layout of the document and escaping that an XML
// reader undoes to the very text that was written.

#include "render/xml_writer.h"
#include "xml_texts.h"

#include <gtest/gtest.h>

// Each level indents four spaces, and an element without content closes as a single empty tag.
TEST(XmlWriter, NestsIndentsAndClosesEmptyElements)
{
    XmlWriter xml;
    xml.Start("svg");
    xml.Attribute("width", "10");
    xml.Start("g");
    xml.Start("line");
    xml.End();
    xml.Start("text");
    xml.Text("1a + 1b");
    xml.End();
    xml.End();
    xml.Start("title");
    xml.End();
    // The svg element is never ended, so Finish closes it after adding the declaration.
    EXPECT_EQ(xml.Finish(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<svg width=\"10\">\n"
                            "    <g>\n"
                            "        <line/>\n"
                            "        <text>1a + 1b</text>\n"
                            "    </g>\n"
                            "    <title/>\n"
                            "</svg>\n");
}

class XmlWriterEscapes : public testing::TestWithParam<std::string> {};

// The same text goes into an attribute and a text node. The reader must return it unchanged from
// both, so the escaping must suit both places.
TEST_P(XmlWriterEscapes, ReaderGetsTheTextBackInAttributeAndText)
{
    XmlWriter xml;
    xml.Start("svg");
    xml.Start("text");
    xml.Attribute("class", GetParam());
    xml.Text(GetParam());
    const XmlTexts read = ReadXmlTexts(xml.Finish());
    ASSERT_TRUE(read.wellFormed) << read.error;
    ASSERT_EQ(read.texts.size(), 1u);
    EXPECT_EQ(read.texts[0], GetParam());
    ASSERT_EQ(read.classes.size(), 1u);
    EXPECT_EQ(read.classes[0], GetParam());
}

// Cases cover markup characters, both quote kinds, the CDATA end sequence, tab and newline (which
// a reader normalises in attributes unless escaped), text that already looks like an entity, and a
// non-ASCII character.
INSTANTIATE_TEST_SUITE_P(Markup, XmlWriterEscapes,
                         testing::Values("a < b & c > d", "\"quoted\" and 'single'", "]]> ends a section",
                                         "tab\tand\nline", "&amp; stays literal", "middle \u00b7 dot"));
