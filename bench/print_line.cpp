// The floor for tavrix-cli's speed: a C++ program that prints one line, with
// the C++ standard library loaded as any C++ program loads it.
#include <iostream>

int main()
{
    std::cout << "1a,1500\n";
    return 0;
}
