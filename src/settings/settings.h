#pragma once
// The state of the main window that lives on between starts, and its load
// from and save to the three files in the settings folder (SettingsFolder):
//   "lurven.ini"  profile file: sections FILES (File1, File2, FileRes),
//                 ANY (YesASCII, YesHEX, YesDEC, YesBIN), ANY1 (YesDISP, YesWINCyr)
//   "Files1.ini"  history of the file N 1 field
//   "Files2.ini"  history of the file N 2 field
// Texts in SettingsState are UTF-8; in a plain file they are 1251 bytes, or
// marked UTF-8 for a text that 1251 cannot hold (see StoredText); a file
// saved with a byte-order mark keeps its form and every character. A text
// or item containing a line break is stored cut at its first CR, LF or NUL.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "filetext.h"
#include "settingserror.h"

namespace kvirlon {

struct SettingsState {
    std::string file1;                  // ComboBox1 text
    std::string file2;                  // ComboBox2 text
    std::string report;                 // Edit1 text
    bool ascii = true;                  // CheckBox1
    bool hex = true;                    // CheckBox2
    bool dec = true;                    // CheckBox3
    bool bin = true;                    // CheckBox4
    bool toPane = true;                 // CheckBox5
    bool to866 = true;                  // CheckBox6
    std::vector<std::string> history1;  // ComboBox1 items, top first
    std::vector<std::string> history2;  // ComboBox2 items, top first
    friend bool operator==(const SettingsState&, const SettingsState&) = default;
};

// The most items a history list keeps when saved.
inline constexpr std::size_t kHistoryLimit = 50;

// The folder `dir` is joined with a file name by a '/' unless it already
// ends in one; that joined path is the one named in error texts.
std::string settingsPath(const std::string& dir, const char* name);

// "lurven.ini" as the start read it (settings.cpp).
struct SettingsFileCopy;
// A list file as the start read it (settings.cpp).
struct ListFileCopy;

// What the start learnt about the three files, for the saves of the same
// session: which files could not be read (they are never written, so that
// nothing the user saved is lost), the form each list file was in, and the
// content of "lurven.ini" (so that a save need not read the file again
// while no one else has changed it; copies of a session share it).
struct SettingsSession {
    bool keepSettings = false;  // "lurven.ini" could not be read
    bool keepHistory1 = false;  // "Files1.ini" could not be read
    bool keepHistory2 = false;  // "Files2.ini" could not be read
    FileText::Form history1Form = FileText::Form::Plain;
    FileText::Form history2Form = FileText::Form::Plain;
    // The load failures, in the order of the steps (CannotOpen or ReadError).
    std::vector<SettingsError> failures;
    std::shared_ptr<const SettingsFileCopy> settingsCopy;  // none when missing or unread
    std::shared_ptr<const ListFileCopy> history1Copy;      // likewise
    std::shared_ptr<const ListFileCopy> history2Copy;
    // Made by LoadSettings, so that a list file without a copy was not
    // there at the start (a default session knows nothing of the start).
    bool loaded = false;
};

// Fills `out` from the files in `dir`, reading each file once, in this order:
//   0. temporaries that a crashed save left beside the three files are
//      removed (AtomicReplace::removeStale);
//   1. history1 from "Files1.ini" (HistoryFile::load; missing: untouched);
//   2. history2 from "Files2.ini" likewise;
//   3. file1, file2, report from FILES (missing: empty text);
//   4. ascii, hex, dec, bin from ANY, then toPane, to866 from ANY1 (see
//      parseCheck; missing: ticked).
// A list file that cannot be read faithfully (HistoryFile::decodeList) is
// one that cannot be read: ReadError with SettingsError::kNotText.
// Texts of a plain file are StoredText; those of a Unicode file (UTF-8 or
// UTF-16, see HistoryFile::decodeList) are its characters (a leading
// StoredText::kUtf8Mark is dropped).
// A missing file gives the defaults. A file that exists but cannot be read
// (an error, no access, not a regular file) leaves its values untouched,
// the other steps still run, and it is recorded in the result: marked to
// be kept, and its SettingsError in `failures`. Never throws SettingsError.
SettingsSession LoadSettings(const std::string& dir, SettingsState& out);

// Writes `state` to the files in `dir`, each file replaced once
// (AtomicReplace), in this order:
//   0. the folder `dir` is created (mode 0700) if it is not there;
//   1. "lurven.ini" (its other lines kept: taken from `session` while the
//      file still has the stamp it was read with, else read again now):
//      File1, File2, FileRes in FILES, then YesASCII, YesHEX,
//      YesDEC, YesBIN in ANY, YesDISP, YesWINCyr in ANY1, "1" for ticked
//      and "0" for unticked; a plain file gets StoredText, a Unicode one
//      the texts themselves, in its form;
//   2. history1, then history2, cut to kHistoryLimit items by deleting the
//      last ones (in `state` itself, so the caller can show the cut lists;
//      lines kept from a changed file, step 3, come before the cut);
//   3. "Files1.ini" from history1, then "Files2.ini" from history2, each in
//      the form it was read in (a new one plain). With a session of
//      LoadSettings, a list file that another program changed since the
//      start (its stamp differs, or it appeared)
//      is read again first: the lines it gained since the start that the
//      list lacks are put at the top of the list, in their order, before
//      the cut, so that they are kept (a file that can no longer be read
//      is left as it is, a failure of that file).
// A file that `session` marks to be kept is not touched (its list is still
// cut). Every file is tried, also after another one failed; afterwards the
// first failure is thrown, carrying the later ones (alsoFailed):
//   SettingsError UnableToWrite (lurven.ini, also when it can no longer be
//   read) from step 1, CannotCreate or WriteError from step 3. A failed
//   step leaves its file as it was. A symbolic link that another user owns
//   is never followed, neither at the load (the file then counts as one
//   that cannot be read) nor at the save (a failure of that file).
void SaveSettings(const std::string& dir, SettingsState& state,
                  const SettingsSession& session = {});

// A check box value as stored: a whole number (optional blanks of Blank at
// the ends, optional '+' or '-', then decimal digits, any length) is
// unticked when it is zero and ticked otherwise; anything else (empty, words, "0x0", "1.0")
// is ticked, the default.
bool parseCheck(const std::string& value);

}  // namespace kvirlon
