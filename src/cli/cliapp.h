#pragma once
// kvirlon-cli from start to exit status.
//
// Exit status, as cmp's: 0 when the files are the same (same length, no
// differing byte), 1 when they differ (a difference line, or different
// lengths), 2 on trouble (usage error, a file that cannot be opened, read
// or written, a failed write to standard output); 128 + N after stop
// signal N (the report still ends with its closing rule line).
//
// Messages go to standard error, one line each, "kvirlon-cli: " first, in
// the user's language (CliText). Besides the errors, standard error tells
// what the report leaves out (where a file ended first, like cmp's EOF
// notice) and a one-line count of differing bytes; -s leaves those out.

namespace kvirlon {

class CliApp {
public:
    // The whole program; argc and argv as main() gets them.
    static int main(int argc, char** argv);
};

}  // namespace kvirlon
