/*
 * Hands the arguments to CliApp::main; its result becomes the exit status.
 */
#include "cliapp.h"

int main(int argc, char** argv) {
    return kvirlon::CliApp::main(argc, argv);
}
