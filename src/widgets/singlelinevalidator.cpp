/*
 * Cuts pasted text at the first CR, LF or NUL and always accepts the line.
 */
#include "singlelinevalidator.h"

QValidator::State SingleLineValidator::validate(QString& input, int& pos) const {
    qsizetype cut = -1;
    for (qsizetype i = 0; i < input.size() && cut < 0; ++i)
        if (input[i] == u'\r' || input[i] == u'\n' || input[i] == u'\0') cut = i;
    if (cut < 0) return Acceptable;
    // For example, input "ab\ncdef" with pos 5 becomes "abef" with pos 2.
    const qsizetype end = pos > cut ? pos : input.size();
    input.remove(cut, end - cut);
    pos = static_cast<int>(cut);
    return Acceptable;
}
