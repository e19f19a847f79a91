// The history file reader on any file content, against an obvious
// splitter; then the items saved and read back unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "historyfile.h"
#include "settingserror.h"

namespace {

using kvirlon::fuzz::require;
using Items = std::vector<std::string>;

// A byte no list of paths holds: a control byte other than tab, LF, VT, FF
// and CR.
bool binary(unsigned char c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r';
}

bool hasMark(const std::string& text) {
    return text.starts_with("\xEF\xBB\xBF") || text.starts_with("\xFF\xFE") ||
           text.starts_with("\xFE\xFF");
}

// Cut at the first NUL; CR LF, LF and CR each end a line; a line end at the
// very end adds no item; a line longer than the limit is dropped. (Inputs
// that begin with a byte-order mark are read as text after it; they are
// skipped by the caller.)
Items expectedItems(std::string text) {
    text = text.substr(0, text.find('\0'));
    Items items;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (line.size() <= kvirlon::HistoryFile::kMaxItemBytes) items.push_back(line);
            line.clear();
        } else {
            line += text[i];
        }
    }
    if (!line.empty() && line.size() <= kvirlon::HistoryFile::kMaxItemBytes) items.push_back(line);
    return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    kvirlon::fuzz::writeScratch(content);
    const kvirlon::HistoryFile file(kvirlon::fuzz::scratchFile());

    std::optional<kvirlon::HistoryFile::Content> loaded;
    try {
        loaded = file.load();
    } catch (const kvirlon::SettingsError& e) {
        // A list that cannot be read faithfully is refused whole, never cut.
        require(e.failure() == kvirlon::SettingsError::Failure::ReadError &&
                    e.error() == kvirlon::SettingsError::kNotText,
                "an existing file loads or is refused as no text");
        bool plainAndClean = !hasMark(content);
        for (const char c : content)
            plainAndClean = plainAndClean && !binary(static_cast<unsigned char>(c));
        require(!plainAndClean, "a plain text without a control byte is never refused");
        return 0;
    }
    require(loaded.has_value(), "an existing file loads");
    const Items items = loaded->items;
    if (loaded->form != kvirlon::FileText::Form::Plain) {
        // Text after a byte-order mark: what is saved in that form reads back.
        file.save(items, loaded->form);
        require(file.load()->items == items, "the saved items read back in their form");
        return 0;
    }
    for (const char c : content)
        require(!binary(static_cast<unsigned char>(c)), "a plain list with a control byte loads");
    require(items == expectedItems(content), "load() against the obvious splitter");

    file.save(items);
    std::string saved;
    for (const std::string& item : items) saved += item + "\r\n";
    require(kvirlon::fuzz::readScratch() == saved, "save() writes each item and CR LF");
    require(file.load()->items == items, "the saved items read back");
    return 0;
}
