#include "settings.h"

#include <optional>
#include <utility>

#include "historyfile.h"
#include "profilefile.h"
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
    {"FileRes", &SettingsState::fileRes},
};

struct CheckKey {
    const char* section;
    const char* key;
    bool SettingsState::*field;
};

// The six check boxes, in the order they are read and written.
constexpr CheckKey kCheckKeys[] = {
    {"ANY", "YesASCII", &SettingsState::ascii}, {"ANY", "YesHEX", &SettingsState::hex},
    {"ANY", "YesDEC", &SettingsState::dec},     {"ANY", "YesBIN", &SettingsState::bin},
    {"ANY1", "YesDISP", &SettingsState::disp},  {"ANY1", "YesWINCyr", &SettingsState::winCyr},
};

void loadHistory(const std::string& path, std::vector<std::string>& list) {
    const HistoryFile file(path);
    if (!file.exists()) return;
    std::vector<std::string> items = file.load();
    for (std::string& item : items) item = StoredText::fromStored(item);
    list = std::move(items);
}

void saveHistory(const std::string& path, const std::vector<std::string>& list) {
    std::vector<std::string> items;
    items.reserve(list.size());
    for (const std::string& item : list) items.push_back(StoredText::toStored(item));
    HistoryFile(path).save(items);
}

void cutHistory(std::vector<std::string>& list) {
    while (list.size() > kHistoryLimit) list.pop_back();
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::string settingsPath(const std::string& dir, const char* name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + '/' + name;
}

bool parseCheck(const std::string& value) {
    std::size_t begin = 0;
    std::size_t end = value.size();
    while (begin < end && isBlank(value[begin])) ++begin;
    while (end > begin && isBlank(value[end - 1])) --end;
    if (begin < end && (value[begin] == '+' || value[begin] == '-')) ++begin;
    if (begin == end) return true;
    bool zero = true;
    for (std::size_t i = begin; i < end; ++i) {
        if (value[i] < '0' || value[i] > '9') return true;
        if (value[i] != '0') zero = false;
    }
    return !zero;
}

void LoadSettings(const std::string& dir, SettingsState& out) {
    // A history that cannot be read must not keep the other values from
    // loading: the next save writes back whatever the window then holds.
    std::optional<SettingsError> firstFailure;
    for (const auto& [name, list] :
         {std::pair{kHistory1Name, &out.history1}, std::pair{kHistory2Name, &out.history2}}) {
        try {
            loadHistory(settingsPath(dir, name), *list);
        } catch (const SettingsError& e) {
            if (!firstFailure) firstFailure = e;
        }
    }

    const ProfileFile ini(settingsPath(dir, kSettingsName));
    for (const TextKey& k : kTextKeys)
        out.*k.field = StoredText::fromStored(ini.readString("FILES", k.key, ""));
    for (const CheckKey& k : kCheckKeys)
        out.*k.field = parseCheck(ini.readString(k.section, k.key, "1"));
    if (firstFailure) throw *firstFailure;
}

void SaveSettings(const std::string& dir, SettingsState& state) {
    ProfileFile ini(settingsPath(dir, kSettingsName));
    for (const TextKey& k : kTextKeys)
        ini.writeString("FILES", k.key, StoredText::toStored(state.*k.field));
    for (const CheckKey& k : kCheckKeys)
        ini.writeString(k.section, k.key, state.*k.field ? "1" : "0");

    cutHistory(state.history1);
    cutHistory(state.history2);
    saveHistory(settingsPath(dir, kHistory1Name), state.history1);
    saveHistory(settingsPath(dir, kHistory2Name), state.history2);
}

}  // namespace kvirlon
