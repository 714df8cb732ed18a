// How long a wrong password takes to be refused: every scheme of the build is
// tried, each with its own key derivation. Prints the time of one attempt per
// scheme and of the full trial (median of the runs).
//
//   quillary_bench_wrong_password [RUNS]
#include "platform/sqlite/UDbConnection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
double Milliseconds(const std::string& file, const std::string& algorithm, const std::string& key)
{
    TDbConnection connection("SQLite");
    connection.SetDatabase(file);
    connection.SetSpecificOption("EncryptionKey", key);
    connection.SetSpecificOption("EncryptionAlgorithm", algorithm);
    const auto start = std::chrono::steady_clock::now();
    try {
        connection.Connect();
    } catch (...) {
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
}

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quillary_bench_wrong_password";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "secret.db").string();
    std::filesystem::remove(file);
    {
        TDbConnection connection("SQLite");
        connection.SetDatabase(file);
        connection.SetSpecificOption("ForceCreateDatabase", "True");
        connection.SetSpecificOption("EncryptionKey", "right key");
        connection.Connect();
    }
    for (const std::string& scheme : TDbConnection::CipherNames()) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i)
            times.push_back(Milliseconds(file, scheme, "wrong key"));
        std::printf("%-12s %8.1f ms\n", scheme.c_str(), Median(times));
    }
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(Milliseconds(file, "", "wrong key"));
    std::printf("%-12s %8.1f ms (all schemes, median of %d)\n", "full trial", Median(times), runs);
    std::filesystem::remove_all(folder);
    return 0;
}
