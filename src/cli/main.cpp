#include <string>
#include <vector>

#include "cliapp.h"

int main(int argc, char** argv) {
    return kvirlon::CliApp::run(std::vector<std::string>(argv + 1, argv + argc));
}
