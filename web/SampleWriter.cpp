// Writes the sample world into the folder named by its one argument; run by
// node while the browser build is made, so the page can preload the files.
#include <iostream>

#include "sample/SampleFiles.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: kzm-web-sample DIR\n";
        return 2;
    }
    return kzm::tool::WriteSampleFiles(argv[1], std::cout, std::cerr, "kzm-web-sample: ") ? 0 : 1;
}
