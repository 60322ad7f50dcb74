// A stand-in for the outside editor: writes its arguments, one a line, to the file named by
// MORVANE_RECORDED_ARGS (through a temporary file renamed into place, so a reader never sees
// half of it), then ends.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* target = std::getenv("MORVANE_RECORDED_ARGS");
    if (target == nullptr) {
        return 2;
    }
    const std::string temp = std::string(target) + ".part";
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (out == nullptr) {
        return 3;
    }
    for (int i = 1; i < argc; ++i) {
        std::fputs(argv[i], out);
        std::fputc('\n', out);
    }
    if (std::fclose(out) != 0 || std::rename(temp.c_str(), target) != 0) {
        return 4;
    }
    return 0;
}
