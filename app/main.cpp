// Entry point; the host and the game grow around it.
#include <cstdio>

int main() {
    std::puts("zell");
    return 0;
}
