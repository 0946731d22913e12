#include <cstdio>

int main() {
    std::puts("herding: nothing to run yet");
    return 0;
}
