// Prints the page's layout, as the page itself reads it from the core, for
// the build to take the title and colours of the manifest and the page's
// head from. Run under node.
#include <cstdio>

extern "C" const char* velmora_layout();

int main()
{
    std::puts(velmora_layout());
}
