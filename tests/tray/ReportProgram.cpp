// A program for the launch tests: it leaves "<the path it was started as>.ran"
// behind, so that a test sees that exactly this file was started as a program.
#include <fstream>
#include <string>

int main(int, char** argv) {
    std::ofstream(std::string(argv[0]) + ".ran") << "ran";
    return 0;
}
