/*
 * Asks about the terminal at a descriptor through isatty(3) and the TIOCGWINSZ ioctl; a reported
 * width of 0 counts as unknown.
 */
#include "terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace kvirlon {

bool Terminal::isTerminal(int fd) {
    return ::isatty(fd) != 0;
}

std::optional<int> Terminal::columns(int fd) {
    struct winsize ws {};
    if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return std::nullopt;
    return static_cast<int>(ws.ws_col);
}

}  // namespace kvirlon
