#pragma once
// Keeps a line edit to one line, as a single-line field of the original
// platform does: text pasted with a line break (CR, LF) or a NUL in it keeps
// only its part before the first of them. The text before and after the
// paste stays. So a path field shows exactly the text that is saved.

#include <QValidator>

class SingleLineValidator : public QValidator {
public:
    using QValidator::QValidator;

    // `pos` is the cursor, just past the inserted text: the cut runs from
    // the first break up to it (to the end when the cursor lies before the
    // break). Always Acceptable.
    State validate(QString& input, int& pos) const override;
};
