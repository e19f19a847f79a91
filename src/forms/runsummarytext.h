#pragma once
// The window's words for what a finished run found (CompareSummary), so
// that an empty report never reads the same for identical files and for
// files that differ only in length:
//   - found(): the line the done notice adds under its own:
//       "Файлы одинаковы."
//       "Различаются 3 байта из 1000."
//       "Длины файлов разные: файл N 1 — 1000 байт, файл N 2 — 1003 байта;
//        сравнено только общее начало, 1000 байт, и в них различий нет."
//       (or "..., и в них различаются 2 байта.");
//   - stopped(): the status line after an abort, which says where the run
//     stopped and that the report holds only what came before:
//       "Сравнение прервано после 1200 байт из 5000: отчёт неполный."
//   - reportIncomplete(): for a failure while the report was written or
//     closed, the line that names it and says it is incomplete:
//       "Отчёт /home/u/report.txt неполный: запись прервалась."
//     and nothing for any other failure.
// Numbers are plain digits; "байт" takes the Russian plural form of its
// number. Texts are UTF-8. Plain C++.

#include <cstdint>
#include <string>

#include "comparerun.h"

namespace kvirlon {

class RunSummaryText {
public:
    static std::string found(const CompareSummary& summary);
    static std::string stopped(const CompareSummary& summary);
    static std::string reportIncomplete(const RunFailure& failure);
    // `count` followed by "байт", "байта" or "байт" as Russian wants it
    // (1 байт, 2 байта, 5 байт, 11 байт, 21 байт, 22 байта).
    static std::string bytes(std::uint64_t count);
};

}  // namespace kvirlon
