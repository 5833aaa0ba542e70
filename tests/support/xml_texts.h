#pragma once

// Reads an XML document with expat for the tests: whether it is well-formed,
// its root element with namespace, and the text of chosen elements in order.

#include <expat.h>

#include <string>
#include <vector>

struct XmlTexts {
    bool wellFormed = false;
    std::string error;
    std::string root;                 // "namespace-uri name", e.g. "http://www.w3.org/2000/svg svg"
    std::vector<std::string> titles;  // text of every <title>
    std::vector<std::string> texts;   // text of every <text>
    std::vector<std::string> classes; // class attribute of every element that has one
};

namespace xml_texts_detail {

struct State {
    XmlTexts result;
    int depth = 0;
    std::string* collecting = nullptr;
};

// Names arrive as "uri name" (the separator is a space).
inline std::string LocalName(const XML_Char* name)
{
    const std::string full = name;
    const std::size_t space = full.rfind(' ');
    return space == std::string::npos ? full : full.substr(space + 1);
}

inline void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto& state = *static_cast<State*>(data);
    if (state.depth++ == 0)
        state.result.root = name;
    for (int k = 0; attributes[k] != nullptr; k += 2)
        if (std::string(attributes[k]) == "class")
            state.result.classes.emplace_back(attributes[k + 1]);
    const std::string local = LocalName(name);
    if (local == "title")
        state.collecting = &state.result.titles.emplace_back();
    else if (local == "text")
        state.collecting = &state.result.texts.emplace_back();
}

inline void XMLCALL OnEnd(void* data, const XML_Char* /*name*/)
{
    auto& state = *static_cast<State*>(data);
    --state.depth;
    state.collecting = nullptr;
}

inline void XMLCALL OnText(void* data, const XML_Char* text, int length)
{
    auto& state = *static_cast<State*>(data);
    if (state.collecting != nullptr)
        state.collecting->append(text, static_cast<std::size_t>(length));
}

} // namespace xml_texts_detail

inline XmlTexts ReadXmlTexts(const std::string& document)
{
    using namespace xml_texts_detail;
    State state;
    XML_Parser parser = XML_ParserCreateNS("UTF-8", ' ');
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    const bool parsed =
        XML_Parse(parser, document.data(), static_cast<int>(document.size()), XML_TRUE) == XML_STATUS_OK;
    state.result.wellFormed = parsed;
    if (!parsed)
        state.result.error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                             std::to_string(XML_GetCurrentLineNumber(parser));
    XML_ParserFree(parser);
    return state.result;
}
