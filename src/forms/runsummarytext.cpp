/*
 * Builds the Russian sentences that sum up a run. bytes() picks the noun form from the last one
 * and two digits of a count, and differVerb() picks the singular or plural verb. found(),
 * stopped() and reportIncomplete() put these together with the summary's numbers.
 */
#include "runsummarytext.h"

namespace kvirlon {

namespace {

// "различается" with one of 1, 21, 31 ... (not 11), "различаются" otherwise;
// with a capital letter to start a sentence.
std::string differVerb(std::uint64_t count, bool capital) {
    // 21 gives the singular (21 % 10 == 1, 21 % 100 == 21), while 11 and 111 give the plural.
    const bool one = count % 10 == 1 && count % 100 != 11;
    return std::string(capital ? "Р" : "р") + (one ? "азличается" : "азличаются");
}

}  // namespace

std::string RunSummaryText::bytes(std::uint64_t count) {
    const std::uint64_t last = count % 10;
    const std::uint64_t lastTwo = count % 100;
    const char* word = "байт";
    // 22 ends in 2 with 22 as its last two digits, so it takes "байта". 12 has 12 as its last two
    // digits, so it keeps "байт".
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) word = "байта";
    return std::to_string(count) + " " + word;
}

std::string RunSummaryText::found(const CompareSummary& s) {
    const bool sizesKnown = s.size1Known && s.size2Known;
    // The sentence about lengths is used only when both sizes are known and they differ; when a
    // size is unknown, the shorter sentences below are used.
    if (sizesKnown && s.size1 != s.size2) {
        std::string text = "Длины файлов разные: файл N 1 — " + bytes(s.size1) + ", файл N 2 — " +
                           bytes(s.size2) + "; сравнено только общее начало, " + bytes(s.compared) +
                           ", и в них ";
        if (s.differences == 0) return text + "различий нет.";
        return text + differVerb(s.differences, false) + " " + bytes(s.differences) + ".";
    }
    if (s.differences == 0) return "Файлы одинаковы.";
    return differVerb(s.differences, true) + " " + bytes(s.differences) + " из " +
           std::to_string(s.compared) + ".";
}

std::string RunSummaryText::stopped(const CompareSummary& s) {
    std::string text = "Сравнение прервано после " + bytes(s.compared);
    const bool sizesKnown = s.size1Known && s.size2Known;
    // The total shown is the smaller of the two sizes, the most the run could compare.
    if (sizesKnown) text += " из " + std::to_string(s.size1 < s.size2 ? s.size1 : s.size2);
    return text + ": отчёт неполный.";
}

std::string RunSummaryText::reportIncomplete(const RunFailure& failure) {
    const bool written =
        failure.operation == RunOperation::Write || failure.operation == RunOperation::Close;
    // Only a Write or Close on the report yields a line. Every other failure gives an empty
    // string, which failureText treats as nothing to add.
    if (failure.file != RunFile::Report || !written) return {};
    return "Отчёт " + failure.path + " неполный: запись прервалась.";
}

}  // namespace kvirlon
