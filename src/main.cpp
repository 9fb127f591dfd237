#include <cstdio>

// The window shell is not assembled yet; the entry says so instead of
// pretending to start.
int main()
{
    std::puts("ZV App: the window shell is not built yet; run scripts/test to exercise the backend.");
    return 0;
}
