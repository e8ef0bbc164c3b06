// lumeko-inspect: runs the engine's passes from the command line and prints what they produce.
#include <cstdio>

int main(int argc, char** argv) {
    std::fprintf(stderr, "lumeko-inspect: no command yet\n");
    return 2;
}
