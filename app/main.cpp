#include <cstdio>

int main()
{
    std::puts("Zorbo: the program's window is not built yet. The engine model and the force-feedback\n"
              "library are, and ./scripts/test runs their tests.");
    return 1;
}
