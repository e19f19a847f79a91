#include "settings.h"

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "atomicreplace.h"
#include "blank.h"
#include "cp1251.h"
#include "firstline.h"
#include "historyfile.h"
#include "profilefile.h"
#include "profiletext.h"
#include "settingsfolder.h"
#include "storedtext.h"

namespace kvirlon {

namespace {

constexpr const char* kSettingsName = "lurven.ini";
constexpr const char* kHistory1Name = "Files1.ini";
constexpr const char* kHistory2Name = "Files2.ini";

struct TextKey {
    const char* key;
    std::string SettingsState::*field;
};

// Section FILES, in the order the keys are read and written.
constexpr TextKey kTextKeys[] = {
    {"File1", &SettingsState::file1},
    {"File2", &SettingsState::file2},
    {"FileRes", &SettingsState::report},
};

struct CheckKey {
    const char* section;
    const char* key;
    bool SettingsState::*field;
};

// The six check boxes, in the order they are read and written.
constexpr CheckKey kCheckKeys[] = {
    {"ANY", "YesASCII", &SettingsState::ascii},  {"ANY", "YesHEX", &SettingsState::hex},
    {"ANY", "YesDEC", &SettingsState::dec},      {"ANY", "YesBIN", &SettingsState::bin},
    {"ANY1", "YesDISP", &SettingsState::toPane}, {"ANY1", "YesWINCyr", &SettingsState::to866},
};

// A text of a Unicode file as the window holds it: its characters, without
// the mark of StoredText that a plain file would have needed (a file once
// plain and then saved as Unicode by an editor keeps it).
std::string fromUnicode(std::string_view text) {
    if (!Cp1251::isValidUtf8(text)) return Cp1251::toUtf8(text);
    if (text.starts_with(StoredText::kUtf8Mark)) text.remove_prefix(StoredText::kUtf8Mark.size());
    return std::string(text);
}

// And back: a text that itself begins with the mark gets one more, so that
// reading drops only that one.
std::string toUnicode(std::string_view utf8) {
    utf8 = firstLine(utf8);
    if (utf8.starts_with(StoredText::kUtf8Mark))
        return std::string(StoredText::kUtf8Mark) + std::string(utf8);
    return std::string(utf8);
}

// A list's items as the window holds them (UTF-8).
std::vector<std::string> fromFile(std::vector<std::string> items, bool unicode) {
    for (std::string& item : items)
        item = unicode ? fromUnicode(item) : StoredText::fromStored(item);
    return items;
}

std::vector<std::string> toFile(const std::vector<std::string>& list, bool unicode) {
    std::vector<std::string> items;
    items.reserve(list.size());
    for (const std::string& item : list)
        items.push_back(unicode ? toUnicode(item) : StoredText::toStored(item));
    return items;
}

void cutHistory(std::vector<std::string>& list) {
    while (list.size() > kHistoryLimit) list.pop_back();
}

}  // namespace

struct SettingsFileCopy {
    ProfileText text;
    ProfileFile::Stamp stamp;
};

struct ListFileCopy {
    std::vector<std::string> items;  // as the window holds them
    ProfileFile::Stamp stamp;
};

std::string settingsPath(const std::string& dir, const char* name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + '/' + name;
}

namespace {

// Step 1 of SaveSettings: "lurven.ini" with the window's values.
void saveSettingsFile(const std::string& dir, const SettingsState& state,
                      const SettingsSession& session) {
    const ProfileFile file(settingsPath(dir, kSettingsName));
    const SettingsFileCopy* copy = session.settingsCopy.get();
    std::optional<ProfileText> reread;
    if (!copy || !file.hasStamp(copy->stamp)) {
        std::optional<ProfileFile::Content> content;
        try {
            content = file.readContent();
        } catch (const SettingsError& e) {
            throw SettingsError(SettingsError::Failure::UnableToWrite, file.path(), e.error());
        }
        reread.emplace(content ? std::move(content->bytes) : std::string());
    }
    const ProfileText& ini = reread ? *reread : copy->text;
    std::vector<std::string> texts;
    for (const TextKey& k : kTextKeys) {
        const std::string& text = state.*k.field;
        texts.push_back(ini.isUnicode() ? toUnicode(text) : StoredText::toStored(text));
    }
    std::vector<ProfileText::Assignment> assignments;
    for (std::size_t i = 0; i < std::size(kTextKeys); ++i)
        assignments.push_back({"FILES", kTextKeys[i].key, texts[i]});
    for (const CheckKey& k : kCheckKeys)
        assignments.push_back({k.section, k.key, state.*k.field ? "1" : "0"});
    const std::optional<ProfileText> changed = ini.withAll(assignments);
    file.replace(changed ? *changed : ini);
}

// Before a list file is replaced: when another program changed it since
// the start (or made it), the lines it gained that `items` lacks go to the
// top of `items`. Gives the form to write the file in.
FileText::Form keepAddedLines(const std::string& path, std::vector<std::string>& items,
                              FileText::Form form, const ListFileCopy* copy) {
    const HistoryFile file(path);
    if (copy && file.hasStamp(copy->stamp)) return form;
    std::optional<HistoryFile::Content> content;
    try {
        content = file.load();
    } catch (const SettingsError& e) {
        // Not replaced: a failure of the save.
        throw SettingsError(SettingsError::Failure::CannotCreate, path, e.error());
    }
    if (!content) return form;
    std::vector<std::string> loaded = copy ? copy->items : std::vector<std::string>{};
    std::vector<std::string> added;
    for (std::string& item :
         fromFile(std::move(content->items), content->form != FileText::Form::Plain)) {
        // Each line read at the start accounts for one equal line now.
        if (const auto at = std::find(loaded.begin(), loaded.end(), item); at != loaded.end()) {
            loaded.erase(at);
            continue;
        }
        if (std::find(items.begin(), items.end(), item) == items.end() &&
            std::find(added.begin(), added.end(), item) == added.end())
            added.push_back(std::move(item));
    }
    items.insert(items.begin(), std::make_move_iterator(added.begin()),
                 std::make_move_iterator(added.end()));
    return content->form;
}

}  // namespace

bool parseCheck(const std::string& value) {
    std::string_view number = Blank::trim(value);
    if (!number.empty() && (number.front() == '+' || number.front() == '-'))
        number.remove_prefix(1);
    if (number.empty()) return true;
    bool zero = true;
    for (const char c : number) {
        if (c < '0' || c > '9') return true;
        if (c != '0') zero = false;
    }
    return !zero;
}

SettingsSession LoadSettings(const std::string& dir, SettingsState& out) {
    SettingsSession session;
    session.loaded = true;
    const std::string iniPath = settingsPath(dir, kSettingsName);
    const std::string history1Path = settingsPath(dir, kHistory1Name);
    const std::string history2Path = settingsPath(dir, kHistory2Name);
    for (const std::string& path : {iniPath, history1Path, history2Path})
        AtomicReplace::removeStale(path);

    // A file that cannot be read keeps the other files from nothing.
    struct List {
        const std::string& path;
        std::vector<std::string>& items;
        bool& keep;
        FileText::Form& form;
        std::shared_ptr<const ListFileCopy>& copy;
    };
    for (const List& list : {List{history1Path, out.history1, session.keepHistory1,
                                  session.history1Form, session.history1Copy},
                             List{history2Path, out.history2, session.keepHistory2,
                                  session.history2Form, session.history2Copy}}) {
        try {
            if (std::optional<HistoryFile::Content> content = HistoryFile(list.path).load()) {
                list.form = content->form;
                list.items =
                    fromFile(std::move(content->items), content->form != FileText::Form::Plain);
                list.copy =
                    std::make_shared<const ListFileCopy>(ListFileCopy{list.items, content->stamp});
            }
        } catch (const SettingsError& e) {
            list.keep = true;
            session.failures.push_back(e);
        }
    }

    std::optional<ProfileFile::Content> content;
    try {
        content = ProfileFile(iniPath).readContent();
    } catch (const SettingsError& e) {
        session.keepSettings = true;
        session.failures.push_back(e);
    }
    if (session.keepSettings) return session;
    static const ProfileText kNoFile;
    if (content)
        session.settingsCopy = std::make_shared<const SettingsFileCopy>(
            SettingsFileCopy{ProfileText(std::move(content->bytes)), content->stamp});
    const ProfileText& ini = content ? session.settingsCopy->text : kNoFile;
    std::vector<std::pair<std::string_view, std::string_view>> names;
    for (const TextKey& k : kTextKeys) names.emplace_back("FILES", k.key);
    for (const CheckKey& k : kCheckKeys) names.emplace_back(k.section, k.key);
    const std::vector<std::optional<std::string>> values = ini.values(names);
    std::size_t i = 0;
    for (const TextKey& k : kTextKeys) {
        const std::string value = values[i++].value_or("");
        out.*k.field = ini.isUnicode() ? fromUnicode(value) : StoredText::fromStored(value);
    }
    for (const CheckKey& k : kCheckKeys)
        out.*k.field = parseCheck(ini.toBytes1251(values[i++].value_or("1")));
    return session;
}

void SaveSettings(const std::string& dir, SettingsState& state, const SettingsSession& session) {
    // A folder removed while the program ran is made again.
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 && errno == ENOENT) SettingsFolder::createPrivate(dir);

    // Every file is tried, also after one failed: a list is no less worth
    // keeping because the settings file could not be written.
    std::vector<SettingsError> failures;
    // Runs one step; false (its failure noted) when it failed.
    const auto attempt = [&failures](const auto& step) {
        try {
            step();
            return true;
        } catch (const SettingsError& e) {
            failures.push_back(e);
            return false;
        }
    };
    if (!session.keepSettings) attempt([&] { saveSettingsFile(dir, state, session); });

    struct List {
        const char* name;
        std::vector<std::string>& items;
        bool keep;
        FileText::Form form;
        const ListFileCopy* copy;
    };
    List lists[] = {
        {kHistory1Name, state.history1, session.keepHistory1, session.history1Form,
         session.history1Copy.get()},
        {kHistory2Name, state.history2, session.keepHistory2, session.history2Form,
         session.history2Copy.get()},
    };
    for (List& list : lists)
        if (!list.keep && session.loaded)
            list.keep = !attempt([&] {
                list.form =
                    keepAddedLines(settingsPath(dir, list.name), list.items, list.form, list.copy);
            });
    cutHistory(state.history1);
    cutHistory(state.history2);
    for (const List& list : lists)
        if (!list.keep)
            attempt([&] {
                HistoryFile(settingsPath(dir, list.name))
                    .save(toFile(list.items, list.form != FileText::Form::Plain), list.form);
            });
    if (failures.empty()) return;
    SettingsError first = failures.front();
    for (std::size_t i = 1; i < failures.size(); ++i) first.addAlsoFailed(failures[i]);
    throw first;
}

}  // namespace kvirlon
