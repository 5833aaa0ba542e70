/*
 * Builds an XML document in one string, keeping a stack of the open elements. Start leaves its tag
 * unclosed so that Attribute can add to it; the next Start, Text or End closes it, and End writes
 * "/>" when nothing came in between. Each open element records whether a child was started, which
 * decides whether its end tag goes on its own indented line.
 */
#include "render/xml_writer.h"

namespace {

// Attribute values also escape the quote and the white space that an XML
// reader would otherwise normalise to a space.
void AppendEscaped(std::string& out, const std::string& text, bool attribute)
{
    for (const char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        case '\n':
            out += attribute ? "&#10;" : "\n";
            break;
        case '\r':
            // Carriage returns are escaped in text as well, since an XML reader turns a bare CR
            // into a line feed.
            out += "&#13;";
            break;
        case '\t':
            out += attribute ? "&#9;" : "\t";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

XmlWriter::XmlWriter() : out_("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") {}

void XmlWriter::CloseStartTag()
{
    if (startTagOpen_)
        out_ += '>';
    startTagOpen_ = false;
}

void XmlWriter::Start(const char* name)
{
    CloseStartTag();
    // Marks the parent so that its end tag goes on a new line below its children.
    if (!open_.empty())
        open_.back().hasElements = true;
    out_ += '\n';
    out_.append(4 * open_.size(), ' ');
    out_ += '<';
    out_ += name;
    open_.push_back({name});
    startTagOpen_ = true;
}

void XmlWriter::Attribute(const char* name, const std::string& value)
{
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    AppendEscaped(out_, value, true);
    out_ += '"';
}

void XmlWriter::Text(const std::string& text)
{
    CloseStartTag();
    AppendEscaped(out_, text, false);
}

void XmlWriter::End()
{
    if (open_.empty())
        return;
    const Open element = open_.back();
    open_.pop_back();
    // Nothing was written inside since Start, so the element closes as "<name/>".
    if (startTagOpen_) {
        out_ += "/>";
        startTagOpen_ = false;
        return;
    }
    if (element.hasElements) {
        out_ += '\n';
        out_.append(4 * open_.size(), ' ');
    }
    out_ += "</" + element.name + ">";
}

std::string XmlWriter::Finish()
{
    while (!open_.empty())
        End();
    return out_ + "\n";
}
