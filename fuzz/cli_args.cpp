// The command-line parser of kvirlon-cli on any argument list (the input
// split at NUL bytes): it must not crash, must give the same answer twice
// (it keeps no state), and a refusal must come with a reason of one line
// (unless it quotes an argument that holds a line break).

#include <cstdint>
#include <string>
#include <vector>

#include "cliarguments.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kvirlon::fuzz::require;
    kvirlon::fuzz::Input in(data, size);
    std::vector<std::string> args;
    while (!in.rest().empty() && args.size() < 16) args.emplace_back(in.field());

    kvirlon::CliArguments first, second;
    std::string error1, error2;
    const bool ok1 = kvirlon::CliArguments::parse(args, first, error1);
    const bool ok2 = kvirlon::CliArguments::parse(args, second, error2);

    require(ok1 == ok2 && error1 == error2 && first.action == second.action &&
                first.file1 == second.file1 && first.file2 == second.file2 &&
                first.report == second.report,
            "two parses of the same arguments differ");
    if (!ok1) {
        require(!error1.empty(), "a refusal without a reason");
        bool argumentWithLineBreak = false;
        for (const std::string& arg : args)
            argumentWithLineBreak |= arg.find('\n') != std::string::npos;
        require(argumentWithLineBreak || error1.find('\n') == std::string::npos,
                "a reason of more than one line", error1);
    }
    return 0;
}
