#pragma once

// A small XML writer for the plots: elements, attributes and text, escaped,
// one element per line indented four spaces a level, an element holding only
// text kept on its line and an empty one closed as "<name/>".

#include <string>
#include <vector>

class XmlWriter {
public:
    // Starts the document with its XML declaration.
    XmlWriter();

    // Opens an element inside the open one; attributes may follow until
    // anything else is written into it.
    void Start(const char* name);
    void Attribute(const char* name, const std::string& value);
    void Text(const std::string& text);
    void End();

    // Closes every open element and returns the document, ending in a line break.
    std::string Finish();

private:
    struct Open {
        std::string name;
        bool hasElements = false;
    };

    void CloseStartTag();

    std::string out_;
    std::vector<Open> open_;
    bool startTagOpen_ = false;
};
