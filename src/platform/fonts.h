#pragma once

// Font family names as the windows were designed with them, mapped to the
// faces installed here.

#include <QString>

#include <string>

// The installed family that draws text set in family: the family itself when
// it is installed, else the first installed face the application names as
// its substitute (QFont::insertSubstitutions), else the name unchanged, left
// to the font system's own search. Looked up once per name and remembered.
QString InstalledFamily(const std::string& family);
