#pragma once
// The state of the main window that lives on between starts, and its load
// from and save to the three files in the settings folder (SettingsFolder):
//   "lurven.ini"  profile file: sections FILES (File1, File2, FileRes),
//                 ANY (YesASCII, YesHEX, YesDEC, YesBIN), ANY1 (YesDISP, YesWINCyr)
//   "Files1.ini"  history of the file N 1 field
//   "Files2.ini"  history of the file N 2 field
// Texts in SettingsState are UTF-8; on disk they are 1251 bytes, or marked
// UTF-8 for a text that 1251 cannot hold (see StoredText). A text or item containing a
// line break is stored cut at its first CR, LF or NUL.

#include <cstddef>
#include <string>
#include <vector>

#include "settingserror.h"

namespace kvirlon {

struct SettingsState {
    std::string file1;                  // ComboBox1 text
    std::string file2;                  // ComboBox2 text
    std::string fileRes;                // Edit1 text
    bool ascii = true;                  // CheckBox1
    bool hex = true;                    // CheckBox2
    bool dec = true;                    // CheckBox3
    bool bin = true;                    // CheckBox4
    bool disp = true;                   // CheckBox5
    bool winCyr = true;                 // CheckBox6
    std::vector<std::string> history1;  // ComboBox1 items, top first
    std::vector<std::string> history2;  // ComboBox2 items, top first
    friend bool operator==(const SettingsState&, const SettingsState&) = default;
};

// The most items a history list keeps when saved.
inline constexpr std::size_t kHistoryLimit = 50;

// The folder `dir` is joined with a file name by a '/' unless it already
// ends in one; that joined path is the one named in error texts.
std::string settingsPath(const std::string& dir, const char* name);

// Fills `out` from the files in `dir`, step by step in this order:
//   1. history1 from "Files1.ini" when HistoryFile::exists(), else untouched;
//   2. history2 from "Files2.ini" likewise;
//   3. file1, file2, fileRes from FILES (missing: empty text);
//   4. ascii, hex, dec, bin from ANY, then disp, winCyr from ANY1 (see
//      parseCheck; missing: ticked).
// A missing or unreadable settings file gives the defaults, silently.
// A history file that exists but cannot be read leaves its list untouched,
// and the other steps still run; when every step has run, the first such
// failure is thrown: the SettingsError of HistoryFile::load ("Cannot open
// file <path>").
void LoadSettings(const std::string& dir, SettingsState& out);

// Writes `state` to the files in `dir`, in this order:
//   1. File1, File2, FileRes in FILES, each key written to disk by its own write;
//   2. YesASCII, YesHEX, YesDEC, YesBIN in ANY, YesDISP, YesWINCyr in ANY1,
//      "1" for ticked and "0" for unticked;
//   3. history1, then history2, cut to kHistoryLimit items by deleting the
//      last ones (in `state` itself, so the caller can show the cut lists);
//   4. "Files1.ini" from history1, then "Files2.ini" from history2.
// The first failure ends the save; the steps after it are not done:
//   SettingsError("Unable to write to <dir>/lurven.ini") from steps 1-2,
//   SettingsError("Cannot create file <path>") or ("Stream write error") from step 4.
void SaveSettings(const std::string& dir, SettingsState& state);

// A check box value as stored: a whole number (optional blanks at the ends,
// optional '+' or '-', then decimal digits, any length) is unticked when it
// is zero and ticked otherwise; anything else (empty, words, "0x0", "1.0")
// is ticked, the default.
bool parseCheck(const std::string& value);

}  // namespace kvirlon
