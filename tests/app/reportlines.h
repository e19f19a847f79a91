#pragma once
// Two small inputs that differ at every offset, and the report lines a run
// over them is expected to write: built from the report layout itself, since
// these tests are about what the window does with the lines, not the layout.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

#include "cp1251.h"
#include "reportlayout.h"
#include "textutil.h"

namespace reportlines {

// 60 offsets: file N 1 holds Cyrillic letters (so the 866 conversion shows),
// file N 2 Latin ones.
inline constexpr std::uint64_t kLength = 60;

inline std::string input1() {
    std::string s;
    for (std::uint64_t i = 0; i < kLength; ++i) s += static_cast<char>(0xC0 + i % 64);
    return s;
}

inline std::string input2() {
    std::string s;
    for (std::uint64_t i = 0; i < kLength; ++i) s += static_cast<char>('A' + i % 26);
    return s;
}

inline std::string header(const kvirlon::Representations& rep = {}) {
    return kvirlon::ReportLayout::headerLine(rep);
}

inline std::string rule(const kvirlon::Representations& rep = {}) {
    return kvirlon::ReportLayout::ruleLine(header(rep));
}

// Difference lines for offsets [from, to).
inline std::vector<std::string> diffs(std::uint64_t from, std::uint64_t to,
                                      const kvirlon::Representations& rep = {}) {
    const std::string a = input1();
    const std::string b = input2();
    std::vector<std::string> lines;
    for (std::uint64_t i = from; i < to; ++i)
        lines.push_back(kvirlon::ReportLayout::diffLine(i, static_cast<std::uint8_t>(a[i]),
                                                        static_cast<std::uint8_t>(b[i]), rep));
    return lines;
}

inline std::string dos(std::string line) {
    kvirlon::TextUtil::WinToDosStr(line);
    return line;
}

inline std::vector<std::string> dos(std::vector<std::string> lines) {
    for (auto& l : lines) kvirlon::TextUtil::WinToDosStr(l);
    return lines;
}

// Joins pieces of lines into file bytes, CR LF after every line.
inline std::string file(std::initializer_list<std::vector<std::string>> pieces) {
    std::string out;
    for (const auto& piece : pieces)
        for (const auto& line : piece) out += line + "\r\n";
    return out;
}

// The same pieces as the pane shows them.
inline QStringList pane(std::initializer_list<std::vector<std::string>> pieces) {
    QStringList out;
    for (const auto& piece : pieces)
        for (const auto& line : piece) out << QString::fromStdString(kvirlon::Cp1251::toUtf8(line));
    return out;
}

}  // namespace reportlines
