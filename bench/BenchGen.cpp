// Writes COUNT files of SIZE bytes of seeded pseudo-random data into FOLDER,
// named 000001.bin, 000002.bin, ...: the same seed always gives the same files.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FOLDER COUNT SIZE SEED\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const long count = std::strtol(argv[2], nullptr, 10);
    const size_t size = static_cast<size_t>(std::strtoull(argv[3], nullptr, 10));
    std::mt19937_64 random(std::strtoull(argv[4], nullptr, 10));
    std::vector<std::uint64_t> buffer((size + 7) / 8);
    for (long i = 1; i <= count; ++i) {
        for (auto& word : buffer)
            word = random();
        char name[32];
        std::snprintf(name, sizeof name, "/%06ld.bin", i);
        std::FILE* file = std::fopen((folder + name).c_str(), "wb");
        if (!file || std::fwrite(buffer.data(), 1, size, file) != size || std::fclose(file) != 0) {
            std::perror((folder + name).c_str());
            return 1;
        }
    }
    return 0;
}
