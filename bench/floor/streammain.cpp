// A main that writes through std::cout: beside emptymain.cpp it prices the
// standard streams' set-up (their objects and the classic locale's facets),
// which every program that includes <iostream> pays before main.

// std
#include <iostream>

int main()
{
    std::cout << "";
    return 0;
}
