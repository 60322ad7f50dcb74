// Errors that cross the core: input/output failures and the request to end the program.
#pragma once

#include <stdexcept>
#include <string>

// An input/output failure on one file, with the system's reason.
class TIoError : public std::runtime_error {
public:
    TIoError(std::string fileName, std::string reason)
        : std::runtime_error(fileName + ": " + reason), FileName(std::move(fileName)),
          Reason(std::move(reason)) {}

    std::string FileName;
    std::string Reason;
};

// "End the program": thrown by the core, caught by main, which exits with the code.
class TProgramEnd : public std::exception {
public:
    explicit TProgramEnd(int exitCode) : ExitCode(exitCode) {}
    const char* what() const noexcept override { return "program end"; }

    int ExitCode;
};
