#pragma once
// One entry of a recent-logon list: when the logon was made, the INI file
// that holds its options, and the text the user picks it by. Its line form is
// Time + "|" + IniFile + "|" + Description.
#include <string>

class TStoreInfoDesc {
public:
    std::string Time;         // "yyyy-mm-dd hh:nn:ss"
    std::string IniFile;      // full path of the per-logon INI file
    std::string Description;  // the connection text

    std::string Format() const;
    // Empties the three fields, then reads the line form (blanks and control
    // characters around the line are dropped; a "|" inside the description
    // stays part of it). Returns false, with the fields empty, for a line
    // with fewer than three fields.
    bool Parse(const std::string& text);
};
